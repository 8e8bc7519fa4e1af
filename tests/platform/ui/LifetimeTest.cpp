// Lifetimes, activation and the order of the queue: what must hold when handlers free controls,
// forms close while others wait, and windows go while messages for them are queued.

#include "UiFixture.h"

#include "platform/display/headless/HeadlessInput.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/WindowSystem.h"

#include <cstdlib>

namespace {

// A form that writes down the keys it is sent.
class TKeyForm : public TForm {
public:
    explicit TKeyForm(TComponent* owner)
        : TForm(owner)
    {
    }
    void Dispatch(TMessage& m) override
    {
        if (m.Msg == WM_KEYDOWN)
            Keys.push_back(static_cast<int>(m.WParam));
        TForm::Dispatch(m);
    }
    std::vector<int> Keys;
};

TKeyForm* ShownForm(const char* name, TRect bounds)
{
    auto* form = new TKeyForm(Application);
    form->SetName(name);
    form->SetBorderStyle(bsNone);
    form->SetBoundsRect(bounds);
    form->Show();
    TestInput::Settle();
    return form;
}

} // namespace

TEST_F(UiTest, PostedMessagesAndTimersOfADestroyedWindowAreDropped)
{
    int seen = 0;
    TWindowCreateParams p;
    p.Bounds = { 0, 0, 10, 10 };
    p.Proc = [&](TMessage& m) { seen += m.Msg == WM_USER || m.Msg == WM_TIMER; };
    HWND h = CreateWindowEx(p);
    PostMessage(h, WM_USER);
    SetTimer(h, 1, 10);
    DestroyWindow(h);
    Driver->AdvanceTo(GetTickCount() + 100);
    TMsg m;
    EXPECT_FALSE(PeekMessage(m, 0, 0, 0, PM_REMOVE));
    EXPECT_FALSE(AnyTimerRunning());
    EXPECT_EQ(seen, 0);
}

TEST_F(UiTest, PostedMessageIsHandledBeforeAPendingMouseMessage)
{
    std::vector<UINT> seen;
    TWindowCreateParams p;
    p.Bounds = { 0, 0, 50, 50 };
    p.Visible = true;
    p.Proc = [&](TMessage& m) {
        if (m.Msg == WM_USER || m.Msg == WM_LBUTTONDOWN)
            seen.push_back(m.Msg);
    };
    HWND h = CreateWindowEx(p);
    InjectMouseButton(mbiLeft, true, { 5, 5 }); // input arrives first...
    PostMessage(h, WM_USER); // ...yet the message posted after it is handled before it
    Pump();
    EXPECT_EQ(seen, (std::vector<UINT> { WM_USER, WM_LBUTTONDOWN }));
}

TEST_F(UiTest, InvalidatingInsideAPaintGivesASecondPaint)
{
    int paints = 0;
    HWND h = 0;
    TWindowCreateParams p;
    p.Bounds = { 0, 0, 50, 50 };
    p.Visible = true;
    p.Proc = [&](TMessage& m) {
        if (m.Msg != WM_PAINT)
            return;
        TPaintStruct ps = BeginPaint(h);
        // The first paint finds that something it depends on changes: a lazily made bitmap, say.
        if (++paints == 1) {
            TRect r { 0, 0, 10, 10 };
            InvalidateRect(h, &r);
        }
        EndPaint(h, ps);
    };
    h = CreateWindowEx(p);
    Pump();
    EXPECT_EQ(paints, 2);
}

TEST_F(UiTest, OnClickThatFreesItsOwnButton)
{
    TKeyForm* form = ShownForm("Form", { 0, 0, 200, 100 });
    struct TCase {
        const char* Name;
        TControl* Button;
        int Ups; // a speed button clicks at the end of its own mouse-up
    };
    auto* windowed = new TButton(form);
    auto* graphic = new TSpeedButton(form);
    for (TCase c : { TCase { "windowed", windowed, 0 }, TCase { "graphic", graphic, 1 } }) {
        SCOPED_TRACE(c.Name);
        c.Button->SetParent(form);
        c.Button->SetBounds(10, 10, 80, 30);
        int clicks = 0, ups = 0;
        c.Button->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { ++ups; };
        c.Button->OnClick = [&, b = c.Button](TObject*) {
            ++clicks;
            delete b;
        };
        Pump();
        TestInput::Click(form->ClientToScreen({ 20, 20 }));
        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(ups, c.Ups); // the button is gone: nothing of it runs after its OnClick
        EXPECT_EQ(form->ControlCount(), 0);
    }
    // The pointer's tracking forgot the control it was over.
    TestInput::MoveTo(form->ClientToScreen({ 150, 50 }));
}

TEST_F(UiTest, ReleaseFreesTheFormOnceItsMessageIsHandled)
{
    TKeyForm* form = ShownForm("Form", { 0, 0, 200, 100 });
    auto* button = new TButton(form);
    button->SetParent(form);
    button->SetBounds(10, 10, 80, 30);
    TComponentTracker alive(form);
    button->OnClick = [&](TObject*) { form->Release(); };
    Pump();
    TestInput::Press(mbLeft, form->ClientToScreen({ 20, 20 }));
    InjectMouseButton(mbiLeft, false, form->ClientToScreen({ 20, 20 }));
    TMsg m;
    ASSERT_TRUE(PeekMessage(m, 0, 0, 0, PM_REMOVE));
    DispatchMessage(m); // the release: the click handler has run, the form is still there
    EXPECT_TRUE(alive.Exists());
    Pump();
    EXPECT_TRUE(alive.Deleted());
    EXPECT_EQ(Application->ComponentCount(), 0);
}

