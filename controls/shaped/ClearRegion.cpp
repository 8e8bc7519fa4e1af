#include "controls/shaped/ClearRegion.h"

#include "platform/graphics/RegionScan.h"
#include "platform/ui/WindowSystem.h"

TRegion ClearWindowRegion(const std::optional<TRegion>& base, const TWinControl& control, const TDibImage& painted, TColor key,
    bool childGraphicsTrans, const TControl* removing)
{
    TRegion result;
    if (base)
        result = *base;
    for (int i = 0; i < control.ControlCount(); ++i) {
        TControl* child = control.Controls(i);
        if (child == removing || !child->Visible())
            continue;
        if (child->IsWindowed()) {
            std::optional<TRegion> own = GetWindowRgn(static_cast<TWinControl*>(child)->Handle());
            if (!own || own->BoundingBox().IsEmpty())
                result.UnionRect(child->BoundsRect());
            else
                result.Union(own->Offsetted(child->Left(), child->Top()));
        } else if (childGraphicsTrans && dynamic_cast<TGraphicControl*>(child)) {
            AddNonKeyPixels(result, painted, key, child->BoundsRect());
        } else {
            result.UnionRect(child->BoundsRect());
        }
    }
    if (result.BoundingBox().IsEmpty())
        result = TRegion({ -3000, -3000, -2999, -2999 });
    return result;
}
