/*
 * Holds four size limits, each stored as 0 or more, and fits a width and height within them;
 * OnChange fires on every real change and on each Assign from another TSizeConstraints.
 */
#include "platform/ui/SizeConstraints.h"

#include <algorithm>

PK_CLASS_IMPL(TSizeConstraints, TPersistent, nullptr)

void TSizeConstraints::Assign(const TPersistent* Source)
{
    if (const auto* other = dynamic_cast<const TSizeConstraints*>(Source)) {
        FMinWidth = other->FMinWidth;
        FMinHeight = other->FMinHeight;
        FMaxWidth = other->FMaxWidth;
        FMaxHeight = other->FMaxHeight;
        OnChange(this);
        return;
    }
    TPersistent::Assign(Source);
}

// With max width 100 and min width 150, a width of 120 becomes 100 and then 150.
void TSizeConstraints::Constrain(int& width, int& height) const
{
    if (FMaxWidth > 0)
        width = std::min(width, FMaxWidth);
    if (FMaxHeight > 0)
        height = std::min(height, FMaxHeight);
    if (FMinWidth > 0)
        width = std::max(width, FMinWidth);
    if (FMinHeight > 0)
        height = std::max(height, FMinHeight);
}

void TSizeConstraints::Store(int& field, int value)
{
    // A negative limit such as -5 is stored as 0, which means no limit.
    value = std::max(value, 0);
    if (field == value)
        return;
    field = value;
    OnChange(this);
}
