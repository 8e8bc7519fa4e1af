/*
 * Implements the control tree. TControl keeps bounds, visibility, colour, font and hint
 * inheritance, and mouse handling. TWinControl owns a native window and holds its children in two
 * lists: graphic ones in FControls and windowed ones in FWinControls. It forwards mouse messages
 * to graphic children, paints them on its surface and lays out aligned and anchored children.
 * TGraphicControl and TCustomControl draw through a TControlCanvas. Messages run from Perform
 * through WindowProc, which is WndProc by default, into Dispatch and on to a handler; unknown
 * messages reach DefaultHandler. Setters report changes as CM_ messages. The capture tracker and
 * the handle-to-control map are file-wide state that every control shares.
 */
#include "platform/ui/Controls.h"

#include "platform/base/CodePage.h"
#include "platform/base/Filer.h"

#include <algorithm>
#include <cassert>
#include <map>

namespace {

// The graphic control that holds the capture through its parent's window; a weak reference, so
// a control freed while it holds the capture is forgotten by itself.
std::unique_ptr<TComponentTracker>& CaptureTracker()
{
    static std::unique_ptr<TComponentTracker> tracker;
    return tracker;
}

// Returns null when no graphic control holds the capture. Callers also check its parent, because
// the tracker alone does not say which window holds the capture.
TControl* CapturedGraphicControl()
{
    auto& tracker = CaptureTracker();
    return tracker ? static_cast<TControl*>(tracker->Component()) : nullptr;
}

// Maps a window handle to its control. CreateWnd's HandleAssigned callback adds the entry;
// DestroyWnd and the destructor erase it. A handle not made by a TWinControl therefore finds
// nothing.
std::map<HWND, TWinControl*>& HandleMap()
{
    static std::map<HWND, TWinControl*> map;
    return map;
}

// Packs the control pointer into the WPARAM of CM_CONTROLCHANGE.
WPARAM ToWParam(const TControl* c)
{
    return reinterpret_cast<WPARAM>(c);
}

} // namespace

// Mouse messages carry Shift, Ctrl and button flags but no Alt flag, so Alt is read from the
// keyboard state. A negative GetKeyState result means the key is down.
TShiftState KeysToShiftState(WPARAM keys)
{
    TShiftState s;
    if (keys & MK_SHIFT)
        s.Include(ssShift);
    if (keys & MK_CONTROL)
        s.Include(ssCtrl);
    if (keys & MK_LBUTTON)
        s.Include(ssLeft);
    if (keys & MK_RBUTTON)
        s.Include(ssRight);
    if (keys & MK_MBUTTON)
        s.Include(ssMiddle);
    if (GetKeyState(VK_MENU) < 0)
        s.Include(ssAlt);
    return s;
}

TShiftState CurrentKeyShiftState()
{
    TShiftState s;
    if (GetKeyState(VK_SHIFT) < 0)
        s.Include(ssShift);
    if (GetKeyState(VK_CONTROL) < 0)
        s.Include(ssCtrl);
    if (GetKeyState(VK_MENU) < 0)
        s.Include(ssAlt);
    if (GetKeyState(VK_LBUTTON) < 0)
        s.Include(ssLeft);
    if (GetKeyState(VK_RBUTTON) < 0)
        s.Include(ssRight);
    if (GetKeyState(VK_MBUTTON) < 0)
        s.Include(ssMiddle);
    return s;
}

// Returns the window that holds the capture, or the graphic child recorded for it. The record
// counts only while its parent is that window.
TControl* GetCaptureControl()
{
    TWinControl* result = FindControl(GetCapture());
    TControl* captured = CapturedGraphicControl();
    if (result && captured && captured->Parent() == result)
        return captured;
    return result;
}

// Any capture is released first, so a null control just releases it. A graphic control with no
// parent gets no capture.
void SetCaptureControl(TControl* control)
{
    ReleaseCapture();
    CaptureTracker().reset();
    if (!control)
        return;
    TWinControl* window = nullptr;
    if (!control->IsWindowed()) {
        if (!control->Parent())
            return;
        CaptureTracker() = std::make_unique<TComponentTracker>(control);
        window = control->Parent();
    } else {
        window = static_cast<TWinControl*>(control);
    }
    SetCapture(window->Handle());
}

TWinControl* FindControl(HWND hwnd)
{
    return TWinControl::FindControl(hwnd);
}

TControl* FindDragTarget(TPoint screenPos, bool allowDisabled)
{
    HWND hwnd = WindowFromPoint(screenPos);
    TWinControl* window = FindControl(hwnd);
    if (!window)
        return nullptr;
    TControl* child = window->ControlAtPos(window->ScreenToClient(screenPos), allowDisabled);
    return child ? child : window;
}

TWinControl* GetParentForm(TControl* control)
{
    if (!control)
        return nullptr;
    while (control->Parent())
        control = control->Parent();
    return control->IsWindowed() ? static_cast<TWinControl*>(control) : nullptr;
}

