/*
 * Checks the raster operations against per-pixel models built in the test itself: a bit-by-bit
 * truth table for the ternary operations, and floor sampling for stretching. BitBlt, StretchBlt,
 * StretchBltEx and PatBlt each draw through a TDeviceContext that wraps a TDibImage. The context's
 * brush, text, background, origin and clip settings supply the pattern and the 1-bit colour
 * mapping. Each test copies the destination before drawing, then compares every pixel word with
 * what the model predicts. Fixed random seeds keep any failing pixel reproducible.
 */
#include "platform/graphics/RasterOps.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// The palette is assigned before Allocate, so paletted depths are allocated with their colours
// already present; an empty palette is what the 24- and 32-bit images use.
TDibImage MakeImage(int w, int h, int bpp, std::vector<std::uint32_t> palette = {})
{
    TDibImage img;
    img.Palette = std::move(palette);
    img.Allocate(w, h, bpp);
    return img;
}

// Fills a 24/32-bit image with random pixel words.
void Randomise(TDibImage& img, std::mt19937& rng)
{
    // Words are masked to 24 bits, the same width Reference compares, so no random high byte can
    // make an exact comparison fail.
    for (int y = 0; y < img.Height; ++y)
        for (int x = 0; x < img.Width; ++x)
            img.SetPixelWord(x, y, rng() & 0xFFFFFF);
}

// The truth table of the index byte applied bit by bit, the definition of a ternary operation.
std::uint32_t Reference(std::uint8_t index, std::uint32_t p, std::uint32_t s, std::uint32_t d)
{
    std::uint32_t r = 0;
    // Only the low 24 bits are computed, so r never holds anything above 0xFFFFFF.
    for (int bit = 0; bit < 24; ++bit) {
        unsigned pb = (p >> bit) & 1, sb = (s >> bit) & 1, db = (d >> bit) & 1;
        // Each colour bit picks the index bit numbered p*4 + s*2 + d; with SRCCOPY's 0xCC (bits 2,
        // 3, 6, 7 set) the result bit is set exactly when s is 1, whatever p and d are.
        r |= ((index >> (pb * 4 + sb * 2 + db)) & 1u) << bit;
    }
    return r;
}

std::uint32_t Word(TColor c) { return ColorToPixelWord(c); }

} // namespace

TEST(RasterOpsTest, EveryTernaryOperationFollowsItsTruthTable)
{
    // Both source and starting destination are drawn once per depth and reused for all 256
    // indices.
    std::mt19937 rng(1234);
    for (int depth : { 24, 32 }) {
        TDibImage src = MakeImage(9, 4, depth), before = MakeImage(9, 4, depth);
        Randomise(src, rng);
        Randomise(before, rng);
        TDeviceContext s(&src);
        TColor brush = RGB(0x5A, 0xC3, 0x0F);
        for (int index = 0; index < 256; ++index) {
            // A fresh copy of the same starting pixels for every index, so one operation's output
            // never feeds the next.
            TDibImage dst = before;
            TDeviceContext d(&dst);
            d.BrushColor = brush;
            // The index goes in bits 16 to 23 and the low word stays zero; the test expects BitBlt
            // to be driven by that byte alone.
            std::uint32_t rop = static_cast<std::uint32_t>(index) << 16;
            ASSERT_TRUE(BitBlt(&d, 0, 0, 9, 4, &s, 0, 0, rop));
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 9; ++x)
                    ASSERT_EQ(dst.GetPixelWord(x, y),
                        Reference(static_cast<std::uint8_t>(index), Word(brush), src.GetPixelWord(x, y), before.GetPixelWord(x, y)))
                        << "depth " << depth << " index " << index << " at " << x << "," << y;
        }
    }
}

TEST(RasterOpsTest, NamedOperationsCarryTheirTables)
{
    struct Case {
        std::uint32_t Rop;
        std::uint8_t Index;
    };
    // The last entry has the low word 0x0746 with index 0xE2, showing that RopIndex reads bits 16
    // to 23 only.
    const Case cases[] = { { SRCCOPY, 0xCC }, { SRCPAINT, 0xEE }, { SRCAND, 0x88 }, { SRCINVERT, 0x66 },
        { NOTSRCCOPY, 0x33 }, { BLACKNESS, 0x00 }, { WHITENESS, 0xFF }, { PATCOPY, 0xF0 }, { DSTINVERT, 0x55 },
        { 0x00E20746, 0xE2 } };
    for (const Case& c : cases)
        EXPECT_EQ(RopIndex(c.Rop), c.Index) << std::hex << c.Rop;
    // An index uses the source when its truth table changes with s; 0xF0 sets bits 4 to 7,
    // depending only on p, and 0x55 sets the bits where d is 0, depending only on d.
    EXPECT_TRUE(RopIndexUsesSource(0xE2));
    EXPECT_FALSE(RopIndexUsesSource(0xF0));
    EXPECT_FALSE(RopIndexUsesSource(0x55));
}

