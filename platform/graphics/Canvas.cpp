/*
 * Turns each canvas primitive into rectangles or per-row spans in surface coordinates and paints
 * them through the context's PaintSurfaceRect and PaintSurfaceSpans helpers, after RequiredState
 * has given the brush and font to the context. Every drawing primitive runs its body through
 * Drawing, whose TDrawScope makes only the outermost primitive report OnChanging, the context's
 * Changed() and OnChange, once each. Logical coordinates get the context Origin added in 64-bit
 * arithmetic and are clamped before narrowing to int. DrawSegment draws LineTo and also the dashed
 * width-1 outlines of Rectangle, which carries the dash phase from one edge to the next.
 */
#include "platform/graphics/Canvas.h"

#include "platform/graphics/Graphic.h"
#include "platform/graphics/TextDraw.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstdlib>
#include <exception>
#include <utility>
#include <vector>

PK_CLASS_IMPL(TCanvas, TPersistent, nullptr)

namespace {

// Raster index of the brush paints in FillRect, FrameRect and TextRect's background; those ignore
// the pen mode, unlike Rectangle and lines.
constexpr std::uint8_t PatCopyIndex = 0xF0;

int ClampToInt(long long v)
{
    // Keeps the value in [-2^30, 2^30] so the narrowing cast cannot overflow; 3,000,000,000
    // becomes 1,073,741,824.
    return static_cast<int>(std::clamp<long long>(v, -(1LL << 30), 1LL << 30));
}

// A logical rectangle moved to surface coordinates without overflow; the clamp cannot matter,
// since every surface lies far inside it.
TRect ToSurfaceRect(const TRect& r, TPoint origin)
{
    return { ClampToInt(static_cast<long long>(r.Left) + origin.X), ClampToInt(static_cast<long long>(r.Top) + origin.Y),
        ClampToInt(static_cast<long long>(r.Right) + origin.X), ClampToInt(static_cast<long long>(r.Bottom) + origin.Y) };
}

// Dash lengths of the styled width-1 pens: runs alternate on, off, on, ...
struct TDashPattern {
    // Up to six run lengths, Count of them in use, Total their sum and so the pattern's period.
    int Lengths[6] = {};
    int Count = 0;
    int Total = 0;
    bool On(long long position) const
    {
        // Callers pass phase plus a step index, both non-negative, so p lies in [0, Total); for
        // dash at 20, p drops past the 18-pixel run to 2, inside the gap, so it is off.
        int p = static_cast<int>(position % Total);
        for (int i = 0; i < Count; ++i) {
            if (p < Lengths[i])
                return (i & 1) == 0;
            p -= Lengths[i];
        }
        return true;
    }
};

// Null for every style without a pattern (solid, clear, inside frame); callers then draw a
// continuous line.
const TDashPattern* DashPatternFor(TPenStyle style)
{
    static const TDashPattern dash { { 18, 6 }, 2, 24 };
    static const TDashPattern dot { { 3, 3 }, 2, 6 };
    static const TDashPattern dashDot { { 9, 6, 3, 6 }, 4, 24 };
    static const TDashPattern dashDotDot { { 9, 3, 3, 3, 3, 3 }, 6, 24 };
    switch (style) {
    case psDash:
        return &dash;
    case psDot:
        return &dot;
    case psDashDot:
        return &dashDot;
    case psDashDotDot:
        return &dashDotDot;
    default:
        return nullptr;
    }
}

// Adds [left, right) on row y to spans, merging with the last span when it continues it.
void AddSpan(std::vector<TSurfaceSpan>& spans, long long y, long long left, long long right)
{
    // An empty or reversed span adds nothing, which also drops the unused rows DrawSegment marks
    // with right < left.
    if (right <= left)
        return;
    TSurfaceSpan s { ClampToInt(y), ClampToInt(left), ClampToInt(right) };
    // Only a span on the same row starting where the last ends is merged: [2,5) then [5,9) on row
    // y becomes [2,9).
    if (!spans.empty() && spans.back().Y == s.Y && spans.back().Right == s.Left) {
        spans.back().Right = s.Right;
        return;
    }
    spans.push_back(s);
}

} // namespace