// Only the first single '&' decides the accelerator, and "&&" is skipped. For "Save &&Exit &Now"
// the pair at index 5 is skipped and the hot character is "N". A trailing '&' or a key of 0x80 or
// above returns false.
bool IsAccel(unsigned key, const AnsiString& caption)
{
    size_t i = 0;
    while (i < caption.size()) {
        if (caption[i] == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&') {
                i += 2;
                continue;
            }
            if (i + 1 >= caption.size())
                return false;
            size_t len = CharLength(caption, i + 1);
            std::string hot = caption.substr(i + 1, len);
            std::string k;
            if (key < 0x80)
                k.push_back(static_cast<char>(key));
            else
                return false;
            return AnsiCompareText(hot, k) == 0;
        }
        i += CharLength(caption, i);
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// TControl

PK_CLASS_IMPL(TControl, TComponent, &CreateComponent<TControl>)

TControl::TControl(TComponent* AOwner)
    : TComponent(AOwner)
    , FFont(std::make_unique<TFont>())
{
    // Perform calls WindowProc, so replacing it intercepts every message before WndProc sees it.
    WindowProc = TEvent<TMessage&>(this, &TControl::WndProc);
    // A change made to the font from outside ends parent-font inheritance in FontChanged.
    FFont->OnChange = TNotifyEvent(this, &TControl::FontChanged);
    FControlStyle = { csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks };
}

TControl::~TControl()
{
    // A control that goes while it holds the pointer lets it go.
    if (CapturedGraphicControl() == this)
        SetCaptureControl(nullptr);
    // Leaves the parent's child list, so the parent keeps no pointer to this control.
    if (FParent)
        FParent->RemoveControl(this);
}

// The parent's InsertControl and RemoveControl set FParent; this method only moves the control
// between lists. A control can't be its own parent.
void TControl::SetParent(TWinControl* AParent)
{
    if (FParent == AParent)
        return;
    assert(AParent != this);
    if (FParent)
        FParent->RemoveControl(this);
    if (AParent)
        AParent->InsertControl(this);
}

TComponent* TControl::GetParentComponent() const
{
    return FParent;
}

// A component that is not windowed can't be a parent, so it is ignored.
void TControl::SetParentComponent(TComponent* Value)
{
    if (auto* w = dynamic_cast<TWinControl*>(Value))
        SetParent(w);
}

// While csReadingState is set, InsertControl sends no inheritance messages. After reading, the
// three messages are sent once, so the ParentColor, ParentFont and ParentShowHint values just read
// from the stream decide.
void TControl::ReadState(TReader& Reader)
{
    FControlState.Include(csReadingState);
    TComponent::ReadState(Reader);
    FControlState.Exclude(csReadingState);
    if (FParent) {
        Perform(CM_PARENTCOLORCHANGED);
        Perform(CM_PARENTFONTCHANGED);
        Perform(CM_PARENTSHOWHINTCHANGED);
    }
}

// The old area is invalidated before the fields change and the new area after, so both get
// repainted. Clearing FAnchorsKnown makes the next AlignControls take this position as the new
// anchor baseline instead of moving the control. Resize runs only when the size changed outside
// loading.
void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight)
        return;
    InvalidateControl(FVisible, false);
    bool sized = AWidth != FWidth || AHeight != FHeight;
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    FAnchorsKnown = false;
    Invalidate();
    RequestAlign();
    if (sized && !IsLoading())
        Resize();
}

TRect TControl::ClientRect() const
{
    return { 0, 0, FWidth, FHeight };
}

// Keeps the difference between bounds and client area. If a window is 120 wide with a client width
// of 100, asking for 200 sets the width to 220.
void TControl::SetClientSize(int width, int height)
{
    TRect client = ClientRect();
    SetBounds(FLeft, FTop, FWidth - client.Width() + width, FHeight - client.Height() + height);
}

