#pragma once
// TCompositor: what windows show. A window shows its own pixels, then each visible child window
// through its bounds and region, recursively; the screen shows the desktop, then the visible
// top-level windows bottom to top (stay-on-top windows above all others), each through its region.
//
// A window's composition is kept and made again only when something in it changed: Changed(hwnd)
// marks the window and every window it lies in as stale (drawing through a device context, a
// child shown, hidden, moved, reshaped or destroyed), and Compose rebuilds a stale window from
// its kept children. A window without visible children shows its own pixels as they are, so
// reading it costs nothing. Changed also tells the display driver that the top-level window's
// pixels changed; the driver reads them with Compose when it presents them, so composition runs
// only when someone reads.

#include "platform/ui/window_system/WindowTable.h"

#include <map>

// Fills r (clipped to the image) of a 32-bit image with one pixel word.
void FillPixels(TDibImage& image, const TRect& r, std::uint32_t word);

class TCompositor {
public:
    // Gives the window pixels of its outer size, keeping what it had (a new window shows the
    // window colour). The frame is drawn by the caller.
    void ResizeSurface(TWindow& w);

    void Changed(HWND hwnd);
    const TDibImage& Compose(HWND hwnd);
    // Copies what Compose(hwnd) shows inside from (window coordinates) onto dst with from's
    // top-left at to, clipped to dst, straight from the window's pixels and its children's, without
    // keeping the composition. False, copying nothing, when reading Compose costs no more: the
    // kept composition is up to date or the window has no visible children.
    bool ComposeInto(HWND hwnd, TDibImage& dst, TRect from, TPoint to);
    TDibImage ComposeScreen();
    void Forget(HWND hwnd);

private:
    struct TComposed {
        TDibImage Pixels;
        bool Stale = true;
        bool OwnPixels = true; // no visible children: the window's own pixels are shown
    };
    std::map<HWND, TComposed> FComposed;
};
