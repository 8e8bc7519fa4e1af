// The system's own windows under the platform: frames, places, regions, boxes, input and the
// shell, read back from the system itself.

#include "Win32TestNative.h"
#include "platform/base/CodePage.h"
#include "platform/display/Platform.h"
#include "platform/display/win32/Win32Driver.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Shell.h"
#include "platform/ui/WindowSystem.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace Win32Test;

namespace {

const std::string Title = "パッコパンチ";

class Win32Driver : public ::testing::Test {
protected:
    void SetUp() override
    {
        Trace = fs::temp_directory_path() / ("pk-win32-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".txt");
        TPlatformSettings s;
        s.Backend = "win32";
        s.Trace = Trace.string();
        ASSERT_EQ(InitPlatform(s), "win32");
    }
    void TearDown() override
    {
        DonePlatform();
        fs::remove(Trace);
    }
    TWin32Driver& Driver() { return dynamic_cast<TWin32Driver&>(DisplayDriver()); }
    // Lets the platform and the system handle what is pending.
    void Settle()
    {
        for (int i = 0; i < 5; ++i) {
            Application->ProcessMessages();
            DisplayDriver().WaitForInput(0);
        }
    }
    bool Traced(const std::string& line) const
    {
        for (const std::string& l : ReadLines(Trace))
            if (l == line)
                return true;
        return false;
    }

    fs::path Trace;
};

TRectI RectI(const TRect& r)
{
    return { r.Left, r.Top, r.Right, r.Bottom };
}

TRegion RegionOf(const std::vector<TRectI>& rects)
{
    TRegion r;
    for (const TRectI& b : rects)
        r.UnionRect({ b.Left, b.Top, b.Right, b.Bottom });
    return r;
}

} // namespace

TEST_F(Win32Driver, ToolWindowHasTheSystemsFrameWhereverItIsPlaced)
{
    TForm* form = MakeForm(600, 600);
    form->SetFormStyle(fsStayOnTop);
    form->SetCaption(Utf8ToActive("パッコでパンチ！"));
    form->Show();
    Settle();
    void* h = Driver().NativeHandle(form->Handle());
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(IsVisible(h));
    EXPECT_TRUE(IsTopmost(h));
    EXPECT_EQ(WindowText(h), "パッコでパンチ！");
    // Client sizes and places, off the screen on every side included: the system's frame makes
    // the outer size, and the system shows the window exactly where the platform has it.
    struct Case {
        int Left, Top, ClientW, ClientH;
    } cases[] = { { 100, 50, 600, 600 }, { -626, 227, 600, 600 }, { 5000, 100, 533, 533 }, { 300, -645, 450, 450 }, { 300, 1700, 600, 600 }, { -3000, -2000, 300, 300 } };
    for (const Case& c : cases) {
        form->SetClientWidth(c.ClientW);
        form->SetClientHeight(c.ClientH);
        form->SetLeft(c.Left);
        form->SetTop(c.Top);
        Settle();
        TPoint origin = ClientToScreen(form->Handle(), { 0, 0 });
        TRectI client { origin.X, origin.Y, origin.X + c.ClientW, origin.Y + c.ClientH };
        SCOPED_TRACE(std::to_string(c.Left) + "," + std::to_string(c.Top));
        EXPECT_EQ(ClientRectOnScreen(h), client);
        EXPECT_EQ(WindowRect(h), ToolWindowAround(client));
        EXPECT_EQ(WindowRect(h), RectI(GetWindowRect(form->Handle())));
        EXPECT_EQ(form->Left(), c.Left);
        EXPECT_EQ(form->Top(), c.Top);
    }
}

TEST_F(Win32Driver, ShapedFormRegionIsTheSystemsWindowRegion)
{
    TForm* form = MakeForm(200, 200, bsNone);
    form->Show();
    Settle();
    void* h = Driver().NativeHandle(form->Handle());
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(WindowRegion(h).has_value());
    // A ring with a dot in the middle, row by row, as a crest's region is built.
    TRegion ring;
    for (int y = 0; y < 200; ++y) {
        int start = -1;
        for (int x = 0; x <= 200; ++x) {
            int dx = 2 * x + 1 - 200, dy = 2 * y + 1 - 200, d = dx * dx + dy * dy;
            bool in = x < 200 && d <= 200 * 200 && (d >= 140 * 140 || d <= 40 * 40);
            if (in && start < 0)
                start = x;
            if (!in && start >= 0) {
                ring.UnionRect({ start, y, x, y + 1 });
                start = -1;
            }
        }
    }
    struct Case {
        const char* Name;
        std::optional<TRegion> Region;
    } cases[] = { { "ring", ring }, { "two boxes", TRegion({ 0, 0, 50, 50 }).United(TRegion({ 120, 130, 200, 200 })) }, { "empty", TRegion() }, { "none", std::nullopt } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SetWindowRgn(form->Handle(), c.Region, true);
        Settle();
        std::optional<std::vector<TRectI>> native = WindowRegion(h);
        ASSERT_EQ(native.has_value(), GetWindowRgn(form->Handle()).has_value());
        if (native) {
            EXPECT_TRUE(RegionOf(*native) == *GetWindowRgn(form->Handle()));
        }
    }
}

TEST_F(Win32Driver, BoxesAreTheSystemsAndAnswerTheirKeys)
{
    const std::string saved = "533 x 533 のパッコパンチ形式で保存しました。";
    const std::string question = "インフォメーションを参照しますか？";
    // The buttons speak the program's language where the system has it.
    const std::vector<std::string> YesNo { "はい(&Y)", "いいえ(&N)" };
    struct Case {
        const char* Name;
        std::string Caption, Text;
        int Key;
        std::function<int()> Open;
        int Answer;
        std::vector<std::string> Buttons;
        bool Icon;
        const char* Traced;
    } cases[] = {
        { "saved message", Title, saved, KeyReturn, [&] { return ShowMessageBox(Utf8ToActive(saved), Utf8ToActive(Title), MB_OK); }, IDOK, { "OK" }, false, "OK" },
        { "error box", Title, "ファイル x を作成できません", KeyReturn, [&] { return ShowMessageBox(Utf8ToActive("ファイル x を作成できません"), Utf8ToActive(Title), MB_OK | MB_ICONERROR); }, IDOK, { "OK" }, true, "OK" },
        { "confirmation, Return", "確認", question, KeyReturn, [&] { return MessageDlg(Utf8ToActive(question), mtConfirmation, { mbYes, mbNo }, 0); }, IDYES, YesNo, true, "YES" },
        { "confirmation, Escape", "確認", question, KeyEscape, [&] { return MessageDlg(Utf8ToActive(question), mtConfirmation, { mbYes, mbNo }, 0); }, IDNO, YesNo, true, "NO" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TBoxAnswerer person(c.Caption, c.Key);
        EXPECT_EQ(c.Open(), c.Answer);
        TBoxSeen seen = person.Result();
        ASSERT_TRUE(seen.Found);
        EXPECT_EQ(seen.Text, c.Text);
        EXPECT_EQ(seen.Buttons, c.Buttons);
        EXPECT_EQ(seen.Icon, c.Icon);
        EXPECT_TRUE(Traced("msgbox\t" + c.Caption + "\t" + c.Text + "\t" + c.Traced));
    }
}

TEST_F(Win32Driver, TimersAndPaintsGoOnWhileABoxIsOpen)
{
    TForm* form = MakeForm(100, 100);
    form->Show();
    Settle();
    int ticks = 0;
    auto* timer = new TTimer(form);
    timer->SetInterval(20);
    timer->SetOnTimer([&ticks](TObject*) { ++ticks; });
    TBoxAnswerer person(Title, KeyReturn);
    ShowMessageBox("x", Utf8ToActive(Title), MB_OK);
    EXPECT_TRUE(person.Result().Found);
    // The person takes a tenth of a second at least: the 20 ms timer ticked meanwhile.
    EXPECT_GT(ticks, 0);
}

TEST_F(Win32Driver, SystemInputReachesTheForm)
{
    TForm* form = MakeForm(200, 100);
    form->Show();
    Settle();
    void* h = Driver().NativeHandle(form->Handle());
    ASSERT_NE(h, nullptr);
    std::vector<TPoint> downs;
    form->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int y) { downs.push_back({ x, y }); };
    bool closed = false;
    form->OnClose = [&](TObject*, TCloseAction& action) {
        closed = true;
        action = caNone;
    };
    PostLeftClick(h, 37, 21);
    Settle();
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0], (TPoint { 37, 21 }));
    // Keys and characters reach the window with the focus; a character beyond ASCII (from an
    // input method) arrives as the program's bytes for it.
    std::vector<UINT> keys;
    std::string typed;
    SetWindowProc(form->Handle(), [&](TMessage& m) {
        if (m.Msg == WM_KEYDOWN)
            keys.push_back(static_cast<UINT>(m.WParam));
        else if (m.Msg == WM_CHAR)
            typed += static_cast<char>(m.WParam);
    });
    PostKey(h, 0x41);
    Settle();
    PostChar(h, u'あ');
    Settle();
    EXPECT_EQ(keys, std::vector<UINT> { 0x41 });
    EXPECT_EQ(ActiveToUtf8(typed), "aあ");
    SetWindowProc(form->Handle(), [form](TMessage& m) { form->WindowProc(m); });
    PostClose(h);
    Settle();
    EXPECT_TRUE(closed);
    EXPECT_TRUE(IsVisible(h)); // OnClose kept it open, and the system did not destroy it
}

