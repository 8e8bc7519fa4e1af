// TWinControl: children, the window, painting and messages (alignment is in Alignment.cpp).

#include "platform/ui/ControlsInternal.h"

#include "platform/ui/SizeConstraints.h"

#include <algorithm>
#include <cassert>

namespace {

// Packs the control's address into the message parameter, so receivers of CM_CONTROLCHANGE cast
// WParam back to get the inserted or removed control.
WPARAM ToWParam(const TControl* c)
{
    return reinterpret_cast<WPARAM>(c);
}

} // namespace

PK_CLASS_IMPL(TWinControl, TControl, &CreateComponent<TWinControl>)

TWinControl::TWinControl(TComponent* AOwner)
    : TControl(AOwner)
{
}

// Leaves the parent first, then empties both child lists, and only then destroys its own window,
// so each child window goes before the window that contains it.
TWinControl::~TWinControl()
{
    SetComponentStateFlag(csDestroying, true);
    // Leave the parent while still a windowed control, so the parent drops the right entry.
    if (FParent)
        FParent->RemoveControl(this);
    // The owner frees: children that have an owner are only detached here (their windows go now,
    // with this one's), and their owner frees them; a child nobody owns goes with its parent.
    while (!FControls.empty() || !FWinControls.empty()) {
        // Windowed children are taken first, each from the back of its list; the graphic children
        // follow once FWinControls is empty.
        TControl* child = !FWinControls.empty() ? static_cast<TControl*>(FWinControls.back()) : FControls.back();
        if (!FWinControls.empty()) {
            FWinControls.back()->DestroyHandle();
            FWinControls.pop_back();
        } else {
            FControls.pop_back();
        }
        // The parent link is cleared directly instead of through RemoveControl, so no
        // CM_CONTROLCHANGE or realignment runs for each child of a control that is going away.
        child->FParent = nullptr;
        if (!child->Owner())
            delete child;
    }
    // The window procedure is detached before DestroyWindow, so the WM_DESTROY that the window
    // system sends does not reach a control that is partly destroyed.
    if (FHandle) {
        SetWindowProc(FHandle, nullptr);
        // Without this erase, FindControl would hand out a pointer to the freed control for this
        // handle.
        ControlHandleMap().erase(FHandle);
        ::DestroyWindow(FHandle);
        FHandle = 0;
    }
}

// Looks up the handle table that CreateWnd fills and that DestroyWnd and the destructor clear, and
// returns null for a handle that no control owns.
TWinControl* TWinControl::FindControl(HWND hwnd)
{
    auto it = ControlHandleMap().find(hwnd);
    return it == ControlHandleMap().end() ? nullptr : it->second;
}

// One index runs over both lists, graphic children first: with 2 graphic and 3 windowed children,
// index 3 gives FWinControls[1]. A negative index becomes a huge size_t, so it reaches at() and
// throws std::out_of_range, as any index past the total does.
TControl* TWinControl::Controls(int index) const
{
    size_t i = static_cast<size_t>(index);
    if (i < FControls.size())
        return FControls[i];
    return FWinControls.at(i - FControls.size());
}

// Walks up the parent chain, so the result is true for this control itself and for any descendant,
// and false for null.
bool TWinControl::ContainsControl(const TControl* control) const
{
    while (control && control != this)
        control = control->Parent();
    return control == this;
}

// The new child goes to the back of its list, which makes it the topmost in hit tests and the last
// one painted.
void TWinControl::InsertControl(TControl* AControl)
{
    if (AControl->IsWindowed())
        FWinControls.push_back(static_cast<TWinControl*>(AControl));
    else
        FControls.push_back(AControl);
    AControl->FParent = this;
    // While a child is being read or loaded, it is not told about the parent's colour, font and
    // hint settings.
    if (!AControl->FControlState.Contains(csReadingState) && !AControl->IsLoading()) {
        AControl->Perform(CM_PARENTCOLORCHANGED);
        AControl->Perform(CM_PARENTFONTCHANGED);
        AControl->Perform(CM_PARENTSHOWHINTCHANGED);
    }
    // A windowed child gets a window now only if this control already has one and the child is
    // visible; otherwise CreateHandle makes it later.
    if (AControl->IsWindowed() && HandleAllocated()) {
        auto* w = static_cast<TWinControl*>(AControl);
        if (w->Visible())
            w->HandleNeeded();
        w->UpdateControlState();
    }
    if (AControl->Align() != alNone)
        Realign();
    AControl->Invalidate();
    NotifyControlChange(AControl, true);
}