// Brackets one primitive: OnChanging first; the context's own change notification is held back
// while the primitive runs (a picture drawn through raw calls would report each of them) and
// given once at the end, followed by OnChange. Nested primitives (a graphic drawing itself
// through the canvas) report nothing of their own. The end is reported by Report(), not by the
// destructor: change handlers are the program's code and may throw, and a destructor only puts
// the canvas back. A primitive left by an exception reports nothing.
class TCanvas::TDrawScope {
public:
    explicit TDrawScope(TCanvas& canvas)
        : FCanvas(canvas)
    {
        // Depth counts every scope, nested or not, so the test sees the depth before this scope.
        if (FCanvas.FDrawDepth++ > 0)
            return;
        FOuter = true;
        FCanvas.Changing();
        // Only the outermost scope takes the context's handler away; nested scopes leave it held.
        FContext = FCanvas.FHandle;
        if (FContext)
            FHeld = std::exchange(FContext->OnChanged, nullptr);
    }
    ~TDrawScope() { Restore(); }
    TDrawScope(const TDrawScope&) = delete;
    TDrawScope& operator=(const TDrawScope&) = delete;

    void Report()
    {
        // The handler goes back before FContext->Changed(), so that call reaches it once.
        Restore();
        if (!FOuter)
            return;
        if (FContext)
            FContext->Changed();
        FCanvas.Changed();
    }

private:
    void Restore() noexcept
    {
        // Report and then the destructor both call this; the flag lowers the depth only once.
        if (FRestored)
            return;
        FRestored = true;
        --FCanvas.FDrawDepth;
        if (FOuter && FContext)
            FContext->OnChanged = std::move(FHeld);
    }

    TCanvas& FCanvas;
    bool FOuter = false;
    bool FRestored = false;
    TDeviceContext* FContext = nullptr;
    std::function<void()> FHeld;
};

template <class F>
void TCanvas::Drawing(F&& body)
{
    TDrawScope scope(*this);
    // If body throws, the scope's destructor puts depth and handler back and nothing is reported.
    body();
    scope.Report();
}

TCanvas::TCanvas()
{
    // A brush or font change only clears its valid bit, so the context gets it at the next
    // RequiredState; the pen is read directly by each primitive and needs no bit.
    FBrush.OnChange = [this](TObject*) { FState &= ~stBrushValid; };
    FFont.OnChange = [this](TObject*) { FState &= ~stFontValid; };
}

TCanvas::~TCanvas() = default;

// The plain canvas supplies no context, so RequiredState fails and its primitives draw nothing.
void TCanvas::CreateHandle()
{
}

void TCanvas::Changing()
{
    OnChanging(this);
}

void TCanvas::Changed()
{
    OnChange(this);
}

void TCanvas::SetHandle(HDC handle)
{
    if (handle == FHandle)
        return;
    FHandle = handle;
    // A new context holds none of this canvas's state, so everything is given again at the next
    // use; re-attaching the same handle keeps it.
    FState = 0;
}

bool TCanvas::RequiredState(unsigned state)
{
    if (!FHandle)
        CreateHandle();
    if (!FHandle)
        return false;
    // Only the missing bits are given; state 0 just makes sure a context exists.
    unsigned needed = state & ~FState;
    if (needed & stBrushValid) {
        TColor c = ColorToRGB(FBrush.Color());
        FHandle->BrushColor = c;
        // The brush colour is resolved to RGB and serves as both the fill and the background
        // colour, such as the gaps of dashed lines.
        FHandle->BkColor = c;
        FHandle->BkMode = FBrush.Style() == bsClear ? bkTransparent : bkOpaque;
    }
    if (needed & stFontValid)
        FHandle->TextColor = ColorToRGB(FFont.Color());
    FState |= needed;
    return true;
}

