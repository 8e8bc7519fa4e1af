// The pictures derived from the Glyph: every active and disabled mode on worked values, the
// checkerboards, the light outlines, the edge mask, and the form the Glyph and the result are held in.

#include "ShineFixture.h"

namespace {

constexpr std::uint32_t Key = 0x808000; // olive as a pixel word
constexpr std::uint32_t G = 0x123456; // red 18, green 52, blue 86
constexpr std::uint32_t S = 0xFFFF00; // the default yellow shine
// 'r' is a second glyph colour, pure red, for pictures that need two glyph colours.
const std::map<char, std::uint32_t> Legend { { '.', Key }, { '#', G }, { 'o', S }, { 'r', 0xFF0000 } };
// Legend for the 1-bit edge masks: black and white.
const std::map<char, std::uint32_t> MaskLegend { { '.', 0x000000 }, { 'w', 0xFFFFFF } };

// Each case starts with an unparented button; cases that loop replace it per pass, so no setting
// carries over.
class StateGlyphTest : public ShineTest {
protected:
    void SetUp() override
    {
        ShineTest::SetUp();
        Button = std::make_unique<TProbeButton>(nullptr);
    }
    void TearDown() override
    {
        Button.reset();
        ShineTest::TearDown();
    }
    void UseGlyph(const std::vector<std::string>& rows) { Button->SetGlyph(MakeGlyph(rows, Legend).get()); }
    void MakeActive()
    {
        // MouseEnter alone gives the active look without a form or pointer; SetEnabled(false)
        // likewise gives the disabled one.
        Button->MouseEnter({}, 0, 0);
        ASSERT_EQ(Button->State(), stUpActive);
    }
    void MakeDisabled()
    {
        Button->SetEnabled(false);
        ASSERT_EQ(Button->State(), stDisabled);
    }
    // A missing state glyph fails the EXPECT_NE and yields an empty picture, so the comparison
    // fails too.
    std::vector<std::string> StatePicture(const std::map<char, std::uint32_t>& legend = Legend)
    {
        auto glyph = Button->CreateStateGlyph();
        EXPECT_NE(glyph, nullptr);
        return glyph ? Picture(*glyph, legend) : std::vector<std::string> {};
    }
    // CreateStateGlyph is called anew on each read, so the result reflects settings made just
    // before; a fixed sentinel is returned when none is made.
    std::uint32_t StatePixel(int x, int y)
    {
        auto glyph = Button->CreateStateGlyph();
        return glyph ? glyph->Image().GetPixelWord(x, y) : 0xDEADBEEF;
    }

    std::unique_ptr<TProbeButton> Button;
};

} // namespace

TEST_F(StateGlyphTest, ColorToPixelMovesRedUpAndResolvesSystemColours)
{
    // clYellow moves red to the top byte, giving FFFF00; RGB(0x12, 0x34, 0x56) gives 0x123456.
    EXPECT_EQ(ShineSpdBtn::ColorToPixel(clYellow), 0xFFFF00u);
    EXPECT_EQ(ShineSpdBtn::ColorToPixel(RGB(0x12, 0x34, 0x56)), 0x123456u);
    // System colours are resolved at conversion time: clBtnFace reads the value just set with
    // SetSysColor.
    SetSysColor(15, RGB(1, 2, 3));
    EXPECT_EQ(ShineSpdBtn::ColorToPixel(clBtnFace), 0x010203u);
}