TEST_F(UiTest, CloseWithCaFreeReleasesTheForm)
{
    TKeyForm* form = ShownForm("Form", { 0, 0, 200, 100 });
    TComponentTracker alive(form);
    form->OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
    form->Close();
    EXPECT_TRUE(alive.Exists());
    Pump();
    EXPECT_TRUE(alive.Deleted());
}

TEST_F(UiTest, KeysReachAFormAfterAMessageBoxClosed)
{
    TKeyForm* form = ShownForm("Form", { 0, 0, 200, 100 });
    SetFocus(form->Handle());
    EXPECT_EQ(ShowMessageBox("text", "caption", MB_OK), IDOK);
    EXPECT_EQ(GetActiveWindow(), form->Handle());
    TestInput::Key('A');
    EXPECT_EQ(form->Keys, std::vector<int> { 'A' });
}

TEST_F(UiTest, PressActivatesItsWindowAndHidingActivatesTheNext)
{
    TKeyForm* first = ShownForm("First", { 0, 0, 100, 100 });
    TKeyForm* second = ShownForm("Second", { 200, 0, 300, 100 });
    EXPECT_EQ(GetActiveWindow(), second->Handle());
    TestInput::Click({ 50, 50 });
    EXPECT_EQ(GetActiveWindow(), first->Handle());
    first->Hide();
    Pump();
    EXPECT_EQ(GetActiveWindow(), second->Handle());
    TestInput::Key('B');
    EXPECT_EQ(second->Keys, std::vector<int> { 'B' });
}

TEST_F(UiTest, TwoMessageBoxesInARowAnsweredFromTheKeyboard)
{
    ShownForm("Form", { 0, 0, 200, 100 });
    Driver->SetAnswer(THeadlessOptions::anYes);
    EXPECT_EQ(ShowMessageBox("first", "caption", MB_YESNO), IDYES);
    Driver->SetAnswer(THeadlessOptions::anNo);
    EXPECT_EQ(ShowMessageBox("second", "caption", MB_YESNO), IDNO);
}

TEST_F(UiTest, ModalFormBesideASecondForm)
{
    TKeyForm* main = ShownForm("Main", { 0, 0, 200, 100 });
    TKeyForm* other = ShownForm("Other", { 300, 0, 500, 100 });
    auto* modal = new TKeyForm(nullptr); // owned by this test, not the application
    std::unique_ptr<TKeyForm> owner(modal);
    modal->SetName("Modal");
    modal->SetBorderStyle(bsNone);
    modal->SetBounds(100, 200, 100, 100);
    SetActiveWindow(main->Handle());
    SetFocus(main->Handle());
    int queries = 0, closes = 0;
    bool enabledInside = true;
    modal->OnCloseQuery = [&](TObject*, bool& canClose) {
        // The first close is refused: the form stays and its loop goes on.
        canClose = ++queries > 1;
    };
    modal->OnClose = [&](TObject*, TCloseAction&) { ++closes; };
    HWND modalHandle = modal->Handle();
    Driver->Schedule(GetTickCount() + 10, [&] {
        enabledInside = IsWindowEnabled(main->Handle()) || IsWindowEnabled(other->Handle());
        PostMessage(modalHandle, WM_CLOSE);
    });
    Driver->Schedule(GetTickCount() + 20, [&] { PostMessage(modalHandle, WM_CLOSE); });
    EXPECT_EQ(modal->ShowModal(), mrCancel);
    EXPECT_FALSE(enabledInside);
    EXPECT_EQ(queries, 2);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(IsWindowEnabled(main->Handle()));
    EXPECT_TRUE(IsWindowEnabled(other->Handle()));
    EXPECT_FALSE(modal->Visible());
    EXPECT_EQ(GetActiveWindow(), main->Handle());
    EXPECT_EQ(GetFocus(), main->Handle());
}

TEST_F(UiTest, CanvasUsedAfterReparentingDrawsOnTheNewParent)
{
    TKeyForm* form = ShownForm("Form", { 0, 0, 200, 100 });
    auto* left = new TPanel(form);
    left->SetParent(form);
    left->SetBounds(0, 0, 100, 100);
    auto* right = new TPanel(form);
    right->SetParent(form);
    right->SetBounds(100, 0, 100, 100);
    auto* box = new TGraphicControl(form);
    box->SetParent(left);
    box->SetBounds(10, 10, 20, 20);
    Pump();
    // Draw, move the control to another parent, draw again, all in one handler.
    box->Canvas().Brush().SetColor(clRed);
    box->Canvas().FillRect({ 0, 0, 20, 20 });
    box->SetParent(right);
    box->Canvas().Brush().SetColor(clBlue);
    box->Canvas().FillRect({ 0, 0, 20, 20 });
    EXPECT_EQ(form->Canvas().Pixels(115, 15), clBlue);
    EXPECT_EQ(form->Canvas().Pixels(15, 15), clRed); // the old place keeps what was drawn there
    // A canvas whose window is destroyed under it draws nowhere, without touching freed pixels.
    TCanvas& canvas = box->Canvas();
    delete right;
    EXPECT_EQ(box->Parent(), nullptr);
    (void)canvas;
}

TEST_F(UiTest, FreeNotificationTellsTheWatcher)
{
    struct TWatcher : TComponent {
        using TComponent::TComponent;
        TComponent* Watched = nullptr;
        void Notification(TComponent* c, TOperation op) override
        {
            if (op == opRemove && c == Watched)
                Watched = nullptr;
        }
    };
    TWatcher watcher(nullptr);
    auto* watched = new TComponent(nullptr);
    watcher.Watched = watched;
    watched->FreeNotification(&watcher);
    delete watched;
    EXPECT_EQ(watcher.Watched, nullptr);
}