HDC TCanvas::Handle()
{
    // All state is given first, so raw calls on the returned context see the current brush and
    // font.
    RequiredState(stAllValid);
    return FHandle;
}

TRect TCanvas::ClipRect()
{
    if (!RequiredState(0))
        return {};
    TRect r = FHandle->WritableArea();
    if (r.IsEmpty())
        return {};
    // Surface coordinates back to logical: a writable area (10,10,50,50) with Origin (10,10) gives
    // (0,0,40,40).
    return r.Offsetted(-FHandle->Origin.X, -FHandle->Origin.Y);
}

bool TCanvas::TryLock()
{
    if (FLockCount > 0)
        return false;
    Lock();
    return true;
}

void TCanvas::Unlock()
{
    assert(FLockCount > 0 && "Unlock without Lock");
    // An unmatched Unlock asserts in debug builds and otherwise leaves the count at 0.
    if (FLockCount > 0)
        --FLockCount;
}

// ---- fills ------------------------------------------------------------------------------------------

void TCanvas::FillRect(const TRect& rect)
{
    // The state is required outside the scope, so a canvas without a context reports no change; a
    // clear brush returns inside the scope and still reports one.
    bool ready = RequiredState(stBrushValid);
    assert(ready && "drawing on a canvas without a device context");
    if (!ready)
        return;
    Drawing([&] {
        if (FBrush.Style() == bsClear)
            return;
        PaintSurfaceRect(*FHandle, ToSurfaceRect(rect, FHandle->Origin), FBrush.Color(), PatCopyIndex);
    });
}

void TCanvas::FrameRect(const TRect& rect)
{
    bool ready = RequiredState(stBrushValid);
    assert(ready && "drawing on a canvas without a device context");
    if (!ready)
        return;
    Drawing([&] {
        if (rect.IsEmpty() || FBrush.Style() == bsClear)
            return;
        TRect r = ToSurfaceRect(rect, FHandle->Origin);
        TRect clip = FHandle->WritableArea();
        std::vector<TSurfaceSpan> spans;
        // Rows outside the clip are skipped; for rect (0,0,4,3) row 0 and row 2 get [0,4) and row
        // 1 gets [0,1) and [3,4).
        for (int y = std::max(r.Top, clip.Top); y < std::min(r.Bottom, clip.Bottom); ++y) {
            if (y == r.Top || y == r.Bottom - 1) {
                spans.push_back({ y, r.Left, r.Right });
            } else {
                spans.push_back({ y, r.Left, r.Left + 1 });
                // A one-pixel-wide rectangle gets one span per row, not the same pixel twice.
                if (r.Right - 1 > r.Left)
                    spans.push_back({ y, r.Right - 1, r.Right });
            }
        }
        PaintSurfaceSpans(*FHandle, spans, FBrush.Color(), PatCopyIndex);
    });
}

