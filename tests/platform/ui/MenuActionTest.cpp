// The pieces a control links to: a popup menu shown on a right click, an action a click runs,
// size constraints SetBounds keeps, and the reading direction passed from parent to child.

#include "UiFixture.h"

#include "platform/display/headless/HeadlessInput.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/SizeConstraints.h"
#include "platform/ui/StdCtrls.h"

namespace {

// Each test starts with a shown form holding a panel, and the panel holds a button; both are
// placed at 10,10 within their parent.
class MenuActionTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        Application->CreateForm(Form);
        Form->SetName("Form");
        Form->SetBorderStyle(bsToolWindow);
        Form->SetBounds(100, 50, 300, 200);
        Panel = new TPanel(Form);
        Panel->SetParent(Form);
        Panel->SetBounds(10, 10, 120, 80);
        Button = new TButton(Form);
        Button->SetParent(Panel);
        Button->SetBounds(10, 10, 60, 25);
        Form->Show();
        // Handles the messages that Show queued, so the windows exist and are placed before a test
        // sends any input.
        Pump();
    }
    // Returns the screen point 5 pixels inside the control's client corner; it is both the click
    // target and where the popup is expected.
    TPoint On(TControl* c) const { return c->ClientToScreen({ 5, 5 }); }

    TForm* Form = nullptr;
    TPanel* Panel = nullptr;
    TButton* Button = nullptr;
};

} // namespace

TEST_F(MenuActionTest, ARightClickShowsThePopupMenuAndAnItemRunsItsHandler)
{
    auto* menu = new TPopupMenu(Form);
    menu->SetName("Menu");
    std::vector<std::string> log;
    menu->OnPopup = [&](TObject*) { log.push_back("popup"); };
    const char* captions[] = { "Open", "Hidden", "Greyed" };
    for (const char* caption : captions) {
        auto* item = new TMenuItem(Form);
        item->SetCaption(caption);
        item->OnClick = [&log, caption](TObject*) { log.push_back(caption); };
        menu->Items().Add(item);
    }
    // "Hidden" is left out of the popup window, while "Greyed" stays in it but cannot be chosen.
    menu->Items().Items(1)->SetVisible(false);
    menu->Items().Items(2)->SetEnabled(false);
    Button->SetPopupMenu(menu);
    Button->OnContextPopup = [&](TObject*) { log.push_back("context"); };

    TestInput::Click(On(Button)); // a left click shows nothing
    EXPECT_EQ(menu->Window(), nullptr);
    TestInput::Press(mbRight, On(Button));
    TestInput::Release(mbRight, On(Button));
    // The popup appears only once the queued right-button messages are handled.
    Pump();
    ASSERT_NE(menu->Window(), nullptr);
    TForm& window = *menu->Window();
    EXPECT_TRUE(window.Visible());
    // The popup window's top-left is placed at the point of the right click.
    EXPECT_EQ((TPoint { window.Left(), window.Top() }), On(Button));
    EXPECT_EQ(menu->PopupComponent(), Button);
    // The visible items, in order, as buttons; a disabled item shows but cannot be chosen.
    ASSERT_EQ(window.ControlCount(), 2);
    EXPECT_EQ(window.Controls(0)->Caption(), "Open");
    EXPECT_EQ(window.Controls(1)->Caption(), "Greyed");
    EXPECT_FALSE(window.Controls(1)->Enabled());

    TestInput::Click(window.Controls(0)->ClientToScreen({ 5, 5 }));
    Pump();
    // The button's OnContextPopup runs before the menu's OnPopup, and the chosen item's OnClick
    // runs last; choosing an item also hides the window.
    EXPECT_EQ(log, (std::vector<std::string> { "context", "popup", "Open" }));
    EXPECT_FALSE(window.Visible());

    // A menu that goes first leaves no dangling reference behind.
    delete menu;
    // Deleting the menu clears the button's link to it, so the right click that follows must run
    // without reaching the freed menu.
    EXPECT_EQ(Button->PopupMenu(), nullptr);
    TestInput::Press(mbRight, On(Button));
    TestInput::Release(mbRight, On(Button));
    Pump();
}

