#include "UiFixture.h"

#include "platform/display/headless/HeadlessInput.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/WindowSystem.h"

#include <algorithm>

// A person's click on the close box lasts a while. The press is tracked until the release, timers
// wait meanwhile (the sliding window stays under the pointer), and only a release over the box
// closes the window.
struct THeldCase {
    const char* Name;
    TPoint ReleaseOffset; // from the box's centre
    bool Closes;
};

class HeldCloseBoxTest : public UiTest, public ::testing::WithParamInterface<THeldCase> { };

TEST_P(HeldCloseBoxTest, TimersWaitWhileTheCloseBoxIsHeldAndTheReleaseDecides)
{
    TForm* form = nullptr;
    Application->CreateForm(form);
    form->SetName("Slider");
    form->SetBorderStyle(bsToolWindow);
    form->SetBounds(100, 100, 300, 200);
    int ticks = 0;
    auto* timer = new TTimer(form);
    timer->SetInterval(20);
    timer->SetOnTimer([&](TObject*) {
        ++ticks;
        form->SetLeft(form->Left() + 32);
    });
    form->Show();
    Pump();

    TPoint box { form->Left() + form->Width() - ToolWindowBorder - 10, form->Top() + ToolWindowBorder + ToolWindowCaption / 2 };
    TestInput::Press(mbLeft, box);
    // 150 ms go by with the button down: no tick, no move.
    Driver->AdvanceTo(Driver->NowMs() + 150);
    TestInput::Settle();
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(form->Left(), 100);

    TestInput::Release(mbLeft, box + GetParam().ReleaseOffset);
    std::vector<std::string> trace = TraceLines();
    bool closed = std::find(trace.begin(), trace.end(), "close\tSlider\tuser") != trace.end();
    EXPECT_EQ(closed, GetParam().Closes);
    // Timers go on after the release: the overdue tick comes at once.
    Application->HandleMessage();
    if (!GetParam().Closes) {
        EXPECT_EQ(ticks, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Release, HeldCloseBoxTest,
    ::testing::Values(THeldCase { "OverTheBox", { 0, 0 }, true }, THeldCase { "OnTheCaption", { -60, 0 }, false },
        THeldCase { "InTheClientArea", { -60, 60 }, false }, THeldCase { "OutsideTheWindow", { 400, 0 }, false }),
    [](const ::testing::TestParamInfo<THeldCase>& p) { return std::string(p.param.Name); });
