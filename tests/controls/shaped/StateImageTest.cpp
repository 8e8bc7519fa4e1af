// The state images and base shapes a rebuild makes, checked pixel by pixel on small controls.

#include "ClearFixture.h"

#include "controls/shaped/ClearLook.h"
#include "platform/graphics/RegionScan.h"

using namespace ClearTesting;

namespace {

// Colours that stay apart under every lightening and darkening the kit applies.
const TColor Face = RGB(40, 80, 120);
const TColor Shadow = RGB(10, 20, 30);
const TColor Light = RGB(250, 250, 200);

// Gives Art one letter per expected colour. '.' is the Magenta key, capitals are the set colours
// and red, and lower case or 'H' are the shades the kit derives. Because this is a std::map, two
// entries with equal colours would collapse into the first one, which is why Face, Shadow and
// Light must stay apart under each shift listed here.
const std::map<TColor, char>& Legend()
{
    // Built once, on the first call, and shared by every test that draws art.
    static const std::map<TColor, char> legend { { Magenta, '.' }, { Light, 'O' }, { Face, 'F' }, { Shadow, 'S' },
        { clRed, 'C' }, { DarkenColor(Face, 32), 'f' }, { DarkenColor(Shadow, 64), 's' }, { LightenColor(Face, 64), 'H' },
        { LightenColor(Shadow, 32), 'h' }, { LightenColor(clRed, 128), 'c' } };
    return legend;
}

using TArt = std::vector<std::string>;

// Builds small buttons in fixed colours so their images can be compared as letter art and pixel
// values.
class StateImageTest : public ClearTest {
protected:
    // A 14 x 10 button showing a 4 x 3 red block, in the given look, built.
    TClearButton* MakeButton(TTransBtnStyle style, TBorderStyle border, bool borderAndShadow)
    {
        // The form is made only on the first call. The case loops then put each new button on the
        // same form, each at (0, 0), and the earlier buttons stay there.
        if (!Form)
            Form = MakeForm(200, 100);
        auto* b = new TClearButton(Form);
        b->BeginUpdate();
        // Auto size is turned off before the bounds are set so the button keeps its 14 x 10 size
        // instead of taking one from its picture.
        b->SetAutoSize(false);
        b->SetParent(Form);
        b->SetBounds(0, 0, 14, 10);
        b->SetColor(Face);
        b->SetShadowColor(Shadow);
        b->SetLightColor(Light);
        b->SetStyle(style);
        b->SetBorderStyle(border);
        // Dropping sioBorderAndShadow gives the plain-content look seen in the last push case of
        // the table below.
        if (!borderAndShadow)
            b->SetOptions(b->Options() - TTransImgOptions { sioBorderAndShadow });
        auto picture = BlockPicture(4, 3, { 0, 0, 4, 3 }, clRed);
        b->SetPicture(picture.get());
        // The handle is created before EndUpdate, so the images the tests read are the ones
        // present once the update closes.
        b->HandleNeeded();
        b->EndUpdate();
        return b;
    }
    TForm* Form = nullptr;
};

} // namespace

