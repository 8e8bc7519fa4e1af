// Both kit classes with every published property through a form description and back, and the
// declared defaults against fresh controls.

#include "ClearFixture.h"

#include "controls/shaped/ClearCtrl.h"
#include "platform/streaming/DescriptionReader.h"
#include "platform/streaming/DescriptionWriter.h"
#include "platform/ui/Menus.h"
#include "support/HandlerForm.h"
#include "support/PublishedDefaults.h"

#include <set>

using namespace ClearTesting;

namespace {

// The panel's twelve event bindings, pasted into its block by joining string literals. Each line
// sits at four blanks, so StoredNames counts these event names alongside the panel's other
// properties, and the equality check needs them to be published. The macro is undefined again
// right after the description.
#define PK_KIT_EVENTS                   \
    "    OnClick = Notify\n"            \
    "    OnContextPopup = Notify\n"     \
    "    OnDblClick = Notify\n"         \
    "    OnEndDock = Notify\n"          \
    "    OnEndDrag = Notify\n"          \
    "    OnMouseDown = Mouse\n"         \
    "    OnMouseEnter = Notify\n"       \
    "    OnMouseLeave = Notify\n"       \
    "    OnMouseMove = Move\n"          \
    "    OnMouseUp = Mouse\n"           \
    "    OnStartDock = Notify\n"        \
    "    OnStartDrag = Notify\n"

// Every property of both classes away from its default (the panel's own font follows its
// parent's, so it has none of its own to store).
const char* const FullDescription = "object KitForm: THandlerForm\n"
                                    "  object Menu: TPopupMenu\n"
                                    "    AutoPopup = False\n"
                                    "    object Item1: TMenuItem\n"
                                    "      Caption = 'One'\n"
                                    "      Checked = True\n"
                                    "      OnClick = Notify\n"
                                    "    end\n"
                                    "  end\n"
                                    "  object Panel: TClearPanel\n"
                                    "    Tag = 3\n"
                                    "    Left = 4\n"
                                    "    Top = 6\n"
                                    "    Width = 150\n"
                                    "    Height = 90\n"
                                    "    Cursor = -21\n"
                                    "    Hint = 'panel'\n"
                                    "    HelpType = htKeyword\n"
                                    "    HelpKeyword = 'kw'\n"
                                    "    HelpContext = 9\n"
                                    "    Align = alLeft\n"
                                    "    AutoSize = False\n"
                                    "    Caption = 'P'\n"
                                    "    CaptionLeft = 2\n"
                                    "    CaptionTop = 3\n"
                                    "    ChildGraphicsTrans = True\n"
                                    "    DragCursor = -21\n"
                                    "    DragKind = dkDock\n"
                                    "    DragMode = dmAutomatic\n"
                                    "    Enabled = False\n"
                                    "    FormTrans = False\n"
                                    "    HotLightDepth = 40\n"
                                    "    HotTrack = False\n"
                                    "    ParentColor = True\n"
                                    "    ParentDrag = True\n"
                                    "    ParentFont = True\n"
                                    "    ParentShowHint = False\n"
                                    "    PopupMenu = Menu\n"
                                    "    ShowHint = True\n"
                                    "    Stretch = True\n"
                                    "    TransparentColor = clLime\n"
                                    "    Visible = False\n" PK_KIT_EVENTS
                                    "    object Button: TClearButton\n"
                                    "      Left = 160\n"
                                    "      Top = 8\n"
                                    "      Width = 70\n"
                                    "      Height = 30\n"
                                    "      Anchors = [akLeft, akBottom]\n"
                                    "      AutoSize = False\n"
                                    "      BorderStyle = bsNone\n"
                                    "      Caption = 'B'\n"
                                    "      Color = clSilver\n"
                                    "      Font.Color = clRed\n"
                                    "      Font.Height = -11\n"
                                    "      LightColor = clWhite\n"
                                    "      PopupMenu = Menu\n"
                                    "      ShadowColor = clGray\n"
                                    "      Style = sbsFloatBtn\n"
                                    "    end\n"
                                    "  end\n"
                                    "end\n";

#undef PK_KIT_EVENTS

// The names a block of the written text stores: its lines at four blanks, "Name = " or "Name.".
std::set<std::string> StoredNames(const std::string& block)
{
    std::set<std::string> names;
    // A newline followed by four blanks starts a line at the panel's property depth. Lines at six
    // blanks, such as the button's properties, have a fifth blank and are skipped below.
    const std::string lead = "\n    ";
    // The next search starts one character on, so each newline is examined exactly once.
    for (size_t at = block.find(lead); at != std::string::npos; at = block.find(lead, at + 1)) {
        const size_t name = at + lead.size();
        // There are three skips. The first is the block's end: the panel block is cut just before
        // "object Button:", which leaves a trailing "\n    " with nothing after it. The second is
        // a deeper line, which has a blank in the fifth position. The third is a nested object's
        // header.
        if (name >= block.size() || block[name] == ' ' || block.compare(name, 7, "object ") == 0)
            continue;
        // The name runs up to the first blank or dot. For example, "Left = 4" gives "Left", and
        // "Font.Color = clRed" gives "Font". Nested sub-properties therefore count once, under
        // their owner's name.
        names.insert(block.substr(name, block.find_first_of(" .", name) - name));
    }
    return names;
}

} // namespace

