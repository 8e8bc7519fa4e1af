#include "controls/shine_button/ShineGlyphEffects.h"

#include <algorithm>

namespace ShineGlyph {

namespace {

// The picture a state glyph is made from, with its background colour.
struct TGlyphSource {
    const TDibImage& Image;
    std::uint32_t Key;
    bool IsKey(int x, int y) const { return Image.GetPixelWord(x, y) == Key; }
};

// The light outline around the glyph's shape. For row y only the source rows y-1, y and y+1 are
// read, and only the same rows of the copy are written; a written pixel never counts as glyph, since
// every test reads the source. Positions outside the picture are nothing, so the outline stops at
// the edges instead of wrapping around them.
void FrameLight(const TGlyphSource& src, TDibImage& out, std::uint32_t shine, bool thick)
{
    const int w = src.Image.Width;
    const int h = src.Image.Height;
    for (int y = 0; y < h; ++y) {
        const bool above = y > 0;
        const bool below = y + 1 < h;
        for (int x = 0; x < w; ++x) {
            if (!src.IsKey(x, y))
                continue;
            const bool outline = (x > 0 && !src.IsKey(x - 1, y)) || (x + 1 < w && !src.IsKey(x + 1, y))
                || (above && !src.IsKey(x, y - 1)) || (below && !src.IsKey(x, y + 1));
            if (!outline)
                continue;
            out.SetPixelWord(x, y, shine);
            if (!thick)
                continue;
            // The second ring: the key neighbours of an outline pixel.
            if (x > 0 && src.IsKey(x - 1, y))
                out.SetPixelWord(x - 1, y, shine);
            if (x + 1 < w && src.IsKey(x + 1, y))
                out.SetPixelWord(x + 1, y, shine);
            if (above && src.IsKey(x, y - 1))
                out.SetPixelWord(x, y - 1, shine);
            if (below && src.IsKey(x, y + 1))
                out.SetPixelWord(x, y + 1, shine);
        }
    }
}

// Every glyph pixel replaced by f(word, x, y); background pixels stay.
template <class F>
void MapGlyphPixels(const TGlyphSource& src, TDibImage& out, F f)
{
    for (int y = 0; y < src.Image.Height; ++y)
        for (int x = 0; x < src.Image.Width; ++x) {
            const std::uint32_t p = src.Image.GetPixelWord(x, y);
            if (p != src.Key)
                out.SetPixelWord(x, y, f(p, x, y));
        }
}

// The one checkerboard of mask light and mask transparency: the top-left position is never chosen.
bool Checked(int x, int y) { return ((x + y) & 1) != 0; }

void ActiveLook(TActiveImageType mode, const TGlyphSource& src, TDibImage& out, std::uint32_t s)
{
    switch (mode) {
    case aiNormal:
        break;
    case aiXorLight:
        MapGlyphPixels(src, out, [s](std::uint32_t p, int, int) { return (p ^ s) & 0xFFFFFF; });
        break;
    case aiHalfLight:
        MapGlyphPixels(src, out, [s](std::uint32_t p, int, int) { return PerChannel(s, p, [](int a, int b) { return (a + b) / 2; }); });
        break;
    case aiQuaterLight:
        MapGlyphPixels(src, out, [s](std::uint32_t p, int, int) { return PerChannel(s, p, [](int a, int b) { return (3 * a + b) / 4; }); });
        break;
    case aiAddLight:
        MapGlyphPixels(src, out, [s](std::uint32_t p, int, int) { return PerChannel(s, p, [](int a, int b) { return std::min(a + b, 255); }); });
        break;
    case aiFrameLight:
        FrameLight(src, out, s, false);
        break;
    case aiFrameLight2:
        FrameLight(src, out, s, true);
        break;
    case aiMaskLight:
        MapGlyphPixels(src, out, [s](std::uint32_t p, int x, int y) { return Checked(x, y) ? s : p; });
        break;
    }
}

void DisabledLook(TDisabledImageType mode, const TGlyphSource& src, TDibImage& out, std::uint32_t d)
{
    switch (mode) {
    case diDefault:
        break; // the edge mask is made apart, on a black copy
    case diGrayscale:
        MapGlyphPixels(src, out, [](std::uint32_t p, int, int) {
            auto v = static_cast<std::uint32_t>((Red(p) + Green(p) + Blue(p)) / 3);
            return v * 0x010101u;
        });
        break;
    case diAlphaHalfTrans:
        MapGlyphPixels(src, out, [d](std::uint32_t p, int, int) { return PerChannel(d, p, [](int a, int b) { return (a + b) / 2; }); });
        break;
    case diAlphaQuaterTrans:
        MapGlyphPixels(src, out, [d](std::uint32_t p, int, int) { return PerChannel(d, p, [](int a, int b) { return (3 * a + b) / 4; }); });
        break;
    case diMaskTrans: {
        std::uint32_t key = src.Key;
        MapGlyphPixels(src, out, [key](std::uint32_t p, int x, int y) { return Checked(x, y) ? key : p; });
        break;
    }
    }
}

} // namespace

void ApplyActiveImage(TActiveImageType mode, const TDibImage& src, std::uint32_t key, TDibImage& out, std::uint32_t shine)
{
    ActiveLook(mode, { src, key }, out, shine);
}

void ApplyDisabledImage(TDisabledImageType mode, const TDibImage& src, std::uint32_t key, TDibImage& out, std::uint32_t face)
{
    DisabledLook(mode, { src, key }, out, face);
}

void EdgeMask(const TDibImage& src, TDibImage& out)
{
    for (int y = 0; y + 1 < src.Height; ++y)
        for (int x = 0; x + 1 < src.Width; ++x)
            if (src.GetPixelWord(x, y) != src.GetPixelWord(x + 1, y + 1) || src.GetPixelWord(x + 1, y) != src.GetPixelWord(x, y + 1))
                out.SetPixelWord(x, y, 0xFFFFFF);
}

} // namespace ShineGlyph
