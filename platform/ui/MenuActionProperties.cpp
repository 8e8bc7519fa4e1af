// The published properties of popup menus, menu items, actions and size constraints, and their
// registration for the form reader.

#include "platform/streaming/ClassRegistry.h"
#include "platform/streaming/Published.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Menus.h"
#include "platform/ui/SizeConstraints.h"
#include "platform/ui/UiRegistration.h"

namespace {

const TPropertyTable& MenuItemProperties()
{
    // Each table is a function-local static built on its first call, so a registration in any file
    // reaches a finished table whatever order static objects start in.
    static const TPropertyTable table = Properties<TMenuItem>().Inherit()
        .String("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption, "")
        .Bool("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked, false)
        .Bool("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled, true)
        .Bool("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible, true)
        .Event("OnClick", &TMenuItem::OnClick);
    return table;
}

const TPropertyTable& PopupMenuProperties()
{
    static const TPropertyTable table = Properties<TPopupMenu>().Inherit()
        .Bool("AutoPopup", &TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup, true)
        .Event("OnPopup", &TPopupMenu::OnPopup);
    return table;
}

const TPropertyTable& ActionProperties()
{
    // Caption and Enabled use the same names and defaults as on a menu item.
    static const TPropertyTable table = Properties<TAction>().Inherit()
        .String("Caption", &TAction::Caption, &TAction::SetCaption, "")
        .Bool("Enabled", &TAction::Enabled, &TAction::SetEnabled, true)
        .Event("OnExecute", &TAction::OnExecute);
    return table;
}

const TPropertyTable& SizeConstraintsProperties()
{
    // All four limits default to 0, the value Constrain reads as no limit; unlike the component
    // tables, this one has no Inherit() call.
    static const TPropertyTable table = Properties<TSizeConstraints>()
        .Int("MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight, 0)
        .Int("MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth, 0)
        .Int("MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight, 0)
        .Int("MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth, 0);
    return table;
}

// Each registration pairs a class's info with the function that builds its table, when this file's
// static objects are constructed.
const TPublishedRegistration MenuItemPublished(TMenuItem::StaticClassInfo(), MenuItemProperties);
const TPublishedRegistration PopupMenuPublished(TPopupMenu::StaticClassInfo(), PopupMenuProperties);
const TPublishedRegistration ActionPublished(TAction::StaticClassInfo(), ActionProperties);
const TPublishedRegistration SizeConstraintsPublished(TSizeConstraints::StaticClassInfo(), SizeConstraintsProperties);

} // namespace

// Called from RegisterStandardClasses in UiProperties.cpp.
void RegisterMenuAndActionClasses()
{
    // Only the three component classes are listed; TSizeConstraints has its table registered above
    // but is not in this list.
    RegisterClasses({ &TPopupMenu::StaticClassInfo(), &TMenuItem::StaticClassInfo(), &TAction::StaticClassInfo() });
}
