/*
 * Builds what windows and the screen show from each window's retained surface. Changed marks a
 * window and the windows it lies in as stale and tells the display driver about the top-level
 * window. Compose rebuilds a stale window by copying its surface and drawing each visible child's
 * own composition over it, recursively, through the child's region and clipped to the parent's
 * client area. ComposeInto does the same straight into a caller's image without keeping the
 * result. ComposeScreen paints the desktop colour, then the visible top-level windows bottom to
 * top. ResizeSurface keeps a window's old pixels across a resize, and Forget drops a destroyed
 * window's kept image.
 */
#include "platform/ui/window_system/Compositor.h"

#include "platform/ui/window_system/NonClientFrame.h"
#include "platform/ui/window_system/WindowSystemCore.h"

#include <algorithm>
#include <cstring>

namespace {

// Copies the pixels of src inside srcRect to dst at (dx, dy), clipped to dst.
void CopyPixels(TDibImage& dst, int dx, int dy, const TDibImage& src, TRect srcRect)
{
    // Clipping the source first keeps reads inside src; d is the destination box clipped to dst.
    srcRect.Intersect({ 0, 0, src.Width, src.Height });
    TRect d = Bounds(dx, dy, srcRect.Width(), srcRect.Height()).Intersected({ 0, 0, dst.Width, dst.Height });
    if (d.IsEmpty())
        return;
    // The source start moves by however much the destination was cut on the left and top. Example:
    // dx = -5 with a 20x10 source gives d.Left = 0, so sx = 5 and 15 px per row are copied.
    int sx = srcRect.Left + (d.Left - dx);
    int sy = srcRect.Top + (d.Top - dy);
    // Rows are copied with memcpy at 4 bytes per pixel, so both images are taken to be 32-bit.
    for (int y = 0; y < d.Height(); ++y)
        std::memcpy(dst.Row(d.Top + y) + static_cast<size_t>(d.Left) * 4, src.Row(sy + y) + static_cast<size_t>(sx) * 4,
            static_cast<size_t>(d.Width()) * 4);
}

// Copies src (a window's composed pixels) onto dst with the window's top-left at (x, y), through
// its region when it has one, limited to clip (dst coordinates).
void BlitThroughRegion(TDibImage& dst, int x, int y, const TDibImage& src, const std::optional<TRegion>& region, const TRect& clip)
{
    TRect whole { 0, 0, src.Width, src.Height };
    // Each part is in window coordinates. It is clipped to the source, moved to dst by (x, y) and
    // clipped there, then moved back by (-x, -y) to find the matching source rectangle, so only
    // pixels inside both the region and clip are written.
    auto copyPart = [&](TRect part) {
        part.Intersect(whole);
        TRect onDst = part.Offsetted(x, y).Intersected(clip);
        if (onDst.IsEmpty())
            return;
        CopyPixels(dst, onDst.Left, onDst.Top, src, onDst.Offsetted(-x, -y));
    };
    // Without a region the whole surface is one part; with one, each of its rectangles is copied
    // separately, so an empty region copies nothing.
    if (!region) {
        copyPart(whole);
        return;
    }
    for (const TRect& r : region->Rects())
        copyPart(r);
}

} // namespace

void FillPixels(TDibImage& image, const TRect& r, std::uint32_t word)
{
    // Nothing is written when r lies wholly outside the image.
    TRect c = r.Intersected({ 0, 0, image.Width, image.Height });
    if (c.IsEmpty())
        return;
    // The first row is filled, the others are copies of it.
    auto* first = reinterpret_cast<std::uint32_t*>(image.Row(c.Top)) + c.Left;
    std::fill(first, first + c.Width(), word);
    const size_t bytes = static_cast<size_t>(c.Width()) * 4;
    for (int y = c.Top + 1; y < c.Bottom; ++y)
        std::memcpy(image.Row(y) + static_cast<size_t>(c.Left) * 4, first, bytes);
}

void TCompositor::ResizeSurface(TWindow& w)
{
    // Negative bounds sizes count as zero.
    int width = std::max(0, w.Bounds.Width());
    int height = std::max(0, w.Bounds.Height());
    TDibImage& surface = *w.Surface;
    // An unchanged size with allocated bits returns early, so repeated calls do not mark the
    // window changed.
    if (surface.Width == width && surface.Height == height && !surface.Bits.empty())
        return;
    TDibImage fresh;
    // Old pixels are copied to the top-left and clipped. Growing 100x50 to 120x60 keeps them and
    // leaves a 20 px strip on the right and a 10 px strip below in the window colour; shrinking
    // drops what falls outside.
    if (TDibImage::SizeAcceptable(width, height)) {
        fresh.AllocateForOverwrite(width, height, 32); // filled whole just below
        // A window nobody has painted yet shows the window colour.
        FillPixels(fresh, { 0, 0, width, height }, ColorToPixelWord(ColorToRGB(clWindow)));
        if (!surface.Empty())
            CopyPixels(fresh, 0, 0, surface, { 0, 0, surface.Width, surface.Height });
    } else {
        // A size the image type refuses leaves an empty 32-bit surface with no pixels.
        fresh.BitsPerPixel = 32;
    }
    surface = std::move(fresh);
    Changed(w.Handle);
}

