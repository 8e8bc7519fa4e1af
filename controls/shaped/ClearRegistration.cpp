// The ClearCtrl kit's registration for the form reader and the properties each class publishes in
// form descriptions.

#include "controls/shaped/ClearCtrl.h"

#include "platform/streaming/ClassRegistry.h"
#include "platform/streaming/Published.h"
#include "platform/ui/Menus.h"

#include <cassert>
#include <initializer_list>

namespace {

// Names follow the declaration order of TTransBtnStyle. Style is given no default here.
constexpr auto StyleNames = EnumNames<TTransBtnStyle>("sbsPushBtn", "sbsFloatBtn", "sbsImage");
// The kit reads the border style as a width in pixels, so only these two are accepted.
constexpr auto BorderStyleNames = EnumNames<TBorderStyle>("bsNone", "bsSingle");

// Every property a kit class may publish, with the kit's defaults; each class then picks its own.
TPropertyTableBuilder<TClearControl> AllProperties()
{
    // Starts from the inherited table, and Republish overrides the defaults of inherited
    // properties. The builder is returned by value and made anew on each call, so a change one
    // caller makes, such as the button's Color default, reaches only that caller's table.
    return Properties<TClearControl>().Inherit()
        .Republish("ParentColor", false)
        .Republish("Width", ClearDefault::Width)
        .Republish("Height", ClearDefault::Height)
        .Republish("ParentFont", false)
        .Republish("Cursor", crDefault)
        .Republish("Visible", true)
        .Bool("AutoSize", &TClearControl::AutoSize, &TClearControl::SetAutoSize, ClearDefault::AutoSize)
        .Enum("BorderStyle", BorderStyleNames, &TClearControl::BorderStyle, &TClearControl::SetBorderStyle, ClearDefault::BorderStyle)
        .Int("CaptionLeft", &TClearControl::CaptionLeft, &TClearControl::SetCaptionLeft, ClearDefault::CaptionLeft)
        .Int("CaptionTop", &TClearControl::CaptionTop, &TClearControl::SetCaptionTop, ClearDefault::CaptionTop)
        .Bool("ChildGraphicsTrans", &TClearControl::ChildGraphicsTrans, &TClearControl::SetChildGraphicsTrans)
        .Bool("FormTrans", &TClearControl::FormTrans, &TClearControl::SetFormTrans)
        .Int("HotLightDepth", &TClearControl::HotLightDepth, &TClearControl::SetHotLightDepth, ClearDefault::HotLightDepth)
        .Bool("HotTrack", &TClearControl::HotTrack, &TClearControl::SetHotTrack, ClearDefault::HotTrack)
        .Color("LightColor", &TClearControl::LightColor, &TClearControl::SetLightColor, ClearDefault::LightColor)
        .Bool("ParentDrag", &TClearControl::ParentDrag, &TClearControl::SetParentDrag)
        .Object("Picture", [](TClearControl& o) { return &o.Picture(); })
        .Component("PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu)
        .Color("ShadowColor", &TClearControl::ShadowColor, &TClearControl::SetShadowColor, ClearDefault::ShadowColor)
        .Bool("Stretch", &TClearControl::Stretch, &TClearControl::SetStretch, ClearDefault::Stretch)
        .Enum("Style", StyleNames, &TClearControl::Style, &TClearControl::SetStyle)
        .Color("TransparentColor", &TClearControl::TransparentColor, &TClearControl::SetTransColor, ClearDefault::TransparentColor)
        .Event("OnMouseEnter", &TClearControl::OnMouseEnter, &TClearControl::SetOnMouseEnter)
        .Event("OnMouseLeave", &TClearControl::OnMouseLeave, &TClearControl::SetOnMouseLeave);
}

// The named entries of all, in the order given.
TPropertyTable Pick(const TPropertyTable& all, std::initializer_list<const char*> names)
{
    // Entries are copied in the order of names, so a name given twice appears twice.
    std::vector<TPropertyInfo> picked;
    for (const char* name : names) {
        const TPropertyInfo* p = all.Find(name);
        // In a build without assertions an unknown name is simply dropped, which leaves the table
        // one entry shorter.
        assert(p && "a kit class publishes only properties the kit has");
        if (p)
            picked.push_back(*p);
    }
    return TPropertyTable(std::move(picked));
}

// These are the properties every kit class publishes. Both lists are undefined again once the
// three tables are written.
#define PK_CLEAR_COMMON "Tag", "Left", "Top", "Width", "Height", "Cursor", "Hint", "HelpType", "HelpKeyword", "HelpContext"
// These events are published by the panel and the button; the plain control publishes none.
#define PK_CLEAR_EVENTS "OnClick", "OnContextPopup", "OnDblClick", "OnEndDock", "OnEndDrag", "OnMouseDown", "OnMouseEnter", \
                        "OnMouseLeave", "OnMouseMove", "OnMouseUp", "OnStartDock", "OnStartDrag"

const TPropertyTable& ClearControlProperties()
{
    // The table is a function-local static, so it is built on the first call only and the same
    // object is returned afterwards. The plain control publishes just the common list with
    // ParentColor, ParentFont and Visible.
    static const TPropertyTable table = Pick(AllProperties(), { PK_CLEAR_COMMON, "ParentColor", "ParentFont", "Visible" });
    return table;
}

const TPropertyTable& ClearPanelProperties()
{
    // Unlike the button, the panel publishes Align, ChildGraphicsTrans, FormTrans and ParentDrag,
    // and none of BorderStyle, Color, LightColor, ShadowColor or Style.
    static const TPropertyTable table = Pick(AllProperties(),
        { PK_CLEAR_COMMON, "Align", "AutoSize", "Caption", "CaptionLeft", "CaptionTop", "ChildGraphicsTrans", "DragCursor",
            "DragKind", "DragMode", "Enabled", "Font", "FormTrans", "HotLightDepth", "HotTrack", "ParentColor", "ParentDrag",
            "ParentFont", "ParentShowHint", "Picture", "PopupMenu", "ShowHint", "Stretch", "TransparentColor", "Visible", PK_CLEAR_EVENTS });
    return table;
}

const TPropertyTable& ClearButtonProperties()
{
    // Only in this table does Color take ClearDefault::Color as its default; it is set on the
    // builder before the names are picked. The button publishes Anchors where the panel has Align.
    static const TPropertyTable table = Pick(AllProperties().SetDefault("Color", ClearDefault::Color),
        { PK_CLEAR_COMMON, "Anchors", "AutoSize", "BorderStyle", "Caption", "CaptionLeft", "CaptionTop", "Color", "DragCursor",
            "DragKind", "DragMode", "Enabled", "Font", "HotLightDepth", "HotTrack", "LightColor", "ParentColor", "ParentFont",
            "ParentShowHint", "Picture", "PopupMenu", "ShadowColor", "ShowHint", "Stretch", "Style", "TransparentColor", "Visible",
            PK_CLEAR_EVENTS });
    return table;
}

#undef PK_CLEAR_COMMON
#undef PK_CLEAR_EVENTS

// Each kit class is tied to the function that returns its table, so the table itself is built
// inside that function's static, not here.
const TPublishedRegistration ClearControlPublished(TClearControl::StaticClassInfo(), ClearControlProperties);
const TPublishedRegistration ClearPanelPublished(TClearPanel::StaticClassInfo(), ClearPanelProperties);
const TPublishedRegistration ClearButtonPublished(TClearButton::StaticClassInfo(), ClearButtonProperties);

} // namespace

void ClearCtrl::Register()
{
    // Only the button and the panel are registered with the form reader. TClearControl has a
    // published table but is not in this list.
    RegisterClasses({ &TClearButton::StaticClassInfo(), &TClearPanel::StaticClassInfo() });
}