void TCanvas::Rectangle(int left, int top, int right, int bottom)
{
    bool ready = RequiredState(stBrushValid);
    assert(ready && "drawing on a canvas without a device context");
    if (!ready)
        return;
    Drawing([&] {
        // The corners are normalised first, and a rectangle of zero width or height draws nothing
        // but still reports.
        if (right < left)
            std::swap(left, right);
        if (bottom < top)
            std::swap(top, bottom);
        if (right == left || bottom == top)
            return;
        TDeviceContext& dc = *FHandle;
        long long l = static_cast<long long>(left) + dc.Origin.X, t = static_cast<long long>(top) + dc.Origin.Y;
        long long r = static_cast<long long>(right) + dc.Origin.X, b = static_cast<long long>(bottom) + dc.Origin.Y;
        std::uint8_t index = PenModeRopIndex(FPen.Mode());
        bool fill = FBrush.Style() != bsClear;
        TRect clip = dc.WritableArea();

        if (FPen.Style() == psClear) {
            // The fill stops one pixel short at the right and bottom, and the pen mode mixes the
            // brush here too.
            if (fill)
                PaintSurfaceRect(dc, { ClampToInt(l), ClampToInt(t), ClampToInt(r - 1), ClampToInt(b - 1) }, FBrush.Color(), index);
            return;
        }

        int w = std::max(1, FPen.Width());
        // Styled width-1 pens: the interior is filled inside the outline, then the four edges are
        // drawn as segments.
        if (w == 1 && DashPatternFor(FPen.Style())) {
            if (fill)
                PaintSurfaceRect(dc, { ClampToInt(l + 1), ClampToInt(t + 1), ClampToInt(r - 1), ClampToInt(b - 1) }, FBrush.Color(), index);
            // Logical corners, since DrawSegment adds the Origin itself; each segment omits its
            // end point, so every corner is drawn once.
            const TPoint corners[5] = { { left, top }, { right - 1, top }, { right - 1, bottom - 1 }, { left, bottom - 1 }, { left, top } };
            long long phase = 0;
            for (int i = 0; i < 4; ++i)
                phase += DrawSegment(corners[i], corners[i + 1], phase);
            return;
        }

        // The outline is the band between outer and hole; the inside is what the hole leaves of the
        // rectangle's interior, so no pixel is mixed twice.
        long long ol, ot, orr, ob, hl, ht, hr, hb;
        if (FPen.Style() == psInsideFrame) {
            ol = l, ot = t, orr = r, ob = b;
            hl = l + w, ht = t + w, hr = r - w, hb = b - w;
        } else {
            // The pen is centred on the width-1 outline: w 3, h 1, l 0, r 10 gives outer columns
            // -1 to 11 and hole 2 to 8, so bands [-1,2) and [8,11) are centred on columns 0 and 9.
            long long h = w / 2;
            ol = l - h, ot = t - h, orr = r - 1 - h + w, ob = b - 1 - h + w;
            hl = l - h + w, ht = t - h + w, hr = r - 1 - h, hb = b - 1 - h;
        }
        // Without a hole (a pen wider than the rectangle) every row is one full span and nothing
        // is filled.
        bool hole = hl < hr && ht < hb;
        long long rowFirst = std::max<long long>(ot, clip.Top), rowLast = std::min<long long>(ob, clip.Bottom);
        std::vector<TSurfaceSpan> border, inside;
        // The fill is the width-1 interior intersected with the hole, so it never overlaps the
        // border; it is painted first.
        long long il = std::max(l + 1, hl), it = std::max(t + 1, ht), ir = std::min(r - 1, hr), ib = std::min(b - 1, hb);
        for (long long y = rowFirst; y < rowLast; ++y) {
            if (hole && y >= ht && y < hb) {
                AddSpan(border, y, ol, hl);
                AddSpan(border, y, hr, orr);
            } else {
                AddSpan(border, y, ol, orr);
            }
            if (fill && hole && y >= it && y < ib)
                AddSpan(inside, y, il, ir);
        }
        if (!inside.empty())
            PaintSurfaceSpans(dc, inside, FBrush.Color(), index);
        PaintSurfaceSpans(dc, border, FPen.Color(), index);
    });
}

// ---- lines ------------------------------------------------------------------------------------------

void TCanvas::LineTo(int x, int y)
{
    bool ready = RequiredState(stBrushValid);
    assert(ready && "drawing on a canvas without a device context");
    // The pen position moves even when there is no context and nothing is drawn.
    TPoint from = FPenPos;
    FPenPos = { x, y };
    if (!ready)
        return;
    Drawing([&] {
        // Each LineTo starts its dash pattern afresh at phase 0.
        DrawSegment(from, { x, y }, 0);
    });
}

