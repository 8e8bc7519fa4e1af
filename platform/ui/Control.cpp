// TControl.

#include "platform/ui/ControlsInternal.h"

#include "platform/base/Filer.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Menus.h"
#include "platform/ui/SizeConstraints.h"

#include <algorithm>
#include <cassert>

PK_CLASS_IMPL(TControl, TComponent, &CreateComponent<TControl>)

TControl::TControl(TComponent* AOwner)
    : TComponent(AOwner)
    , FFont(std::make_unique<TFont>())
    , FConstraints(std::make_unique<TSizeConstraints>())
{
    // Perform sends through WindowProc, so replacing WindowProc intercepts every message, and the
    // replacement can hand on to WndProc.
    WindowProc = TEvent<TMessage&>(this, &TControl::WndProc);
    // Any change made through the font object calls FontChanged, which stops the font from
    // following the parent.
    FFont->OnChange = TNotifyEvent(this, &TControl::FontChanged);
    FConstraints->OnChange = TNotifyEvent(this, &TControl::ConstraintsChanged);
    FControlStyle = { csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks };
}

TControl::~TControl()
{
    // The action and popup links are dropped and capture is released before leaving the parent,
    // while the control is still whole.
    SetAction(nullptr);
    SetPopupMenu(nullptr);
    // A control that goes while it holds the pointer lets it go.
    if (CapturedGraphicControl() == this)
        SetCaptureControl(nullptr);
    if (FParent)
        FParent->RemoveControl(this);
}

void TControl::SetParent(TWinControl* AParent)
{
    if (FParent == AParent)
        return;
    // A control cannot be its own parent.
    assert(AParent != this);
    if (FParent)
        FParent->RemoveControl(this);
    if (AParent)
        AParent->InsertControl(this);
    // FParent is read again after InsertControl, so the bidi mode comes from the parent that the
    // insert left in place.
    if (FParent && FParentBiDiMode)
        TakeParentBiDiMode();
}

TComponent* TControl::GetParentComponent() const
{
    return FParent;
}

void TControl::SetParentComponent(TComponent* Value)
{
    // A parent that is not a windowed control is ignored, and the current parent stays.
    if (auto* w = dynamic_cast<TWinControl*>(Value))
        SetParent(w);
}

void TControl::ReadState(TReader& Reader)
{
    FControlState.Include(csReadingState);
    TComponent::ReadState(Reader);
    FControlState.Exclude(csReadingState);
    // Parent-following values are read in first. Each handler then acts only when its Parent* flag
    // is set, and the handler copies the parent's value.
    if (FParent) {
        Perform(CM_PARENTCOLORCHANGED);
        Perform(CM_PARENTFONTCHANGED);
        Perform(CM_PARENTSHOWHINTCHANGED);
    }
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // The size is constrained before the comparison, so a request that the constraints turn into
    // the current bounds changes nothing.
    FConstraints->Constrain(AWidth, AHeight);
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight)
        return;
    // The old area is invalidated before the move and the new one after, so the parent repaints
    // both.
    InvalidateControl(FVisible, false);
    bool sized = AWidth != FWidth || AHeight != FHeight;
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    FAnchorsKnown = false;
    Invalidate();
    // The parent's realign re-records this control's anchor origin, because FAnchorsKnown was just
    // cleared.
    RequestAlign();
    // OnResize fires only for a size change, not a move, and never while loading.
    if (sized && !IsLoading())
        Resize();
}

TRect TControl::ClientRect() const
{
    return { 0, 0, FWidth, FHeight };
}

void TControl::SetClientSize(int width, int height)
{
    TRect client = ClientRect();
    // The border outside the client area is kept. For bounds 100 wide with a client 90 wide,
    // asking for 50 gives bounds 60 wide.
    SetBounds(FLeft, FTop, FWidth - client.Width() + width, FHeight - client.Height() + height);
}

TPoint TControl::ClientOrigin() const
{
    // The origin is the sum of Left and Top up the parent chain. For a parent at (10, 20) and this
    // control at (5, 5), it is (15, 25).
    if (!FParent)
        return { FLeft, FTop };
    TPoint p = FParent->ClientOrigin();
    return { p.X + FLeft, p.Y + FTop };
}

TPoint TControl::ClientToScreen(TPoint p) const
{
    return p + ClientOrigin();
}

