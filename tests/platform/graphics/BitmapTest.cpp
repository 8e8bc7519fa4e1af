/*
 * Tests of TBitmap's pixel formats, handle types, sizes, change events, copying, transparency,
 * scan-line layout and repeated stretched draws. The helpers in the anonymous namespace build a
 * bitmap from a list of 0x00RRGGBB words at 32 bits and convert it with one final SetPixelFormat
 * (Fill), read pixels back as words (At), and model a lossy reduction as the nearest entry of the
 * target palette (Nearest). Most tests then compare every pixel read back with either the word
 * first stored or that nearest entry. Each test builds its own bitmaps, so no state passes from
 * one test to another.
 */
#include "platform/graphics/Bitmap.h"

#include "platform/base/Exception.h"
#include "platform/graphics/Canvas.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Reads through Image(); for paletted formats the tests compare the result with palette colours,
// so the word returned is the colour of the stored entry, not its index.
std::uint32_t At(const TBitmap& b, int x, int y) { return b.Image().GetPixelWord(x, y); }

// Bits per pixel expected of each format; pfDevice and any format not listed give 32, which
// matches the Step table below, where pfDevice always stores 32 bits.
int DepthOf(TPixelFormat f)
{
    switch (f) {
    case pf1bit:
        return 1;
    case pf4bit:
        return 4;
    case pf8bit:
        return 8;
    case pf24bit:
        return 24;
    default:
        return 32;
    }
}

// Labels for SCOPED_TRACE, so that a failure names the conversion pair or format that broke.
const char* Name(TPixelFormat f)
{
    switch (f) {
    case pf1bit:
        return "pf1bit";
    case pf4bit:
        return "pf4bit";
    case pf8bit:
        return "pf8bit";
    case pf24bit:
        return "pf24bit";
    case pf32bit:
        return "pf32bit";
    case pfDevice:
        return "pfDevice";
    default:
        return "other";
    }
}

// The palette entry nearest to a colour: squared distance, first of equals.
std::uint32_t Nearest(std::uint32_t w, const std::vector<std::uint32_t>& palette)
{
    // A bestD of -1 marks that no entry has been seen yet; best keeps 0 only when the palette is
    // empty.
    std::uint32_t best = 0;
    long bestD = -1;
    for (std::uint32_t p : palette) {
        // Channels are widened to long so that differences may be negative and the sum of squares
        // (at most 3 × 255² = 195075) fits.
        long dr = long((p >> 16) & 255) - long((w >> 16) & 255), dg = long((p >> 8) & 255) - long((w >> 8) & 255),
             db = long(p & 255) - long(w & 255);
        long d = dr * dr + dg * dg + db * db;
        // Strict less-than keeps the first of equal distances. Example: 0x808080 against
        // {0x000000, 0xFFFFFF} is 3 × 128² = 49152 from black and 3 × 127² = 48387 from white, so
        // white wins.
        if (bestD < 0 || d < bestD) {
            bestD = d;
            best = p;
        }
    }
    return best;
}

// A 32-bit bitmap holding the words row by row, then brought into the given form.
void Fill(TBitmap& b, TPixelFormat format, int w, int h, const std::vector<std::uint32_t>& words)
{
    // Starting at 32 bits stores every word exactly, so the final SetPixelFormat is the only
    // conversion the test measures.
    b.SetPixelFormat(pf32bit);
    b.SetSize(w, h);
    // Walks the words row by row; words must hold at least w * h items (TestColours has 10, for 5
    // × 2).
    for (int i = 0; i < w * h; ++i)
        b.Image().SetPixelWord(i % w, i / w, words[static_cast<size_t>(i)]);
    b.SetPixelFormat(format);
}

// Ten colours for a 5 × 2 bitmap, among them 0x808080 and 0x7F7F7F on either side of the 1-bit
// midpoint.
const std::vector<std::uint32_t> TestColours = { 0x000000, 0xFFFFFF, 0x123456, 0x808080, 0x7F7F7F,
    0xFF00FF, 0x00FF00, 0xC0C0C0, 0x336699, 0xFE0102 };

} // namespace