// Adds Left and Top up the chain of parents. A parent origin of (50,40) and a child at (10,5) give
// (60,45). A control with no parent uses its own Left and Top.
TPoint TControl::ClientOrigin() const
{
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

// An aligned control is reset to the left and top anchors.
void TControl::SetAlign(TAlign value)
{
    if (FAlign == value)
        return;
    FAlign = value;
    if (value != alNone)
        FAnchors = { akLeft, akTop };
    RequestAlign();
}

// Forgets the anchor baseline, so the next layout records the current position instead of moving
// the control.
void TControl::SetAnchors(TAnchors value)
{
    FAnchors = value;
    FAnchorsKnown = false;
}

// WParam carries the new state, 1 or 0. TWinControl answers by updating what it shows; TControl
// invalidates.
void TControl::SetVisible(bool value)
{
    if (FVisible == value)
        return;
    FVisible = value;
    Perform(CM_VISIBLECHANGED, value ? 1 : 0);
    RequestAlign();
}

void TControl::SetEnabled(bool value)
{
    if (FEnabled == value)
        return;
    FEnabled = value;
    Perform(CM_ENABLEDCHANGED);
}

// Only a window that already exists gets the text directly. A window created later takes Text()
// through CreateParams.
void TControl::SetText(const AnsiString& value)
{
    if (FText == value)
        return;
    FText = value;
    if (IsWindowed()) {
        auto* w = static_cast<TWinControl*>(this);
        if (w->HandleAllocated())
            SetWindowText(w->Handle(), value);
    }
    Perform(CM_TEXTCHANGED);
}

// An explicit colour ends inheritance. CMParentColorChanged calls this and then sets the flag
// back.
void TControl::SetColor(TColor value)
{
    if (FColor == value)
        return;
    FColor = value;
    FParentColor = false;
    Perform(CM_COLORCHANGED);
}

// Turning inheritance on takes the parent's colour at once, except while loading, where ReadState
// does it afterwards. Turning it off keeps the current colour.
void TControl::SetParentColor(bool value)
{
    if (FParentColor == value)
        return;
    FParentColor = value;
    if (FParent && !IsLoading())
        Perform(CM_PARENTCOLORCHANGED);
}

void TControl::FontChanged(TObject*)
{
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

// An explicit value ends hint inheritance, as SetColor does for colour.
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

// Goes through GetCaptureControl, so a graphic control that holds the capture through its parent
// counts.
bool TControl::MouseCapture() const
{
    return GetCaptureControl() == this;
}

void TControl::SetMouseCapture(bool value)
{
    if (MouseCapture() == value)
        return;
    SetCaptureControl(value ? this : nullptr);
}

// The parent's window paints graphic children, so the bounds are invalidated on it. Nothing
// happens without a parent window, or for a hidden control outside design.
void TControl::InvalidateControl(bool isVisible, bool isOpaque)
{
    (void)isOpaque;
    if ((isVisible || IsDesigning()) && FParent && FParent->HandleAllocated()) {
        TRect r = BoundsRect();
        InvalidateRect(FParent->Handle(), &r);
    }
}

void TControl::Invalidate()
{
    InvalidateControl(FVisible, FControlStyle.Contains(csOpaque));
}

// An opaque control repaints at once on the parent's context, clipped to its bounds, from this
// control onward, so siblings in front are drawn over it again. A control that is not opaque is
// invalidated and flushed instead, so the parent redraws the background behind it.
void TControl::Repaint()
{
    if (!(FVisible || IsDesigning()) || !FParent || !FParent->HandleAllocated())
        return;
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

// A graphic control has no window of its own, so the parent's pending paint is flushed.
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
    // Does nothing when the control is not in the list. The end of a list is the front:
    // PaintControls draws it last and ControlAtPos checks it first.
    auto it = std::find(list.begin(), list.end(), control);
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

// The control moves only within its own list, graphic or windowed.
void TControl::BringToFront()
{
    if (!FParent)
        return;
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

// Runs synchronously. Result starts at 0, which is what a handler that sets nothing returns.
LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    TMessage m { Msg, WParam, LParam, 0 };
    WindowProc(m);
    return m.Result;
}

void TControl::WndProc(TMessage& Message)
{
    // At design time mouse messages stop here. Without csDoubleClicks a double-click becomes a
    // plain press: in Win32 each button's DBLCLK message is 2 above its DOWN message, so the one
    // offset works for all three buttons.
    if (Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MOUSELAST) {
        if (IsDesigning())
            return; // a form designer would take the pointer here
        if (!FControlStyle.Contains(csDoubleClicks)) {
            switch (Message.Msg) {
            case WM_LBUTTONDBLCLK:
            case WM_RBUTTONDBLCLK:
            case WM_MBUTTONDBLCLK:
                Message.Msg -= WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
                break;
            default:
                break;
            }
        }
        // csLButtonDown follows the left button between press and release.
        if (Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK)
            FControlState.Include(csLButtonDown);
        else if (Message.Msg == WM_LBUTTONUP)
            FControlState.Exclude(csLButtonDown);
    }
    Dispatch(Message);
}

// Messages with no case here go to DefaultHandler, which does nothing in TControl.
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
    // A control that becomes hidden is invalidated too, so its old area is repainted without it.
    case CM_VISIBLECHANGED:
        InvalidateControl(true, false);
        return;
    default:
        DefaultHandler(m);
    }
}

void TControl::DefaultHandler(TMessage&)
{
}

void TControl::Click()
{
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

// csNoStdEvents stops the mouse events. The extra shift, such as ssDouble, is added to the flags
// from WParam. The coordinates are already relative to this control.
void TControl::DoMouseDown(TMessage& m, TMouseButton button, TShiftState shift)
{
    if (FControlStyle.Contains(csNoStdEvents))
        return;
    MouseDown(button, KeysToShiftState(m.WParam) + shift, LParamX(m.LParam), LParamY(m.LParam));
}

void TControl::DoMouseUp(TMessage& m, TMouseButton button)
{
    if (FControlStyle.Contains(csNoStdEvents))
        return;
    MouseUp(button, KeysToShiftState(m.WParam), LParamX(m.LParam), LParamY(m.LParam));
}

// Capturing keeps the release coming here even when the pointer leaves the control. csClicked
// marks the press, so the release can fire Click.
void TControl::WMLButtonDown(TMessage& m)
{
    if (FControlStyle.Contains(csCaptureMouse))
        SetMouseCapture(true);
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

// DblClick comes before the MouseDown that carries ssDouble. csClicked is not set, so the release
// that ends a double-click fires no Click.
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

// The capture is released before Click. Click fires only when the release lies within the client
// area: on a control 80 by 20, a release at (85,10) fires MouseUp but no Click.
void TControl::WMLButtonUp(TMessage& m)
{
    if (FControlStyle.Contains(csCaptureMouse))
        SetMouseCapture(false);
    if (FControlState.Contains(csClicked)) {
        FControlState.Exclude(csClicked);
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
}

void TControl::WMMButtonUp(TMessage& m)
{
    DoMouseUp(m, mbMiddle);
}

// Assign fires the font's OnChange, and FontChanged then clears FParentFont, so the flag is set
// back here.
void TControl::CMParentFontChanged(TMessage&)
{
    if (FParentFont && FParent) {
        FFont->Assign(&FParent->Font());
        FParentFont = true;
    }
}

// SetColor clears FParentColor, so the flag is set back after the parent's colour is taken.
void TControl::CMParentColorChanged(TMessage&)
{
    if (FParentColor && FParent) {
        SetColor(FParent->Color());
        FParentColor = true;
    }
}

// SetShowHint clears the inheritance flag, so it is set back here.
void TControl::CMParentShowHintChanged(TMessage&)
{
    if (FParentShowHint && FParent) {
        SetShowHint(FParent->ShowHint());
        FParentShowHint = true;
    }
}

void TControl::CMHitTest(TMessage& m)
{
    // A subclass that returns 0 lets ControlAtPos pass over it to the controls behind.
    m.Result = 1; // the whole rectangle can be hit
}

// ---------------------------------------------------------------------------------------------
// TWinControl

PK_CLASS_IMPL(TWinControl, TControl, &CreateComponent<TWinControl>)

TWinControl::TWinControl(TComponent* AOwner)
    : TControl(AOwner)
{
}

TWinControl::~TWinControl()
{
    // Setting csDestroying first makes this control's own NotifyControlChange do nothing during
    // the teardown below.
    SetComponentStateFlag(csDestroying, true);
    // Leave the parent while still a windowed control, so the parent drops the right entry.
    if (FParent)
        FParent->RemoveControl(this);
    // The owner frees: children that have an owner are only detached here (their windows go now,
    // with this one's), and their owner frees them; a child nobody owns goes with its parent.
    while (!FControls.empty() || !FWinControls.empty()) {
        // Children are taken from the back, windowed ones first. Each child window is destroyed
        // before this control's own window.
        TControl* child = !FWinControls.empty() ? static_cast<TControl*>(FWinControls.back()) : FControls.back();
        if (!FWinControls.empty()) {
            FWinControls.back()->DestroyHandle();
            FWinControls.pop_back();
        } else {
            FControls.pop_back();
        }
        // FParent is cleared before the delete, so the child's destructor does not call
        // RemoveControl on this parent while it is being torn down.
        child->FParent = nullptr;
        if (!child->Owner())
            delete child;
    }
    // The window procedure is detached and the map entry erased before the window goes, so
    // messages sent while it is destroyed reach no half-destroyed control and FindControl can't
    // return it.
    if (FHandle) {
        SetWindowProc(FHandle, nullptr);
        HandleMap().erase(FHandle);
        ::DestroyWindow(FHandle);
        FHandle = 0;
    }
}

TWinControl* TWinControl::FindControl(HWND hwnd)
{
    auto it = HandleMap().find(hwnd);
    return it == HandleMap().end() ? nullptr : it->second;
}

// Graphic children come first, then windowed ones. With 2 graphic and 3 windowed children, index 3
// gives FWinControls[1]. An index out of range, negative ones included after the size_t cast,
// makes at() throw std::out_of_range.
TControl* TWinControl::Controls(int index) const
{
    size_t i = static_cast<size_t>(index);
    if (i < FControls.size())
        return FControls[i];
    return FWinControls.at(i - FControls.size());
}

// Walks up the parent chain, so the control itself counts as contained.
bool TWinControl::ContainsControl(const TControl* control) const
{
    while (control && control != this)
        control = control->Parent();
    return control == this;
}

void TWinControl::InsertControl(TControl* AControl)
{
    if (AControl->IsWindowed())
        FWinControls.push_back(static_cast<TWinControl*>(AControl));
    else
        FControls.push_back(AControl);
    AControl->FParent = this;
    // The children inherit colour, font and hint now, unless they are being streamed; ReadState
    // does it for those.
    if (!AControl->FControlState.Contains(csReadingState) && !AControl->IsLoading()) {
        AControl->Perform(CM_PARENTCOLORCHANGED);
        AControl->Perform(CM_PARENTFONTCHANGED);
        AControl->Perform(CM_PARENTSHOWHINTCHANGED);
    }
    // A windowed child gets its window only when this control already has one. Otherwise
    // CreateHandle creates the windows of visible children later.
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

void TWinControl::RemoveControl(TControl* AControl)
{
    // Both lists are searched: a control being destroyed no longer knows that it was windowed.
    auto inWin = std::find(FWinControls.begin(), FWinControls.end(), AControl);
    auto inGraphic = std::find(FControls.begin(), FControls.end(), AControl);
    if (inWin == FWinControls.end() && inGraphic == FControls.end())
        return;
    // The notification goes out while the child is still listed. The lists are searched again
    // afterwards, because the handler may have changed them and invalidated the earlier iterators.
    NotifyControlChange(AControl, false);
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
        // The child is invalidated while FParent is still set and it is still listed, so its old
        // area repaints.
        if (!IsDestroying())
            AControl->Invalidate();
        FControls.erase(inGraphic);
    }
    AControl->FParent = nullptr;
    if (!IsDestroying())
        Realign();
}

void TWinControl::NotifyControlChange(TControl* control, bool inserting)
{
    // No notifications are sent while this control is being destroyed.
    if (IsDestroying())
        return;
    Perform(CM_CONTROLCHANGE, ToWParam(control), inserting ? 1 : 0);
}

// Stops at the first child that sets a nonzero Result. Children are asked in index order, graphic
// ones first.
void TWinControl::Broadcast(TMessage& Message)
{
    for (int i = 0; i < ControlCount(); ++i) {
        Controls(i)->WindowProc(Message);
        if (Message.Result != 0)
            return;
    }
}

// pos is in this control's client coordinates. Windowed children are checked before graphic ones,
// each list from front to back. The hit test gets coordinates relative to the child: a child at
// (10,20) and pos (15,25) give (5,5).
TControl* TWinControl::ControlAtPos(TPoint pos, bool allowDisabled, bool allowWinControls) const
{
    auto hits = [&](TControl* c) {
        if (!(c->Visible() || c->IsDesigning()) || !(c->Enabled() || allowDisabled))
            return false;
        if (!c->BoundsRect().Contains(pos))
            return false;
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
    Params.Parent = Parent() ? Parent()->Handle() : 0;
    Params.Bounds = BoundsRect();
    Params.Caption = Text();
    Params.Name = Name();
    Params.DoubleClicks = ControlStyle().Contains(csDoubleClicks);
    // The window is created hidden, and UpdateShowing shows it later. While designing it is always
    // enabled.
    Params.Enabled = Enabled() || IsDesigning();
    Params.Visible = false;
}

// Creates the window on demand, after the windows of all ancestors.
HWND TWinControl::Handle()
{
    HandleNeeded();
    return FHandle;
}

void TWinControl::HandleNeeded()
{
    if (FHandle)
        return;
    if (Parent())
        Parent()->HandleNeeded();
    CreateHandle();
}

// Creates this window first, then the windows of its visible windowed children.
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
    // The window procedure goes through WindowProc, so replacing WindowProc also covers native
    // messages.
    params.Proc = [this](TMessage& m) { WindowProc(m); };
    // The control knows its handle before the window's first messages (its size among them).
    params.HandleAssigned = [this](HWND h) {
        FHandle = h;
        HandleMap()[h] = this;
    };
    // csCreating stays set while the window is created. The assert checks that the callback
    // recorded the handle.
    SetControlState(ControlState() + TControlState { csCreating });
    HWND h = CreateWindowEx(params);
    SetControlState(ControlState() - TControlState { csCreating });
    assert(h && h == FHandle);
    (void)h;
}

// Children's windows go first, depth first, so none outlives its parent's window.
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
    // The handle is cleared and the map entry erased before DestroyWindow, so messages sent while
    // it closes find no control. FShowing is reset so a new window is shown again.
    HWND h = FHandle;
    // The graphic children's canvases drew on this window: their contexts go with it.
    for (TControl* c : FControls)
        if (auto* g = dynamic_cast<TGraphicControl*>(c))
            g->FCanvas->FreeHandle();
    SetControlState(ControlState() + TControlState { csDestroyingHandle });
    SetWindowProc(h, nullptr);
    HandleMap().erase(h);
    FHandle = 0;
    FShowing = false;
    ::DestroyWindow(h);
    SetControlState(ControlState() - TControlState { csDestroyingHandle });
}

// Without a window the client area is the full bounds.
TRect TWinControl::ClientRect() const
{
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
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight)
        return;
    bool sized = AWidth != FWidth || AHeight != FHeight;
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    FAnchorsKnown = false;
    // With a window, the WM_SIZE it answers with realigns and resizes. UpdateBounds then reads
    // back the bounds the window actually took. Without a window the control realigns itself.
    // Either way the parent lays out again.
    if (FHandle) {
        // The window answers with WM_SIZE, which realigns the children and then notifies.
        SetWindowPos(FHandle, BoundsRect());
        UpdateBounds();
    } else if (sized) {
        Realign();
        if (!IsLoading())
            Resize();
    }
    RequestAlign();
}

// Copies the window's real bounds into the fields, overwriting what SetBounds stored.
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

// With First, painting starts at that child, so it and the children in front of it are drawn. A
// First that is not found paints them all. Children are skipped when hidden outside design or when
// their rectangle on the surface is empty.
void TWinControl::PaintControls(HDC DC, TControl* First)
{
    size_t start = 0;
    if (First) {
        auto it = std::find(FControls.begin(), FControls.end(), First);
        start = it == FControls.end() ? 0 : static_cast<size_t>(it - FControls.begin());
    }
    for (size_t i = start; i < FControls.size(); ++i) {
        TControl* c = FControls[i];
        bool visible = c->Visible() || (c->IsDesigning() && !c->ControlStyle().Contains(csNoDesignVisible));
        if (!visible)
            continue;
        TRect onSurface = DC->ToSurface(c->BoundsRect());
        if (onSurface.IsEmpty())
            continue;
        // Each child paints with the origin at its top-left and clipping limited to it.
        TPoint savedOrigin = DC->Origin;
        TRect savedClip = DC->ClipRect;
        DC->IntersectClip(c->BoundsRect());
        DC->Origin = DC->Origin + TPoint { c->Left(), c->Top() };
        try {
            c->PaintTo(DC);
        } catch (...) {
            // The origin and clip are put back even when a child throws, so the caller's context
            // is not left shifted.
            DC->Origin = savedOrigin;
            DC->ClipRect = savedClip;
            throw;
        }
        DC->Origin = savedOrigin;
        DC->ClipRect = savedClip;
    }
}

// At zero the level stays zero. Leaving the last level realigns once.
void TWinControl::EnableAlign()
{
    if (FAlignLevel > 0 && --FAlignLevel == 0)
        Realign();
}

void TWinControl::Realign()
{
    // Children's SetBounds calls RequestAlign, which would re-enter here; FRealigning stops that
    // recursion.
    if (FAlignLevel > 0 || FRealigning || IsLoading())
        return;
    FRealigning = true;
    try {
        TRect r = ClientRect();
        AlignControls(nullptr, r);
    } catch (...) {
        FRealigning = false;
        throw;
    }
    FRealigning = false;
}

// In a 200 by 100 client, an alTop child of height 20 gets (0,0,200,20) and the strip left starts
// at top 20. An alLeft child of width 50 then gets left 0, top 20, width 50, height 80. alClient
// gets the rest: left 50, top 20, width 150, height 80.
void TWinControl::AlignControls(TControl*, TRect& Rect)
{
    TPoint parentSize { Rect.Width(), Rect.Height() };
    auto place = [](TControl* c, int l, int t, int w, int h) {
        // A size can turn negative when the strips use up the space; it is clamped to 0.
        c->SetBounds(l, t, std::max(0, w), std::max(0, h));
    };
    // Edge-aligned controls take their strips in the order top, bottom, left, right; client
    // controls take what is left.
    for (TAlign kind : { alTop, alBottom, alLeft, alRight, alClient }) {
        for (int i = 0; i < ControlCount(); ++i) {
            TControl* c = Controls(i);
            if (c->Align() != kind || !(c->Visible() || c->IsDesigning()))
                continue;
            switch (kind) {
            case alTop:
                place(c, Rect.Left, Rect.Top, Rect.Width(), c->Height());
                Rect.Top += c->Height();
                break;
            case alBottom:
                place(c, Rect.Left, Rect.Bottom - c->Height(), Rect.Width(), c->Height());
                Rect.Bottom -= c->Height();
                break;
            case alLeft:
                place(c, Rect.Left, Rect.Top, c->Width(), Rect.Height());
                Rect.Left += c->Width();
                break;
            case alRight:
                place(c, Rect.Right - c->Width(), Rect.Top, c->Width(), Rect.Height());
                Rect.Right -= c->Width();
                break;
            default:
                place(c, Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
                break;
            }
        }
    }
    // Anchored controls keep their distances to the anchored edges; a control anchored to
    // neither side of an axis keeps its centre at the same proportion of the parent.
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (c->Align() != alNone)
            continue;
        // The first pass only records a baseline and does not move the control.
        if (!c->FAnchorsKnown) {
            c->FAnchorOrigin = { c->Left(), c->Top() };
            c->FAnchorParentSize = parentSize;
            c->FAnchorsKnown = true;
            continue;
        }
        TPoint old = c->FAnchorParentSize;
        // A control is skipped when the parent size is unchanged or the old size is zero or
        // negative, which also keeps the division below away from zero.
        if (old == parentSize || old.X <= 0 || old.Y <= 0)
            continue;
        TAnchors a = c->Anchors();
        int l = c->Left(), t = c->Top(), w = c->Width(), h = c->Height();
        int dx = parentSize.X - old.X, dy = parentSize.Y - old.Y;
        // With left and right anchors the control stretches. With neither, its centre keeps its
        // proportion: origin X 90 and width 20 give centre 100, so a parent widening from 200 to
        // 300 gives l = 100*300/200 - 10 = 140.
        if (a.Contains(akRight) && a.Contains(akLeft))
            w += dx;
        else if (a.Contains(akRight))
            l += dx;
        else if (!a.Contains(akLeft))
            l = (c->FAnchorOrigin.X + w / 2) * parentSize.X / old.X - w / 2;
        if (a.Contains(akBottom) && a.Contains(akTop))
            h += dy;
        else if (a.Contains(akBottom))
            t += dy;
        else if (!a.Contains(akTop))
            t = (c->FAnchorOrigin.Y + h / 2) * parentSize.Y / old.Y - h / 2;
        c->SetBounds(l, t, w, h);
        // The new position and parent size become the baseline for the next change.
        c->FAnchorOrigin = { c->Left(), c->Top() };
        c->FAnchorParentSize = parentSize;
        c->FAnchorsKnown = true;
    }
}

void TWinControl::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) const
{
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        // Only the children that Root owns are passed on.
        if (c->Owner() == Root)
            Proc(c);
    }
}

