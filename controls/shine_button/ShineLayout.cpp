/*
 * Lays the glyph and caption out in three steps. First, the layout's case places them end to end
 * along its axis into one block, noting each one's offset from the block's start. Then each is
 * centred across the block. Last, the block itself is placed in the client area, either centred or
 * held Margin from the named side, and the returned positions add the block's origin to each
 * offset.
 */
#include "controls/shine_button/ShineLayout.h"

#include <algorithm>

TShineLayout ShineLayout(const TShineLayoutInput& in)
{
    const int cw = in.Client.X;
    const int ch = in.Client.Y;
    // A glyph with either side zero or negative counts as absent, so its size is taken as 0 and no
    // Spacing follows it.
    const bool hasGlyph = in.Glyph.X > 0 && in.Glyph.Y > 0;
    const int gw = hasGlyph ? in.Glyph.X : 0;
    const int gh = hasGlyph ? in.Glyph.Y : 0;
    const bool hasCaption = in.HasCaption;
    const int tw = in.Text.X;
    const int th = in.Text.Y;
    const bool both = hasGlyph && hasCaption;

    // The block of glyph and caption, built along the layout's axis; the offsets are inside it.
    int bw = 0, bh = 0, gx = 0, gy = 0, tx = 0, ty = 0;
    switch (in.Layout) {
    case blGlyphLeft:
        gx = bw;
        if (hasGlyph) {
            bw += gw;
            bh = std::max(bh, gh);
        }
        if (both)
            bw += in.Spacing;
        tx = bw;
        if (hasCaption) {
            bw += tw;
            bh = std::max(bh, th);
        }
        break;
    case blGlyphRight:
        tx = bw;
        if (hasCaption) {
            bw += tw;
            bh = std::max(bh, th);
        }
        if (both)
            bw += in.Spacing;
        gx = bw;
        if (hasGlyph) {
            bw += gw;
            bh = std::max(bh, gh);
        }
        break;
    case blGlyphTop:
        gy = bh;
        if (hasGlyph) {
            bh += gh;
            bw = std::max(bw, gw);
        }
        if (both)
            bh += in.Spacing;
        ty = bh;
        if (hasCaption) {
            bh += th;
            bw = std::max(bw, tw);
        }
        break;
    case blGlyphBottom:
        ty = bh;
        if (hasCaption) {
            bh += th;
            bw = std::max(bw, tw);
        }
        if (both)
            bh += in.Spacing;
        gy = bh;
        if (hasGlyph) {
            bh += gh;
            bw = std::max(bw, gw);
        }
        break;
    }
    // Centred across the block.
    if (in.Layout == blGlyphLeft || in.Layout == blGlyphRight) {
        if (hasGlyph)
            gy = Halved(bh - gh);
        if (hasCaption)
            ty = Halved(bh - th);
    } else {
        if (hasGlyph)
            gx = Halved(bw - gw);
        if (hasCaption)
            tx = Halved(bw - tw);
    }

    // Halving truncates toward zero, also when the block is larger than the client area.
    int ox = Halved(cw - bw);
    int oy = Halved(ch - bh);
    if (in.Margin >= 0) {
        switch (in.Layout) {
        case blGlyphLeft:
            ox = in.Margin;
            break;
        case blGlyphRight:
            // The block's far edge lands Margin inside the right side: a client 25 wide, a block
            // 16 wide and Margin 2 give ox 7, so the block ends at 23.
            ox = cw - bw - in.Margin;
            break;
        case blGlyphTop:
            oy = in.Margin;
            break;
        case blGlyphBottom:
            oy = ch - bh - in.Margin;
            break;
        }
    }
    // The caption rectangle keeps its measured size, not the block's. In a left layout with a 16
    // by 16 glyph, Spacing 4 and a 30 by 13 caption, it starts 20 after the glyph's left and 1
    // below the block's top.
    return { { ox + gx, oy + gy }, { ox + tx, oy + ty, ox + tx + tw, oy + ty + th } };
}
