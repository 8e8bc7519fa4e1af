// The shine button's registration for the form reader and the properties it publishes in form
// descriptions.

#include "controls/shine_button/ShineSpdBtn.h"

#include "platform/streaming/ClassRegistry.h"
#include "platform/streaming/Published.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/SizeConstraints.h"

namespace {

// These lists give the text each enumerated property takes in a form description, and every Enum
// and Set entry below is handed one of them. These three name the button's own enumerations; the
// rest name the platform's.
constexpr auto FrameTypeNames = EnumNames<TFrameType>("ftFlatFrame", "ftNormalFrame", "ftEnclosedFrame");
// These are ActiveImage's values, which pick how the glyph is redrawn while the button is in one
// of its active states.
constexpr auto ActiveImageNames = EnumNames<TActiveImageType>("aiNormal", "aiXorLight", "aiHalfLight", "aiQuaterLight",
    "aiAddLight", "aiFrameLight", "aiFrameLight2", "aiMaskLight");
// These are DisabledImage's values. Only diDefault turns the glyph into the one-bit edge mask that
// is drawn twice; the others go through the glyph effects.
constexpr auto DisabledImageNames = EnumNames<TDisabledImageType>("diDefault", "diGrayscale", "diAlphaHalfTrans",
    "diAlphaQuaterTrans", "diMaskTrans");
// These are Layout's values, the same four cases that ShineLayout switches on.
constexpr auto LayoutNames = EnumNames<TButtonLayout>("blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom");
// These are HelpType's names; the table defaults HelpType to htContext, with HelpKeyword empty and
// HelpContext 0.
constexpr auto HelpTypeNames = EnumNames<THelpType>("htKeyword", "htContext");
constexpr auto AlignNames = EnumNames<TAlign>("alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom");
// Anchors is the one Set entry, and its default in the table is akLeft with akTop.
constexpr auto AnchorNames = EnumNames<TAnchorKind>("akLeft", "akTop", "akRight", "akBottom");
// BiDiMode carries a Stored predicate, so it is stored only while ParentBiDiMode is false, just as
// ShowHint is stored only while ParentShowHint is false.
constexpr auto BiDiModeNames = EnumNames<TBiDiMode>("bdLeftToRight", "bdRightToLeft", "bdRightToLeftNoAlign", "bdRightToLeftReadingOnly");

using TShine = TShineSpeedButton;

// The button publishes its own list, not everything a control could: the common head, its own
// properties in the order loading relies on (GroupIndex before Down, AllowAllUp after both), then
// the inherited ones it shows, Enabled among them, so that Enabled is read after Down.
const TPropertyTable& ShineSpeedButtonProperties()
{
    // The table is built once, on the first call, and shared by every button afterwards. Members
    // of TComponent and TControl go straight into it because the button derives from them. Object
    // entries have no setter; each passes a lambda giving the address of an object the button
    // owns, such as Colors or Glyph. Left, Top, Width, Height and ShowHint give no default, and
    // the inherited events give only a getter.
    static const TPropertyTable table = Properties<TShine>()
        .Int("Tag", &TComponent::Tag, &TComponent::SetTag, 0)
        .Int("Left", &TControl::Left, &TControl::SetLeft)
        .Int("Top", &TControl::Top, &TControl::SetTop)
        .Int("Width", &TControl::Width, &TControl::SetWidth)
        .Int("Height", &TControl::Height, &TControl::SetHeight)
        .Int("Cursor", &TControl::Cursor, &TControl::SetCursor, crDefault)
        .String("Hint", &TControl::Hint, &TControl::SetHint, "")
        .Enum("HelpType", HelpTypeNames, &TControl::HelpType, &TControl::SetHelpType, htContext)
        .String("HelpKeyword", &TControl::HelpKeyword, &TControl::SetHelpKeyword, "")
        .Int("HelpContext", &TControl::HelpContext, &TControl::SetHelpContext, 0)
        .Int("GroupIndex", &TShine::GroupIndex, &TShine::SetGroupIndex, ShineDefault::GroupIndex)
        .Bool("Down", &TShine::Down, &TShine::SetDown, ShineDefault::Down)
        .Bool("ClickDownHook", &TShine::ClickDownHook, &TShine::SetClickDownHook, ShineDefault::ClickDownHook)
        .Bool("AccelCharDown", &TShine::AccelCharDown, &TShine::SetAccelCharDown, ShineDefault::AccelCharDown)
        .Enum("FrameType", FrameTypeNames, &TShine::FrameType, &TShine::SetFrameType, ShineDefault::FrameType)
        .Bool("Transparent", &TShine::Transparent, &TShine::SetTransparent, ShineDefault::Transparent)
        .Bool("ActiveFrame", &TShine::ActiveFrame, &TShine::SetActiveFrame, ShineDefault::ActiveFrame)
        .Bool("UpFrame", &TShine::UpFrame, &TShine::SetUpFrame, ShineDefault::UpFrame)
        .Bool("DownFrame", &TShine::DownFrame, &TShine::SetDownFrame, ShineDefault::DownFrame)
        .Enum("ActiveImage", ActiveImageNames, &TShine::ActiveImage, &TShine::SetActiveImage, ShineDefault::ActiveImage)
        .Enum("DisabledImage", DisabledImageNames, &TShine::DisabledImage, &TShine::SetDisabledImage, ShineDefault::DisabledImage)
        .Color("DisabledHighlight", &TShine::DisabledHighlight, &TShine::SetDisabledHighlight, ShineDefault::DisabledHighlight)
        .Color("DisabledShadow", &TShine::DisabledShadow, &TShine::SetDisabledShadow, ShineDefault::DisabledShadow)
        .Object("Colors", [](TShine& o) { return &o.Colors(); })
        .Object("PressedColors", [](TShine& o) { return &o.PressedColors(); })
        .Color("ShineColor", &TShine::ShineColor, &TShine::SetShineColor, ShineDefault::ShineColor)
        .Object("Font", [](TShine& o) { return &o.Font(); })
        .Color("FontHighlight", &TShine::FontHighlight, &TShine::SetFontHighlight, ShineDefault::FontHighlight)
        .Color("FontShadow", &TShine::FontShadow, &TShine::SetFontShadow, ShineDefault::FontShadow)
        .Object("ActiveFont", [](TShine& o) { return &o.ActiveFont(); })
        .Bool("AllowAllUp", &TShine::AllowAllUp, &TShine::SetAllowAllUp, ShineDefault::AllowAllUp)
        .Enum("Layout", LayoutNames, &TShine::Layout, &TShine::SetLayout, ShineDefault::Layout)
        .Int("Margin", &TShine::Margin, &TShine::SetMargin, ShineDefault::Margin)
        .Int("Spacing", &TShine::Spacing, &TShine::SetSpacing, ShineDefault::Spacing)
        .Object("Glyph", [](TShine& o) { return &o.Glyph(); })
        .Event("OnMouseEnter", &TShine::OnMouseEnter, &TShine::SetOnMouseEnter)
        .Event("OnMouseLeave", &TShine::OnMouseLeave, &TShine::SetOnMouseLeave)
        .Component("Action", &TControl::Action, &TControl::SetAction)
        .Enum("Align", AlignNames, &TControl::Align, &TControl::SetAlign, alNone)
        .Set("Anchors", AnchorNames, &TControl::Anchors, &TControl::SetAnchors, TAnchors { akLeft, akTop })
        .Enum("BiDiMode", BiDiModeNames, &TControl::BiDiMode, &TControl::SetBiDiMode, bdLeftToRight)
        .Stored([](const TShine& o) { return !o.ParentBiDiMode(); })
        .String("Caption", &TControl::Caption, &TControl::SetCaption, "")
        .Object("Constraints", [](TShine& o) { return &o.Constraints(); })
        .Bool("Enabled", &TControl::Enabled, &TControl::SetEnabled, true)
        .Bool("ParentBiDiMode", &TControl::ParentBiDiMode, &TControl::SetParentBiDiMode, true)
        .Bool("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint, true)
        .Bool("ShowHint", &TControl::ShowHint, &TControl::SetShowHint)
        .Stored([](const TShine& o) { return !o.ParentShowHint(); })
        .Bool("Visible", &TControl::Visible, &TControl::SetVisible, true)
        .Event("OnClick", &TControl::OnClick)
        .Event("OnDblClick", &TControl::OnDblClick)
        .Event("OnMouseDown", &TControl::OnMouseDown)
        .Event("OnMouseMove", &TControl::OnMouseMove)
        .Event("OnMouseUp", &TControl::OnMouseUp);
    // This returns a reference to the static table, which lives until the program ends, so a
    // caller may keep the reference.
    return table;
}

// Made during static initialisation, this object ties the class info to the function rather than
// to the table, so the table is built on first use and not while this file starts up.
const TPublishedRegistration ShineSpeedButtonPublished(TShineSpeedButton::StaticClassInfo(), ShineSpeedButtonProperties);

} // namespace

// Only the class goes into the registry here; its property table is already tied to the same class
// info by the object above.
void ShineSpdBtn::Register()
{
    // The platform has no designer palette; the form reader's registry is where a class is made
    // known, so the palette page has nowhere to go.
    RegisterClass(TShineSpeedButton::StaticClassInfo());
}