TEST(BitmapTest, FormatConversionsKeepThePicture)
{
    // Every ordered pair of the six formats, 30 conversions in all.
    const TPixelFormat formats[] = { pf1bit, pf4bit, pf8bit, pf24bit, pf32bit, pfDevice };
    for (TPixelFormat from : formats)
        for (TPixelFormat to : formats) {
            if (from == to)
                continue;
            SCOPED_TRACE(std::string(Name(from)) + " -> " + Name(to));
            TBitmap source;
            Fill(source, from, 5, 2, TestColours);
            TBitmap b;
            // The copy is converted, so source keeps its own form and pixels for the comparison.
            b.Assign(&source);
            b.SetPixelFormat(to);

            EXPECT_EQ(b.PixelFormat(), to);
            // Only pfDevice gives a device-dependent handle; every other target gives a DIB.
            EXPECT_EQ(b.HandleType(), to == pfDevice ? bmDDB : bmDIB);
            EXPECT_EQ(b.Image().BitsPerPixel, DepthOf(to));
            ASSERT_EQ(b.Width(), 5);
            ASSERT_EQ(b.Height(), 2);

            int fromDepth = DepthOf(from), toDepth = DepthOf(to);
            // Lossless when the target has more than 8 bits, or when both sides are paletted and
            // the target is at least as deep: pf4bit to pf8bit is exact, pf8bit to pf4bit and
            // pf24bit to pf8bit are not.
            bool exact = toDepth > 8 || (fromDepth <= 8 && fromDepth <= toDepth);
            // An exact paletted target keeps the source's palette; a lossy one gets the default
            // palette of its depth.
            if (toDepth <= 8)
                EXPECT_EQ(b.Palette(), exact ? source.Palette() : DefaultPalette(toDepth));
            else
                EXPECT_TRUE(b.Palette().empty());
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 5; ++x) {
                    std::uint32_t was = At(source, x, y);
                    // In a lossy conversion each pixel becomes the nearest entry of the target
                    // palette, ties going to the first entry.
                    EXPECT_EQ(At(b, x, y), exact ? was : Nearest(was, b.Palette())) << x << "," << y;
                }
        }
}

TEST(BitmapTest, ReductionPicksTheNearestDefaultEntry)
{
    struct Case {
        TPixelFormat Format;
        std::uint32_t In, Out;
    };
    const Case cases[] = {
        { pf1bit, 0x808080, 0xFFFFFF }, // 128 lies nearer to 255 than to 0
        { pf1bit, 0x7F7F7F, 0x000000 },
        { pf4bit, 0x123456, 0x000080 }, // navy
        { pf4bit, 0xFF00FF, 0xFF00FF },
        { pf8bit, 0x123456, 0x003366 }, // a cube entry
        { pf8bit, 0x7F7F7F, 0x7C7C7C }, // one of the greys between the cube's
    };
    // Each case converts a single pixel from 32 bits, so only the choice of entry is measured.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << Name(c.Format) << " " << std::hex << c.In);
        TBitmap b;
        Fill(b, c.Format, 1, 1, { c.In });
        EXPECT_EQ(At(b, 0, 0), c.Out);
    }
}

