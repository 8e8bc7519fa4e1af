#pragma once
// TNonClientFrame: the part of a framed top-level window outside its client area, which the window
// system draws and handles itself: the tool window's 3-pixel border, its 19-pixel caption bar with
// the caption text, and the close box. It knows where the client area lies inside a window's
// pixels, draws the frame into the window's own pixels, and tracks a press on the close box until
// the release (a release on the box closes the window; elsewhere, nothing). As the system's
// caption buttons do, the held close box is tracked in a modal loop: input and paints go on,
// timers and posted messages wait (a sliding window stays under the pointer).

#include "platform/graphics/Font.h"
#include "platform/ui/window_system/WindowTable.h"

class TNonClientFrame {
public:
    // The frame's thickness when the display's system draws it (then only the client area of
    // the window's pixels is ever seen), else none.
    static std::optional<TFrameInsets> SystemFrame(const TWindow& w);
    // Where the client area starts inside the window's pixels.
    static TPoint ClientOffset(const TWindow& w);
    // The client area inside the window's pixels.
    static TRect ClientRect(const TWindow& w);
    // The close box in window coordinates.
    static TRect CloseBoxRect(const TWindow& w);

    // Draws border, caption bar and close box into the window's pixels (nothing for a window
    // without a frame).
    void Draw(TWindow& w);

    // A left button went down or up at inWindow (window coordinates) on a framed top-level window
    // with nothing capturing the pointer. Returns true when the point lies in the frame, so the
    // client area hears nothing of it. A press on the close box starts tracking it: the window
    // takes the capture and the modal loop starts when its WM_NCLBUTTONDOWN is dispatched.
    bool LeftButton(const TWindow& w, TPoint inWindow, bool down);
    // The window whose close box is held, or 0. Timers wait while there is one.
    HWND Tracking() const { return FCloseBoxPressed; }
    // The left button came up at screen while the close box is held: tracking ends, and over the
    // box the window is asked to close (WM_CLOSE).
    void Released(TPoint screen);
    // The modal loop of a held close box: runs until the release (on the headless screen, which
    // holds no button by itself, until nothing more can happen; the press then stays held until
    // the input API releases it).
    void Track(HWND hwnd);
    // Forgets a window that goes away.
    void Forget(HWND hwnd);

private:
    const TFontSpec& CaptionFont();

    HWND FCloseBoxPressed = 0;
    std::optional<TFontSpec> FCaptionFont;
};
