#include "X11Fixture.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

std::int64_t SteadyNowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

TPoint CloseBoxCentre(TForm* form)
{
    return { form->Left() + form->Width() - ToolWindowBorder - 10, form->Top() + ToolWindowBorder + ToolWindowCaption / 2 };
}

} // namespace

TEST_F(X11Test, TheToolWindowIsShownUnmanagedWhereTheProgramPutsItWithItsNamesAndIcon)
{
    TForm* form = MakeForm(Bounds(-200, 700, 300, 200), clWhite);
    form->Show();
    ASSERT_TRUE(WaitPresented(form));
    // Beyond the left and the lower edge, exactly as asked.
    EXPECT_EQ(Observer->Geometry(XWindow(form)), Bounds(-200, 700, 300, 200));
    std::string type;
    EXPECT_EQ(Observer->PropertyBytes(XWindow(form), "WM_CLASS", &type), std::string("pakkorin\0Pakkorin\0", 18));
    EXPECT_EQ(Observer->PropertyBytes(XWindow(form), "_NET_WM_NAME"), std::string("Form"));
    auto pid = Observer->Property32(XWindow(form), "_NET_WM_PID");
    ASSERT_TRUE(pid);
    EXPECT_EQ((*pid)[0], static_cast<long>(getpid()));
    auto icon = Observer->Property32(XWindow(form), "_NET_WM_ICON");
    ASSERT_TRUE(icon);
    ASSERT_GE(icon->size(), 2u);
    EXPECT_EQ((*icon)[0], 32);
    EXPECT_EQ((*icon)[1], 32);
    // It never takes the keyboard from whoever has it.
    EXPECT_NE(Observer->FocusWindow(), XWindow(form));
}

TEST_F(X11Test, WithNoManagerTheStayOnTopWindowGoesBackAboveAWindowThatRaisesItself)
{
    TForm* form = MakeForm(Bounds(100, 100, 300, 200), clWhite);
    form->Show();
    ASSERT_TRUE(WaitPresented(form));
    auto above = [&](unsigned long other) {
        std::vector<unsigned long> order = Observer->StackingOrder();
        auto ours = std::find(order.begin(), order.end(), XWindow(form));
        auto theirs = std::find(order.begin(), order.end(), other);
        return ours != order.end() && theirs != order.end() && ours > theirs;
    };
    // A new window comes up on top, then raises itself again later.
    unsigned long other = Observer->MapWindow(Bounds(150, 150, 400, 300));
    EXPECT_TRUE(RunUntil([&] { return above(other); }, 2000));
    Observer->RaiseWindow(other);
    EXPECT_TRUE(RunUntil([&] { return above(other); }, 2000));
    Observer->DestroyWindow(other);
}

TEST_F(X11Test, ASlideAsksNothingOfTheStackUntilAnotherWindowComesUp)
{
    // Every tick of a slide moves the stay-on-top window, and the root reports each move; a pure
    // move of our own window puts nothing above it, so the stack is not read for it (once the
    // root has told where the window lies in it).
    TForm* form = MakeForm(Bounds(-200, 100, 300, 200), clWhite);
    form->Show();
    ASSERT_TRUE(WaitPresented(form));
    form->SetLeft(-200 + 32);
    ASSERT_TRUE(RunUntil([&] { return Observer->Geometry(XWindow(form)).Left == -200 + 32; }, 2000));
    RunUntil([] { return false; }, 100);
    TX11StackQueries queries(getenv("DISPLAY"), XWindow(form));
    ASSERT_TRUE(queries.Recording());
    for (int i = 2; i <= 12; ++i) {
        form->SetLeft(-200 + 32 * i);
        ASSERT_TRUE(RunUntil([&] { return Observer->Geometry(XWindow(form)).Left == -200 + 32 * i; }, 2000));
    }
    RunUntil([] { return false; }, 100);
    EXPECT_EQ(queries.Count(), 0);
    // Another window shown in mid-slide is still seen to, and put below.
    unsigned long other = Observer->MapWindow(Bounds(0, 50, 400, 300));
    auto above = [&] {
        std::vector<unsigned long> order = Observer->StackingOrder();
        auto ours = std::find(order.begin(), order.end(), XWindow(form));
        auto theirs = std::find(order.begin(), order.end(), other);
        return ours != order.end() && theirs != order.end() && ours > theirs;
    };
    EXPECT_TRUE(RunUntil(above, 2000));
    EXPECT_GT(queries.Count(), 0);
    Observer->DestroyWindow(other);
}

// The close box held down for a while, as a person's click is: timers wait meanwhile (a sliding
// window stays under the pointer), and the release over the box closes the window; a release
// beside it does not.
class X11HeldCloseBoxTest : public X11Test, public ::testing::WithParamInterface<bool> { };

TEST_P(X11HeldCloseBoxTest, TimersWaitWhileTheCloseBoxIsHeldAndTheReleaseDecides)
{
    bool releaseOnBox = GetParam();
    TForm* form = MakeForm(Bounds(300, 200, 300, 200), clWhite);
    std::vector<std::int64_t> ticks;
    auto* timer = new TTimer(form);
    timer->SetInterval(20);
    timer->SetOnTimer([&](TObject*) { ticks.push_back(SteadyNowMs()); });
    form->Show();
    ASSERT_TRUE(WaitPresented(form));
    ASSERT_TRUE(RunUntil([&] { return ticks.size() >= 3; }));

    TPoint box = CloseBoxCentre(form);
    std::atomic<std::int64_t> pressedAt { 0 }, releasedAt { 0 };
    // The hand on the button is another program: the loop is busy tracking meanwhile.
    std::thread hand([&] {
        Observer->Press(box);
        pressedAt = SteadyNowMs();
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        if (!releaseOnBox)
            Observer->PointerTo({ box.X - 60, box.Y + 40 });
        releasedAt = SteadyNowMs();
        Observer->Release();
    });
    RunUntil([&] { return releasedAt != 0 && (Application->Terminated() || ticks.back() > releasedAt); }, 5000);
    hand.join();
    RunUntil([&] { return Application->Terminated() || ticks.back() > releasedAt + 40; }, 2000);

    // No tick between a moment after the press reached the program and the release.
    for (std::int64_t t : ticks)
        EXPECT_FALSE(t > pressedAt + 40 && t < releasedAt) << "a tick " << t - pressedAt << " ms into the hold";
    std::vector<std::string> trace = TraceLines();
    EXPECT_EQ(std::find(trace.begin(), trace.end(), "close\t" + form->Name() + "\tuser") != trace.end(), releaseOnBox);
}

INSTANTIATE_TEST_SUITE_P(Release, X11HeldCloseBoxTest, ::testing::Values(true, false),
    [](const ::testing::TestParamInfo<bool>& p) { return p.param ? std::string("OverTheBox") : std::string("BesideTheBox"); });