TEST(BitmapTest, FormAndHandleTypeFollowTheSystemRules)
{
    TBitmap b;
    int changes = 0;
    b.OnChange = [&](TObject*) { ++changes; };
    // A new bitmap is empty, device-dependent and pfDevice.
    EXPECT_EQ(b.HandleType(), bmDDB);
    EXPECT_EQ(b.PixelFormat(), pfDevice);
    EXPECT_TRUE(b.Empty());

    struct Step {
        const char* What;
        std::function<void()> Do;
        TPixelFormat Format;
        TBitmapHandleType Handle;
        int Depth;
        int Changes;
    };
    // The steps run in order on one bitmap, so each row's expectation starts from the state the
    // row before left. For example pf16bit ends as pf24bit at 24 bits, so the following pf15bit
    // request finds pf24bit already in place and reports no change; bmDDB from a DIB turns the
    // format back to pfDevice, and pf8bit forces a DIB again.
    const Step steps[] = {
        { "pfDevice again", [&] { b.SetPixelFormat(pfDevice); }, pfDevice, bmDDB, 32, 0 },
        { "bmDDB again", [&] { b.SetHandleType(bmDDB); }, pfDevice, bmDDB, 32, 0 },
        { "bmDIB", [&] { b.SetHandleType(bmDIB); }, pf32bit, bmDIB, 32, 1 },
        { "pf32bit again", [&] { b.SetPixelFormat(pf32bit); }, pf32bit, bmDIB, 32, 0 },
        { "pf16bit", [&] { b.SetPixelFormat(pf16bit); }, pf24bit, bmDIB, 24, 1 },
        { "pf15bit on 24 bits", [&] { b.SetPixelFormat(pf15bit); }, pf24bit, bmDIB, 24, 0 },
        { "bmDDB", [&] { b.SetHandleType(bmDDB); }, pfDevice, bmDDB, 32, 1 },
        { "pf8bit", [&] { b.SetPixelFormat(pf8bit); }, pf8bit, bmDIB, 8, 1 },
        { "pfDevice", [&] { b.SetPixelFormat(pfDevice); }, pfDevice, bmDDB, 32, 1 },
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.What);
        // Changes counts the OnChange calls of the current step alone.
        changes = 0;
        s.Do();
        EXPECT_EQ(b.PixelFormat(), s.Format);
        EXPECT_EQ(b.HandleType(), s.Handle);
        EXPECT_EQ(b.Image().BitsPerPixel, s.Depth);
        EXPECT_EQ(changes, s.Changes);
    }
}

TEST(BitmapTest, NewSizeKeepsTheTopLeft)
{
    for (TPixelFormat f : { pf1bit, pf4bit, pf8bit, pf24bit, pf32bit }) {
        SCOPED_TRACE(Name(f));
        TBitmap b;
        b.SetPixelFormat(f);
        b.SetSize(3, 2);
        int depth = DepthOf(f);
        if (depth == 4) // index 0 is not black here, so new pixels show that they are index 0
            b.SetPalette({ 0xFF0000, 0x000000, 0xFFFFFF });
        // The other paletted depths get their default palette, so index 0 reads as its first
        // entry.
        if (depth <= 8 && depth != 4)
            b.SetPalette(DefaultPalette(depth));
        // A mix of black and white that no shift or mirroring of the rows reproduces.
        const std::uint32_t pattern[2][3] = { { 0xFFFFFF, 0x000000, 0xFFFFFF }, { 0xFFFFFF, 0xFFFFFF, 0x000000 } };
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                b.Image().SetPixelWord(x, y, pattern[y][x]);
        // Set the bits past the last pixel of each row, as a decoder may leave them.
        for (int y = 0; y < 2 && depth < 8; ++y)
            b.ScanLine(y)[depth == 1 ? 0 : 1] |= depth == 1 ? 0x1F : 0x0F;
        // Pixels the resize adds must read as index 0, that is the first palette entry (red at 4
        // bits, which is why that palette puts red first), or as the word 0 at 24 and 32 bits.
        std::uint32_t zero = depth <= 8 ? b.Palette()[0] : 0;

        // Growing must keep the 3 × 2 pattern at the top-left and must not let the spare bits set
        // above show as pixels in columns 3 onward.
        b.SetSize(10, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 10; ++x)
                EXPECT_EQ(At(b, x, y), (x < 3 && y < 2) ? pattern[y][x] : zero) << x << "," << y;
        // Shrinking keeps the top-left pixels as well.
        b.SetSize(2, 1);
        EXPECT_EQ(At(b, 0, 0), pattern[0][0]);
        EXPECT_EQ(At(b, 1, 0), pattern[0][1]);
    }
}

