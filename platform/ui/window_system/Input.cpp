/*
 * Turns injected pointer and key events into queued input messages and keeps the state they depend
 * on: pointer, keys, capture, focus, active window and last press. Mouse events go to the capture
 * window or to the deepest enabled window that WindowAt and DeepestChild find, with coordinates
 * converted to that window's client area. Key and character events go to KeyTarget. A press first
 * activates its top-level window; the non-client frame may then take left-button events on the
 * top-level window itself, and only after that is a message queued. While the frame tracks its
 * close box, pointer events produce nothing except the left release that ends tracking.
 */
#include "platform/ui/window_system/Input.h"

#include "platform/ui/window_system/NonClientFrame.h"
#include "platform/ui/window_system/WindowSystemCore.h"

#include <cstdlib>

namespace {

bool HitsWindow(const TWindow& w, TPoint inParent)
{
    // inParent is in the parent's client coordinates, or screen coordinates for a top-level
    // window. The region is in window coordinates, hence the shift by the window's top-left.
    if (!w.Visible || !w.Bounds.Contains(inParent))
        return false;
    if (w.Region)
        return w.Region->Contains(inParent - w.Bounds.TopLeft());
    return true;
}

void QueueInput(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    // Queued as input stamped with the current clock, so posted messages still come out before it.
    WS().Queue.PostInput({ hwnd, msg, wp, lp, TMessageQueue::Now() });
}

} // namespace

HWND TInput::DeepestChild(HWND hwnd, TPoint client, bool enabledOnly) const
{
    const TWindowTable& windows = WS().Windows;
    const TWindow& w = windows.Get(hwnd);
    // Scans the topmost, last-created child first, and the first hit decides, so a child lying
    // under another is never reached.
    for (auto it = w.Children.rbegin(); it != w.Children.rend(); ++it) {
        const TWindow* c = windows.Find(*it);
        if (!c || !HitsWindow(*c, client))
            continue;
        // A disabled child ends the search at its parent, even when an enabled child lies below
        // it.
        if (enabledOnly && !c->Enabled)
            return hwnd; // input over a disabled child goes to its parent
        // Subtracting the child's top-left and its own frame offset turns hwnd's client
        // coordinates into the child's, for the next level.
        TPoint inChild = client - c->Bounds.TopLeft() - TNonClientFrame::ClientOffset(*c);
        return DeepestChild(c->Handle, inChild, enabledOnly);
    }
    return hwnd;
}

HWND TInput::WindowAt(TPoint screen, bool enabledOnly) const
{
    const TWindowTable& windows = WS().Windows;
    for (HWND top : windows.TopLevelsTopDown()) {
        const TWindow& w = windows.Get(top);
        if (!HitsWindow(w, screen))
            continue;
        TPoint inWindow = screen - w.Bounds.TopLeft();
        // A hit in the frame reports the top-level window itself, never a child.
        if (!TNonClientFrame::ClientRect(w).Contains(inWindow))
            return top; // the frame
        return DeepestChild(top, inWindow - TNonClientFrame::ClientOffset(w), enabledOnly);
    }
    return 0;
}

WPARAM TInput::MouseKeyFlags() const
{
    WPARAM f = 0;
    if (FKeys[VK_LBUTTON])
        f |= MK_LBUTTON;
    if (FKeys[VK_RBUTTON])
        f |= MK_RBUTTON;
    if (FKeys[VK_MBUTTON])
        f |= MK_MBUTTON;
    if (FKeys[VK_SHIFT])
        f |= MK_SHIFT;
    if (FKeys[VK_CONTROL])
        f |= MK_CONTROL;
    return f;
}

void TInput::MouseMove(TPoint screen)
{
    FCursor = screen;
    // The cursor is still recorded above, so GetCursorPos follows the pointer while the close box
    // is tracked.
    if (WS().Frame.Tracking())
        return; // the held close box has the pointer
    HWND target = FCapture ? FCapture : WindowAt(screen, true);
    // With no capture, moves over a window whose top-level window is disabled produce nothing; a
    // capture window gets them regardless.
    if (!target || (!FCapture && !IsWindowEnabled(WS().Windows.TopLevelOf(target))))
        return;
    TPoint c = ScreenToClient(target, screen);
    QueueInput(target, WM_MOUSEMOVE, MouseKeyFlags(), MakeLParam(c.X, c.Y));
}