TPoint TControl::ScreenToClient(TPoint p) const
{
    return p - ClientOrigin();
}

void TControl::SetAlign(TAlign value)
{
    if (FAlign == value)
        return;
    FAlign = value;
    // An aligned control is reset to left and top anchors, so a control later set back to alNone
    // starts from the plain anchoring.
    if (value != alNone)
        FAnchors = { akLeft, akTop };
    RequestAlign();
}

void TControl::SetAnchors(TAnchors value)
{
    FAnchors = value;
    // Nothing moves now. The next alignment records the position afresh under the new anchors.
    FAnchorsKnown = false;
}

void TControl::SetVisible(bool value)
{
    if (FVisible == value)
        return;
    FVisible = value;
    Perform(CM_VISIBLECHANGED, value ? 1 : 0);
    // Visibility decides which controls take strips, so the parent realigns.
    RequestAlign();
}

void TControl::SetEnabled(bool value)
{
    if (FEnabled == value)
        return;
    FEnabled = value;
    Perform(CM_ENABLEDCHANGED);
}

void TControl::SetText(const AnsiString& value)
{
    if (FText == value)
        return;
    FText = value;
    // A windowed control whose window exists also gets the new text in its window.
    if (IsWindowed()) {
        auto* w = static_cast<TWinControl*>(this);
        if (w->HandleAllocated())
            SetWindowText(w->Handle(), value);
    }
    Perform(CM_TEXTCHANGED);
}

void TControl::SetColor(TColor value)
{
    if (FColor == value)
        return;
    FColor = value;
    // An explicit colour stops the control from following the parent. CMParentColorChanged sets
    // the flag back after its own SetColor call.
    FParentColor = false;
    Perform(CM_COLORCHANGED);
}

void TControl::SetParentColor(bool value)
{
    if (FParentColor == value)
        return;
    FParentColor = value;
    // Turning following on takes the parent's value at once. During loading, ReadState does this
    // after the stream is read.
    if (FParent && !IsLoading())
        Perform(CM_PARENTCOLORCHANGED);
}

void TControl::FontChanged(TObject*)
{
    // This also runs when CMParentFontChanged assigns the parent's font, which is why that handler
    // sets the flag back.
    FParentFont = false;
    Perform(CM_FONTCHANGED);
}

void TControl::SetParentFont(bool value)
{
    if (FParentFont == value)
        return;
    FParentFont = value;
    if (FParent && !IsLoading())
        Perform(CM_PARENTFONTCHANGED);
}

void TControl::SetShowHint(bool value)
{
    if (FShowHint == value)
        return;
    FShowHint = value;
    FParentShowHint = false;
    Perform(CM_SHOWHINTCHANGED);
}

void TControl::SetParentShowHint(bool value)
{
    if (FParentShowHint == value)
        return;
    FParentShowHint = value;
    if (FParent && !IsLoading())
        Perform(CM_PARENTSHOWHINTCHANGED);
}

bool TControl::MouseCapture() const
{
    return GetCaptureControl() == this;
}

void TControl::SetMouseCapture(bool value)
{
    if (MouseCapture() == value)
        return;
    // The check above means that releasing capture clears it only when this control held it.
    SetCaptureControl(value ? this : nullptr);
}

void TControl::InvalidateControl(bool isVisible, bool isOpaque)
{
    (void)isOpaque;
    // The control's bounds are invalidated in the parent's window, and only once that window
    // exists.
    if ((isVisible || IsDesigning()) && FParent && FParent->HandleAllocated()) {
        TRect r = BoundsRect();
        InvalidateRect(FParent->Handle(), &r);
    }
}

void TControl::Invalidate()
{
    InvalidateControl(FVisible, FControlStyle.Contains(csOpaque));
}

void TControl::Repaint()
{
    if (!(FVisible || IsDesigning()) || !FParent || !FParent->HandleAllocated())
        return;
    // An opaque control is painted at once by the parent, which draws only this control clipped to
    // its bounds. Others are invalidated and updated, so the background behind them is repainted
    // too.
    if (FControlStyle.Contains(csOpaque)) {
        auto dc = GetDC(FParent->Handle());
        dc->IntersectClip(BoundsRect());
        FParent->PaintControls(dc.get(), this);
        dc->Changed();
    } else {
        Invalidate();
        Update();
    }
}

