#include "platform/graphics/RegionScan.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// A picture whose pixels are the key or one of a few other colours, at any depth.
TDibImage SeededPicture(int width, int height, int bpp, unsigned seed, std::uint32_t keyWord)
{
    TDibImage image;
    if (bpp <= 8)
        image.Palette = { 0x000000, keyWord, 0xFFFFFF, 0xFF00FE };
    image.Allocate(width, height, bpp);
    std::mt19937 random(seed);
    // One bit holds black and the key; the other depths also near-miss and plain colours.
    const std::uint32_t colours[] = { keyWord, 0x000000, keyWord, 0xFFFFFF, 0xFF00FE };
    const unsigned count = bpp == 1 ? 2 : 5;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.SetPixelWord(x, y, colours[random() % count]);
    return image;
}

// The per-pixel model: every pixel of the clip that is not the key, moved by the offset.
bool ModelContains(const TDibImage& image, std::uint32_t keyWord, bool keyPlain, const TRect& clip, TPoint offset, TPoint p)
{
    const TPoint src { p.X - offset.X, p.Y - offset.Y };
    if (!clip.Contains(src) || src.X < 0 || src.Y < 0 || src.X >= image.Width || src.Y >= image.Height)
        return false;
    return !keyPlain || image.GetPixelWord(src.X, src.Y) != keyWord;
}

TEST(RegionScanTest, MatchesThePerPixelModelAtEveryDepth)
{
    const TColor key = 0x00FF00FF; // magenta, the same as pixel word 0xFF00FF
    struct TCase {
        int Bpp;
        TColor Key;
        TRect Clip;
        TPoint Offset;
    };
    const TCase cases[] = {
        { 24, key, { 0, 0, 37, 23 }, { 0, 0 } },
        { 24, key, { 5, 3, 30, 19 }, { -7, 11 } },
        { 24, key, { -10, -10, 100, 100 }, { 3, -2 } }, // clip larger than the picture
        { 32, key, { 0, 0, 37, 23 }, { 0, 0 } },
        { 32, 0x00FE00FF, { 2, 1, 35, 20 }, { 4, 4 } }, // a near-miss colour as key
        { 8, key, { 0, 0, 37, 23 }, { 1, 1 } },
        { 4, key, { 1, 2, 36, 22 }, { 0, 0 } },
        { 1, key, { 0, 0, 37, 23 }, { -1, 0 } },
        { 24, 0x8000000F, { 0, 0, 37, 23 }, { 0, 0 } }, // a system colour matches no pixel
        { 24, key, { 10, 10, 10, 20 }, { 0, 0 } }, // empty clip
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Bpp << " bits, key " << std::hex << c.Key);
        const std::uint32_t keyWord = ((c.Key & 0xFF) << 16) | (c.Key & 0xFF00) | ((c.Key >> 16) & 0xFF);
        const TDibImage image = SeededPicture(37, 23, c.Bpp, 1234u + static_cast<unsigned>(c.Bpp), 0xFF00FF);
        TRegion region;
        AddNonKeyPixels(region, image, c.Key, c.Clip, c.Offset);
        ASSERT_TRUE(region.SelfCheck());
        const bool keyPlain = (c.Key >> 24) == 0;
        for (int y = -20; y < 50; ++y)
            for (int x = -20; x < 60; ++x)
                ASSERT_EQ(region.Contains({ x, y }), ModelContains(image, keyWord, keyPlain, c.Clip, c.Offset, { x, y }))
                    << "at " << x << "," << y;
    }
}

TEST(RegionScanTest, LongRunsOfTheKeyAroundSinglePixels)
{
    // Mostly key, with single pixels and short runs at every position modulo four, the last
    // column included, and a near-miss colour that differs from the key in one byte only; then
    // the same turned over: mostly colour, with single key pixels and short runs of the key.
    for (int bpp : { 24, 32 }) {
        for (int width : { 37, 40 }) {
            for (bool turned : { false, true }) {
                SCOPED_TRACE(testing::Message() << bpp << " bits, " << width << " wide" << (turned ? ", turned over" : ""));
                TDibImage image;
                image.Allocate(width, 9, bpp);
                for (int y = 0; y < 9; ++y)
                    for (int x = 0; x < width; ++x) {
                        const bool shape = (x == width - 1 - y || (x >= 4 * y + 1 && x < 4 * y + 1 + y % 3)) != turned;
                        image.SetPixelWord(x, y, !shape ? 0xFF00FF : (y % 2 ? 0xFF01FF : 0x000000));
                    }
                if (bpp == 32)
                    for (int y = 0; y < 9; ++y)
                        for (int x = 0; x < width; ++x)
                            image.Row(y)[4 * x + 3] = static_cast<std::uint8_t>(0xA0 + x); // the unused fourth byte takes no part
                TRegion region;
                AddNonKeyPixels(region, image, 0x00FF00FF, { 0, 0, width, 9 }, { 0, 0 });
                for (int y = 0; y < 9; ++y)
                    for (int x = 0; x < width; ++x)
                        ASSERT_EQ(region.Contains({ x, y }), image.GetPixelWord(x, y) != 0xFF00FF) << "at " << x << "," << y;
            }
        }
    }
}

TEST(RegionScanTest, AddsToWhatTheRegionHeldAndWholeImageFormAgrees)
{
    TDibImage image;
    image.Allocate(8, 3, 24);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 8; ++x)
            image.SetPixelWord(x, y, (x == 2 || x == 5) ? 0x00FF00 : 0xFF00FF);
    // Green (0x0000FF00 as a colour too) is the only shape: two columns, one rectangle each.
    const TRegion whole = NonKeyRegion(image, 0x00FF00FF, { 10, 20 });
    EXPECT_TRUE(whole.SelfCheck());
    EXPECT_EQ(whole.RectCount(), 2);
    EXPECT_EQ(whole.BoundingBox(), (TRect { 12, 20, 16, 23 }));

    TRegion region(TRect { 0, 0, 1, 1 });
    AddNonKeyPixels(region, image, 0x00FF00FF, { 0, 0, 8, 3 }, { 10, 20 });
    EXPECT_TRUE(region.SelfCheck());
    EXPECT_TRUE(region.Contains({ 0, 0 }));
    EXPECT_EQ(region.Subtracted(TRegion(TRect { 0, 0, 1, 1 })), whole);
}

} // namespace
