#include "platform/graphics/RegionScan.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Runs of non-key pixels of one row of a 24-bit image. Runs of the key are skipped four pixels
// at a time where the row holds four more (twelve bytes compared as words with the key repeated);
// elsewhere each pixel's three colour bytes are compared.
template <class Add>
void ScanRow24(const std::uint8_t* row, int x0, int x1, std::uint8_t kb, std::uint8_t kg, std::uint8_t kr, Add add)
{
    std::uint8_t pattern[12];
    for (int i = 0; i < 4; ++i) {
        pattern[i * 3] = kb;
        pattern[i * 3 + 1] = kg;
        pattern[i * 3 + 2] = kr;
    }
    std::uint32_t p0, p1, p2;
    std::memcpy(&p0, pattern, 4);
    std::memcpy(&p1, pattern + 4, 4);
    std::memcpy(&p2, pattern + 8, 4);
    auto fourKeys = [&](const std::uint8_t* p) {
        std::uint32_t a, b, c;
        std::memcpy(&a, p, 4);
        std::memcpy(&b, p + 4, 4);
        std::memcpy(&c, p + 8, 4);
        return a == p0 && b == p1 && c == p2;
    };
    auto isKey = [&](int x) {
        const std::uint8_t* p = row + static_cast<std::size_t>(x) * 3;
        return p[0] == kb && p[1] == kg && p[2] == kr;
    };
    int x = x0;
    while (x < x1) {
        while (x + 4 <= x1 && fourKeys(row + static_cast<std::size_t>(x) * 3))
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

// Which of the four 32-bit pixels at p hold the key colour (bit i for pixel i); the fourth byte
// of each pixel is not part of its colour.
inline unsigned KeyMask4(const std::uint8_t* p, std::uint32_t keyWord)
{
#if defined(__SSE2__)
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    const __m128i pixels = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), colour);
    const __m128i same = _mm_cmpeq_epi32(pixels, _mm_set1_epi32(static_cast<int>(keyWord)));
    return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(same)));
#else
    unsigned mask = 0;
    for (int i = 0; i < 4; ++i) {
        std::uint32_t w;
        std::memcpy(&w, p + 4 * i, 4);
        mask |= static_cast<unsigned>((w & 0x00FFFFFFu) == keyWord) << i;
    }
    return mask;
#endif
}

// Runs of non-key pixels of one row of a 32-bit image, four pixels looked at together: each run's
// ends are found from the four pixels' key flags, whichever of key or colour the run is.
template <class Add>
void ScanRow32(const std::uint8_t* row, int x0, int x1, std::uint32_t keyWord, Add add)
{
    auto isKey = [&](int x) {
        std::uint32_t w;
        std::memcpy(&w, row + static_cast<std::size_t>(x) * 4, 4);
        return (w & 0x00FFFFFFu) == keyWord;
    };
    // The first pixel from x on that is (wantKey) or is not the key; x1 when there is none.
    auto next = [&](int x, bool wantKey) {
        for (; x + 4 <= x1; x += 4) {
            unsigned mask = KeyMask4(row + static_cast<std::size_t>(x) * 4, keyWord);
            if (!wantKey)
                mask = ~mask & 0xFu;
            if (mask != 0)
                return x + std::countr_zero(mask);
        }
        while (x < x1 && isKey(x) != wantKey)
            ++x;
        return x;
    };
    int x = x0;
    while (x < x1) {
        const int start = next(x, false);
        if (start >= x1)
            break;
        x = next(start, true);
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
                ScanRow24(row, area.Left, area.Right, kb, kg, kr, add);
            else
                ScanRow32(row, area.Left, area.Right, keyWord, add);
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
