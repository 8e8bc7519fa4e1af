#pragma once
// TSizeConstraints: the smallest and largest size a control may take (0 = no limit). A control's
// SetBounds brings every size it is given within them, the maximum first, so a minimum above
// the maximum wins. Owned by its control, which reapplies its bounds on every change.

#include "platform/base/Events.h"
#include "platform/base/Object.h"

class TSizeConstraints : public TPersistent {
    PK_CLASS(TSizeConstraints)
public:
    TSizeConstraints() = default;

    void Assign(const TPersistent* Source) override;

    int MinWidth() const { return FMinWidth; }
    void SetMinWidth(int value) { Store(FMinWidth, value); }
    int MinHeight() const { return FMinHeight; }
    void SetMinHeight(int value) { Store(FMinHeight, value); }
    int MaxWidth() const { return FMaxWidth; }
    void SetMaxWidth(int value) { Store(FMaxWidth, value); }
    int MaxHeight() const { return FMaxHeight; }
    void SetMaxHeight(int value) { Store(FMaxHeight, value); }

    // A width and height brought within the limits.
    void Constrain(int& width, int& height) const;

    // Told after every change (set by the owning control).
    TNotifyEvent OnChange;

private:
    void Store(int& field, int value);

    int FMinWidth = 0;
    int FMinHeight = 0;
    int FMaxWidth = 0;
    int FMaxHeight = 0;
};