long long TCanvas::DrawSegment(TPoint from, TPoint to, long long phase)
{
    TDeviceContext& dc = *FHandle;
    long long x0 = static_cast<long long>(from.X) + dc.Origin.X, y0 = static_cast<long long>(from.Y) + dc.Origin.Y;
    long long x1 = static_cast<long long>(to.X) + dc.Origin.X, y1 = static_cast<long long>(to.Y) + dc.Origin.Y;
    long long adx = std::llabs(x1 - x0), ady = std::llabs(y1 - y0);
    int sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
    long long steps = std::max(adx, ady);
    if (steps == 0 || FPen.Style() == psClear)
        return steps;
    TRect clip = dc.WritableArea();
    if (clip.IsEmpty())
        return steps;

    int w = std::max(1, FPen.Width());
    // The square covers [p - h, p - h + w): width 4 gives h 2 and columns p-2 to p+1.
    long long h = w / 2;
    // Only width-1 pens are dashed; wider styled pens draw solid.
    const TDashPattern* dashes = w == 1 ? DashPatternFor(FPen.Style()) : nullptr;

    // Pixel i of the width-1 line: one step along the major axis per pixel; the minor axis
    // follows the ideal line, rounded (halves away from the start).
    bool xMajor = adx >= ady;
    long long major = xMajor ? adx : ady, minor = xMajor ? ady : adx;
    // Coordinates reach 33 bits once the origin is added, so the product needs 128.
    __extension__ using Wide = __int128;
    auto pixel = [&](long long i) {
        // m is i * minor / major rounded with halves up: major 4, minor 1 gives m 0 at i 1 and m 1
        // at i 2, exactly half.
        long long m = static_cast<long long>((Wide { 2 } * i * minor + major) / (Wide { 2 } * major));
        return xMajor ? std::pair { x0 + sx * i, y0 + sy * m } : std::pair { x0 + sx * m, y0 + sy * i };
    };

    // Only the steps whose square can reach the clip along the major axis are walked.
    long long lo = (xMajor ? clip.Left : clip.Top) - w + 1 + h, hi = (xMajor ? clip.Right : clip.Bottom) + h;
    long long start = xMajor ? x0 : y0;
    int dir = xMajor ? sx : sy;
    long long first, last;
    if (dir > 0) {
        first = lo - start;
        last = hi - start;
    } else {
        // Going backwards c = start - i, so c < hi and c >= lo give i from start - hi + 1 up to
        // start - lo + 1, exclusive.
        first = start - hi + 1;
        last = start - lo + 1;
    }
    first = std::max<long long>(first, 0);
    // The range never passes steps, so the end point is never drawn.
    last = std::min(last, steps);
    if (first >= last)
        return steps;

    std::vector<TSurfaceSpan> on, off;
    if (w == 1) {
        for (long long i = first; i < last; ++i) {
            auto [px, py] = pixel(i);
            // The major axis was bounded above; the minor axis is checked for each pixel.
            if (py < clip.Top || py >= clip.Bottom || px < clip.Left || px >= clip.Right)
                continue;
            // The dash position counts from the segment's start, not from the first pixel inside
            // the clip.
            bool isOn = !dashes || dashes->On(phase + i);
            std::vector<TSurfaceSpan>& target = isOn ? on : off;
            // The run may grow on either side, since x steps backwards when sx is -1.
            if (!target.empty() && target.back().Y == py && (target.back().Right == px || target.back().Left == px + 1)) {
                if (target.back().Right == px)
                    target.back().Right = static_cast<int>(px + 1);
                else
                    target.back().Left = static_cast<int>(px);
            } else {
                target.push_back({ static_cast<int>(py), static_cast<int>(px), static_cast<int>(px + 1) });
            }
        }
    } else {
        // The union of the squares on one row is one run, since the line only moves one way;
        // only the clip's rows are kept.
        std::vector<std::pair<long long, long long>> runs(static_cast<std::size_t>(clip.Height()), { 0, -1 });
        for (long long i = first; i < last; ++i) {
            auto [px, py] = pixel(i);
            long long top = std::max<long long>(py - h, clip.Top), bottom = std::min<long long>(py - h + w, clip.Bottom);
            for (long long r = top; r < bottom; ++r) {
                auto& run = runs[static_cast<std::size_t>(r - clip.Top)];
                if (run.second < run.first) {
                    run = { px - h, px - h + w };
                } else {
                    run.first = std::min(run.first, px - h);
                    run.second = std::max(run.second, px - h + w);
                }
            }
        }
        for (int r = clip.Top; r < clip.Bottom; ++r) {
            auto& run = runs[static_cast<std::size_t>(r - clip.Top)];
            // Runs are cut to the clip's columns; rows never reached come out reversed and AddSpan
            // drops them.
            AddSpan(on, r, std::max<long long>(run.first, clip.Left), std::min<long long>(run.second, clip.Right));
        }
    }
    std::uint8_t index = PenModeRopIndex(FPen.Mode());
    PaintSurfaceSpans(dc, on, FPen.Color(), index);
    // The gaps take the background colour only in opaque mode, which RequiredState set from a
    // solid brush.
    if (!off.empty() && dc.BkMode == bkOpaque)
        PaintSurfaceSpans(dc, off, dc.BkColor, index);
    return steps;
}

