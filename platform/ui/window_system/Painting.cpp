// Painting: update regions, the WM_PAINT cycle and device contexts on windows.
//
// Invalidating only adds to a window's update region; the queue makes a WM_PAINT of it when
// nothing posted or input is waiting. BeginPaint takes the update region (validates it), so what is
// invalidated while the window paints is painted by the next WM_PAINT.
//
// A window's device context names its window by handle and shares its pixels: a context kept past
// its window (a canvas that cached it) reads nothing and draws into pixels nobody shows, never into
// freed memory. Canvases drop such contexts when their window goes or their control moves.

#include "platform/ui/window_system/WindowSystemCore.h"

void InvalidateRect(HWND hwnd, const TRect* rect)
{
    TWindow* w = WS().Windows.Find(hwnd);
    if (!w)
        return;
    TRect client = GetClientRect(hwnd);
    TRect r = rect ? rect->Intersected(client) : client;
    if (!r.IsEmpty())
        w->Update.UnionRect(r);
}

void UpdateWindow(HWND hwnd)
{
    TWindow* w = WS().Windows.Find(hwnd);
    if (!w)
        return;
    if (!w->Update.IsEmpty() && WS().Windows.IsVisible(hwnd))
        DispatchMessage({ hwnd, WM_PAINT, 0, 0, TMessageQueue::Now() });
    w = WS().Windows.Find(hwnd);
    if (!w)
        return;
    std::vector<HWND> children = w->Children;
    for (HWND c : children)
        UpdateWindow(c);
}

std::unique_ptr<TDeviceContext> GetDC(HWND hwnd)
{
    TWindow& w = WS().Windows.Get(hwnd);
    auto dc = std::make_unique<TDeviceContext>(w.Surface.get());
    dc->Origin = TNonClientFrame::ClientOffset(w);
    dc->ClipRect = TNonClientFrame::ClientRect(w);
    // The context shares the pixels: after the window is gone it draws where nobody looks.
    dc->OnChanged = [hwnd, keep = w.Surface] { WS().Compositor.Changed(hwnd); };
    dc->ComposedView = [hwnd]() -> const TDibImage* { return IsWindow(hwnd) ? &ComposeWindow(hwnd) : nullptr; };
    dc->ComposeInto = [hwnd](TDibImage& dst, const TRect& from, TPoint to) {
        return IsWindow(hwnd) && WS().Compositor.ComposeInto(hwnd, dst, from, to);
    };
    dc->Readable = [hwnd] { return IsWindow(hwnd); };
    return dc;
}

TPaintStruct BeginPaint(HWND hwnd)
{
    TPaintStruct ps;
    TWindow& w = WS().Windows.Get(hwnd);
    ps.Paint = w.Update.BoundingBox();
    ps.DC = GetDC(hwnd);
    ps.DC->IntersectClip(ps.Paint);
    w.Update = TRegion();
    ++w.PaintsBegun;
    return ps;
}

void EndPaint(HWND hwnd, TPaintStruct& ps)
{
    ps.DC.reset();
    WS().Compositor.Changed(hwnd);
}
