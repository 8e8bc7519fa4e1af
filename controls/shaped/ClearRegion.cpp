/*
 * Grows one region in the control's client coordinates, starting as a copy of the base and uniting
 * each child's part in list order. The only state carried from child to child is the list of
 * rectangles already scanned from painted, which decides whether a later graphic child is scanned
 * at all.
 */
#include "controls/shaped/ClearRegion.h"

#include "platform/graphics/RegionScan.h"
#include "platform/ui/WindowSystem.h"

#include <algorithm>
#include <vector>

TRegion ClearWindowRegion(const std::optional<TRegion>& base, const TWinControl& control, const TDibImage& painted, TColor key,
    bool childGraphicsTrans, const TControl* removing)
{
    TRegion result;
    std::vector<TRect> scanned;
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
            // Pixels already scanned add nothing again: a child lying within one scanned before
            // (pictures stacked on one another) is not scanned twice.
            const TRect r = child->BoundsRect();
            // A child is skipped only when one earlier rectangle wholly contains it. With
            // (0,0,100,100) scanned, (10,10,50,50) is skipped, but (90,90,120,120) is scanned
            // again in full.
            if (std::none_of(scanned.begin(), scanned.end(), [&r](const TRect& s) { return s.Intersected(r) == r; })) {
                AddNonKeyPixels(result, painted, key, r);
                scanned.push_back(r);
            }
        } else {
            result.UnionRect(child->BoundsRect());
        }
    }
    if (result.BoundingBox().IsEmpty())
        result = TRegion({ -3000, -3000, -2999, -2999 });
    return result;
}
