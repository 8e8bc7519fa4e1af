// The layout as a function of sizes alone: no button, no font, no window.

#include "controls/shine_button/ShineLayout.h"

#include <gtest/gtest.h>

TEST(ShineLayoutTest, GlyphAndCaptionAlongEachLayout)
{
    struct TCase {
        TButtonLayout Layout;
        int Margin;
        TPoint Glyph;
        bool Caption;
        TPoint WantGlyph;
        TRect WantText;
    };
    // A 100 x 41 client, a 16 x 10 glyph, a 30 x 13 caption, 4 pixels apart.
    const TCase cases[] = {
        { blGlyphLeft, -1, { 16, 10 }, true, { 25, 15 }, { 45, 14, 75, 27 } },
        { blGlyphRight, -1, { 16, 10 }, true, { 59, 15 }, { 25, 14, 55, 27 } },
        { blGlyphTop, -1, { 16, 10 }, true, { 42, 7 }, { 35, 21, 65, 34 } },
        { blGlyphBottom, -1, { 16, 10 }, true, { 42, 24 }, { 35, 7, 65, 20 } },
        { blGlyphLeft, 3, { 16, 10 }, true, { 3, 15 }, { 23, 14, 53, 27 } },
        { blGlyphRight, 3, { 16, 10 }, true, { 81, 15 }, { 47, 14, 77, 27 } },
        { blGlyphBottom, 2, { 16, 10 }, true, { 42, 29 }, { 35, 12, 65, 25 } },
        { blGlyphLeft, -1, { 0, 0 }, true, { 35, 14 }, { 35, 14, 65, 27 } }, // no glyph, no spacing
        { blGlyphTop, -1, { 16, 10 }, false, { 42, 15 }, { 42, 25, 72, 38 } }, // no caption
        { blGlyphLeft, -1, { 130, 10 }, false, { -15, 15 }, { 115, 15, 145, 28 } }, // wider than the client
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "layout " << c.Layout << " margin " << c.Margin << " glyph " << c.Glyph.X);
        TShineLayoutInput in;
        in.Client = { 100, 41 };
        in.Glyph = c.Glyph;
        in.Text = { 30, 13 };
        in.HasCaption = c.Caption;
        in.Layout = c.Layout;
        in.Margin = c.Margin;
        in.Spacing = 4;
        const TShineLayout out = ShineLayout(in);
        EXPECT_EQ(out.Glyph, c.WantGlyph);
        EXPECT_EQ(out.Text, c.WantText);
    }
}