void TWinControl::WndProc(TMessage& Message)
{
    if (Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MOUSELAST && !IsDesigning()) {
        // A mouse message for this window goes first to a graphic child under the pointer, or to
        // the one that holds the capture.
        if (IsControlMouseMsg(Message))
            return;
    }
    TControl::WndProc(Message);
}

bool TWinControl::IsControlMouseMsg(TMessage& m)
{
    TControl* control = nullptr;
    // While this window holds the capture, only the recorded graphic child gets the message, even
    // outside its bounds. If none is recorded, this control handles the message itself.
    if (FHandle && GetCapture() == FHandle) {
        TControl* captured = CapturedGraphicControl();
        if (captured && captured->Parent() == this)
            control = captured;
    } else {
        control = ControlAtPos({ LParamX(m.LParam), LParamY(m.LParam) }, false);
    }
    if (!control)
        return false;
    // The point is moved into the child's coordinates before forwarding.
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
    // A nonzero WParam is a device context to paint into, and BeginPaint is not used for it.
    if (m.WParam) {
        // Painting into a given device context (a region scan paints the children into a bitmap).
        HDC dc = reinterpret_cast<HDC>(m.WParam);
        PaintWindow(dc);
        PaintControls(dc, nullptr);
        return;
    }
    TPaintStruct ps = BeginPaint(FHandle);
    try {
        // A control that is not opaque gets its background filled with its colour over the paint
        // rectangle before drawing.
        if (!ControlStyle().Contains(csOpaque)) {
            // The window's background is its colour, as the system's erase step gives it.
            TCanvas erase;
            erase.SetHandle(ps.DC.get());
            erase.Brush().SetColor(Color());
            erase.FillRect(ps.Paint);
            erase.SetHandle(nullptr);
        }
        PaintWindow(ps.DC.get());
        PaintControls(ps.DC.get(), nullptr);
    } catch (...) {
        // EndPaint runs even when painting throws.
        EndPaint(FHandle, ps);
        throw;
    }
    EndPaint(FHandle, ps);
}