// A control that is not a child here is ignored. Listeners hear of the removal while the control
// is still in its list.
void TWinControl::RemoveControl(TControl* AControl)
{
    // Both lists are searched: a control being destroyed no longer knows that it was windowed.
    auto inWin = std::find(FWinControls.begin(), FWinControls.end(), AControl);
    auto inGraphic = std::find(FControls.begin(), FControls.end(), AControl);
    if (inWin == FWinControls.end() && inGraphic == FControls.end())
        return;
    NotifyControlChange(AControl, false);
    // Searched again because the CM_CONTROLCHANGE handler runs arbitrary code that may change the
    // lists and invalidate the earlier iterators.
    inWin = std::find(FWinControls.begin(), FWinControls.end(), AControl);
    if (inWin != FWinControls.end()) {
        TWinControl* w = *inWin;
        FWinControls.erase(inWin);
        if (w->HandleAllocated())
            w->DestroyHandle();
    } else {
        inGraphic = std::find(FControls.begin(), FControls.end(), AControl);
        if (inGraphic == FControls.end())
            return;
        // The graphic child is invalidated while it is still in the list and still has its parent.
        if (!IsDestroying())
            AControl->Invalidate();
        FControls.erase(inGraphic);
    }
    AControl->FParent = nullptr;
    if (!IsDestroying())
        Realign();
}

// Sends CM_CONTROLCHANGE with 1 for an insertion and 0 for a removal. Nothing is sent once this
// control is being destroyed.
void TWinControl::NotifyControlChange(TControl* control, bool inserting)
{
    if (IsDestroying())
        return;
    Perform(CM_CONTROLCHANGE, ToWParam(control), inserting ? 1 : 0);
}

// Children hear the message in Controls() order, graphic ones first, and the first child that sets
// a nonzero Result ends the loop. CM_DIALOGCHAR relies on this to give a character to one control
// only.
void TWinControl::Broadcast(TMessage& Message)
{
    for (int i = 0; i < ControlCount(); ++i) {
        Controls(i)->WindowProc(Message);
        if (Message.Result != 0)
            return;
    }
}

// pos is in this control's client coordinates. Windowed children are tried before graphic ones,
// each list from its back. A hidden child counts only in design mode, and a disabled one only with
// allowDisabled.
TControl* TWinControl::ControlAtPos(TPoint pos, bool allowDisabled, bool allowWinControls) const
{
    auto hits = [&](TControl* c) {
        if (!(c->Visible() || c->IsDesigning()) || !(c->Enabled() || allowDisabled))
            return false;
        if (!c->BoundsRect().Contains(pos))
            return false;
        // CM_HITTEST gets the point relative to the child: a child at Left 10, Top 20 tested at
        // pos (15,25) gets (5,5).
        TPoint inside = pos - TPoint { c->Left(), c->Top() };
        return c->Perform(CM_HITTEST, 0, MakeLParam(inside.X, inside.Y)) != 0;
    };
    if (allowWinControls)
        for (auto it = FWinControls.rbegin(); it != FWinControls.rend(); ++it)
            if (hits(*it))
                return *it;
    for (auto it = FControls.rbegin(); it != FControls.rend(); ++it)
        if (hits(*it))
            return *it;
    return nullptr;
}

void TWinControl::CreateParams(TWindowCreateParams& Params)
{
    // Parent()->Handle() creates the parent's window if it has none yet.
    Params.Parent = Parent() ? Parent()->Handle() : 0;
    Params.Bounds = BoundsRect();
    Params.Caption = Text();
    Params.Name = Name();
    Params.DoubleClicks = ControlStyle().Contains(csDoubleClicks);
    Params.Enabled = Enabled() || IsDesigning();
    // Windows are always created hidden; UpdateShowing shows them later through CM_SHOWINGCHANGED.
    Params.Visible = false;
}

HWND TWinControl::Handle()
{
    HandleNeeded();
    return FHandle;
}

// Ancestors get their windows first, outermost first, so the parent handle exists when
// CreateParams reads it.
void TWinControl::HandleNeeded()
{
    if (FHandle)
        return;
    if (Parent())
        Parent()->HandleNeeded();
    CreateHandle();
}

// After its own window, only the visible windowed children get theirs; hidden ones wait until
// UpdateShowing needs them.
void TWinControl::CreateHandle()
{
    if (FHandle)
        return;
    CreateWnd();
    for (size_t i = 0; i < FWinControls.size(); ++i)
        if (FWinControls[i]->Visible())
            FWinControls[i]->HandleNeeded();
}

