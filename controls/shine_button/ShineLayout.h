#pragma once
// Where the shine button puts its glyph and caption: a pure function from the sizes involved to
// the glyph's top-left corner and the caption's rectangle, in client coordinates. The glyph and
// the caption form one block along the layout's axis, Spacing apart when both are there, each
// centred across it; the block is centred in the client area, or Margin from the side the
// layout names when Margin is not negative. Centring halves toward zero, also when the block is
// larger than the client area.

#include "platform/graphics/Types.h"
#include "platform/ui/Buttons.h"

struct TShineLayoutInput {
    TPoint Client;          // client width and height
    TPoint Glyph;           // glyph width and height; (0, 0) without a glyph
    TPoint Text;            // the caption's measured width and height
    bool HasCaption = false;
    TButtonLayout Layout = blGlyphLeft;
    int Margin = -1;        // negative: the block is centred
    int Spacing = 0;
};

struct TShineLayout {
    TPoint Glyph;
    TRect Text;
};

TShineLayout ShineLayout(const TShineLayoutInput& in);