// The disabled-glyph transfer: where the mask is white the brush goes in, where it is black the
// destination stays; the mask may be held at 1 bit or, after a conversion to the native form, 32.
TEST(RasterOpsTest, MaskTransferPutsBrushWhereMaskIsWhite)
{
    std::mt19937 rng(99);
    for (int maskDepth : { 1, 32 }) {
        SCOPED_TRACE(maskDepth);
        // The 1-bit mask has black at entry 0 and white at entry 1; the 32-bit mask has no
        // palette.
        TDibImage mask = MakeImage(7, 5, maskDepth, maskDepth == 1 ? std::vector<std::uint32_t> { 0x000000, 0xFFFFFF } : std::vector<std::uint32_t> {});
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                mask.SetPixelWord(x, y, ((x * 3 + y) % 4 == 0) ? 0xFFFFFF : 0x000000);
        TDibImage dst = MakeImage(10, 8, 24);
        Randomise(dst, rng);
        TDibImage before = dst;
        TDeviceContext d(&dst), m(&mask);
        d.BrushColor = RGB(0x11, 0x22, 0x33);
        // With text black and background white, a 1-bit mask maps entry 1 to all ones and entry 0
        // to zero (see the next test), so both depths give the operation the same source bits.
        d.TextColor = clBlack;
        d.BkColor = clWhite;
        // 0xE2 makes each bit s ? p : d: with s=1, indices 6 and 7 are set and 2 and 3 are clear,
        // so p is copied; with s=0, indices 1 and 5 are set, so d is kept.
        ASSERT_TRUE(BitBlt(&d, 2, 1, 7, 5, &m, 0, 0, 0x00E20746));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 10; ++x) {
                // The 7x5 mask lands at (2, 1), so columns 2 to 8 and rows 1 to 5 of the 10x8
                // destination.
                bool inside = x >= 2 && x < 9 && y >= 1 && y < 6;
                bool white = inside && mask.GetPixelWord(x - 2, y - 1) == 0xFFFFFF;
                EXPECT_EQ(dst.GetPixelWord(x, y), white ? 0x112233u : before.GetPixelWord(x, y)) << x << "," << y;
            }
    }
}

TEST(RasterOpsTest, OneBitSourceTakesTheDestinationTextAndBackgroundColours)
{
    // The source's own palette (green, yellow) plays no part on a colour destination.
    TDibImage mono = MakeImage(6, 2, 1, { 0x00FF00, 0xFFFF00 });
    for (int x = 0; x < 6; ++x)
        mono.SetPixelWord(x, 0, (x & 1) ? 0xFFFF00 : 0x00FF00);
    for (int x = 0; x < 6; ++x)
        mono.SetPixelWord(x, 1, x < 3 ? 0xFFFF00 : 0x00FF00);
    TDibImage dst = MakeImage(6, 2, 24);
    TDeviceContext d(&dst), s(&mono);
    d.TextColor = clRed;
    d.BkColor = clBlue;
    ASSERT_TRUE(BitBlt(&d, 0, 0, 6, 2, &s, 0, 0, SRCCOPY));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x) {
            // Palette entry 1 (yellow) comes out as the background colour and entry 0 (green) as
            // the text colour.
            bool one = mono.GetPixelWord(x, y) == 0xFFFF00;
            EXPECT_EQ(dst.GetPixelWord(x, y), one ? Word(clBlue) : Word(clRed)) << x << "," << y;
        }
}