void TWinControl::CreateWnd()
{
    TWindowCreateParams params;
    CreateParams(params);
    params.Proc = [this](TMessage& m) { WindowProc(m); };
    // The control knows its handle before the window's first messages (its size among them).
    params.HandleAssigned = [this](HWND h) {
        FHandle = h;
        ControlHandleMap()[h] = this;
    };
    // csCreating is on while CreateWindowEx runs, because WM_CREATE, WM_SIZE and WM_MOVE already
    // reach WindowProc inside that call.
    SetControlState(ControlState() + TControlState { csCreating });
    HWND h = CreateWindowEx(params);
    SetControlState(ControlState() - TControlState { csCreating });
    // Checks that HandleAssigned ran and that FHandle matches the window that was returned.
    assert(h && h == FHandle);
    (void)h;
}

// Depth-first: every descendant's window is destroyed before this one.
void TWinControl::DestroyHandle()
{
    if (!FHandle)
        return;
    for (TWinControl* child : FWinControls)
        child->DestroyHandle();
    DestroyWnd();
}

void TWinControl::DestroyWnd()
{
    HWND h = FHandle;
    // The graphic children's canvases drew on this window: their contexts go with it.
    for (TControl* c : FControls)
        if (auto* g = dynamic_cast<TGraphicControl*>(c))
            g->FCanvas->FreeHandle();
    SetControlState(ControlState() + TControlState { csDestroyingHandle });
    SetWindowProc(h, nullptr);
    ControlHandleMap().erase(h);
    FHandle = 0;
    // Clearing FShowing lets a later UpdateShowing see a change and send CM_SHOWINGCHANGED, which
    // shows the newly created window.
    FShowing = false;
    ::DestroyWindow(h);
    SetControlState(ControlState() - TControlState { csDestroyingHandle });
}

TRect TWinControl::ClientRect() const
{
    // With a window, the system's client rectangle is used: it has its origin at 0,0 and leaves
    // out the frame.
    if (FHandle)
        return GetClientRect(FHandle);
    return TControl::ClientRect();
}

TPoint TWinControl::ClientOrigin() const
{
    if (FHandle)
        return ::ClientToScreen(FHandle, { 0, 0 });
    return TControl::ClientOrigin();
}

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // Constraints are applied before the comparison, so a request that they clamp back to the
    // current bounds does nothing.
    Constraints().Constrain(AWidth, AHeight);
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight)
        return;
    bool sized = AWidth != FWidth || AHeight != FHeight;
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    FAnchorsKnown = false;
    if (FHandle) {
        // The window answers with WM_SIZE, which realigns the children and then notifies.
        SetWindowPos(FHandle, BoundsRect());
        // Reads back what the window system settled on, for example a framed window raised to its
        // minimum size.
        UpdateBounds();
    } else if (sized) {
        Realign();
        if (!IsLoading())
            Resize();
    }
    RequestAlign();
}

// Copies the window's bounds, which are relative to the parent's client area, into the control's
// fields.
void TWinControl::UpdateBounds()
{
    if (!FHandle)
        return;
    TRect b = GetWindowBounds(FHandle);
    FLeft = b.Left;
    FTop = b.Top;
    FWidth = b.Width();
    FHeight = b.Height();
}

void TWinControl::Invalidate()
{
    if (FHandle)
        InvalidateRect(FHandle, nullptr);
}

// Invalidating and then updating makes the paint happen now instead of on a later pass.
void TWinControl::Repaint()
{
    Invalidate();
    Update();
}

void TWinControl::Update()
{
    if (FHandle)
        UpdateWindow(FHandle);
}

void TWinControl::PaintControls(HDC DC, TControl* First)
{
    size_t start = 0;
    // With First, painting starts at that child; if First is not a graphic child here, all of them
    // are painted.
    if (First) {
        auto it = std::find(FControls.begin(), FControls.end(), First);
        start = it == FControls.end() ? 0 : static_cast<size_t>(it - FControls.begin());
    }
    for (size_t i = start; i < FControls.size(); ++i) {
        TControl* c = FControls[i];
        if (!c->VisibleOrDesigned())
            continue;
        TRect onSurface = DC->ToSurface(c->BoundsRect());
        if (onSurface.IsEmpty())
            continue;
        // A child whose painted part an opaque child above it covers would only be painted over.
        if (OpaqueChildCovers(onSurface.Offsetted(-DC->Origin.X, -DC->Origin.Y), i + 1))
            continue;
        // Each child paints with the origin at its top-left and clipping limited to it.
        TPoint savedOrigin = DC->Origin;
        TRect savedClip = DC->ClipRect;
        DC->IntersectClip(c->BoundsRect());
        DC->Origin = DC->Origin + TPoint { c->Left(), c->Top() };
        // Origin and clip are restored before rethrowing, so the caller's context stays as it was.
        try {
            c->PaintTo(DC);
        } catch (...) {
            DC->Origin = savedOrigin;
            DC->ClipRect = savedClip;
            throw;
        }
        DC->Origin = savedOrigin;
        DC->ClipRect = savedClip;
    }
}