// ---- pixels -------------------------------------------------------------------------------------------

TColor TCanvas::Pixels(int x, int y)
{
    // Reading needs a context but none of the canvas's state, and reports nothing.
    if (!RequiredState(0))
        return CLR_INVALID;
    const TDeviceContext& dc = *FHandle;
    const TDibImage* view = dc.SourceSurface();
    long long sx = static_cast<long long>(x) + dc.Origin.X, sy = static_cast<long long>(y) + dc.Origin.Y;
    TRect area = dc.WritableArea();
    // CLR_INVALID also when the point lies beyond the surface the context reads from, or there is
    // none.
    if (!view || sx < area.Left || sx >= area.Right || sy < area.Top || sy >= area.Bottom || sx >= view->Width || sy >= view->Height)
        return CLR_INVALID;
    return PixelWordToColor(view->GetPixelWord(static_cast<int>(sx), static_cast<int>(sy)));
}

void TCanvas::SetPixels(int x, int y, TColor color)
{
    bool ready = RequiredState(0);
    assert(ready && "drawing on a canvas without a device context");
    if (!ready)
        return;
    Drawing([&] {
        TDeviceContext& dc = *FHandle;
        long long sx = static_cast<long long>(x) + dc.Origin.X, sy = static_cast<long long>(y) + dc.Origin.Y;
        TRect area = dc.WritableArea();
        // A pixel outside the clip is not written, but the call is still reported.
        if (sx < area.Left || sx >= area.Right || sy < area.Top || sy >= area.Bottom)
            return;
        // The colour is resolved and cut to 24 bits before it becomes a pixel word.
        dc.Surface->SetPixelWord(static_cast<int>(sx), static_cast<int>(sy), ColorToPixelWord(ColorToRGB(color) & 0xFFFFFF));
    });
}

// ---- pictures -------------------------------------------------------------------------------------------

void TCanvas::Draw(int x, int y, TGraphic& graphic)
{
    // An empty graphic returns before the scope and reports nothing, unlike a clear-brush
    // FillRect.
    if (graphic.Empty())
        return;
    bool ready = RequiredState(stAllValid);
    assert(ready && "drawing on a canvas without a device context");
    if (!ready)
        return;
    Drawing([&] {
        long long right = static_cast<long long>(x) + graphic.Width(), bottom = static_cast<long long>(y) + graphic.Height();
        // A graphic whose right or bottom edge would pass INT_MAX draws nothing, but the call is
        // reported.
        if (right > INT_MAX || bottom > INT_MAX)
            return; // lies beyond any surface
        // The graphic draws through this canvas; its own primitives run nested and report nothing.
        graphic.Draw(*this, { x, y, static_cast<int>(right), static_cast<int>(bottom) });
    });
}