TEST_F(StateImageTest, NormalAndPressedImagesFollowTheStyleBorderAndOptions)
{
    // One look per row, with the exact normal and pressed images expected for it.
    struct TCase {
        const char* name;
        TTransBtnStyle style;
        TBorderStyle border;
        bool borderAndShadow;
        TArt normal;
        TArt pressed; // empty: the pressed image is never built
    };
    // Each art row is one image row of 14 letters, top first, decoded through Legend. In the first
    // case the 4 x 3 red block fills columns 5 to 8 of rows 3 to 5, inside an F ring whose
    // top-left corner is the O pixel at (3, 1).
    const TCase cases[] = {
        { "push, single border: light top-left, face ring, shadow bottom-right; pressed shifts and darkens",
            sbsPushBtn, bsSingle, true,
            { "..............", "...OOOOOOOO...", "...OFFFFFFF...", "...OFCCCCFF...", "...OFCCCCFFS..",
                "...OFCCCCFFS..", "...OFFFFFFFS..", "......SSSSSS..", "..............", ".............." },
            { "..............", "..............", "....ssssss....", "....sfffffff..", "....sfCCCCff..",
                "....sfCCCCff..", ".....fCCCCff..", ".....fffffff..", "..............", ".............." } },
        { "push, no border: no face ring, pressed shadow keeps its colour",
            sbsPushBtn, bsNone, true,
            { "..............", "..............", "....OOOOOO....", "....OCCCCOS...", "....OCCCCOS...",
                "....OCCCCOS...", ".....SSSSSS...", "..............", "..............", ".............." },
            { "..............", "..............", "..............", ".....SSSSS....", ".....SCCCC....",
                ".....SCCCC....", "......CCCC....", "..............", "..............", ".............." } },
        { "float: shadow cast down-right, pressed face not darkened",
            sbsFloatBtn, bsSingle, true,
            { "..............", "..............", "....FFFFFFF...", "....FCCCCFF...", "....FCCCCFF...",
                "....FCCCCFF...", "....FFFFFFFSS.", "........SSSSS.", "........SSSSS.", ".............." },
            { "..............", "..............", "..............", ".....FFFFFFF..", ".....FCCCCFF..",
                ".....FCCCCFF..", ".....FCCCCFF..", ".....FFFFFFF..", "..............", ".............." } },
        { "float, no border: shadow one pixel down-right, no ring",
            sbsFloatBtn, bsNone, true,
            { "..............", "..............", "..............", ".....CCCC.....", ".....CCCCSS...",
                ".....CCCCSS...", "......SSSSS...", "..............", "..............", ".............." },
            { "..............", "..............", "..............", "..............", "......CCCC....",
                "......CCCC....", "......CCCC....", "..............", "..............", ".............." } },
        { "image: ring only, never shifted, darker when pressed",
            sbsImage, bsSingle, true,
            { "..............", "..............", "....FFFFFFF...", "....FCCCCFF...", "....FCCCCFF...",
                "....FCCCCFF...", "....FFFFFFF...", "..............", "..............", ".............." },
            { "..............", "..............", "....fffffff...", "....fCCCCff...", "....fCCCCff...",
                "....fCCCCff...", "....fffffff...", "..............", "..............", ".............." } },
        { "image, no border: the content alone, pressed or not",
            sbsImage, bsNone, true,
            { "..............", "..............", "..............", ".....CCCC.....", ".....CCCC.....",
                ".....CCCC.....", "..............", "..............", "..............", ".............." },
            { "..............", "..............", "..............", ".....CCCC.....", ".....CCCC.....",
                ".....CCCC.....", "..............", "..............", "..............", ".............." } },
        { "push without border and shadow: the content alone, one border width in",
            sbsPushBtn, bsSingle, false,
            { "..............", "..............", "..............", "..............", "......CCCC....",
                "......CCCC....", "......CCCC....", "..............", "..............", ".............." },
            {} },
    };
    // Each case gets its own button, and SCOPED_TRACE tags any failure with the case's
    // description.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TClearButton* b = MakeButton(c.style, c.border, c.borderAndShadow);
        ASSERT_NE(b->BtnImage(), nullptr);
        EXPECT_EQ(Art(*b->BtnImage(), Legend()), c.normal);
        // DownImage is still dereferenced here, so a look with no pressed state must report an
        // empty bitmap rather than a null one.
        if (c.pressed.empty()) {
            EXPECT_TRUE(b->DownImage()->Empty());
        } else {
            EXPECT_EQ(Art(*b->DownImage(), Legend()), c.pressed);
        }
        // Each base region is exactly the non-key pixels of its image.
        ASSERT_TRUE(b->BtnRgn().has_value());
        EXPECT_EQ(*b->BtnRgn(), NonKeyPixels(*b->BtnImage(), Magenta));
        if (!c.pressed.empty()) {
            ASSERT_TRUE(b->DownRgn().has_value());
            EXPECT_EQ(*b->DownRgn(), NonKeyPixels(*b->DownImage(), Magenta));
        } else {
            // No pressed image means no pressed region either, not an empty one.
            EXPECT_FALSE(b->DownRgn().has_value());
        }
    }
}

// The hot look keeps the light outline and lightens the ring, the red content and the shadow, each
// by its own amount from Legend.
TEST_F(StateImageTest, HotImageLightensContentFaceAndShadow)
{
    TClearButton* b = MakeButton(sbsPushBtn, bsSingle, true);
    ASSERT_NE(b->HotImage(), nullptr);
    // The hot image is composed from the silhouette again, not from the darkened pressed ring.
    const TArt hot { "..............", "...OOOOOOOO...", "...OHHHHHHH...", "...OHccccHH...", "...OHccccHHh..",
        "...OHccccHHh..", "...OHHHHHHHh..", "......hhhhhh..", "..............", ".............." };
    EXPECT_EQ(Art(*b->HotImage(), Legend()), hot);

    // With a depth of zero, lightening changes nothing, so every hot pixel must equal the normal
    // pixel at the same place.
    b->SetHotLightDepth(0);
    for (int y = 0; y < b->Height(); ++y)
        for (int x = 0; x < b->Width(); ++x)
            ASSERT_EQ(PixelOf(*b->HotImage(), x, y), PixelOf(*b->BtnImage(), x, y)) << x << "," << y;

    // Without the hot-track option the hot image is dropped entirely and reads as nullptr.
    b->SetOptions(b->Options() - TTransImgOptions { sioHotTrackImage });
    EXPECT_EQ(b->HotImage(), nullptr);
}