TEST_F(MenuActionTest, AClickRunsTheLinkedActionWhoseCaptionAndEnabledReachTheControl)
{
    auto* action = new TAction(Form);
    action->SetCaption("Run");
    int runs = 0;
    action->OnExecute = [&](TObject* sender) {
        EXPECT_EQ(sender, action);
        ++runs;
    };
    Button->SetCaption("Own");
    // Linking the action replaces the button's own caption "Own" with the action's caption.
    Button->SetAction(action);
    EXPECT_EQ(Button->Caption(), "Run");
    TestInput::Click(On(Button));
    EXPECT_EQ(runs, 1);

    action->SetCaption("Go");
    action->SetEnabled(false);
    // Later changes to the action's caption and enabled state are pushed to the linked control at
    // once.
    EXPECT_EQ(Button->Caption(), "Go");
    EXPECT_FALSE(Button->Enabled());
    action->SetEnabled(true);
    EXPECT_TRUE(Button->Enabled());

    // An OnClick of the control's own runs instead of the action.
    int clicks = 0;
    Button->OnClick = [&](TObject*) { ++clicks; };
    // Moves virtual time forward so that this click, on the same point as the last one, is not
    // paired with it.
    Driver->AdvanceTo(Driver->NowMs() + 2000); // not a double click
    TestInput::Click(On(Button));
    EXPECT_EQ(clicks, 1);
    // runs stays at 1 because the OnClick handler took the click.
    EXPECT_EQ(runs, 1);

    delete action;
    // Deleting the action clears the control's link. The click that follows, with no OnClick set,
    // must not reach the freed action.
    EXPECT_EQ(Button->Action(), nullptr);
    Button->OnClick = nullptr;
    TestInput::Click(On(Button));
}

TEST_F(MenuActionTest, SetBoundsKeepsTheSizeWithinTheConstraints)
{
    struct TCase {
        int MinW, MinH, MaxW, MaxH;
        int W, H;
        int WantW, WantH;
    };
    // A limit of 0 means none. In the last row the width of 45 is first capped to 40 and then
    // raised to the minimum of 50, so the minimum wins.
    const TCase cases[] = {
        { 0, 0, 0, 0, 500, 3, 500, 3 }, // no limits
        { 0, 0, 100, 40, 500, 50, 100, 40 }, // the largest
        { 30, 20, 0, 0, 5, 3, 30, 20 }, // the smallest
        { 50, 0, 40, 0, 45, 10, 50, 10 }, // a minimum above the maximum wins
    };
    // A windowed control and a graphic control run through the same cases.
    for (TControl* control : { static_cast<TControl*>(Button), static_cast<TControl*>(new TImage(Form)) }) {
        control->SetParent(Panel);
        for (const TCase& c : cases) {
            SCOPED_TRACE(testing::Message() << control->ClassName() << " " << c.W << "x" << c.H);
            TSizeConstraints limits;
            limits.SetMinWidth(c.MinW);
            limits.SetMinHeight(c.MinH);
            limits.SetMaxWidth(c.MaxW);
            limits.SetMaxHeight(c.MaxH);
            control->SetConstraints(&limits);
            control->SetBounds(1, 2, c.W, c.H);
            EXPECT_EQ(control->Width(), c.WantW);
            EXPECT_EQ(control->Height(), c.WantH);
            // Clamping changes only the size; the position passed to SetBounds is kept.
            EXPECT_EQ(control->Left(), 1);
        }
    }
    // A new limit applies to the size the control has at once.
    const TSizeConstraints none;
    Button->SetConstraints(&none);
    Button->SetBounds(0, 0, 90, 30);
    // Changing a limit on the control's own constraints shrinks the current width from 90 to 70
    // without another SetBounds.
    Button->Constraints().SetMaxWidth(70);
    EXPECT_EQ(Button->Width(), 70);
}

TEST_F(MenuActionTest, TheReadingDirectionIsInheritedUntilSetOfItsOwn)
{
    EXPECT_EQ(Button->BiDiMode(), bdLeftToRight);
    EXPECT_TRUE(Button->ParentBiDiMode());
    // Setting a mode of its own turns off the panel's ParentBiDiMode, and the button, still
    // following its parent, takes the new mode.
    Panel->SetBiDiMode(bdRightToLeft);
    EXPECT_FALSE(Panel->ParentBiDiMode());
    EXPECT_EQ(Button->BiDiMode(), bdRightToLeft);
    EXPECT_TRUE(Button->ParentBiDiMode());

    Button->SetBiDiMode(bdRightToLeftReadingOnly);
    EXPECT_FALSE(Button->ParentBiDiMode());
    // The button has a mode of its own now, so the panel's change leaves it alone.
    Panel->SetBiDiMode(bdLeftToRight);
    EXPECT_EQ(Button->BiDiMode(), bdRightToLeftReadingOnly);
    // Following the parent again makes the button read the panel's current mode, bdLeftToRight.
    Button->SetParentBiDiMode(true);
    EXPECT_EQ(Button->BiDiMode(), bdLeftToRight);

    // A control put under a parent takes the parent's direction.
    Panel->SetBiDiMode(bdRightToLeft);
    auto* image = new TImage(Form);
    // A new child takes the parent's mode when it is put under the panel.
    image->SetParent(Panel);
    EXPECT_EQ(image->BiDiMode(), bdRightToLeft);
}