// A size for drawing over leaves rows that, once filled, equal those of a zeroed size filled the
// same way: the bytes past the last pixel are cleared even where the memory held other bytes.
TEST(BitmapTest, SizeForOverwriteFilledEqualsSizeFilled)
{
    for (TPixelFormat f : { pf1bit, pf4bit, pf8bit, pf24bit, pfDevice }) {
        SCOPED_TRACE(Name(f));
        auto filled = [&](bool overwrite) {
            TBitmap b;
            b.SetPixelFormat(f);
            b.SetSize(40, 9);
            // 0xA5 fills the whole store, so any byte the smaller size fails to clear shows up in
            // the comparison.
            std::memset(b.ScanLine(0), 0xA5, b.Image().Bits.size());
            if (overwrite)
                b.SetSizeForOverwrite(13, 5);
            else {
                // The reference path goes through an empty size, so its second SetSize starts from
                // fresh zeroed memory.
                b.SetSize(0, 0);
                b.SetSize(13, 5);
            }
            EXPECT_EQ(b.Width(), 13);
            EXPECT_EQ(b.Height(), 5);
            b.Canvas().Brush().SetColor(clTeal);
            b.Canvas().FillRect({ 0, 0, 13, 5 });
            // Comparing all of Bits compares the row padding as well as the pixels.
            return b.Image().Bits;
        };
        EXPECT_EQ(filled(true), filled(false));
    }

    // The same holds for an image whose store is reused.
    TDibImage image;
    image.Allocate(40, 9, 8);
    std::memset(image.Bits.data(), 0xA5, image.Bits.size());
    // 13 pixels at 4 bits need 6.5 bytes, which round up to 8 for 4-byte rows, so 5 rows take 40
    // bytes.
    image.AllocateForOverwrite(13, 5, 4);
    ASSERT_EQ(image.Bits.size(), 5u * 8u);
    for (int y = 0; y < 5; ++y) // byte 6 holds the last pixel and a spare half, byte 7 is padding
        for (int i = 6; i < 8; ++i)
            EXPECT_EQ(image.Row(y)[i], 0) << y << "," << i;
}

TEST(BitmapTest, SizeLimits)
{
    TBitmap b;
    b.SetSize(4, 4);
    // A zero width makes the bitmap empty but keeps the height it was given.
    b.SetSize(0, 5);
    EXPECT_TRUE(b.Empty());
    EXPECT_EQ(b.Width(), 0);
    EXPECT_EQ(b.Height(), 5);
    // A width added to the kept height of 5 gives 3 × 5 pixels, and the new ones read as 0.
    b.SetWidth(3);
    EXPECT_FALSE(b.Empty());
    EXPECT_EQ(At(b, 2, 4), 0u);
    // A negative width is taken as empty and reported as width 0.
    b.SetSize(-2, 3);
    EXPECT_TRUE(b.Empty());
    EXPECT_EQ(b.Width(), 0);

    b.SetSize(7, 7);
    // A width of 70000 and an area of 65535 × 65535 must each throw EOutOfResources, with a
    // message naming the requested width.
    for (auto size : { std::pair { 70000, 1 }, std::pair { 65535, 65535 } }) {
        try {
            b.SetSize(size.first, size.second);
            ADD_FAILURE() << "no exception for " << size.first << " x " << size.second;
        } catch (const EOutOfResources& e) {
            EXPECT_NE(e.Message().find(std::to_string(size.first)), std::string::npos) << e.Message();
        }
        EXPECT_EQ(b.Width(), 7); // a refused size leaves the bitmap as it was
    }
}

