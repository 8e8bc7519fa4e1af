#pragma once
// TNonClientFrame: the part of a framed top-level window outside its client area, which the window
// system draws and handles itself: the tool window's 3-pixel border, its 19-pixel caption bar with
// the caption text, and the close box. It knows where the client area lies inside a window's
// pixels, draws the frame into the window's own pixels, and tracks a press on the close box until
// the release (a release on the box closes the window; elsewhere, nothing).

#include "platform/graphics/Font.h"
#include "platform/ui/window_system/WindowTable.h"

class TNonClientFrame {
public:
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
    // client area hears nothing of it; a release on the box that was pressed posts WM_CLOSE.
    bool LeftButton(const TWindow& w, TPoint inWindow, bool down);
    // Forgets a window that goes away.
    void Forget(HWND hwnd);

private:
    const TFontSpec& CaptionFont();

    HWND FCloseBoxPressed = 0;
    std::optional<TFontSpec> FCaptionFont;
};