// Passes on only the children whose owner is Root, in Controls() order.
void TWinControl::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) const
{
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (c->Owner() == Root)
            Proc(c);
    }
}

void TWinControl::WndProc(TMessage& Message)
{
    // Outside design mode, a mouse message that a graphic child takes never reaches this control's
    // own handling.
    if (Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MOUSELAST && !IsDesigning()) {
        if (IsControlMouseMsg(Message))
            return;
    }
    TControl::WndProc(Message);
}

// While this window holds the capture, the captured graphic child gets the message, if it is a
// direct child. Otherwise the child under the point gets it. The point is made relative to the
// child: a click at (30,40) on a child at (10,10) becomes (20,30).
bool TWinControl::IsControlMouseMsg(TMessage& m)
{
    TControl* control = nullptr;
    if (FHandle && GetCapture() == FHandle) {
        TControl* captured = CapturedGraphicControl();
        if (captured && captured->Parent() == this)
            control = captured;
    } else {
        control = ControlAtPos({ LParamX(m.LParam), LParamY(m.LParam) }, false);
    }
    if (!control)
        return false;
    int x = LParamX(m.LParam) - control->Left();
    int y = LParamY(m.LParam) - control->Top();
    m.Result = control->Perform(m.Msg, m.WParam, MakeLParam(x, y));
    return true;
}

void TWinControl::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case WM_PAINT:
        WMPaint(m);
        return;
    case WM_SIZE:
        WMSize(m);
        return;
    case WM_MOVE:
        WMMove(m);
        return;
    case CM_SHOWINGCHANGED:
        CMShowingChanged(m);
        return;
    case CM_VISIBLECHANGED:
        CMVisibleChanged(m);
        return;
    case CM_ENABLEDCHANGED:
        CMEnabledChanged(m);
        return;
    case CM_COLORCHANGED:
        CMColorChanged(m);
        return;
    case CM_FONTCHANGED:
        CMFontChanged(m);
        return;
    case CM_SYSCOLORCHANGE:
        CMSysColorChange(m);
        return;
    case CM_SHOWHINTCHANGED:
        CMShowHintChanged(m);
        return;
    case CM_DIALOGCHAR:
        CMDialogChar(m);
        return;
    case WM_CHAR:
    case WM_SYSCHAR: {
        // An accelerator: the form asks its controls whether one takes the character.
        TWinControl* form = GetParentForm(this);
        // The form broadcasts CM_DIALOGCHAR to its children; a nonzero answer means one of them
        // took the character, and it is consumed here.
        if (form && form->Perform(CM_DIALOGCHAR, m.WParam, m.LParam) != 0) {
            m.Result = 1;
            return;
        }
        DefaultHandler(m);
        return;
    }
    default:
        TControl::Dispatch(m);
    }
}

void TWinControl::DefaultHandler(TMessage&)
{
}

void TWinControl::PaintWindow(HDC)
{
}

void TWinControl::WMPaint(TMessage& m)
{
    PaintHandler(m);
}

void TWinControl::PaintHandler(TMessage& m)
{
    // A nonzero WParam skips BeginPaint, the erase and the cover test: the window and its graphic
    // children paint straight into that context.
    if (m.WParam) {
        // Painting into a given device context (a region scan paints the children into a bitmap).
        HDC dc = reinterpret_cast<HDC>(m.WParam);
        PaintWindow(dc);
        PaintControls(dc, nullptr);
        return;
    }
    // EndPaint runs on both the normal path and the exception path.
    TPaintStruct ps = BeginPaint(FHandle);
    try {
        // An opaque graphic child that covers all that is painted paints over whatever the window
        // would paint there: the window's background and its own painting are left out then.
        const bool hidden = OpaqueChildCovers(ps.Paint);
        if (!hidden && !ControlStyle().Contains(csOpaque)) {
            // The window's background is its colour, as the system's erase step gives it.
            TCanvas erase;
            erase.SetHandle(ps.DC.get());
            erase.Brush().SetColor(Color());
            erase.FillRect(ps.Paint);
            erase.SetHandle(nullptr);
        }
        if (!hidden)
            PaintWindow(ps.DC.get());
        PaintControls(ps.DC.get(), nullptr);
    } catch (...) {
        EndPaint(FHandle, ps);
        throw;
    }
    EndPaint(FHandle, ps);
}