TEST_F(StateImageTest, DisabledImageIsTheNormalImageInGreyWithinItsLimits)
{
    TClearButton* b = MakeButton(sbsPushBtn, bsSingle, true);
    ASSERT_NE(b->DisabledImage(), nullptr);
    const TBitmap& normal = *b->BtnImage();
    const TBitmap& grey = *b->DisabledImage();
    // The key pixel at the corner stays Magenta, so the grey image keeps the same transparent
    // area.
    EXPECT_EQ(PixelOf(grey, 0, 0), Magenta);
    // (5, 3) is a red pixel and (3, 1) a light outline pixel in the first push art. The grey value
    // is the channel mean held between 128 and 192, for example (250 + 250 + 200) / 3 = 233, which
    // is held at 192.
    EXPECT_EQ(PixelOf(grey, 5, 3), 0x808080u) << "red (mean 85) is raised to 128";
    EXPECT_EQ(PixelOf(grey, 3, 1), 0xC0C0C0u) << "the light outline (mean 233) is held at 192";
    // Only key pixels are checked here: every pixel that is key in the normal image must still be
    // key in the grey one.
    for (int y = 0; y < normal.Height(); ++y)
        for (int x = 0; x < normal.Width(); ++x) {
            if (PixelOf(normal, x, y) == Magenta) {
                ASSERT_EQ(PixelOf(grey, x, y), Magenta);
            }
        }

    b->SetOptions(b->Options() - TTransImgOptions { sioDisableImage });
    EXPECT_EQ(b->DisabledImage(), nullptr);
}

// Tests the colour helpers directly, with no control involved.
TEST(ClearColors, ChannelsClampAndGreyStaysWithinItsLimits)
{
    struct TCase {
        TColor in;
        TColor lighten8, darken8, grey;
    };
    // Each channel moves by 8 and clamps, so 250 lightens to 255 and 4 darkens to 0. Grey is the
    // channel mean, truncated and then held between 128 and 192, so (200 + 190 + 170) / 3 = 186.67
    // gives 186, 150 stays 150, and a mean of 118 is raised to 128.
    const TCase cases[] = {
        { clBlack, RGB(8, 8, 8), clBlack, 0x808080 },
        { clWhite, clWhite, RGB(247, 247, 247), 0xC0C0C0 },
        { RGB(150, 150, 150), RGB(158, 158, 158), RGB(142, 142, 142), RGB(150, 150, 150) },
        { RGB(250, 4, 100), RGB(255, 12, 108), RGB(242, 0, 92), 0x808080 }, // mean 118
        { RGB(200, 190, 170), RGB(208, 198, 178), RGB(192, 182, 162), RGB(186, 186, 186) }, // mean 186
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(LightenColor(c.in, 8), c.lighten8) << std::hex << c.in;
        EXPECT_EQ(DarkenColor(c.in, 8), c.darken8) << std::hex << c.in;
        EXPECT_EQ(GrayColor(c.in), c.grey) << std::hex << c.in;
    }
    // System colours are resolved first.
    EXPECT_EQ(DarkenColor(clBtnHighlight, 8), RGB(247, 247, 247));
}

TEST_F(StateImageTest, OutlineColourAvoidsTheKeyColour)
{
    struct TCase {
        const char* name;
        TColor key, light, outline;
    };
    // The outline takes the light colour unless that equals the key. In that case it is lightened
    // by 8, and where lightening leaves it unchanged, as white does, it is darkened by 8 instead.
    const TCase cases[] = {
        { "light colour used as it is", Magenta, clBtnHighlight, clWhite },
        { "light equal to the key: lightened by 8", RGB(100, 100, 100), RGB(100, 100, 100), RGB(108, 108, 108) },
        { "white on white: lightening does nothing, so darkened", clWhite, clWhite, RGB(247, 247, 247) },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TClearButton* b = MakeButton(sbsPushBtn, bsSingle, true);
        // The picture is removed and a caption is set, so the image holds only the border look
        // around a caption.
        b->SetPicture(nullptr);
        b->SetTransColor(c.key);
        b->SetLightColor(c.light);
        b->SetCaption("I");
        // The outline's top-left pixel is the first non-key pixel of the image.
        const TBitmap& img = *b->BtnImage();
        // In the push look the light outline forms the top-left corner of the shape, as at (3, 1)
        // in the first art, so the corner of the region's bounding box falls on an outline pixel.
        TRect box = b->BtnRgn()->BoundingBox();
        EXPECT_EQ(PixelOf(img, box.Left, box.Top), c.outline);
    }
}

