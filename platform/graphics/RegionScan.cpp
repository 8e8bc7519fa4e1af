#include "platform/graphics/RegionScan.h"

#include <algorithm>
#include <cstdint>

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
            const std::size_t step = image.BitsPerPixel / 8;
            ScanRow(area.Left, area.Right, [row, step, kr, kg, kb](int x) {
                const std::uint8_t* p = row + static_cast<std::size_t>(x) * step;
                return p[0] == kb && p[1] == kg && p[2] == kr;
            }, add);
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