TEST_F(StateGlyphTest, WorkedValuesOfTheColourModes)
{
    struct Case {
        const char* Name;
        bool Disabled;
        TActiveImageType Active;
        TDisabledImageType Off;
        std::uint32_t Expected;
    };
    // From G = (18, 52, 86) and S = (255, 255, 0): xor gives 18 ^ 255 = 237, 52 ^ 255 = 203, 86 ^
    // 0 = 86; half averages, (18 + 255) / 2 = 136; quarter takes one part glyph to three parts
    // shine, (18 + 765) / 4 = 195; add saturates, 18 + 255 = 255. Against the silver face (192),
    // alpha half gives (18 + 192) / 2 = 105 and alpha quarter (18 + 576) / 4 = 148, rounded down;
    // grayscale puts 52 in every channel.
    const Case cases[] = {
        { "xor", false, aiXorLight, diDefault, Word(237, 203, 86) },
        { "half", false, aiHalfLight, diDefault, Word(136, 153, 43) },
        { "quarter", false, aiQuaterLight, diDefault, Word(195, 204, 21) },
        { "add", false, aiAddLight, diDefault, Word(255, 255, 86) },
        { "normal", false, aiNormal, diDefault, G },
        { "grayscale", true, aiFrameLight, diGrayscale, Word(52, 52, 52) },
        { "alpha half", true, aiFrameLight, diAlphaHalfTrans, Word(105, 122, 139) },
        { "alpha quarter", true, aiFrameLight, diAlphaQuaterTrans, Word(148, 157, 165) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Button = std::make_unique<TProbeButton>(nullptr);
        Button->Colors().SetColor(clSilver);
        Button->SetActiveImage(c.Active);
        Button->SetDisabledImage(c.Off);
        // The key colour also lies inside the picture (top right): background wherever it is.
        UseGlyph({ "#.", ".." });
        if (c.Disabled)
            MakeDisabled();
        else
            MakeActive();
        auto glyph = Button->CreateStateGlyph();
        ASSERT_NE(glyph, nullptr);
        EXPECT_EQ(glyph->Image().GetPixelWord(0, 0), c.Expected);
        // Every key pixel, the top-right one included, stays the key in every mode.
        for (TPoint p : { TPoint { 1, 0 }, TPoint { 0, 1 }, TPoint { 1, 1 } })
            EXPECT_EQ(glyph->Image().GetPixelWord(p.X, p.Y), Key);
    }
}

TEST_F(StateGlyphTest, UpAndDownLooksShowAnExactCopy)
{
    TForm* form = MakeForm(100, 100);
    auto* b = AddButton(form, Bounds(10, 10, 40, 40));
    b->SetActiveImage(aiXorLight);
    // aiXorLight is set, but with the pointer away the up look, and then the down look, show the
    // glyph unchanged.
    b->SetGlyph(MakeGlyph({ "#o", "r." }, Legend).get());
    const std::vector<std::string> original { "#o", "r." };
    EXPECT_EQ(Picture(*b->CreateStateGlyph(), Legend), original);
    b->SetGroupIndex(1);
    b->SetDown(true);
    ASSERT_EQ(b->State(), stDown);
    EXPECT_EQ(Picture(*b->CreateStateGlyph(), Legend), original);
}

TEST_F(StateGlyphTest, CheckerboardsLeaveTheTopLeftUnchosenForAnySize)
{
    // The sizes cover odd and even widths and heights.
    for (TPoint size : { TPoint { 3, 4 }, TPoint { 4, 3 }, TPoint { 4, 4 }, TPoint { 3, 3 } }) {
        SCOPED_TRACE(std::to_string(size.X) + " x " + std::to_string(size.Y));
        // All glyph but the bottom-left pixel, which gives the background colour.
        std::vector<std::string> rows(static_cast<size_t>(size.Y), std::string(static_cast<size_t>(size.X), '#'));
        rows.back()[0] = '.';
        std::vector<std::string> light = rows, trans = rows;
        // A glyph pixel whose x + y is odd becomes shine when active and key when disabled; (0, 0)
        // has x + y = 0, so it stays glyph at every size, and the bottom-left key is left alone.
        for (int y = 0; y < size.Y; ++y)
            for (int x = 0; x < size.X; ++x)
                if (rows[size_t(y)][size_t(x)] == '#' && (x + y) % 2 == 1) {
                    light[size_t(y)][size_t(x)] = 'o';
                    trans[size_t(y)][size_t(x)] = '.';
                }
        Button = std::make_unique<TProbeButton>(nullptr);
        Button->SetActiveImage(aiMaskLight);
        Button->SetDisabledImage(diMaskTrans);
        UseGlyph(rows);
        MakeActive();
        EXPECT_EQ(StatePicture(), light);
        MakeDisabled();
        EXPECT_EQ(StatePicture(), trans);
    }
}

TEST_F(StateGlyphTest, FrameLightsFollowTheShapeIntoHolesAndStopAtTheEdges)
{
    // A corner shape against the top and right edges, and a ring with a hole.
    const std::vector<std::string> glyph {
        ".....##",
        "......#",
        ".###...",
        ".#.#...",
        ".###...",
        ".......",
    };
    struct Case {
        TActiveImageType Mode;
        std::vector<std::string> Expected;
    };
    const Case cases[] = {
        { aiFrameLight,
            {
                "....o##",
                ".ooo.o#",
                "o###o.o",
                "o#o#o..",
                "o###o..",
                ".ooo...",
            } },
        { aiFrameLight2,
            {
                ".oooo##",
                "oooooo#",
                "o###ooo",
                "o#o#ooo",
                "o###oo.",
                "ooooo..",
            } },
    };
    // aiFrameLight lights each background pixel touching the shape left, right, above or below,
    // never across a corner, so (4, 1) stays key. aiFrameLight2 reaches up to two such steps
    // combined: (0, 1) is lit from (1, 2), while (0, 0), three steps away, is not. Both fill the
    // hole at (2, 3) and add nothing past the top and right edges.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Mode);
        Button = std::make_unique<TProbeButton>(nullptr);
        Button->SetActiveImage(c.Mode);
        UseGlyph(glyph);
        MakeActive();
        EXPECT_EQ(StatePicture(), c.Expected);
    }
}