TEST_F(StateImageTest, CaptionIsRenderedInTheFontColourOnAnyKeyColour)
{
    // A white key renders the text on silver first, a black key draws it in silver first; neither
    // helper colour may survive into the image, and the glyphs' core is exactly the font colour.
    TForm* form = MakeForm(200, 100);
    // Magenta is an ordinary key. White and black are the two keys the comment above singles out
    // for silver helpers.
    for (TColor key : { Magenta, clWhite, clBlack }) {
        SCOPED_TRACE(key);
        // A new panel is made each time at the same bounds, and only its own images are read, so
        // the earlier panels do not matter.
        auto* b = new TClearPanel(form);
        b->SetParent(form);
        b->SetAutoSize(false);
        b->SetBounds(0, 0, 60, 40);
        b->SetParentFont(false);
        b->Font().SetSize(20);
        b->Font().SetColor(clRed);
        b->SetTransColor(key);
        b->SetCaption("H");
        b->HandleNeeded();
        // The images are rebuilt explicitly so the checks read images made with this key and font.
        b->MakeBtnImageAndRgn();
        const TBitmap& img = *b->BtnImage();
        int red = 0, helper = 0;
        for (int y = 0; y < img.Height(); ++y)
            for (int x = 0; x < img.Width(); ++x) {
                TColor p = PixelOf(img, x, y);
                red += p == clRed ? 1 : 0;
                // Silver counts as a leftover helper on every key, and white counts unless white
                // is itself the key.
                helper += (p == clSilver || (p == clWhite && key != clWhite)) ? 1 : 0;
            }
        EXPECT_GT(red, 20);
        EXPECT_EQ(helper, 0);
        // The letter's gaps stay transparent: the text was not turned into a solid block.
        const TRect box = b->BtnRgn()->BoundingBox();
        int gaps = 0;
        for (int y = box.Top; y < box.Bottom; ++y)
            for (int x = box.Left; x < box.Right; ++x)
                gaps += PixelOf(img, x, y) == key ? 1 : 0;
        // A solid block would leave no key pixels inside the box. Needing more of them than the
        // box is wide shows that holes remain.
        EXPECT_GT(gaps, box.Width());
        EXPECT_EQ(PixelOf(img, 0, 0), key);
        // The region is matched against this iteration's key, not against Magenta.
        EXPECT_EQ(*b->BtnRgn(), NonKeyPixels(img, key));
    }
}

TEST_F(StateImageTest, CaptionPlacement)
{
    TClearButton* b = MakeButton(sbsPushBtn, bsSingle, true);
    b->SetPicture(nullptr);
    b->SetBounds(0, 0, 80, 50);
    b->Font().SetColor(clRed);
    b->SetCaption("H");
    // Scans column by column, so it returns the smallest x that holds any red pixel, or -1 when
    // the image has none.
    auto leftmostRed = [&] {
        const TBitmap& img = *b->BtnImage();
        for (int x = 0; x < img.Width(); ++x)
            for (int y = 0; y < img.Height(); ++y)
                if (PixelOf(img, x, y) == clRed)
                    return x;
        return -1;
    };
    // The position at caption-left 0 is the baseline that the other two positions are measured
    // from.
    b->SetCaptionLeft(0);
    const int atZero = leftmostRed();
    b->SetCaptionLeft(7);
    EXPECT_EQ(leftmostRed(), atZero + 7);
    // Centred: (width - text width) / 2, less the border and ring the content image sits inside.
    b->SetCaptionLeft(-1);
    TRect extent { 0, 0, 0, 0 };
    TDeviceContext measuring;
    // DT_CALCRECT only measures the text into extent and draws nothing.
    DrawTextDC(measuring, b->Font().Spec(), clRed, "H", extent, DT_CALCRECT);
    // For example, a measured right edge of 11 leaves 80 - 12 = 68 to halve, and 2 is then
    // subtracted for the border and ring.
    EXPECT_EQ(leftmostRed(), atZero + Halved(80 - (extent.Right + 1)) - 2);
}