// Compares r with the children's bounds in the same coordinates. Only children at index first or
// later are tried, and an empty r is never covered.
bool TWinControl::OpaqueChildCovers(const TRect& r, std::size_t first) const
{
    if (r.IsEmpty() || first >= FControls.size())
        return false;
    return std::any_of(FControls.begin() + static_cast<std::ptrdiff_t>(first), FControls.end(), [&r](const TControl* c) {
        const TRect b = c->BoundsRect();
        return c->VisibleOrDesigned() && c->ControlStyle().Contains(csOpaque) && b.Left <= r.Left && b.Top <= r.Top && r.Right <= b.Right
            && r.Bottom <= b.Bottom;
    });
}

// The window system sends this after creation and after a size change. Bounds are read back before
// realigning, so children align to the real size.
void TWinControl::WMSize(TMessage&)
{
    UpdateBounds();
    Realign();
    if (!IsLoading())
        Resize();
}

void TWinControl::WMMove(TMessage&)
{
    UpdateBounds();
}

void TWinControl::UpdateShowing()
{
    // A windowed control shows when it is visible; whether that reaches the screen is its
    // parents' business (UpdateControlState only starts here when they all show).
    bool show = VisibleOrDesigned() && !ControlState().Contains(csReadingState);
    // A control that shows creates its window if needed and passes the check on to every windowed
    // child; when it is hidden, the children are not visited.
    if (show) {
        if (!FHandle)
            CreateHandle();
        for (size_t i = 0; i < FWinControls.size(); ++i)
            FWinControls[i]->UpdateShowing();
    }
    // CM_SHOWINGCHANGED is sent only when a window exists and its state really changes; if the
    // handler throws, FShowing is put back.
    if (FHandle && FShowing != show) {
        FShowing = show;
        try {
            Perform(CM_SHOWINGCHANGED);
        } catch (...) {
            FShowing = !show;
            throw;
        }
    }
}

// Does nothing unless every ancestor is showing; a hidden ancestor's own UpdateShowing reaches
// this control later.
void TWinControl::UpdateControlState()
{
    for (TWinControl* p = Parent(); p; p = p->Parent())
        if (!p->Showing())
            return;
    UpdateShowing();
}

void TWinControl::CMShowingChanged(TMessage&)
{
    // SW_SHOWNA shows the window without activating or raising it.
    if (FHandle)
        ShowWindow(FHandle, FShowing ? SW_SHOWNA : SW_HIDE);
}

void TWinControl::CMVisibleChanged(TMessage&)
{
    // In design mode, the visibility of the window follows Visible only for controls styled
    // csNoDesignVisible.
    if (!IsDesigning() || ControlStyle().Contains(csNoDesignVisible))
        UpdateControlState();
}

void TWinControl::CMEnabledChanged(TMessage&)
{
    // In design mode, the window stays enabled, as CreateParams also creates it there.
    if (FHandle && !IsDesigning())
        EnableWindow(FHandle, Enabled());
}

void TWinControl::CMColorChanged(TMessage& m)
{
    // The control handles its own change first, then each child hears CM_PARENTCOLORCHANGED.
    TControl::Dispatch(m); // invalidates
    TMessage notify { CM_PARENTCOLORCHANGED, 0, 0, 0 };
    for (int i = 0; i < ControlCount(); ++i)
        Controls(i)->WindowProc(notify);
}

void TWinControl::CMFontChanged(TMessage& m)
{
    TControl::Dispatch(m);
    TMessage notify { CM_PARENTFONTCHANGED, 0, 0, 0 };
    for (int i = 0; i < ControlCount(); ++i)
        Controls(i)->WindowProc(notify);
}

void TWinControl::CMSysColorChange(TMessage& m)
{
    // Forwarded to the children, stopping at the first one that sets a nonzero Result.
    Broadcast(m);
}

void TWinControl::CMShowHintChanged(TMessage&)
{
    TMessage notify { CM_PARENTSHOWHINTCHANGED, 0, 0, 0 };
    for (int i = 0; i < ControlCount(); ++i)
        Controls(i)->WindowProc(notify);
}

void TWinControl::CMDialogChar(TMessage& m)
{
    Broadcast(m);
}