TEST_F(StateGlyphTest, ThickFrameLightAroundOnePixelPaintsTheTwelveAtDistanceOneAndTwo)
{
    // Around (2, 2): four pixels one step away and eight two steps away, counting steps along rows
    // and columns; the corners of the 5 x 5 stay key.
    Button->SetActiveImage(aiFrameLight2);
    UseGlyph({ ".....", ".....", "..#..", ".....", "....." });
    MakeActive();
    EXPECT_EQ(StatePicture(), (std::vector<std::string> { "..o..", ".ooo.", "oo#oo", ".ooo.", "..o.." }));
}

TEST_F(StateGlyphTest, OnePixelGlyphIsItsOwnBackgroundInEveryMode)
{
    // The single pixel is also the bottom-left one, so it is the background and no mode alters it.
    UseGlyph({ "#" });
    // The loops rely on the enum order from aiNormal to aiMaskLight and from diGrayscale to
    // diMaskTrans.
    for (int mode = aiNormal; mode <= aiMaskLight; ++mode) {
        Button->SetActiveImage(static_cast<TActiveImageType>(mode));
        Button->MouseEnter({}, 0, 0);
        EXPECT_EQ(StatePixel(0, 0), G) << "active mode " << mode;
    }
    Button->SetEnabled(false);
    for (int mode = diGrayscale; mode <= diMaskTrans; ++mode) {
        Button->SetDisabledImage(static_cast<TDisabledImageType>(mode));
        EXPECT_EQ(StatePixel(0, 0), G) << "disabled mode " << mode;
    }
    // diDefault instead yields the 1-bit edge mask, black here because a lone pixel lies in the
    // last row and column.
    Button->SetDisabledImage(diDefault);
    auto mask = Button->CreateStateGlyph();
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->PixelFormat(), pf1bit);
    EXPECT_EQ(mask->Image().GetPixelWord(0, 0), 0x000000u);
}

