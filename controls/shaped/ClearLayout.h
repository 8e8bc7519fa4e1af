#pragma once
// Where the ClearCtrl kit puts things: pure functions from the sizes involved to positions and
// rectangles, in pixels. Centring halves toward zero, also when the thing is larger than its room.
//
// A state image is the control's size. With the raised border it holds the content image (the
// picture and caption on the key colour) inside a ring of border width plus one pixel on each
// side, the outline image drawn around it; without the border the content image is the control's
// size. A pressed state image moves the content one pixel right and down, unless the style is
// sbsImage.

#include "controls/shaped/ClearLook.h"
#include "platform/graphics/Types.h"

struct TClearSizes {
    TPoint Control {};                // the control's width and height
    int BorderWidth = 0;              // the border style as a width: 0 or 1
    bool Border = false;              // the raised border and shadow (sioBorderAndShadow)
    TTransBtnStyle Style = sbsPushBtn;
    TPoint Picture {};                // the picture's size; (0, 0) without one
    bool Stretch = false;             // the picture fills the content image
    TPoint Caption {};                // the caption image's size
    TPoint CaptionAt { -1, -1 };      // CaptionLeft and CaptionTop; -1 centres on that axis
};

struct TClearPlaces {
    TPoint Content;                   // the content image's size
    TRect Picture;                    // where the picture goes in the content image
    TPoint Caption;                   // the caption image's top-left in the content image
    TPoint Silhouette;                // the content's top-left in the outline image
    TPoint NormalContent;             // the content's top-left in the normal and hot images
    TPoint PressedContent;            // the content's top-left in the pressed image
};

TClearPlaces ClearLayout(const TClearSizes& in);

// The size automatic sizing asks for: the larger of the caption's measured size and the
// picture's on each axis, with room for the border, its ring and the shadow.
TPoint ClearAutoSize(TPoint text, TPoint picture, int borderWidth);