void TWinControl::WMSize(TMessage&)
{
    // The fields take the window's new bounds before the children realign to the new client area.
    UpdateBounds();
    Realign();
    if (!IsLoading())
        Resize();
}

void TWinControl::WMMove(TMessage&)
{
    UpdateBounds();
}

// Outside design a control shows only when visible; at design time it shows unless
// csNoDesignVisible is set. It never shows while streaming. Windows are created and children
// updated only while showing. FShowing is set back if the show handler throws.
void TWinControl::UpdateShowing()
{
    // A windowed control shows when it is visible; whether that reaches the screen is its
    // parents' business (UpdateControlState only starts here when they all show).
    bool show = (Visible() || (IsDesigning() && !ControlStyle().Contains(csNoDesignVisible)))
        && !ControlState().Contains(csReadingState);
    if (show) {
        if (!FHandle)
            CreateHandle();
        for (size_t i = 0; i < FWinControls.size(); ++i)
            FWinControls[i]->UpdateShowing();
    }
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

void TWinControl::UpdateControlState()
{
    // Nothing happens while any ancestor is not showing.
    for (TWinControl* p = Parent(); p; p = p->Parent())
        if (!p->Showing())
            return;
    UpdateShowing();
}

void TWinControl::CMShowingChanged(TMessage&)
{
    if (FHandle)
        ShowWindow(FHandle, FShowing ? SW_SHOWNA : SW_HIDE);
}

void TWinControl::CMVisibleChanged(TMessage&)
{
    // At design time a control stays shown whatever Visible says, unless csNoDesignVisible is set.
    if (!IsDesigning() || ControlStyle().Contains(csNoDesignVisible))
        UpdateControlState();
}

void TWinControl::CMEnabledChanged(TMessage&)
{
    // Windows stay enabled while designing, as CreateParams also sets them.
    if (FHandle && !IsDesigning())
        EnableWindow(FHandle, Enabled());
}

// The control invalidates itself, then tells each child. A child that inherits takes the colour
// through SetColor, and a windowed child passes it on to its own children the same way.
void TWinControl::CMColorChanged(TMessage& m)
{
    TControl::Dispatch(m); // invalidates
    TMessage notify { CM_PARENTCOLORCHANGED, 0, 0, 0 };
    for (int i = 0; i < ControlCount(); ++i)
        Controls(i)->WindowProc(notify);
}

// Same cascade as for colour, for the font.
void TWinControl::CMFontChanged(TMessage& m)
{
    TControl::Dispatch(m);
    TMessage notify { CM_PARENTFONTCHANGED, 0, 0, 0 };
    for (int i = 0; i < ControlCount(); ++i)
        Controls(i)->WindowProc(notify);
}

void TWinControl::CMSysColorChange(TMessage& m)
{
    Broadcast(m);
}

// Hints need no repaint; only the children are told.
void TWinControl::CMShowHintChanged(TMessage&)
{
    TMessage notify { CM_PARENTSHOWHINTCHANGED, 0, 0, 0 };
    for (int i = 0; i < ControlCount(); ++i)
        Controls(i)->WindowProc(notify);
}

// The first child that answers with a nonzero Result takes the character.
void TWinControl::CMDialogChar(TMessage& m)
{
    Broadcast(m);
}

// ---------------------------------------------------------------------------------------------
// TGraphicControl and TCustomControl

PK_CLASS_IMPL(TGraphicControl, TControl, &CreateComponent<TGraphicControl>)

TGraphicControl::TGraphicControl(TComponent* AOwner)
    : TControl(AOwner)
    , FCanvas(std::make_unique<TControlCanvas>(this))
{
}

// FCanvas goes with the members, and its destructor frees its own device context.
TGraphicControl::~TGraphicControl() = default;

void TGraphicControl::SetParent(TWinControl* AParent)
{
    // The canvas's context belongs to the old parent's window, so it is freed before the move.
    if (AParent != FParent)
        FCanvas->FreeHandle();
    TControl::SetParent(AParent);
}

void TGraphicControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // The canvas's context has its clip and origin fixed at the old bounds; freeing it lets a
    // context made later use the new ones.
    if (ALeft != FLeft || ATop != FTop || AWidth != FWidth || AHeight != FHeight)
        FCanvas->FreeHandle();
    TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

TCanvas& TGraphicControl::Canvas() const
{
    return *FCanvas;
}

void TGraphicControl::Dispatch(TMessage& m)
{
    // WM_PAINT with a context paints straight into it.
    if (m.Msg == WM_PAINT && m.WParam) {
        PaintTo(reinterpret_cast<HDC>(m.WParam));
        return;
    }
    TControl::Dispatch(m);
}

void PaintOnCanvas(TCanvas& canvas, HDC dc, const std::function<void()>& paint)
{
    // Locking keeps FreeDeviceContexts away from the canvas during the paint. The canvas is
    // detached and unlocked even when paint throws.
    canvas.Lock();
    try {
        canvas.SetHandle(dc);
        paint();
    } catch (...) {
        canvas.SetHandle(nullptr);
        canvas.Unlock();
        throw;
    }
    canvas.SetHandle(nullptr);
    canvas.Unlock();
}

void TGraphicControl::PaintTo(HDC dc)
{
    PaintOnCanvas(*FCanvas, dc, [this] { Paint(); });
}

PK_CLASS_IMPL(TCustomControl, TWinControl, &CreateComponent<TCustomControl>)

TCustomControl::TCustomControl(TComponent* AOwner)
    : TWinControl(AOwner)
    , FCanvas(std::make_unique<TControlCanvas>(this))
{
}

TCustomControl::~TCustomControl()
{
    // Frees the canvas's context before TWinControl's destructor destroys the window it belongs
    // to.
    FCanvas->FreeHandle();
}

TCanvas& TCustomControl::Canvas() const
{
    return *FCanvas;
}

void TCustomControl::PaintWindow(HDC DC)
{
    // PaintHandler calls this for the window's own drawing, before the graphic children are
    // painted.
    PaintOnCanvas(*FCanvas, DC, [this] { Paint(); });
}

void TCustomControl::DestroyWnd()
{
    // The canvas's context belongs to this window, so it goes before the window does.
    FCanvas->FreeHandle();
    TWinControl::DestroyWnd();
}

// ---------------------------------------------------------------------------------------------
// TControlCanvas

namespace {
// Lists the canvases that hold a context of their own, made outside a paint.
std::vector<TControlCanvas*>& CanvasesWithWindowDC()
{
    static std::vector<TControlCanvas*> list;
    return list;
}
}

TControlCanvas::TControlCanvas(TControl* control)
    : FControl(control)
{
}

TControlCanvas::~TControlCanvas()
{
    FreeHandle();
}

void TControlCanvas::FreeHandle()
{
    // The canvas is detached only when its own context is attached; a paint's context stays.
    // Calling this twice is harmless.
    if (FOwnDC && AttachedHandle() == FOwnDC.get())
        SetHandle(nullptr);
    FOwnDC.reset();
    auto& list = CanvasesWithWindowDC();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void TControlCanvas::FreeDeviceContexts()
{
    // The list is copied because FreeHandle erases from it. Locked canvases, those in a paint, are
    // skipped.
    std::vector<TControlCanvas*> list = CanvasesWithWindowDC();
    for (TControlCanvas* c : list)
        if (c->LockCount() == 0)
            c->FreeHandle();
}

void TControlCanvas::CreateHandle()
{
    // Outside a paint the canvas draws straight onto the window: the control's own, or for a
    // graphic control its parent's, with the origin at the control and clipping limited to it.
    TWinControl* window = FControl->IsWindowed() ? static_cast<TWinControl*>(FControl) : FControl->Parent();
    // A graphic control with no parent gets no context.
    if (!window)
        return;
    // Handle() creates the window if it is not there yet.
    FOwnDC = GetDC(window->Handle());
    if (!FControl->IsWindowed()) {
        FOwnDC->IntersectClip(FControl->BoundsRect());
        FOwnDC->Origin = FOwnDC->Origin + TPoint { FControl->Left(), FControl->Top() };
    }
    SetHandle(FOwnDC.get());
    CanvasesWithWindowDC().push_back(this);
}