TEST_F(StateGlyphTest, EdgeMaskMarksEveryColourBoundaryAndLeavesTheLastRowAndColumnBlack)
{
    struct Case {
        const char* Name;
        std::vector<std::string> Glyph;
        std::vector<std::string> Mask;
    };
    // A mask pixel is white when its colour differs from the pixel to its right, below it, or
    // below and right; the last row and column lack those neighbours and stay black. In the first
    // case (1, 0) is white because of the glyph at (2, 1), and (2, 1) stays black because all
    // three of its neighbours are glyph.
    const Case cases[] = {
        { "one colour block", { ".....", "..##.", "..##.", "....." }, { ".www.", ".w.w.", ".www.", "....." } },
        { "two glyph colours", { ".....", "..##.", "..#r.", "....." }, { ".www.", ".www.", ".www.", "....." } },
        { "single colour", { "...", "...", "..." }, { "...", "...", "..." } },
        { "one pixel wide", { "#", "r", "." }, { ".", ".", "." } },
        { "one pixel high", { "#r#." }, { "...." } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Button = std::make_unique<TProbeButton>(nullptr);
        UseGlyph(c.Glyph);
        MakeDisabled();
        auto mask = Button->CreateStateGlyph();
        ASSERT_NE(mask, nullptr);
        EXPECT_EQ(mask->PixelFormat(), pf1bit);
        // The mask is drawn with black as its transparent colour.
        EXPECT_TRUE(mask->Transparent());
        EXPECT_EQ(mask->TransparentColor() & 0xFFFFFF, clBlack);
        EXPECT_EQ(Picture(*mask, MaskLegend), c.Mask);
    }
}

TEST_F(StateGlyphTest, StateGlyphIsANativeTransparentCopyKeyedOnItsBottomLeft)
{
    UseGlyph({ "#r", ".#" });
    auto glyph = Button->CreateStateGlyph();
    ASSERT_NE(glyph, nullptr);
    // A device-format copy whose transparent colour is its bottom-left pixel, here the key.
    EXPECT_EQ(glyph->PixelFormat(), pfDevice);
    EXPECT_TRUE(glyph->Transparent());
    EXPECT_EQ(glyph->TransparentColor() & 0xFFFFFF, PixelWordToColor(Key));
    // Writing to the copy leaves the Glyph alone.
    glyph->Image().SetPixelWord(0, 0, 0);
    EXPECT_EQ(Button->Glyph().Image().GetPixelWord(0, 0), G);
}

TEST_F(StateGlyphTest, ProcessedPixelThatBecomesTheKeyIsDrawnAsBackground)
{
    Button->SetActiveImage(aiXorLight);
    // 'x' is chosen so that xor with the shine gives exactly the key: (Key ^ S) ^ S = Key.
    const std::map<char, std::uint32_t> legend { { '.', Key }, { 'x', Key ^ S }, { '#', G } };
    Button->SetGlyph(MakeGlyph({ "x#", ".." }, legend).get());
    MakeActive();
    auto glyph = Button->CreateStateGlyph();
    TBitmap target;
    target.SetPixelFormat(pf32bit);
    target.SetSize(2, 2);
    target.Canvas().Brush().SetColor(clBlue);
    target.Canvas().FillRect({ 0, 0, 2, 2 });
    // Drawn over blue, the pixel that became the key lets blue through like the true key pixel
    // below it, while (1, 0) shows G ^ S.
    target.Canvas().Draw(0, 0, *glyph);
    EXPECT_EQ(target.Image().GetPixelWord(0, 0), ColorToPixelWord(clBlue));
    EXPECT_EQ(target.Image().GetPixelWord(1, 0), G ^ S);
    EXPECT_EQ(target.Image().GetPixelWord(0, 1), ColorToPixelWord(clBlue));
}

TEST_F(StateGlyphTest, AlphaModesUseTheFaceColourAsItStandsNow)
{
    // The default face follows system colour 15 and is read each time the state glyph is made: 192
    // gives (18 + 192) / 2 = 105, and black gives 18 / 2 = 9, then 26 and 43.
    Button->SetDisabledImage(diAlphaHalfTrans);
    UseGlyph({ "#.", ".." });
    MakeDisabled();
    SetSysColor(15, RGB(192, 192, 192));
    EXPECT_EQ(StatePixel(0, 0), Word(105, 122, 139));
    SetSysColor(15, RGB(0, 0, 0));
    EXPECT_EQ(StatePixel(0, 0), Word(9, 26, 43));
}

TEST_F(StateGlyphTest, GlyphIsHeldAtThirtyTwoBitsAfterEveryChange)
{
    // A 24-bit source is converted to 32 bits with its pixel words kept, as (1, 0) shows.
    auto source = MakeGlyph({ "#r", ".#" }, Legend);
    source->SetPixelFormat(pf24bit);
    Button->SetGlyph(source.get());
    EXPECT_EQ(Button->Glyph().PixelFormat(), pf32bit);
    EXPECT_EQ(Button->Glyph().Image().GetPixelWord(1, 0), 0xFF0000u);

    source->SetPixelFormat(pf8bit);
    Button->SetGlyph(source.get());
    EXPECT_EQ(Button->Glyph().PixelFormat(), pf32bit);

    // A change made on the Glyph itself is caught by its notification.
    Button->Glyph().SetPixelFormat(pf4bit);
    EXPECT_EQ(Button->Glyph().PixelFormat(), pf32bit);
    Button->Glyph().SetHandleType(bmDDB);
    EXPECT_EQ(Button->Glyph().PixelFormat(), pf32bit);

    // A null source empties the Glyph, and an empty Glyph yields no state glyph.
    Button->SetGlyph(nullptr);
    EXPECT_TRUE(Button->Glyph().Empty());
    EXPECT_EQ(Button->CreateStateGlyph(), nullptr);
}

// Every other glyph here stands on olive, the glyph's own default transparent colour, which would
// hide a key taken from that setting instead of the bottom-left pixel. On teal, olive is glyph.
TEST_F(StateGlyphTest, TheBackgroundIsTheBottomLeftPixelWhateverItsColour)
{
    // Teal is in the bottom-left, so it is the background; the olive pixels count as glyph and
    // take the xor shine, becoming Key ^ S.
    const std::map<char, std::uint32_t> legend { { 't', 0x008080 }, { '.', Key }, { 'x', Key ^ S } };
    Button->SetGlyph(MakeGlyph({ "t.t", ".t.", "t.t" }, legend).get());
    Button->SetActiveImage(aiXorLight);
    MakeActive();
    EXPECT_EQ(StatePicture(legend), (std::vector<std::string> { "txt", "xtx", "txt" }));
}