TEST_F(ClearTest, EveryPublishedPropertyOfBothClassesIsWrittenAndReadBackToTheSameText)
{
    auto* form = new THandlerForm(Application);
    ReadRootComponent(form, FullDescription);
    auto* panel = dynamic_cast<TClearPanel*>(form->FindComponent("Panel"));
    ASSERT_NE(panel, nullptr);
    // The description carries no picture, so each control gets one here, and the final loop finds
    // it again after the round trip. The panel's key is lime, and setting a picture takes the
    // bitmap's key as TransparentColor. A lime key keeps the value read from the text; any other
    // key would change what gets written.
    panel->SetPicture(BlockPicture(6, 4, { 1, 1, 4, 3 }, clRed, clLime, clLime).get());
    auto* button = dynamic_cast<TClearButton*>(form->FindComponent("Button"));
    ASSERT_NE(button, nullptr);
    button->SetPicture(BlockPicture(5, 5, { 0, 0, 2, 2 }, clBlue).get());

    // The text produced here is the reference for both the stored-names check and the re-read
    // comparison below.
    const std::string written = WriteRootComponent(form);
    // The lambda collects every published name of a class, events included, since the stored names
    // are compared against this set.
    auto names = [](const TClassInfo& info) {
        std::set<std::string> all;
        for (const TPropertyInfo& p : PublishedProperties(info))
            all.insert(p.Name);
        return all;
    };
    // The panel's font follows its parent's and is not stored.
    std::set<std::string> panelNames = names(TClearPanel::StaticClassInfo());
    panelNames.erase("Font");
    // The panel's block runs from its header up to the button's header. This leaves out the menu,
    // which comes earlier, and the button's own lines, which come later.
    const size_t panelAt = written.find("object Panel:");
    const std::string panelBlock = written.substr(panelAt, written.find("object Button:") - panelAt);
    // Set equality checks both directions at once. Every published property is stored because each
    // one differs from its default, and nothing unpublished is written. The full text is printed
    // if the check fails.
    EXPECT_EQ(StoredNames(panelBlock), panelNames) << written;

    auto* again = new THandlerForm(Application);
    // The text is read into a separate form, so all references have to be resolved again from
    // names.
    ReadRootComponent(again, written);
    // Writing the re-read form must give the very same text, which shows that every stored value
    // survives reading.
    EXPECT_EQ(WriteRootComponent(again), written);

    auto* menu = dynamic_cast<TPopupMenu*>(again->FindComponent("Menu"));
    ASSERT_NE(menu, nullptr);
    for (const char* name : { "Panel", "Button" }) {
        auto* control = dynamic_cast<TClearControl*>(again->FindComponent(name));
        ASSERT_NE(control, nullptr) << name;
        // Both controls name the menu as "Menu". After reading, each must point at the menu object
        // of the new form.
        EXPECT_EQ(control->PopupMenu(), menu) << name;
        EXPECT_FALSE(control->Picture().Graphic()->Empty()) << name;
    }
    // Only the panel has events in the description, and the handler is kept by its method name.
    EXPECT_STREQ(dynamic_cast<TClearControl*>(again->FindComponent("Panel"))->OnMouseEnter().MethodName(), "Notify");
}

TEST_F(ClearTest, ARightClickShowsTheControlsPopupMenu)
{
    TForm* form = MakeForm(200, 100);
    auto* menu = new TPopupMenu(form);
    auto* item = new TMenuItem(form);
    item->SetCaption("Copy");
    menu->Items().Add(item);
    auto* button = new TClearButton(form);
    button->SetParent(form);
    button->SetCaption("Ab");
    button->SetPopupMenu(menu);
    form->Show();
    Pump();
    // This is the button's centre, converted to screen coordinates, because the test input works
    // in screen points.
    const TPoint at = ScreenOf(button, { button->Width() / 2, button->Height() / 2 });
    TestInput::Press(mbRight, at);
    TestInput::Release(mbRight, at);
    Pump();
    // The menu has a window only once it has been popped up, so this is asserted before its
    // visibility is read.
    ASSERT_NE(menu->Window(), nullptr);
    EXPECT_TRUE(menu->Window()->Visible());
    EXPECT_EQ(menu->PopupComponent(), button);
    // The popup window's first control shows the caption of the menu's only item.
    EXPECT_EQ(menu->Window()->Controls(0)->Caption(), "Copy");
}

TEST_F(ClearTest, EveryDeclaredDefaultIsWhatANewControlHolds)
{
    // No owner is given, so the control lives only on the stack for this check. An empty list
    // means every published default matches the value a new button holds.
    TClearButton button(nullptr);
    EXPECT_EQ(DefaultsDifferingFrom(button), std::vector<std::string> {});
    // A panel takes its parent's font, although the kit declares the font its own by default.
    TClearPanel panel(nullptr);
    // The panel is constructed with ParentFont true, while the declared default is 0, so
    // ParentFont is the one name that differs.
    EXPECT_EQ(DefaultsDifferingFrom(panel), std::vector<std::string> { "ParentFont" });
}