TEST(BitmapTest, ChangeEventsPerOperation)
{
    struct Case {
        const char* What;
        std::function<void(TBitmap&, TBitmap& other)> Do;
        int Changes;
    };
    // Notable rows: a fill clipped away entirely still counts as a change, writes through ScanLine
    // and moving the pen count none, drawing an empty graphic counts none, and changes made
    // through the raw context (BitBlt, PatBlt, a second canvas on the same handle) count once
    // each.
    const Case cases[] = {
        { "SetSize", [](TBitmap& b, TBitmap&) { b.SetSize(9, 8); }, 1 },
        { "SetSize to the same size", [](TBitmap& b, TBitmap&) { b.SetSize(8, 8); }, 0 },
        { "SetHeight", [](TBitmap& b, TBitmap&) { b.SetHeight(3); }, 1 },
        { "SetPixelFormat", [](TBitmap& b, TBitmap&) { b.SetPixelFormat(pf8bit); }, 1 },
        { "SetPixelFormat to the same", [](TBitmap& b, TBitmap&) { b.SetPixelFormat(pf24bit); }, 0 },
        { "SetHandleType", [](TBitmap& b, TBitmap&) { b.SetHandleType(bmDDB); }, 1 },
        { "SetPalette", [](TBitmap& b, TBitmap&) { b.SetPalette({ 1, 2 }); }, 1 },
        { "SetTransparent", [](TBitmap& b, TBitmap&) { b.SetTransparent(true); }, 1 },
        { "SetTransparent to the same", [](TBitmap& b, TBitmap&) { b.SetTransparent(false); }, 0 },
        { "SetTransparentColor", [](TBitmap& b, TBitmap&) { b.SetTransparentColor(clOlive); }, 1 },
        { "SetTransparentMode", [](TBitmap& b, TBitmap&) { b.SetTransparentMode(tmFixed); }, 1 },
        { "Assign", [](TBitmap& b, TBitmap& o) { b.Assign(&o); }, 1 },
        { "Assign null", [](TBitmap& b, TBitmap&) { b.Assign(nullptr); }, 1 },
        { "SetImage", [](TBitmap& b, TBitmap& o) { b.SetImage(TDibImage(o.Image())); }, 1 },
        { "SetModified", [](TBitmap& b, TBitmap&) { b.SetModified(true); }, 1 },
        { "FillRect", [](TBitmap& b, TBitmap&) { b.Canvas().FillRect({ 0, 0, 8, 8 }); }, 1 },
        { "FillRect clipped away", [](TBitmap& b, TBitmap&) { b.Canvas().FillRect({ 20, 20, 30, 30 }); }, 1 },
        { "FrameRect", [](TBitmap& b, TBitmap&) { b.Canvas().FrameRect({ 1, 1, 6, 6 }); }, 1 },
        { "Rectangle", [](TBitmap& b, TBitmap&) { b.Canvas().Rectangle(1, 1, 6, 6); }, 1 },
        { "LineTo", [](TBitmap& b, TBitmap&) { b.Canvas().LineTo(7, 3); }, 1 },
        { "MoveTo", [](TBitmap& b, TBitmap&) { b.Canvas().MoveTo(7, 3); }, 0 },
        { "SetPixels", [](TBitmap& b, TBitmap&) { b.Canvas().SetPixels(1, 1, clRed); }, 1 },
        { "Pixels", [](TBitmap& b, TBitmap&) { (void)b.Canvas().Pixels(1, 1); }, 0 },
        { "Draw", [](TBitmap& b, TBitmap& o) { b.Canvas().Draw(1, 1, o); }, 1 },
        { "Draw onto itself", [](TBitmap& b, TBitmap&) { b.Canvas().Draw(2, 0, b); }, 1 },
        { "StretchDraw", [](TBitmap& b, TBitmap& o) { b.Canvas().StretchDraw({ 0, 0, 8, 3 }, o); }, 1 },
        { "Draw an empty graphic", [](TBitmap& b, TBitmap&) { TBitmap e; b.Canvas().Draw(0, 0, e); }, 0 },
        { "CopyRect", [](TBitmap& b, TBitmap& o) { b.Canvas().CopyRect({ 0, 0, 4, 4 }, o.Canvas(), { 0, 0, 2, 2 }); }, 1 },
        { "TextOut", [](TBitmap& b, TBitmap&) { b.Canvas().TextOut(0, 0, "ab"); }, 1 },
        { "TextRect", [](TBitmap& b, TBitmap&) { b.Canvas().TextRect({ 0, 0, 5, 5 }, 0, 0, "ab"); }, 1 },
        { "TextWidth", [](TBitmap& b, TBitmap&) { (void)b.Canvas().TextWidth("ab"); }, 0 },
        { "ScanLine", [](TBitmap& b, TBitmap&) { b.ScanLine(2)[0] = 7; }, 0 },
        { "TransparentColor", [](TBitmap& b, TBitmap&) { (void)b.TransparentColor(); }, 0 },
        { "Handle", [](TBitmap& b, TBitmap&) { (void)b.Canvas().Handle(); }, 0 },
        { "BitBlt on the handle", [](TBitmap& b, TBitmap& o) { BitBlt(b.Canvas().Handle(), 0, 0, 2, 2, o.Canvas().Handle(), 0, 0, SRCINVERT); }, 1 },
        { "PatBlt on the handle", [](TBitmap& b, TBitmap&) { PatBlt(b.Canvas().Handle(), 0, 0, 2, 2, DSTINVERT); }, 1 },
        { "another canvas on the bitmap's context", [](TBitmap& b, TBitmap&) {
             TCanvas c;
             c.SetHandle(b.Canvas().Handle());
             c.FillRect({ 0, 0, 3, 3 });
         },
            1 },
    };
    // Each case gets a fresh 8 × 8 24-bit target and a 2 × 2 source, so the counts do not carry
    // over from one case to the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TBitmap b, other;
        b.SetPixelFormat(pf24bit);
        b.SetSize(8, 8);
        other.SetSize(2, 2);
        int changes = 0, otherChanges = 0;
        // The sender must be the bitmap itself, even when the change arrives through the context
        // or another canvas.
        b.OnChange = [&](TObject* sender) {
            EXPECT_EQ(sender, &b);
            ++changes;
        };
        other.OnChange = [&](TObject*) { ++otherChanges; };
        c.Do(b, other);
        EXPECT_EQ(changes, c.Changes);
        EXPECT_EQ(otherChanges, 0); // a source is only read
    }
}

