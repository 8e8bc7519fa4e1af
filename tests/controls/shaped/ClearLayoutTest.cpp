// Where the kit puts the content, the picture and the caption, as a pure function of sizes.

#include "controls/shaped/ClearLayout.h"

#include <gtest/gtest.h>

TEST(ClearLayoutTest, ContentPictureCaptionAndPressedOffsets)
{
    // Each case gives the sizes going in and every place the layout is expected to produce. The
    // silhouette is checked from BorderWidth rather than listed per case.
    struct TCase {
        const char* Name;
        TClearSizes In;
        TPoint Content;
        TRect Picture;
        TPoint Caption;
        TPoint Normal, Pressed;
    };
    // As a traced example, take the first case. With a raised border of width 1, a 40 x 30 control
    // leaves content of 36 x 26. A 10 x 5 picture centres at ((36-10)/2, (26-5)/2) = (13, 10), so
    // it spans {13, 10, 23, 15}. With no picture, the rectangle is empty at the content's centre,
    // for example {19, 14, 19, 14} for 38 x 28. A CaptionAt of -1 centres that axis: (38-20)/2 =
    // 9.
    const TCase cases[] = {
        { "raised push button: a ring of two around the content, pressed one further",
            { .Control = { 40, 30 }, .BorderWidth = 1, .Border = true, .Picture = { 10, 5 }, .Caption = { 20, 10 } },
            { 36, 26 }, { 13, 10, 23, 15 }, { 8, 8 }, { 2, 2 }, { 3, 3 } },
        { "an image style never moves when pressed",
            { .Control = { 40, 30 }, .BorderWidth = 1, .Border = true, .Style = sbsImage, .Caption = { 20, 10 } },
            { 36, 26 }, { 18, 13, 18, 13 }, { 8, 8 }, { 2, 2 }, { 2, 2 } },
        { "no raised border: the content is the control's size, moved by the border width",
            { .Control = { 40, 30 }, .BorderWidth = 1, .Picture = { 10, 5 }, .Caption = { 20, 10 } },
            { 40, 30 }, { 15, 12, 25, 17 }, { 8, 8 }, { 1, 1 }, { 2, 2 } },
        { "no border at all; a larger picture and caption centre halving toward zero",
            { .Control = { 40, 30 }, .Picture = { 43, 33 }, .Caption = { 45, 35 } },
            { 40, 30 }, { -1, -1, 42, 32 }, { -3, -3 }, { 0, 0 }, { 1, 1 } },
        { "a stretched picture fills the content; a caption placed by hand stays there",
            { .Control = { 40, 30 }, .BorderWidth = 1, .Border = true, .Picture = { 5, 5 }, .Stretch = true, .Caption = { 20, 10 },
                .CaptionAt = { 0, 7 } },
            { 36, 26 }, { 0, 0, 36, 26 }, { 0, 7 }, { 2, 2 }, { 3, 3 } },
        { "one axis placed by hand, the other centred",
            { .Control = { 40, 30 }, .BorderWidth = 0, .Border = true, .Caption = { 20, 10 }, .CaptionAt = { -1, 3 } },
            { 38, 28 }, { 19, 14, 19, 14 }, { 9, 3 }, { 1, 1 }, { 2, 2 } },
    };
    for (const TCase& c : cases) {
        // Layout is a pure function of the sizes, so no control or window is needed.
        const TClearPlaces p = ClearLayout(c.In);
        EXPECT_EQ(p.Content, c.Content) << c.Name;
        EXPECT_EQ(p.Picture, c.Picture) << c.Name;
        EXPECT_EQ(p.Caption, c.Caption) << c.Name;
        EXPECT_EQ(p.NormalContent, c.Normal) << c.Name;
        EXPECT_EQ(p.PressedContent, c.Pressed) << c.Name;
        // The silhouette sits one pixel past the border width in every case, whatever the style.
        EXPECT_EQ(p.Silhouette, (TPoint { c.In.BorderWidth + 1, c.In.BorderWidth + 1 })) << c.Name;
    }
}

TEST(ClearLayoutTest, AutoSizeTakesTheLargerOfTextAndPicturePlusTheBorderRoom)
{
    // The caption alone is 16 x 8. With border width 1, 8 is added on each axis; with width 0,
    // only 4 is added.
    EXPECT_EQ(ClearAutoSize({ 16, 8 }, {}, 1), (TPoint { 24, 16 }));
    EXPECT_EQ(ClearAutoSize({ 16, 8 }, {}, 0), (TPoint { 20, 12 }));
    // Each axis takes the larger of the two sizes. Width 50 from the text becomes 54, and height
    // 40 from the picture becomes 44.
    EXPECT_EQ(ClearAutoSize({ 50, 12 }, { 30, 40 }, 0), (TPoint { 54, 44 }));
    // The pure function has no upper limit. The 320 cap seen on buttons comes from the control
    // itself.
    EXPECT_EQ(ClearAutoSize({ 10, 10 }, { 300, 200 }, 1), (TPoint { 308, 208 }));
}