void TInput::MouseButton(TMouseButtonId button, bool down, TPoint screen)
{
    FCursor = screen;
    int vk = button == mbiLeft ? VK_LBUTTON : button == mbiRight ? VK_RBUTTON : VK_MBUTTON;
    // The button state is stored first, so GetKeyState and the flags of the queued message see it,
    // even when no message goes out.
    FKeys[static_cast<size_t>(vk)] = down;
    if (WS().Frame.Tracking()) {
        // Only the left release ends tracking; other buttons are recorded and dropped.
        if (button == mbiLeft && !down)
            WS().Frame.Released(screen);
        return;
    }
    HWND target = FCapture ? FCapture : WindowAt(screen, true);
    if (!target)
        return;
    HWND top = WS().Windows.TopLevelOf(target);
    // Only the press beeps, so a press and release on a disabled window beep once.
    if (!FCapture && !IsWindowEnabled(top)) {
        if (down)
            MessageBeep(MB_OK);
        return;
    }
    // A press activates the window it lands in, as the system does.
    if (down && top != FActive)
        Activate(top);
    // The frame sees only uncaptured left-button events whose target is the top-level window
    // itself, that is, its frame or a client point with no child. When the frame takes one, no
    // client message is queued.
    if (!FCapture && target == top && button == mbiLeft) {
        const TWindow& w = WS().Windows.Get(top);
        if (WS().Frame.LeftButton(w, screen - w.Bounds.TopLeft(), down))
            return;
    }
    TPoint c = ScreenToClient(target, screen);
    // The release and double-click messages are taken as base + 1 and base + 2 of the press
    // message.
    UINT base = button == mbiLeft ? WM_LBUTTONDOWN : button == mbiRight ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
    UINT msg = down ? base : base + 1;
    if (down) {
        std::int64_t now = TMessageQueue::Now();
        TClickMemory& last = FLastClick;
        const TWindow& w = WS().Windows.Get(target);
        // A double click needs a window that asked for them, the same window and button as the
        // last press, at most DoubleClickTimeMs later, and within DoubleClickDistance screen
        // pixels on each axis. Example: presses at t = 1000 at (10, 10) and at t = 1400 at (12,
        // 13) make a double click.
        bool isDouble = w.DoubleClicks && last.Window == target && last.Button == button && now - last.Time <= DoubleClickTimeMs
            && std::abs(screen.X - last.Where.X) <= DoubleClickDistance && std::abs(screen.Y - last.Where.Y) <= DoubleClickDistance;
        if (isDouble) {
            msg = base + 2;
            // Clearing the memory makes a third quick press a single press again, not another
            // double click.
            last = {};
        } else {
            last = { target, button, now, screen };
        }
    }
    QueueInput(target, msg, MouseKeyFlags(), MakeLParam(c.X, c.Y));
}

HWND TInput::KeyTarget() const
{
    // Keys are dropped when there is neither a focus nor an active window, or when their top-level
    // window is disabled.
    HWND target = FFocus ? FFocus : FActive;
    if (!target || !IsWindowEnabled(WS().Windows.TopLevelOf(target)))
        return 0;
    return target;
}

void TInput::Key(int vk, bool down)
{
    // Codes outside the 256-entry key table are ignored for both state and messages.
    if (vk < 0 || vk > 255)
        return;
    // Stored before the target check, so key state follows the keyboard even when nothing receives
    // the key.
    FKeys[static_cast<size_t>(vk)] = down;
    HWND target = KeyTarget();
    if (!target)
        return;
    // Holding Alt (VK_MENU) gives the system variants. Alt's own press sets its state first and
    // goes out as WM_SYSKEYDOWN; its release clears the state first and goes out as WM_KEYUP.
    bool alt = FKeys[VK_MENU];
    UINT msg = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
    QueueInput(target, msg, static_cast<WPARAM>(vk), 0);
}

void TInput::Char(unsigned code)
{
    if (HWND target = KeyTarget())
        QueueInput(target, FKeys[VK_MENU] ? WM_SYSCHAR : WM_CHAR, code, 0);
}

HWND TInput::SetCapture(HWND hwnd)
{
    HWND previous = FCapture;
    // An unknown handle clears the capture instead of setting it.
    FCapture = WS().Windows.Find(hwnd) ? hwnd : 0;
    // The old capture window gets WM_CAPTURECHANGED with the new capture in lParam; setting the
    // same window again sends nothing.
    if (previous && previous != FCapture)
        SendMessage(previous, WM_CAPTURECHANGED, 0, static_cast<LPARAM>(FCapture));
    return previous;
}