TEST(BitmapTest, AssignCopiesDeeply)
{
    TBitmap source;
    // A 4-bit source, so the palette has to travel with the pixels.
    Fill(source, pf4bit, 5, 2, TestColours);
    source.SetTransparent(true);
    source.SetTransparentColor(clFuchsia);
    TBitmap b;
    b.Assign(&source);
    EXPECT_EQ(b.PixelFormat(), pf4bit);
    EXPECT_EQ(b.Palette(), source.Palette());
    EXPECT_TRUE(b.Transparent());
    // Setting the colour on the source switched it to tmFixed, and the copy must carry that mode.
    EXPECT_EQ(b.TransparentMode(), tmFixed);
    EXPECT_EQ(b.TransparentColor(), source.TransparentColor());
    EXPECT_EQ(b.Image().Bits, source.Image().Bits);
    b.Canvas().SetPixels(0, 0, clWhite);
    // TestColours[0] is black, so the source pixel stays 0 while the copy's pixel turns white.
    EXPECT_EQ(At(source, 0, 0), 0u); // the copy has pixels of its own

    b.Assign(nullptr);
    EXPECT_TRUE(b.Empty());
    TFont font;
    // A source that is not a bitmap throws EConvertError.
    EXPECT_THROW(b.Assign(&font), EConvertError);
}

TEST(BitmapTest, TransparentColourAutoAndFixed)
{
    TBitmap b;
    b.SetPixelFormat(pf24bit);
    b.SetSize(4, 3);
    b.Canvas().SetPixels(0, 2, RGB(0x12, 0x34, 0x56));
    EXPECT_EQ(b.TransparentMode(), tmAuto);
    // In auto mode the colour is that of the bottom-left pixel, (0, 2) for a 4 × 3 bitmap; the
    // reported colour carries the 0x02000000 bit on top of the RGB value in every mode checked
    // here.
    EXPECT_EQ(b.TransparentColor(), RGB(0x12, 0x34, 0x56) | 0x02000000);
    b.Canvas().SetPixels(0, 2, clLime); // auto follows the bottom-left pixel
    EXPECT_EQ(b.TransparentColor(), clLime | 0x02000000);

    // Setting a colour switches the mode to tmFixed, and a system colour is reported resolved
    // through ColorToRGB.
    b.SetTransparentColor(clBtnFace);
    EXPECT_EQ(b.TransparentMode(), tmFixed);
    EXPECT_EQ(b.TransparentColor(), ColorToRGB(clBtnFace) | 0x02000000);
    // clDefault returns the bitmap to auto mode.
    b.SetTransparentColor(clDefault);
    EXPECT_EQ(b.TransparentMode(), tmAuto);

    b.SetTransparentMode(tmFixed); // freezes the colour the pixel has now
    b.Canvas().SetPixels(0, 2, clRed);
    // clLime is the colour the pixel had when the mode was fixed.
    EXPECT_EQ(b.TransparentColor() & 0xFFFFFF, clLime);
}