void TCompositor::Changed(HWND hwnd)
{
    const TWindowTable& windows = WS().Windows;
    HWND top = 0;
    // Walks up the parent chain, so top ends as the highest window still in the table; that is the
    // window the driver is told about. An unknown hwnd marks nothing and tells nobody.
    for (TWindow* w = windows.Find(hwnd); w; w = w->Parent ? windows.Find(w->Parent) : nullptr) {
        FComposed[w->Handle].Stale = true;
        top = w->Handle;
    }
    if (top && HasDisplayDriver())
        DisplayDriver().PixelsChanged(top);
}

const TDibImage& TCompositor::Compose(HWND hwnd)
{
    const TWindowTable& windows = WS().Windows;
    const TWindow& w = windows.Get(hwnd);
    // operator[] creates a stale entry for a window seen the first time. std::map nodes do not
    // move when the recursive Compose calls below insert children, so kept stays valid.
    TComposed& kept = FComposed[hwnd];
    if (!kept.Stale)
        return kept.OwnPixels ? *w.Surface : kept.Pixels;
    kept.Stale = false;
    // Whether the window shows its own pixels or a built copy is decided again on every rebuild,
    // so showing or hiding a child switches it.
    kept.OwnPixels = std::none_of(w.Children.begin(), w.Children.end(), [&](HWND c) {
        const TWindow* child = windows.Find(c);
        return child && child->Visible;
    });
    if (kept.OwnPixels) {
        kept.Pixels = TDibImage();
        return *w.Surface;
    }
    kept.Pixels = *w.Surface;
    TRect client = TNonClientFrame::ClientRect(w);
    TPoint offset = TNonClientFrame::ClientOffset(w);
    // Children are drawn in creation order, so later ones overwrite earlier ones. Each is placed
    // at the frame's client offset plus its bounds and clipped to the client rectangle, so a child
    // never covers the frame.
    for (HWND c : w.Children) {
        const TWindow* child = windows.Find(c);
        if (!child || !child->Visible)
            continue;
        const TDibImage& pixels = Compose(c);
        BlitThroughRegion(kept.Pixels, offset.X + child->Bounds.Left, offset.Y + child->Bounds.Top, pixels, child->Region, client);
    }
    return kept.Pixels;
}

bool TCompositor::ComposeInto(HWND hwnd, TDibImage& dst, TRect from, TPoint to)
{
    const TWindowTable& windows = WS().Windows;
    const TWindow& w = windows.Get(hwnd);
    // Returning false sends the caller to Compose, which then costs no more than reading: an
    // up-to-date kept image, or the bare surface when no child is visible.
    if (auto kept = FComposed.find(hwnd); kept != FComposed.end() && !kept->second.Stale)
        return false;
    auto visible = [&](HWND c) {
        const TWindow* child = windows.Find(c);
        return child && child->Visible;
    };
    if (std::none_of(w.Children.begin(), w.Children.end(), visible))
        return false;
    // Window pixel (x, y) lands on dst at (x + shift.X, y + shift.Y).
    const TPoint shift { to.X - from.Left, to.Y - from.Top };
    // The shift is taken before from is clipped, so clipping does not move where pixels land.
    // Example: from at (10, 20) and to at (0, 0) give shift (-10, -20).
    from.Intersect({ 0, 0, w.Surface->Width, w.Surface->Height });
    // A request wholly outside the surface copies nothing but still returns true.
    if (from.IsEmpty())
        return true;
    CopyPixels(dst, from.Left + shift.X, from.Top + shift.Y, *w.Surface, from);
    // The clip is the client area limited to the requested part, in dst coordinates, so children
    // cannot write outside the copied rectangle.
    const TRect clip = TNonClientFrame::ClientRect(w).Intersected(from).Offsetted(shift.X, shift.Y);
    const TPoint offset = TNonClientFrame::ClientOffset(w);
    for (HWND c : w.Children) {
        if (!visible(c))
            continue;
        const TWindow& child = windows.Get(c);
        BlitThroughRegion(dst, offset.X + child.Bounds.Left + shift.X, offset.Y + child.Bounds.Top + shift.Y, Compose(c), child.Region, clip);
    }
    return true;
}

TDibImage TCompositor::ComposeScreen()
{
    // Without a display driver the screen is composed at 1920 by 1080.
    TPoint size = HasDisplayDriver() ? DisplayDriver().ScreenSize() : TPoint { 1920, 1080 };
    TDibImage screen;
    screen.AllocateForOverwrite(size.X, size.Y, 32); // filled whole just below
    FillPixels(screen, { 0, 0, size.X, size.Y }, ColorToPixelWord(ColorToRGB(clBackground)));
    // The table lists top-level windows topmost first; reversing it paints bottom to top, so
    // higher windows overwrite lower ones.
    std::vector<HWND> order = WS().Windows.TopLevelsTopDown();
    std::reverse(order.begin(), order.end());
    for (HWND h : order) {
        const TWindow& w = WS().Windows.Get(h);
        if (!w.Visible)
            continue;
        BlitThroughRegion(screen, w.Bounds.Left, w.Bounds.Top, Compose(h), w.Region, { 0, 0, size.X, size.Y });
    }
    return screen;
}

void TCompositor::Forget(HWND hwnd)
{
    // A later Compose of the same handle starts from a fresh stale entry.
    FComposed.erase(hwnd);
}

// ---- the window system's functions on composition ------------------------------------------------

const TDibImage& ComposeWindow(HWND hwnd)
{
    return WS().Compositor.Compose(hwnd);
}

TDibImage ComposeScreen()
{
    return WS().Compositor.ComposeScreen();
}