TEST(Win32Platform, TheSystemsWindowsUnlessHeadlessIsAsked)
{
    const struct {
        const char* Asked;
        const char* Installed;
    } cases[] = { { "", "win32" }, { "win32", "win32" }, { "x11", "win32" }, { "headless", "headless" } };
    for (const auto& c : cases) {
        TPlatformSettings s;
        s.Backend = c.Asked;
        EXPECT_EQ(InitPlatform(s), c.Installed) << c.Asked;
        DonePlatform();
    }
}

TEST_F(Win32Driver, ShellOpenReachesTheSystemsShell)
{
    TForm* form = MakeForm(100, 100);
    form->Show();
    Settle();
    // A file that is not there: the shell answers that it found nothing, and no program starts.
    auto result = ShellExecute(form->Handle(), "OPEN", "C:\\pakkorin-no-such-file.xyz", "", "", 5);
    EXPECT_LE(result, 32);
    EXPECT_TRUE(Traced("open\tOPEN\tC:\\\\pakkorin-no-such-file.xyz")); // the trace escapes the backslash
}

TEST_F(Win32Driver, EachProgramShowsItsCrestAsItsIcon)
{
    // The crests as the shell shows them: the standard one a round mark in a transparent corner,
    // the reverse one its negative.
    const struct {
        const char* Path;
        int Corner, Middle;
    } programs[] = { { PAKKORIN_PROGRAM, 0, 255 }, { PAKKORIN_REVERSE_PROGRAM, 255, 0 } };
    for (const auto& p : programs) {
        SCOPED_TRACE(p.Path);
        // The build machine's paths reach its files through the system's drive of the whole tree.
        std::string path = p.Path[0] == '/' ? "Z:" + std::string(p.Path) : std::string(p.Path);
        TProgramIcon icon = ProgramIcon(path);
        EXPECT_GE(icon.Count, 1);
        ASSERT_GT(icon.Size, 0);
        auto alpha = [&icon](int x, int y) { return int(icon.Alpha[static_cast<size_t>(y * icon.Size + x)]); };
        EXPECT_EQ(alpha(0, 0), p.Corner);
        EXPECT_EQ(alpha(icon.Size / 2, icon.Size / 2), p.Middle);
    }
}
