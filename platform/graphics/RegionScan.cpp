#include "platform/graphics/RegionScan.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Walks one row from x0 to x1 (exclusive) and reports each run of pixels for which isKey is false.
template <class IsKey, class Add>
void ScanRow(int x0, int x1, IsKey isKey, Add add)
{
    int x = x0;
    while (x < x1) {
        while (x < x1 && isKey(x))
            ++x;
        const int start = x;
        while (x < x1 && !isKey(x))
            ++x;
        if (x > start)
            add(start, x);
    }
}

// Runs of non-key pixels of one row of a 24- or 32-bit image. Runs of the key are skipped four
// pixels at a time where the row holds four more (twelve or sixteen bytes compared as words with
// the key repeated); elsewhere each pixel's three colour bytes are compared.
template <int Step, class Add>
void ScanColourRow(const std::uint8_t* row, int x0, int x1, std::uint8_t kb, std::uint8_t kg, std::uint8_t kr, Add add)
{
    std::uint8_t pattern[16];
    for (int i = 0; i < 4; ++i) {
        pattern[i * Step] = kb;
        pattern[i * Step + 1] = kg;
        pattern[i * Step + 2] = kr;
        if (Step == 4)
            pattern[i * Step + 3] = 0;
    }
    std::uint32_t p0, p1, p2, p3;
    std::memcpy(&p0, pattern, 4);
    std::memcpy(&p1, pattern + 4, 4);
    std::memcpy(&p2, pattern + 8, 4);
    std::memcpy(&p3, pattern + 12, 4);
    auto fourKeys = [&](const std::uint8_t* p) {
        std::uint32_t a, b, c;
        std::memcpy(&a, p, 4);
        std::memcpy(&b, p + 4, 4);
        std::memcpy(&c, p + 8, 4);
        if (Step == 3)
            return a == p0 && b == p1 && c == p2;
        std::uint32_t d;
        std::memcpy(&d, p + 12, 4);
        // The fourth byte of a 32-bit pixel is not part of its colour.
        constexpr std::uint32_t colour = 0x00FFFFFFu;
        return (a & colour) == p0 && (b & colour) == p1 && (c & colour) == p2 && (d & colour) == p3;
    };
    auto isKey = [&](int x) {
        const std::uint8_t* p = row + static_cast<std::size_t>(x) * Step;
        return p[0] == kb && p[1] == kg && p[2] == kr;
    };
    int x = x0;
    while (x < x1) {
        while (x + 4 <= x1 && fourKeys(row + static_cast<std::size_t>(x) * Step))
            x += 4;
        while (x < x1 && isKey(x))
            ++x;
        const int start = x;
        while (x < x1 && !isKey(x))
            ++x;
        if (x > start)
            add(start, x);
    }
}

} // namespace

void AddNonKeyPixels(TRegion& region, const TDibImage& image, TColor key, const TRect& clip, TPoint offset)
{
    const TRect area = clip.Intersected({ 0, 0, image.Width, image.Height });
    if (area.IsEmpty())
        return;
    // A key outside the plain colours can never equal a pixel.
    const bool keyPlain = (key & 0xFF000000u) == 0;
    const std::uint8_t kr = static_cast<std::uint8_t>(key);
    const std::uint8_t kg = static_cast<std::uint8_t>(key >> 8);
    const std::uint8_t kb = static_cast<std::uint8_t>(key >> 16);
    const std::uint32_t keyWord = (std::uint32_t { kr } << 16) | (std::uint32_t { kg } << 8) | kb;

    for (int y = area.Top; y < area.Bottom; ++y) {
        const int top = y + offset.Y;
        auto add = [&](int left, int right) { region.UnionRect({ left + offset.X, top, right + offset.X, top + 1 }); };
        if (!keyPlain) {
            add(area.Left, area.Right);
            continue;
        }
        const std::uint8_t* row = image.Row(y);
        switch (image.BitsPerPixel) {
        case 24:
        case 32: {
            // Both store blue, green, red first; 32-bit pixels carry one unused byte after them.
            if (image.BitsPerPixel == 24)
                ScanColourRow<3>(row, area.Left, area.Right, kb, kg, kr, add);
            else
                ScanColourRow<4>(row, area.Left, area.Right, kb, kg, kr, add);
            break;
        }
        default:
            ScanRow(area.Left, area.Right, [&image, y, keyWord](int x) { return image.GetPixelWord(x, y) == keyWord; }, add);
            break;
        }
    }
}

TRegion NonKeyRegion(const TDibImage& image, TColor key, TPoint offset)
{
    TRegion region;
    AddNonKeyPixels(region, image, key, { 0, 0, image.Width, image.Height }, offset);
    return region;
}