TEST(RasterOpsTest, ColourSourceOnOneBitDestinationMatchesTheSourceBackground)
{
    TDibImage src = MakeImage(5, 1, 24);
    // 0x00FE00 differs from lime in one step of green, so only an exact match counts as the
    // background.
    const std::uint32_t words[5] = { 0x00FF00, 0xFFFFFF, 0x00FF00, 0x000000, 0x00FE00 };
    for (int x = 0; x < 5; ++x)
        src.SetPixelWord(x, 0, words[x]);
    TDibImage dst = MakeImage(5, 1, 1, { 0x000000, 0xFFFFFF });
    TDeviceContext d(&dst), s(&src);
    s.BkColor = clLime;  // the source's background decides, not the destination's
    d.BkColor = clWhite;
    ASSERT_TRUE(BitBlt(&d, 0, 0, 5, 1, &s, 0, 0, SRCCOPY));
    // Pixels equal to the source background become palette entry 1 (white); every other word,
    // white included, becomes entry 0 (black).
    const std::uint32_t expected[5] = { 0xFFFFFF, 0x000000, 0xFFFFFF, 0x000000, 0x000000 };
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(dst.GetPixelWord(x, 0), expected[x]) << x;
}

// Moving a block within one surface must read every source pixel before it is overwritten,
// whichever way the block moves.
TEST(RasterOpsTest, OverlappingTransfersOnOneSurface)
{
    struct Case {
        int Dx, Dy, Sx, Sy, W, H;
        bool Stretch;
        int Sw, Sh;
    };
    const Case cases[] = {
        { 2, 1, 0, 0, 8, 6, false, 0, 0 },  // right and down
        { 0, 0, 2, 1, 8, 6, false, 0, 0 },  // left and up
        { 3, 0, 0, 0, 7, 7, false, 0, 0 },  // along the same rows
        { 0, 2, 0, 0, 10, 5, false, 0, 0 }, // straight down
        { 1, 1, 0, 0, 9, 6, true, 5, 3 },   // stretched over its own source
        { 0, 0, 1, 1, 4, 3, true, 8, 6 },   // shrunk onto its own source
        { 0, 0, 0, 3, 6, 9, true, 6, 4 },   // stretched both ways past its source: no row order works
    };
    std::mt19937 rng(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Dx << "," << c.Dy << " from " << c.Sx << "," << c.Sy);
        TDibImage img = MakeImage(12, 9, 24);
        Randomise(img, rng);
        TDibImage original = img;
        TDeviceContext dc(&img);
        // Without stretching the source extent equals the destination's, so the same sampling
        // formula below covers plain moves.
        int sw = c.Stretch ? c.Sw : c.W, sh = c.Stretch ? c.Sh : c.H;
        // The same context is both source and destination, so source and destination pixels share
        // one buffer.
        ASSERT_TRUE(StretchBlt(&dc, c.Dx, c.Dy, c.W, c.H, &dc, c.Sx, c.Sy, sw, sh, SRCCOPY));
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 12; ++x) {
                std::uint32_t expected = original.GetPixelWord(x, y);
                if (x >= c.Dx && x < c.Dx + c.W && y >= c.Dy && y < c.Dy + c.H)
                    expected = original.GetPixelWord(c.Sx + (x - c.Dx) * sw / c.W, c.Sy + (y - c.Dy) * sh / c.H);
                ASSERT_EQ(img.GetPixelWord(x, y), expected) << x << "," << y;
            }
    }
}

TEST(RasterOpsTest, StretchSamplesNearestPixelWithoutBlending)
{
    TDibImage src = MakeImage(2, 2, 32);
    src.SetPixelWord(0, 0, 0xFF0000);
    src.SetPixelWord(1, 0, 0x00FF00);
    src.SetPixelWord(0, 1, 0x0000FF);
    src.SetPixelWord(1, 1, 0xFFFFFF);
    TDibImage dst = MakeImage(5, 3, 24);
    TDeviceContext d(&dst), s(&src);
    // Columns sample x*2/5, giving 0, 0, 0, 1, 1; rows sample y*2/3, giving 0, 0, 1; hence "RRRGG"
    // twice, then "BBBWW".
    ASSERT_TRUE(StretchBlt(&d, 0, 0, 5, 3, &s, 0, 0, 2, 2, SRCCOPY));
    const char* expected[3] = { "RRRGG", "RRRGG", "BBBWW" };
    auto word = [](char c) {
        switch (c) {
        case 'R':
            return 0xFF0000u;
        case 'G':
            return 0x00FF00u;
        case 'B':
            return 0x0000FFu;
        default:
            return 0xFFFFFFu;
        }
    };
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(dst.GetPixelWord(x, y), word(expected[y][x])) << x << "," << y;
}