TEST_F(StateImageTest, PictureLargerThanTheContentIsCentredAndCropped)
{
    // No border and shadow, so the picture lands directly in the content area.
    TClearButton* b = MakeButton(sbsPushBtn, bsSingle, false);
    // 20 x 14: 3 columns and 2 rows are cut on each side of a 14 x 10 image.
    auto picture = BlockPicture(20, 14, { 3, 2, 4, 3 }, clRed, clBlue);
    b->SetPicture(picture.get());
    EXPECT_EQ(PixelOf(*b->BtnImage(), 1, 1), clRed) << "the picture's (3, 2) lands at the content's (0, 0)";
    // The bottom-right pixel comes from the picture's blue background, so the crop leaves no key
    // margin there.
    EXPECT_EQ(PixelOf(*b->BtnImage(), 13, 9), clBlue);
    // A run that reaches the right edge ends at the image's width.
    EXPECT_EQ(b->BtnRgn()->BoundingBox(), (TRect { 1, 1, 14, 10 }));
}

TEST_F(StateImageTest, TooSmallForItsBorderBuildsNothing)
{
    struct TCase {
        TBorderStyle border;
        int size;
        bool built;
    };
    // The smallest size that builds is one more with a single border (5) than with none (3).
    for (TCase c : { TCase { bsSingle, 4, false }, TCase { bsSingle, 5, true }, TCase { bsNone, 2, false }, TCase { bsNone, 3, true } }) {
        TClearButton* b = MakeButton(sbsPushBtn, c.border, true);
        b->SetBounds(0, 0, c.size, 20);
        // Building nothing is detected as an image whose width differs from the requested size.
        // BtnImage is dereferenced, so it must still be non-null.
        EXPECT_EQ(b->BtnImage()->Width() == c.size, c.built) << c.border << " " << c.size;
    }
}

// Drives the look and image source directly, without a control, on a 30 x 20 size.
TEST_F(StateImageTest, LookWithNothingOnItHasKeyImagesAndTheScannedRegion)
{
    // Nothing to draw (no picture, no caption): the images are the key colour alone, and each
    // region is what a scan of its image's pixels gives, whether the source scans or not.
    struct TCase {
        const char* name;
        TColor key;
        bool border;
        bool blank;
    };
    // Only the first case is blank: a plain key with no border leaves nothing that is not key.
    const TCase cases[] = {
        { "plain key, no border: nothing is shape", Magenta, false, true },
        { "system colour as key: it matches no pixel, all is shape", clBtnFace, false, false },
        { "plain key with the raised border", Magenta, true, false },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TClearLook look;
        look.Size = { 30, 20 };
        look.Key = c.key;
        look.Face = Face;
        look.Light = Light;
        look.Shadow = Shadow;
        look.BorderWidth = 1;
        // The hot-track option is on in every case, so Hot() is expected to return an image each
        // time.
        look.Options = c.border ? TTransImgOptions { sioBorderAndShadow, sioHotTrackImage } : TTransImgOptions { sioHotTrackImage };
        TClearImageSource source(look);
        EXPECT_EQ(source.Blank(), c.blank);
        std::unique_ptr<TBitmap> normal = source.Normal();
        ASSERT_TRUE(normal);
        const TRegion region = source.Region(*normal);
        EXPECT_EQ(region, NonKeyRegion(normal->Image(), c.key));
        // Both sides are masked to the low 24 bits, and the key is resolved through ColorToRGB, so
        // a system-colour key compares by its current RGB value.
        EXPECT_EQ(normal->TransparentColor() & 0x00FFFFFF, ColorToRGB(c.key) & 0x00FFFFFF);
        // Only the borderless looks are uniform. With the border, the raised edge covers part of
        // the image.
        if (!c.border) {
            for (int y = 0; y < normal->Height(); ++y)
                for (int x = 0; x < normal->Width(); ++x) {
                    // Every pixel holds the resolved key. For clBtnFace this still forms a full
                    // shape, because the region compares the key as stored, which matches no
                    // pixel.
                    ASSERT_EQ(PixelOf(*normal, x, y), ColorToRGB(c.key) & 0x00FFFFFF) << x << "," << y;
                }
        }
        std::unique_ptr<TBitmap> hot = source.Hot();
        ASSERT_TRUE(hot);
        // The hot image's region is also derived from its own pixels, using the same key.
        EXPECT_EQ(source.Region(*hot), NonKeyRegion(hot->Image(), c.key));
    }
}
