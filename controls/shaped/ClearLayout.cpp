/*
 * Turns sizes into positions: ClearLayout derives the content image's size, centres the picture
 * and caption unless they are given, and offsets the content in the normal and pressed images;
 * ClearAutoSize pads the larger measured size.
 */
#include "controls/shaped/ClearLayout.h"

#include <algorithm>

TClearPlaces ClearLayout(const TClearSizes& in)
{
    const int bs = in.BorderWidth;
    TClearPlaces out;
    // With border width 1, a 260 by 48 control gets a 256 by 44 content image.
    out.Content = in.Border ? TPoint { in.Control.X - 2 - 2 * bs, in.Control.Y - 2 - 2 * bs } : in.Control;
    out.Picture = in.Stretch ? TRect { 0, 0, out.Content.X, out.Content.Y }
                             : Bounds(Halved(out.Content.X - in.Picture.X), Halved(out.Content.Y - in.Picture.Y), in.Picture.X, in.Picture.Y);
    // A centred caption is centred in the control, not in the content image.
    out.Caption = {
        in.CaptionAt.X != -1 ? in.CaptionAt.X : Halved(in.Control.X - in.Caption.X) - (bs + 1),
        in.CaptionAt.Y != -1 ? in.CaptionAt.Y : Halved(in.Control.Y - in.Caption.Y) - (bs + 1),
    };
    out.Silhouette = { bs + 1, bs + 1 };
    const int ring = in.Border ? bs + 1 : bs;
    const int press = in.Style != sbsImage ? 1 : 0;
    out.NormalContent = { ring, ring };
    out.PressedContent = { ring + press, ring + press };
    return out;
}

TPoint ClearAutoSize(TPoint text, TPoint picture, int borderWidth)
{
    // Border width 1 gives 8: a 100 by 20 caption and a 64 by 64 picture ask for 108 by 72.
    const int room = 4 * borderWidth + 4;
    return { std::max(text.X, picture.X) + room, std::max(text.Y, picture.Y) + room };
}