void TControl::Update()
{
    if (FParent)
        FParent->Update();
}

namespace {

// Moves an element of a child list to its end or its start.
template <class T>
void MoveInList(std::vector<T*>& list, TControl* control, bool toEnd)
{
    auto it = std::find(list.begin(), list.end(), control);
    // A control not in the list leaves the order unchanged.
    if (it == list.end())
        return;
    T* item = *it;
    list.erase(it);
    if (toEnd)
        list.push_back(item);
    else
        list.insert(list.begin(), item);
}

} // namespace

void TControl::BringToFront()
{
    if (!FParent)
        return;
    // Windowed and non-windowed children are held in separate lists, so the order changes only
    // among controls of the same kind.
    if (IsWindowed())
        MoveInList(FParent->FWinControls, this, true);
    else
        MoveInList(FParent->FControls, this, true);
    Invalidate();
}

void TControl::SendToBack()
{
    if (!FParent)
        return;
    if (IsWindowed())
        MoveInList(FParent->FWinControls, this, false);
    else
        MoveInList(FParent->FControls, this, false);
    Invalidate();
}

LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    TMessage m { Msg, WParam, LParam, 0 };
    // The result starts at zero and is whatever the handlers leave in it.
    WindowProc(m);
    return m.Result;
}

void TControl::WndProc(TMessage& Message)
{
    if (Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MOUSELAST) {
        // At design time, mouse messages reach none of the handlers.
        if (IsDesigning())
            return; // a form designer would take the pointer here
        if (!FControlStyle.Contains(csDoubleClicks)) {
            switch (Message.Msg) {
            case WM_LBUTTONDBLCLK:
            case WM_RBUTTONDBLCLK:
            case WM_MBUTTONDBLCLK:
                // Each double-click becomes its button's down message. This relies on every
                // double-click message lying the same distance past its down message, so
                // WM_RBUTTONDBLCLK maps to WM_RBUTTONDOWN.
                Message.Msg -= WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
                break;
            default:
                break;
            }
        }
        // The left-button state is tracked before dispatch, so handlers already see it.
        if (Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK)
            FControlState.Include(csLButtonDown);
        else if (Message.Msg == WM_LBUTTONUP)
            FControlState.Exclude(csLButtonDown);
    }
    Dispatch(Message);
}

void TControl::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case WM_LBUTTONDOWN:
        WMLButtonDown(m);
        return;
    case WM_RBUTTONDOWN:
        WMRButtonDown(m);
        return;
    case WM_MBUTTONDOWN:
        WMMButtonDown(m);
        return;
    case WM_LBUTTONDBLCLK:
        WMLButtonDblClk(m);
        return;
    case WM_RBUTTONDBLCLK:
        WMRButtonDblClk(m);
        return;
    case WM_MOUSEMOVE:
        WMMouseMove(m);
        return;
    case WM_LBUTTONUP:
        WMLButtonUp(m);
        return;
    case WM_RBUTTONUP:
        WMRButtonUp(m);
        return;
    case WM_MBUTTONUP:
        WMMButtonUp(m);
        return;
    case CM_PARENTFONTCHANGED:
        CMParentFontChanged(m);
        return;
    case CM_PARENTCOLORCHANGED:
        CMParentColorChanged(m);
        return;
    case CM_PARENTSHOWHINTCHANGED:
        CMParentShowHintChanged(m);
        return;
    case CM_HITTEST:
        CMHitTest(m);
        return;
    case CM_ENABLEDCHANGED:
    case CM_COLORCHANGED:
    case CM_FONTCHANGED:
        Invalidate();
        return;
    case CM_VISIBLECHANGED:
        InvalidateControl(true, false);
        return;
    default:
        // Anything not handled above goes to DefaultHandler, which does nothing at this level.
        DefaultHandler(m);
    }
}

void TControl::DefaultHandler(TMessage&)
{
}

void TControl::Click()
{
    // A linked action stands in for a missing OnClick.
    if (!OnClick && FAction && !IsDesigning()) {
        // A disabled action, or one with no OnExecute, does nothing here, and the click is spent.
        FAction->Execute();
        return;
    }
    OnClick(this);
}