void TCanvas::StretchDraw(const TRect& rect, TGraphic& graphic)
{
    if (graphic.Empty())
        return;
    bool ready = RequiredState(stAllValid);
    assert(ready && "drawing on a canvas without a device context");
    if (!ready)
        return;
    Drawing([&] {
        graphic.Draw(*this, rect);
    });
}

void TCanvas::CopyRect(const TRect& dest, TCanvas& source, const TRect& sourceRect)
{
    bool ready = RequiredState(stAllValid);
    assert(ready && "drawing on a canvas without a device context");
    if (!ready)
        return;
    // The source's state is given to its context first, outside this canvas's scope.
    HDC src = source.Handle();
    Drawing([&] {
        TBlitOptions options;
        options.PaletteColours = true;
        // Destination and source sizes go separately, so differing sizes stretch; the canvas's
        // CopyMode picks the operation.
        StretchBltEx(FHandle, dest.Left, dest.Top, dest.Width(), dest.Height(), src, sourceRect.Left, sourceRect.Top,
            sourceRect.Width(), sourceRect.Height(), FCopyMode, options);
    });
}

bool TCanvas::DrawOnSurface(const TRect& rect, const std::function<void(TDibImage& surface, const TRect& area, TPoint at)>& write)
{
    // Without a writable context nothing is called and nothing is reported.
    if (!RequiredState(stAllValid) || !FHandle || !FHandle->Writable())
        return false;
    Drawing([&] {
        const TRect whole = ToSurfaceRect(rect, FHandle->Origin);
        const TRect area = whole.Intersected(FHandle->WritableArea());
        if (!area.IsEmpty())
            write(*FHandle->Surface, area, whole.TopLeft());
    });
    return true;
}

// ---- text ------------------------------------------------------------------------------------------------

void TCanvas::TextOut(int x, int y, std::string_view text)
{
    bool ready = RequiredState(stAllValid);
    assert(ready && "drawing on a canvas without a device context");
    if (!ready)
        return;
    Drawing([&] {
        TDeviceContext& dc = *FHandle;
        // The background is set from the brush on each call, as raw calls or TextRect may have
        // changed it.
        dc.BkMode = FBrush.Style() == bsClear ? bkTransparent : bkOpaque;
        dc.BkColor = ColorToRGB(FBrush.Color());
        TextOutDC(dc, FFont.Spec(), ColorToRGB(FFont.Color()), x, y, text);
        // Only x advances, by the text's width; y stays.
        FPenPos = { x + GetTextExtent(FFont.Spec(), text).X, y };
    });
}

void TCanvas::TextRect(const TRect& rect, int x, int y, std::string_view text)
{
    bool ready = RequiredState(stAllValid);
    assert(ready && "drawing on a canvas without a device context");
    if (!ready)
        return;
    Drawing([&] {
        TDeviceContext& dc = *FHandle;
        if (FBrush.Style() != bsClear)
            PaintSurfaceRect(dc, ToSurfaceRect(rect, dc.Origin), FBrush.Color(), PatCopyIndex);
        // The clip is narrowed to rect and the background made transparent so the text does not
        // cover the fill; both go back on either path out.
        TRect savedClip = dc.ClipRect;
        TBkMode savedMode = dc.BkMode;
        dc.ClipRect.Intersect(ToSurfaceRect(rect, dc.Origin));
        dc.BkMode = bkTransparent;
        try {
            if (!dc.ClipRect.IsEmpty())
                TextOutDC(dc, FFont.Spec(), ColorToRGB(FFont.Color()), x, y, text);
        } catch (...) {
            dc.ClipRect = savedClip;
            dc.BkMode = savedMode;
            throw;
        }
        dc.ClipRect = savedClip;
        dc.BkMode = savedMode;
    });
}

TPoint TCanvas::TextExtent(std::string_view text)
{
    // Measured from the font alone: no context is needed and nothing is reported.
    return GetTextExtent(FFont.Spec(), text);
}