TEST(RasterOpsTest, ClippedToBothSurfacesAndTheDestinationClip)
{
    TDibImage src = MakeImage(4, 4, 24);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            src.SetPixelWord(x, y, 0x010000u * static_cast<unsigned>(x + 1) + static_cast<unsigned>(y + 1));
    TDibImage dst = MakeImage(8, 8, 24);
    TDeviceContext d(&dst), s(&src);
    d.Origin = { 1, 1 };
    // The clip is given in logical coordinates and moved by the origin.
    d.IntersectClip({ 0, 0, 5, 5 }); // surface (1, 1)-(6, 6)
    s.Origin = { -1, 0 };
    // Destination logical (-1, -1) is surface (0, 0); source logical (-1, 0) is surface (-2, 0),
    // so destination column x reads source column x - 2, and the first two have no source.
    ASSERT_TRUE(BitBlt(&d, -1, -1, 8, 8, &s, -1, 0, SRCCOPY));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            int sx = x - 2, sy = y;
            bool inClip = x >= 1 && x < 6 && y >= 1 && y < 6;
            // sy never goes below zero here because the destination rows start at surface row 0,
            // which is source row 0.
            bool inSource = sx >= 0 && sx < 4 && sy < 4;
            // Untouched pixels are expected to read 0, as the freshly allocated destination starts
            // out.
            std::uint32_t expected = inClip && inSource ? src.GetPixelWord(sx, sy) : 0;
            EXPECT_EQ(dst.GetPixelWord(x, y), expected) << x << "," << y;
        }
}

TEST(RasterOpsTest, PatternOperations)
{
    TDibImage img = MakeImage(6, 4, 24);
    TDeviceContext dc(&img);
    dc.BrushColor = RGB(0x10, 0x20, 0x30);
    EXPECT_TRUE(PatBlt(&dc, 1, 1, 3, 2, PATCOPY));
    // The inverted block overlaps the PATCOPY block: (2, 2) goes from 0x102030 to 0xEFDFCF, and
    // (3, 3) goes from 0 to 0xFFFFFF.
    EXPECT_TRUE(PatBlt(&dc, 4, 4, -2, -2, DSTINVERT)); // a negative extent is turned around: (2, 2)-(4, 4)
    // Both failing calls must leave the image unchanged; the pixel check below still expects only
    // the first two operations.
    EXPECT_FALSE(PatBlt(&dc, 0, 0, 6, 4, SRCCOPY));      // reads a source PatBlt does not have
    EXPECT_FALSE(BitBlt(&dc, 0, 0, 6, 4, nullptr, 0, 0, SRCCOPY));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            std::uint32_t w = (x >= 1 && x < 4 && y >= 1 && y < 3) ? 0x102030u : 0u;
            if (x >= 2 && x < 4 && y >= 2 && y < 4)
                w = ~w & 0xFFFFFF;
            EXPECT_EQ(img.GetPixelWord(x, y), w) << x << "," << y;
        }
}

TEST(RasterOpsTest, PaletteDestinationTakesNearestEntry)
{
    TDibImage src = MakeImage(3, 1, 24);
    src.SetPixelWord(0, 0, 0xF00000);
    src.SetPixelWord(1, 0, 0x0000F0);
    src.SetPixelWord(2, 0, 0x101010);
    TDibImage dst = MakeImage(3, 1, 8, { 0x000000, 0xFF0000, 0x0000FF });
    TDeviceContext d(&dst), s(&src);
    ASSERT_TRUE(BitBlt(&d, 0, 0, 3, 1, &s, 0, 0, SRCCOPY));
    // Row(0) reads the raw 8-bit indices: 0xF00000 is nearest red (entry 1), 0x0000F0 is nearest
    // blue (entry 2), and 0x101010 is nearest black (entry 0).
    EXPECT_EQ(dst.Row(0)[0], 1);
    EXPECT_EQ(dst.Row(0)[1], 2);
    EXPECT_EQ(dst.Row(0)[2], 0);
}

TEST(RasterOpsTest, EachCallReportsOneChange)
{
    TDibImage a = MakeImage(4, 4, 24), b = MakeImage(4, 4, 24);
    TDeviceContext d(&a), s(&b);
    int changes = 0;
    d.OnChanged = [&] { ++changes; };
    BitBlt(&d, 0, 0, 4, 4, &s, 0, 0, SRCCOPY);
    StretchBlt(&d, 0, 0, 4, 4, &s, 0, 0, 2, 2, SRCCOPY);
    // The 2x2 block at (10, 10) lies wholly outside the 4x4 surface, yet the callback still fires
    // once.
    PatBlt(&d, 10, 10, 2, 2, PATCOPY); // wholly clipped still counts as one call
    EXPECT_EQ(changes, 3);
}