void TControl::DblClick()
{
    OnDblClick(this);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y)
{
    OnMouseMove(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::Resize()
{
    OnResize(this);
}

void TControl::Loaded()
{
    TComponent::Loaded();
    FAnchorsKnown = false;
}

void TControl::RequestAlign()
{
    if (FParent)
        FParent->Realign();
}

void TControl::PaintTo(HDC)
{
}

void TControl::DoMouseDown(TMessage& m, TMouseButton button, TShiftState shift)
{
    if (FControlStyle.Contains(csNoStdEvents))
        return;
    // The shift state comes from the message's key flags plus any extra state, such as ssDouble
    // for a double-click.
    MouseDown(button, KeysToShiftState(m.WParam) + shift, LParamX(m.LParam), LParamY(m.LParam));
}

void TControl::DoMouseUp(TMessage& m, TMouseButton button)
{
    if (FControlStyle.Contains(csNoStdEvents))
        return;
    MouseUp(button, KeysToShiftState(m.WParam), LParamX(m.LParam), LParamY(m.LParam));
}

void TControl::WMLButtonDown(TMessage& m)
{
    // Capture on a press makes sure the release reaches this control even when it happens outside.
    if (FControlStyle.Contains(csCaptureMouse))
        SetMouseCapture(true);
    // csClicked marks a press that becomes a click if the release lands inside.
    if (FControlStyle.Contains(csClickEvents))
        FControlState.Include(csClicked);
    DoMouseDown(m, mbLeft, {});
}

void TControl::WMRButtonDown(TMessage& m)
{
    DoMouseDown(m, mbRight, {});
}

void TControl::WMMButtonDown(TMessage& m)
{
    DoMouseDown(m, mbMiddle, {});
}

void TControl::WMLButtonDblClk(TMessage& m)
{
    if (FControlStyle.Contains(csCaptureMouse))
        SetMouseCapture(true);
    if (FControlStyle.Contains(csClickEvents)) {
        // The handler may free this control: then nothing of it is touched again.
        TComponentTracker alive(this);
        DblClick();
        if (alive.Deleted())
            return;
    }
    // A double-click also reports a left mouse-down, marked with ssDouble.
    DoMouseDown(m, mbLeft, { ssDouble });
}

void TControl::WMRButtonDblClk(TMessage& m)
{
    DoMouseDown(m, mbRight, { ssDouble });
}

void TControl::WMMouseMove(TMessage& m)
{
    if (FControlStyle.Contains(csNoStdEvents))
        return;
    MouseMove(KeysToShiftState(m.WParam), LParamX(m.LParam), LParamY(m.LParam));
}

void TControl::WMLButtonUp(TMessage& m)
{
    if (FControlStyle.Contains(csCaptureMouse))
        SetMouseCapture(false);
    if (FControlState.Contains(csClicked)) {
        FControlState.Exclude(csClicked);
        // The click needs the release inside the client rectangle, so dragging off before release
        // cancels it.
        if (ClientRect().Contains({ LParamX(m.LParam), LParamY(m.LParam) })) {
            // OnClick may free this control (or open a box whose loop does): then nothing of it
            // is touched again.
            TComponentTracker alive(this);
            Click();
            if (alive.Deleted())
                return;
        }
    }
    DoMouseUp(m, mbLeft);
}

void TControl::WMRButtonUp(TMessage& m)
{
    DoMouseUp(m, mbRight);
    // The context popup comes after OnMouseUp has run.
    DoContextPopup({ LParamX(m.LParam), LParamY(m.LParam) });
}

void TControl::WMMButtonUp(TMessage& m)
{
    DoMouseUp(m, mbMiddle);
}

void TControl::CMParentFontChanged(TMessage&)
{
    if (FParentFont && FParent) {
        FFont->Assign(&FParent->Font());
        // Assign went through FontChanged, which cleared the flag.
        FParentFont = true;
    }
}

void TControl::CMParentColorChanged(TMessage&)
{
    if (FParentColor && FParent) {
        SetColor(FParent->Color());
        // SetColor cleared the flag, so it is set back to keep following the parent.
        FParentColor = true;
    }
}

void TControl::CMParentShowHintChanged(TMessage&)
{
    if (FParentShowHint && FParent) {
        SetShowHint(FParent->ShowHint());
        // SetShowHint cleared the flag, so it is restored here.
        FParentShowHint = true;
    }
}

void TControl::CMHitTest(TMessage& m)
{
    m.Result = 1; // the whole rectangle can be hit
}
