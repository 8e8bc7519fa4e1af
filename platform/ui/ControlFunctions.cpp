// The control layer's free functions: shift states, the capture control, the control under a
// screen point, the parent form and accelerators.

#include "platform/ui/ControlsInternal.h"

#include "platform/base/CodePage.h"

#include <optional>
#include <string>

namespace {

// Holds a tracker for the graphic control that holds the capture through its parent's window, and
// null when none does. As a function-local static it is built on first use.
std::unique_ptr<TComponentTracker>& CaptureTracker()
{
    static std::unique_ptr<TComponentTracker> tracker;
    return tracker;
}

} // namespace

// Maps window handles to their controls; as a function-local static it is built on first use.
std::map<HWND, TWinControl*>& ControlHandleMap()
{
    static std::map<HWND, TWinControl*> map;
    return map;
}

// Returns null when no tracker is set.
TControl* CapturedGraphicControl()
{
    auto& tracker = CaptureTracker();
    return tracker ? static_cast<TControl*>(tracker->Component()) : nullptr;
}

// Replaces the tracker; passing null clears it.
void SetCapturedGraphicControl(TControl* control)
{
    CaptureTracker() = control ? std::make_unique<TComponentTracker>(control) : nullptr;
}

// Mouse messages carry no Alt flag, so Alt is read from the keyboard state, where a negative
// GetKeyState result means the key is down.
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

// Returns the window that holds the capture, or the recorded graphic child, but only while that
// child's parent is that window.
TControl* GetCaptureControl()
{
    TWinControl* result = FindControl(GetCapture());
    TControl* captured = CapturedGraphicControl();
    if (result && captured && captured->Parent() == result)
        return captured;
    return result;
}

// The capture is released first, so a null control just releases it. A graphic control with no
// parent gets no capture.
void SetCaptureControl(TControl* control)
{
    ReleaseCapture();
    SetCapturedGraphicControl(nullptr);
    if (!control)
        return;
    TWinControl* window = nullptr;
    if (!control->IsWindowed()) {
        if (!control->Parent())
            return;
        SetCapturedGraphicControl(control);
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

// Returns the child under the point if there is one, or else the window itself.
TControl* FindDragTarget(TPoint screenPos, bool allowDisabled)
{
    HWND hwnd = WindowFromPoint(screenPos);
    TWinControl* window = FindControl(hwnd);
    if (!window)
        return nullptr;
    TControl* child = window->ControlAtPos(window->ScreenToClient(screenPos), allowDisabled);
    return child ? child : window;
}

// Returns the topmost ancestor, or null when that ancestor is not windowed.
TWinControl* GetParentForm(TControl* control)
{
    if (!control)
        return nullptr;
    while (control->Parent())
        control = control->Parent();
    return control->IsWindowed() ? static_cast<TWinControl*>(control) : nullptr;
}

bool IsAccel(unsigned key, const AnsiString& caption)
{
    // The accelerator is the character after the last single "&", the one the caption's text
    // underlines; "&&" is a plain ampersand.
    std::optional<std::string> hot;
    size_t i = 0;
    while (i < caption.size()) {
        if (caption[i] != '&') {
            i += CharLength(caption, i);
            continue;
        }
        // A trailing '&' ends the scan; any hot character found earlier is kept.
        if (i + 1 >= caption.size())
            break;
        if (caption[i + 1] == '&') {
            i += 2;
            continue;
        }
        const size_t len = CharLength(caption, i + 1);
        // Later matches overwrite earlier ones: "A&b&c" gives "c", and "&&x&Y" gives "Y".
        hot = caption.substr(i + 1, len);
        i += 1 + len;
    }
    // A character message carries one byte of the active code page: ASCII, or a character the
    // code page holds in a single byte.
    if (!hot || key == 0 || key > 0xFF)
        return false;
    return AnsiCompareText(*hot, std::string(1, static_cast<char>(key))) == 0;
}
