#pragma once
// TShineBtnColors: the colours of one look of a shine speed button.
//
// A set holds the face colour, the three frame colours and the gradient settings. It has no owner
// reference: the button that created it binds OnChange and hears of every change through it, one
// notification per value that actually changed (setting a value it already holds notifies nobody).
// Assign copies all seven values from another set and notifies once; AssignTo does the same into
// another set. Sources and destinations of other classes get the platform's assignment error.

#include "platform/base/Events.h"
#include "platform/base/Object.h"
#include "platform/graphics/Colors.h"

// A colour set's defaults, written once: the fields start with them and the property table
// declares them (all but Color, which the button's pressed set changes and which is therefore
// always written).
namespace ShineColorsDefault {
constexpr TColor Color = clBtnFace;
constexpr TColor Highlight = clBtnHighlight;
constexpr TColor Shadow = clBtnShadow;
constexpr TColor DarkShadow = clWindowFrame;
constexpr TColor GradColor = clBlue;
constexpr bool GradVertical = false;
constexpr bool Gradation = false;
} // namespace ShineColorsDefault

class TShineBtnColors : public TPersistent {
    PK_CLASS(TShineBtnColors)
public:
    TShineBtnColors();
    ~TShineBtnColors() override;

    void Assign(const TPersistent* Source) override;

    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TColor Highlight() const { return FHighlight; }
    void SetHighlight(TColor Value);
    TColor Shadow() const { return FShadow; }
    void SetShadow(TColor Value);
    TColor DarkShadow() const { return FDarkShadow; }
    void SetDarkShadow(TColor Value);
    TColor GradColor() const { return FGradColor; }
    void SetGradColor(TColor Value);
    bool GradVertical() const { return FGradVertical; }
    void SetGradVertical(bool Value);
    bool Gradation() const { return FGradation; }
    void SetGradation(bool Value);

    // Not published: the owning button binds it.
    TNotifyEvent OnChange;

protected:
    void AssignTo(TPersistent* Dest) const override;

private:
    void Changed();
    void CopyValuesTo(TShineBtnColors& Dest) const;

    TColor FColor = ShineColorsDefault::Color;
    TColor FHighlight = ShineColorsDefault::Highlight;
    TColor FShadow = ShineColorsDefault::Shadow;
    TColor FDarkShadow = ShineColorsDefault::DarkShadow;
    TColor FGradColor = ShineColorsDefault::GradColor;
    bool FGradVertical = ShineColorsDefault::GradVertical;
    bool FGradation = ShineColorsDefault::Gradation;
};
