/*
 * Keeps the seven values of one colour set and sends every change through Changed, which calls the
 * bound OnChange with this set. The setters compare first and then store one field. Assign and
 * AssignTo share CopyValuesTo, which writes all fields directly, so a full copy costs the listener
 * a single call rather than one per field.
 */
#include "controls/shine_button/ShineBtnColors.h"

#include "platform/streaming/Published.h"

PK_CLASS_IMPL(TShineBtnColors, TPersistent, nullptr)

TShineBtnColors::TShineBtnColors() = default;

TShineBtnColors::~TShineBtnColors()
{
    // A set that is going away must not reach its button any more.
    OnChange = nullptr;
}

void TShineBtnColors::Changed()
{
    // This is the one place a change is reported. Each setter and both assignments call it once,
    // after the new values are stored, so the listener reads the set already updated.
    OnChange(this);
}

void TShineBtnColors::CopyValuesTo(TShineBtnColors& Dest) const
{
    Dest.FColor = FColor;
    Dest.FHighlight = FHighlight;
    Dest.FShadow = FShadow;
    Dest.FDarkShadow = FDarkShadow;
    Dest.FGradColor = FGradColor;
    Dest.FGradVertical = FGradVertical;
    Dest.FGradation = FGradation;
}

void TShineBtnColors::Assign(const TPersistent* Source)
{
    // Notifies even when the source holds the same seven values, unlike the setters.
    if (auto* source = dynamic_cast<const TShineBtnColors*>(Source)) {
        source->CopyValuesTo(*this);
        Changed();
        return;
    }
    TPersistent::Assign(Source);
}

void TShineBtnColors::AssignTo(TPersistent* Dest) const
{
    // Here it is the destination set whose OnChange is called; this set reports nothing.
    if (auto* dest = dynamic_cast<TShineBtnColors*>(Dest)) {
        CopyValuesTo(*dest);
        dest->Changed();
        return;
    }
    TPersistent::AssignTo(Dest);
}

void TShineBtnColors::SetColor(TColor Value)
{
    if (Value == FColor)
        return;
    FColor = Value;
    Changed();
}

void TShineBtnColors::SetHighlight(TColor Value)
{
    if (Value == FHighlight)
        return;
    FHighlight = Value;
    Changed();
}

void TShineBtnColors::SetShadow(TColor Value)
{
    if (Value == FShadow)
        return;
    FShadow = Value;
    Changed();
}

void TShineBtnColors::SetDarkShadow(TColor Value)
{
    if (Value == FDarkShadow)
        return;
    FDarkShadow = Value;
    Changed();
}

void TShineBtnColors::SetGradColor(TColor Value)
{
    if (Value == FGradColor)
        return;
    FGradColor = Value;
    Changed();
}

void TShineBtnColors::SetGradVertical(bool Value)
{
    if (Value == FGradVertical)
        return;
    FGradVertical = Value;
    Changed();
}

void TShineBtnColors::SetGradation(bool Value)
{
    if (Value == FGradation)
        return;
    FGradation = Value;
    Changed();
}

namespace {

// Color comes last and carries no default, so a stored set always says its face colour.
const TPropertyTable& ShineBtnColorsProperties()
{
    // Each entry names the public getter and setter, so a value set through the table goes through
    // the same compare-and-notify path as any other caller.
    static const TPropertyTable table = Properties<TShineBtnColors>()
        .Color("Highlight", &TShineBtnColors::Highlight, &TShineBtnColors::SetHighlight, ShineColorsDefault::Highlight)
        .Color("Shadow", &TShineBtnColors::Shadow, &TShineBtnColors::SetShadow, ShineColorsDefault::Shadow)
        .Color("DarkShadow", &TShineBtnColors::DarkShadow, &TShineBtnColors::SetDarkShadow, ShineColorsDefault::DarkShadow)
        .Color("GradColor", &TShineBtnColors::GradColor, &TShineBtnColors::SetGradColor, ShineColorsDefault::GradColor)
        .Bool("GradVertical", &TShineBtnColors::GradVertical, &TShineBtnColors::SetGradVertical, ShineColorsDefault::GradVertical)
        .Bool("Gradation", &TShineBtnColors::Gradation, &TShineBtnColors::SetGradation, ShineColorsDefault::Gradation)
        .Color("Color", &TShineBtnColors::Color, &TShineBtnColors::SetColor);
    return table;
}

const TPublishedRegistration ShineBtnColorsPublished(TShineBtnColors::StaticClassInfo(), ShineBtnColorsProperties);

} // namespace