TEST(RasterOpsTest, PictureCopiesOfEveryDepthMatchThePerPixelModel)
{
    // Pictures drawn on colour surfaces take the direct row copy: every source depth, both colour
    // depths of the destination, stretched up, down or not at all, with and without a transparent
    // colour, against the definition (floor sampling, palette colours, key pixels left alone);
    // pictures with the key here and there, and ones that are mostly key with runs of it.
    std::mt19937 rng(5);
    struct TSize {
        // With SourceLeft 1 and SourceW 7, the rectangle read is six columns wide, giving mild
        // shrinking even when the destination width matches.
        int SourceW, SourceH, DestW, DestH, SourceLeft; // the source rectangle starts at SourceLeft
    };
    const TSize sizes[] = { { 7, 5, 7, 5, 0 }, { 7, 5, 6, 5, 1 }, { 4, 3, 11, 7, 1 }, { 13, 9, 5, 4, 0 }, { 13, 9, 6, 4, 3 } };
    for (int sourceDepth : { 1, 4, 8, 24, 32 })
        for (int destDepth : { 24, 32 })
            for (const TSize& size : sizes)
                for (bool transparent : { false, true })
                for (int keyShare : { 3, 7 }) {
                    SCOPED_TRACE(testing::Message() << sourceDepth << " bits on " << destDepth << ", " << size.SourceW << "x"
                                                    << size.SourceH << " to " << size.DestW << "x" << size.DestH
                                                    << (transparent ? ", transparent" : "") << (keyShare == 7 ? ", mostly key" : ""));
                    std::vector<std::uint32_t> palette;
                    // Paletted depths get 2, 16 or 256 random entries; the key is palette[0], so
                    // it appears wherever that entry is picked.
                    if (sourceDepth <= 8)
                        for (int i = 0; i < (1 << sourceDepth); ++i)
                            palette.push_back(rng() & 0xFFFFFF);
                    TDibImage src = MakeImage(size.SourceW, size.SourceH, sourceDepth, palette);
                    for (int y = 0; y < src.Height; ++y)
                        for (int x = 0; x < src.Width; ++x) {
                            if (sourceDepth <= 8)
                                src.SetPixelWord(x, y, palette[rng() % palette.size()]);
                            else
                                src.SetPixelWord(x, y, (rng() % keyShare == 0) == (keyShare == 3) ? 0xFF00FF : rng() & 0xFFFFFF);
                        }
                    const std::uint32_t key = sourceDepth <= 8 ? palette[0] : 0xFF00FF;
                    // A one-pixel border around the target must keep its random starting words.
                    TDibImage dst = MakeImage(size.DestW + 2, size.DestH + 2, destDepth);
                    Randomise(dst, rng);
                    const TDibImage before = dst;
                    TDeviceContext d(&dst), s(&src);
                    TBlitOptions options;
                    // PaletteColours and TransparentColor are set on every pass; only the
                    // Transparent flag changes.
                    options.PaletteColours = true;
                    options.Transparent = transparent;
                    options.TransparentColor = PixelWordToColor(key);
                    const int sw = size.SourceW - size.SourceLeft;
                    ASSERT_TRUE(StretchBltEx(&d, 1, 1, size.DestW, size.DestH, &s, size.SourceLeft, 0, sw, size.SourceH, SRCCOPY, options));
                    for (int y = 0; y < dst.Height; ++y)
                        for (int x = 0; x < dst.Width; ++x) {
                            std::uint32_t expected = before.GetPixelWord(x, y);
                            if (x >= 1 && y >= 1 && x <= size.DestW && y <= size.DestH) {
                                // Floor sampling per axis; for the 4x3 source drawn at 11x7 with
                                // SourceLeft 1, sw = 3, and destination x = 11 reads column 1 + 10
                                // * 3 / 11 = 3.
                                const std::uint32_t sample = src.GetPixelWord(size.SourceLeft + (x - 1) * sw / size.DestW, (y - 1) * size.SourceH / size.DestH);
                                // Under transparency, a sample equal to the key leaves the
                                // destination's earlier word in place.
                                if (!transparent || sample != key)
                                    expected = sample;
                            }
                            ASSERT_EQ(dst.GetPixelWord(x, y), expected) << x << "," << y;
                        }
                }
}
