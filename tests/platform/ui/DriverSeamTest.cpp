/*
 * Checks that each change to a top-level window reaches the display driver as exactly one call,
 * and that child windows never reach it. The recording driver extends the headless driver and
 * turns every window call into one line of text in a log that the fixture owns. The fixture
 * installs it right after the base setup, so every call the test then makes lands in Log in order.
 * The second test sets a run observer and checks that it is told the main form's handle and sees a
 * "move" trace record.
 */
#include "UiFixture.h"

#include "platform/ui/RunObserver.h"
#include "platform/ui/WindowSystem.h"

namespace {

// The headless driver with every window verb written down, so that a test sees exactly what a
// native window system would be told.
class TRecordingDriver : public THeadlessDriver {
public:
    // The log is held by reference, so the vector must outlive the driver; here it is the
    // fixture's Log member.
    explicit TRecordingDriver(std::vector<std::string>& log)
        : THeadlessDriver({})
        , FLog(log)
    {
    }
    void Create(const TNativeWindowParams& p) override { Add("create " + p.Name); }
    void Destroy(HWND) override { Add("destroy"); }
    void Show(HWND, bool activate) override { Add(activate ? "show active" : "show"); }
    void Hide(HWND) override { Add("hide"); }
    void SetBounds(HWND, const TRect& r) override
    {
        // Logged as left, top, width, height, so the rect { 30, 20, 130, 120 } writes "bounds 30
        // 20 100 100".
        Add("bounds " + std::to_string(r.Left) + " " + std::to_string(r.Top) + " " + std::to_string(r.Width()) + " " + std::to_string(r.Height()));
    }
    // A null region removes the shape and logs "shape none"; otherwise only the rect count is
    // written, so a one-rect region gives "shape 1".
    void SetShape(HWND, const TRegion* region) override { Add(region ? "shape " + std::to_string(region->RectCount()) : "shape none"); }
    void Raise(HWND, bool activate) override { Add(activate ? "raise active" : "raise"); }
    void SetTopmost(HWND, bool on) override { Add(on ? "topmost" : "not topmost"); }
    void SetCaption(HWND, const AnsiString& text) override { Add("caption " + text); }
    void SetEnabled(HWND, bool on) override { Add(on ? "enabled" : "disabled"); }

private:
    void Add(const std::string& line) { FLog.push_back(line); }
    std::vector<std::string>& FLog;
};

class DriverSeamTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        SetDisplayDriver(std::make_unique<TRecordingDriver>(Log));
        // Driver still points at the headless driver the base SetUp installed, which
        // SetDisplayDriver has just replaced; clearing it keeps these tests from calling that
        // driver.
        Driver = nullptr;
    }
    std::vector<std::string> Log;
};

} // namespace

TEST_F(DriverSeamTest, EachChangeIsOneVerbAndChildWindowsNeverReachTheDriver)
{
    TWindowCreateParams p;
    p.Bounds = { 10, 20, 110, 120 };
    p.Name = "Top";
    p.Caption = "A";
    HWND top = CreateWindowEx(p);
    TWindowCreateParams c;
    c.Parent = top;
    c.Bounds = { 0, 0, 10, 10 };
    c.Visible = true;
    // This child is visible under top, yet no "create" for it appears in the expected log, and
    // neither do its later shape and move.
    HWND child = CreateWindowEx(c);
    ShowWindow(top, SW_SHOW);
    SetWindowPos(top, { 30, 20, 130, 120 });
    SetWindowRgn(top, TRegion(TRect { 0, 0, 50, 50 }), true);
    SetWindowRgn(child, TRegion(TRect { 0, 0, 5, 5 }), true);
    SetWindowPos(child, { 1, 1, 11, 11 });
    SetWindowText(top, "B");
    SetStayOnTop(top, true);
    EnableWindow(top, false);
    EnableWindow(top, true);
    ShowWindow(top, SW_SHOW); // shown again: brought to the top
    ShowWindow(top, SW_HIDE);
    DestroyWindow(top);
    // Creating an invisible window sends only "create", so the first ShowWindow sends "show
    // active". The second ShowWindow of a window already shown becomes "raise active" rather than
    // a second show.
    EXPECT_EQ(Log,
        (std::vector<std::string> { "create Top", "show active", "bounds 30 20 100 100", "shape 1", "caption B", "topmost", "disabled",
            "enabled", "raise active", "hide", "destroy" }));
}

TEST_F(DriverSeamTest, ObserverSeesTheTraceAndTheMainWindow)
{
    struct TRecorder : TRunObserver {
        std::vector<std::string> Lines;
        HWND Main = 0;
        // Only the first field of each trace record is kept, which is enough to look for the
        // "move" record.
        void Traced(std::initializer_list<std::string_view> fields) override { Lines.emplace_back(*fields.begin()); }
        void MainWindowCreated(HWND h) override { Main = h; }
    } recorder;
    SetRunObserver(&recorder);
    TForm* form = nullptr;
    Application->CreateForm(form);
    form->SetName("Main");
    form->SetBounds(5, 5, 200, 200);
    EXPECT_EQ(recorder.Main, form->Handle());
    EXPECT_NE(std::find(recorder.Lines.begin(), recorder.Lines.end(), "move"), recorder.Lines.end());
    SetRunObserver(nullptr);
}