TEST(BitmapTest, ScanLinesRunTopDownInTheDocumentedByteOrder)
{
    TBitmap b;
    b.SetPixelFormat(pf24bit);
    b.SetSize(2, 3);
    // Rows run top-down, 3 bytes per pixel at 24 bits, so pixel 1 of row 1 starts at byte 3.
    std::uint8_t* row = b.ScanLine(1);
    row[3] = 0x30; // blue, green, red of pixel (1, 1)
    row[4] = 0x20;
    row[5] = 0x10;
    EXPECT_EQ(b.Canvas().Pixels(1, 1), RGB(0x10, 0x20, 0x30));
    // At 32 bits pixel 1 starts at byte 4; on a little-endian host its blue, green, red and zero
    // bytes read as the word 0x00102030.
    b.SetPixelFormat(pf32bit);
    std::uint32_t word;
    std::memcpy(&word, b.ScanLine(1) + 4, 4);
    EXPECT_EQ(word, 0x102030u);
}

TEST(BitmapTest, FileDataIsRefusedUntilAFormatIsWiredIn)
{
    TBitmap b;
    const std::uint8_t bytes[2] = { 'B', 'M' };
    // Loading and saving both throw EInvalidGraphic, even for bytes that begin like a bitmap file.
    EXPECT_THROW(b.LoadFromBytes(bytes), EInvalidGraphic);
    EXPECT_THROW(b.SaveToBytes(), EInvalidGraphic);
}

TEST(BitmapTest, RepeatedStretchedDrawsFollowEveryChange)
{
    // A picture drawn again and again at one size is copied from its converted form from the
    // second draw on; whatever changes the picture (its rows written and reported, its canvas,
    // its transparency, its size) must show in the next draw exactly as a fresh draw shows it.
    TBitmap picture;
    // Twenty words fill 5 × 4 and are reduced to 4 bits, so the draws below read a paletted
    // picture.
    Fill(picture, pf4bit, 5, 4, { 0x000000, 0xFF00FF, 0xFFFFFF, 0x000000, 0xFF00FF, 0xFF00FF, 0xFFFFFF, 0x808080, 0x000000,
                                    0xFF0000, 0x0000FF, 0xFF00FF, 0xFFFFFF, 0x808080, 0x000000, 0xFF0000, 0x0000FF, 0xFF00FF,
                                    0xFFFFFF, 0x808080 });
    // 5 × 4 stretched to 12 × 8, neither a whole multiple of the source size.
    const TRect rect { 1, 2, 13, 10 };
    // What a draw gives, made by a bitmap that has never been drawn before.
    auto fresh = [&] {
        // A copy made by Assign has never been drawn, so whatever was kept from earlier draws of
        // picture cannot affect the reference.
        TBitmap copy;
        copy.Assign(&picture);
        TBitmap target;
        target.SetSize(16, 12);
        target.Canvas().Brush().SetColor(clLime);
        target.Canvas().FillRect({ 0, 0, 16, 12 });
        target.Canvas().StretchDraw(rect, copy);
        return target.Image().Bits;
    };
    TBitmap target;
    target.SetSize(16, 12);
    // The same picture and target are drawn every time, so from the second call on any kept
    // converted form is what gets copied.
    auto drawAgain = [&] {
        target.Canvas().Brush().SetColor(clLime);
        target.Canvas().FillRect({ 0, 0, 16, 12 });
        target.Canvas().StretchDraw(rect, picture);
        return target.Image().Bits;
    };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(drawAgain(), fresh()) << "draw " << i;

    picture.ScanLine(1)[0] = 0x23; // indices 2 and 3
    // SetModified reports the direct write through ScanLine, which on its own raises no change.
    picture.SetModified(true);
    EXPECT_EQ(drawAgain(), fresh());

    picture.Canvas().SetPixels(4, 3, clRed);
    EXPECT_EQ(drawAgain(), fresh());

    // Each change of transparency is checked on the next draw, and twice in a row where the second
    // draw could reuse what the first kept.
    picture.SetTransparentColor(clFuchsia);
    picture.SetTransparent(true);
    EXPECT_EQ(drawAgain(), fresh());
    EXPECT_EQ(drawAgain(), fresh());
    picture.SetTransparentColor(clWhite);
    EXPECT_EQ(drawAgain(), fresh());

    // A new size must not reuse a form converted at the old size.
    picture.SetSize(4, 4);
    EXPECT_EQ(drawAgain(), fresh());
    EXPECT_EQ(drawAgain(), fresh());
}
