#include "controls/shine_button/ShineGlyphEffects.h"

#include <algorithm>
#include <cstddef>

namespace ShineGlyph {

namespace {

// Pixel words of 32-bit rows are stored as the bytes blue, green, red, 0; the top byte is ignored
// when read and written as 0.
std::uint32_t ReadWord(const std::uint8_t* row, int x)
{
    const std::uint8_t* p = row + static_cast<std::size_t>(x) * 4;
    return std::uint32_t { p[0] } | (std::uint32_t { p[1] } << 8) | (std::uint32_t { p[2] } << 16);
}

void WriteWord(std::uint8_t* row, int x, std::uint32_t word)
{
    std::uint8_t* p = row + static_cast<std::size_t>(x) * 4;
    p[0] = static_cast<std::uint8_t>(word);
    p[1] = static_cast<std::uint8_t>(word >> 8);
    p[2] = static_cast<std::uint8_t>(word >> 16);
    p[3] = 0;
}

// The picture a state glyph is made from, row by row, with its background colour.
struct TGlyphSource {
    const TDibImage& Image;
    std::uint32_t Key;
    bool IsKey(const std::uint8_t* row, int x) const { return ReadWord(row, x) == Key; }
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
        const std::uint8_t* above = y > 0 ? src.Image.Row(y - 1) : nullptr;
        const std::uint8_t* row = src.Image.Row(y);
        const std::uint8_t* below = y + 1 < h ? src.Image.Row(y + 1) : nullptr;
        std::uint8_t* outAbove = y > 0 ? out.Row(y - 1) : nullptr;
        std::uint8_t* outRow = out.Row(y);
        std::uint8_t* outBelow = y + 1 < h ? out.Row(y + 1) : nullptr;
        for (int x = 0; x < w; ++x) {
            if (!src.IsKey(row, x))
                continue;
            bool outline = (x > 0 && !src.IsKey(row, x - 1)) || (x + 1 < w && !src.IsKey(row, x + 1))
                || (above && !src.IsKey(above, x)) || (below && !src.IsKey(below, x));
            if (!outline)
                continue;
            WriteWord(outRow, x, shine);
            if (!thick)
                continue;
            // The second ring: the key neighbours of an outline pixel.
            if (x > 0 && src.IsKey(row, x - 1))
                WriteWord(outRow, x - 1, shine);
            if (x + 1 < w && src.IsKey(row, x + 1))
                WriteWord(outRow, x + 1, shine);
            if (above && src.IsKey(above, x))
                WriteWord(outAbove, x, shine);
            if (below && src.IsKey(below, x))
                WriteWord(outBelow, x, shine);
        }
    }
}

// Every glyph pixel replaced by f(word, x, y); background pixels stay.
template <class F>
void MapGlyphPixels(const TGlyphSource& src, TDibImage& out, F f)
{
    for (int y = 0; y < src.Image.Height; ++y) {
        const std::uint8_t* row = src.Image.Row(y);
        std::uint8_t* outRow = out.Row(y);
        for (int x = 0; x < src.Image.Width; ++x) {
            std::uint32_t p = ReadWord(row, x);
            if (p != src.Key)
                WriteWord(outRow, x, f(p, x, y));
        }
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
    for (int y = 0; y + 1 < src.Height; ++y) {
        const std::uint8_t* row = src.Row(y);
        const std::uint8_t* next = src.Row(y + 1);
        std::uint8_t* outRow = out.Row(y);
        for (int x = 0; x + 1 < src.Width; ++x) {
            if (ReadWord(row, x) != ReadWord(next, x + 1) || ReadWord(row, x + 1) != ReadWord(next, x))
                WriteWord(outRow, x, 0xFFFFFF);
        }
    }
}

} // namespace ShineGlyph
