#pragma once
// TInput: the pointer and the keyboard as the program sees them: where the pointer is, which keys
// and buttons are down, which window captures the pointer, which has the keyboard focus, which
// top-level window is active, and the last press (for double clicks). It turns the driver's input
// into mouse and key messages for the right window (the capture, else the window under the
// pointer with regions respected; keys go to the focus, else the active window) and queues them
// as input. A disabled top-level window takes no input: a press on it beeps.

#include "platform/ui/window_system/WindowTable.h"

#include <array>

class TInput {
public:
    // The deepest visible window at a screen point (enabledOnly: input over a disabled child goes
    // to its parent); 0 over the desktop.
    HWND WindowAt(TPoint screen, bool enabledOnly) const;

    void MouseMove(TPoint screen);
    void MouseButton(TMouseButtonId button, bool down, TPoint screen);
    void Key(int vk, bool down);
    void Char(unsigned code);

    HWND SetCapture(HWND hwnd);
    void ReleaseCapture();
    HWND Capture() const { return FCapture; }
    HWND Focus() const { return FFocus; }
    void SetFocus(HWND hwnd);
    HWND Active() const { return FActive; }
    void SetActive(HWND hwnd) { FActive = hwnd; }
    // Makes a visible, enabled top-level window the active one, brought to the top.
    void Activate(HWND top);
    // The active window (hwnd) is hidden or going: the topmost other visible, enabled top-level
    // window becomes active, and a focus inside hwnd is dropped.
    void ActivateNext(HWND hwnd);
    TPoint Cursor() const { return FCursor; }
    bool KeyDown(int vk) const { return vk >= 0 && vk <= 255 && FKeys[static_cast<size_t>(vk)]; }

    // Forgets a window that goes away (the next window is activated when it was the active one).
    void Forget(HWND hwnd);

private:
    HWND DeepestChild(HWND hwnd, TPoint client, bool enabledOnly) const;
    WPARAM MouseKeyFlags() const;
    HWND KeyTarget() const;

    struct TClickMemory {
        HWND Window = 0;
        TMouseButtonId Button = mbiLeft;
        std::int64_t Time = -1000000;
        TPoint Where;
    };
    HWND FCapture = 0;
    HWND FFocus = 0;
    HWND FActive = 0;
    TPoint FCursor;
    std::array<bool, 256> FKeys {};
    TClickMemory FLastClick;
};