void TInput::ReleaseCapture()
{
    HWND previous = FCapture;
    // Cleared before the message is sent, so the old window's handler already sees no capture.
    FCapture = 0;
    if (previous)
        SendMessage(previous, WM_CAPTURECHANGED, 0, 0);
}

void TInput::SetFocus(HWND hwnd)
{
    // Setting the current focus again, or a handle not in the table, changes nothing; 0 removes
    // the focus.
    if (FFocus == hwnd || (hwnd && !WS().Windows.Find(hwnd)))
        return;
    HWND old = FFocus;
    // FFocus changes before either message is sent, so handlers calling GetFocus see the new
    // window. Each message names the other window in wParam.
    FFocus = hwnd;
    if (old)
        SendMessage(old, WM_KILLFOCUS, hwnd, 0);
    if (hwnd)
        SendMessage(hwnd, WM_SETFOCUS, old, 0);
}

void TInput::Activate(HWND top)
{
    const TWindow* w = WS().Windows.Find(top);
    // Unknown handles, children, disabled windows and windows hidden themselves or through a
    // parent are refused, and the active window stays as it was.
    if (!w || w->Parent || !WS().Windows.IsVisible(top) || !w->Enabled)
        return;
    FActive = top;
    // Raised both in the table's order and on the driver's screen.
    WS().Windows.Raise(top);
    if (HasDisplayDriver())
        DisplayDriver().Raise(top, true);
}

void TInput::ActivateNext(HWND hwnd)
{
    if (FActive != hwnd)
        return;
    FActive = 0;
    // A focus inside hwnd is dropped, whether on hwnd itself or on any window whose top-level
    // window is hwnd.
    if (FFocus && (FFocus == hwnd || WS().Windows.TopLevelOf(FFocus) == hwnd))
        FFocus = 0;
    // Takes the topmost other window whose own Visible and Enabled flags are set; when none
    // qualifies, FActive stays 0.
    for (HWND top : WS().Windows.TopLevelsTopDown()) {
        const TWindow* w = WS().Windows.Find(top);
        if (top != hwnd && w && w->Visible && w->Enabled) {
            Activate(top);
            return;
        }
    }
}

void TInput::Forget(HWND hwnd)
{
    ActivateNext(hwnd);
    // ActivateNext acts only when hwnd is the active window, so capture and focus are cleared here
    // as well.
    if (FCapture == hwnd)
        FCapture = 0;
    if (FFocus == hwnd)
        FFocus = 0;
    if (FLastClick.Window == hwnd)
        FLastClick = {};
}

// ---- the window system's functions on input ------------------------------------------------------

HWND SetCapture(HWND hwnd)
{
    return WS().Input.SetCapture(hwnd);
}

void ReleaseCapture()
{
    WS().Input.ReleaseCapture();
}

HWND GetCapture()
{
    return WS().Input.Capture();
}

TPoint GetCursorPos()
{
    return WS().Input.Cursor();
}

short GetKeyState(int vk)
{
    // Only the high bit is reported; there is no toggle bit.
    return WS().Input.KeyDown(vk) ? static_cast<short>(0x8000) : 0;
}

HWND WindowFromPoint(TPoint screen)
{
    // Unlike mouse input, a disabled child is reported itself rather than its parent.
    return WS().Input.WindowAt(screen, false);
}

HWND GetFocus()
{
    return WS().Input.Focus();
}

void SetFocus(HWND hwnd)
{
    WS().Input.SetFocus(hwnd);
}

HWND GetActiveWindow()
{
    return WS().Input.Active();
}

HWND SetActiveWindow(HWND hwnd)
{
    // The previous active window is returned even when Activate refuses hwnd.
    HWND previous = WS().Input.Active();
    WS().Input.Activate(hwnd);
    return previous;
}

void InjectMouseMove(TPoint screen)
{
    WS().Input.MouseMove(screen);
}

void InjectMouseButton(TMouseButtonId button, bool down, TPoint screen)
{
    WS().Input.MouseButton(button, down, screen);
}

void InjectKey(int vk, bool down)
{
    WS().Input.Key(vk, down);
}

void InjectChar(unsigned code)
{
    WS().Input.Char(code);
}
