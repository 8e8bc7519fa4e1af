#pragma once
// The window region of a ClearCtrl control: its own shape plus what its children show.

#include "platform/graphics/DibImage.h"
#include "platform/graphics/Region.h"
#include "platform/ui/Controls.h"

#include <optional>

// The base region (none: nothing of the control's own) united with what each visible child of
// control shows, leaving out the one being removed: a windowed child its own window region moved
// to its place (its rectangle when it has none, or an empty one); a graphic child, with
// childGraphicsTrans, exactly the pixels it painted into painted that are not key (a picture of
// the control's client area, painted on the key colour); any other child its rectangle. When
// nothing shows, a one-pixel region far away, so that the control disappears instead of losing
// its shape.
TRegion ClearWindowRegion(const std::optional<TRegion>& base, const TWinControl& control, const TDibImage& painted, TColor key,
    bool childGraphicsTrans, const TControl* removing);
