// The whole program on the system's own windows, in process, once per edition: the window slides
// in where the trace says it is, from every side (the starts beyond the screen's edges included),
// the saved message is the system's box and answers Return, and the stamp is byte for byte the one
// the headless screen makes of the same picture.

#include "Win32TestNative.h"
#include "app/MainWindow1.h"
#include "app/Program.h"
#include "platform/base/CommandLine.h"
#include "platform/base/FileSystem.h"
#include "platform/display/Platform.h"
#include "platform/graphics/BmpCodec.h"
#include "platform/ui/WindowSystem.h"
#include "support/ShownTexts.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;
using namespace Win32Test;
using namespace ShownTexts;

namespace {

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

using TPos = TPositionWatch::TPos;

std::vector<TPos> WithoutRepeats(std::vector<TPos> v)
{
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
}

class Win32Run : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One folder per edition and test: both editions' tests run at once.
        Dir = fs::temp_directory_path() / ("pk-win32-run-" + EditionName + "-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(Dir);
        fs::create_directories(Dir);
    }
    void TearDown() override
    {
        fs::remove_all(Dir);
    }

    // One run of the program on the named backend; returns its exit status.
    int Run(const std::string& backend, const std::vector<std::string>& args, int minute)
    {
        std::vector<std::string> all { "pakkorin" };
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all)
            argv.push_back(a.data());
        SetCommandLine(static_cast<int>(argv.size()), argv.data());
        MainWindowClock = [minute] { return AtMinute(minute); };
        TPlatformSettings s;
        s.Backend = backend;
        s.Trace = TracePath().string();
        s.Answer = "no";
        InitPlatform(s);
        Screen = DisplayDriver().ScreenSize();
        int code = RunProgram();
        DonePlatform();
        MainForm1 = nullptr;
        return code;
    }
    fs::path TracePath() const { return Dir / "trace.txt"; }
    std::vector<std::string> Trace() const { return ReadLines(TracePath()); }
    // The main window's positions from the trace: all of them, and those after it was shown.
    std::vector<TPos> Moves(bool afterShow) const { return TracedMoves<TPos>(Trace(), afterShow); }
    TPoint LastSize() const
    {
        TPoint size;
        for (const std::string& l : Trace()) {
            int w, h;
            if (std::sscanf(l.c_str(), "size\tMainForm1\t%d\t%d", &w, &h) == 2)
                size = { w, h };
        }
        return size;
    }

    fs::path Dir;
    TPoint Screen;
};

} // namespace

TEST_F(Win32Run, SlidesWhereTheTraceSaysFromEverySideAndStampsAsHeadless)
{
    // A picture whose pixels all differ, cropped by the fit to 533 x 533.
    TDibImage picture;
    picture.Allocate(800, 533, 24);
    for (int y = 0; y < picture.Height; ++y)
        for (int x = 0; x < picture.Width; ++x)
            picture.SetPixelWord(x, y, (std::uint32_t(x & 255) << 16) | (std::uint32_t(y & 255) << 8) | std::uint32_t(((x >> 8) << 4) | (y >> 8)));
    fs::path input = Dir / "probe.bmp";
    WriteFileAtomically(input.string(), WriteBmp(picture));
    fs::path stamp = Dir / fs::u8path(SavePrefix + "probe.jpg");

    ASSERT_EQ(Run("headless", { input.string() }, 45), 0);
    std::string headless = ReadAll(stamp);
    ASSERT_FALSE(headless.empty());

    const struct {
        int Minute;
        const char* Side;
    } sides[] = { { 45, "left" }, { 15, "right" }, { 0, "top" }, { 30, "bottom" } };
    for (const auto& side : sides) {
        SCOPED_TRACE(side.Side);
        fs::remove(stamp);
        std::vector<TPos> moves, samples;
        TBoxSeen box;
        {
            TPositionWatch watch(Caption);
            TBoxAnswerer person(Title, KeyReturn);
            ASSERT_EQ(Run("win32", { input.string() }, side.Minute), 0);
            box = person.Result();
            moves = WithoutRepeats(watch.Moves());
            samples = watch.Samples();
        }
        EXPECT_TRUE(box.Found);
        EXPECT_EQ(box.Text, "533 x 533" + SavedEnding);
        // The box is drawn over the crest: its face with the text's ink on it, on the screen.
        EXPECT_GT(box.FacePixels, box.InkPixels);
        EXPECT_GT(box.InkPixels, 0);
        EXPECT_EQ(ReadAll(stamp), headless) << "the stamp differs from the headless one";

        // Every place the platform gave the window after showing it is where the system put it,
        // in the same order.
        std::vector<TPos> traced = WithoutRepeats(Moves(true));
        ASSERT_FALSE(traced.empty());
        EXPECT_EQ(moves, traced);
        // The first tick re-places the window beyond the screen's edge (left, top, bottom), then
        // it slides to rest at the middle.
        TPoint size = LastSize();
        const TPos& start = traced.front();
        bool offScreen = start.Left + size.X <= 0 || start.Top + size.Y <= 0 || start.Left >= Screen.X || start.Top >= Screen.Y;
        if (std::string(side.Side) != "right") {
            EXPECT_TRUE(offScreen) << start.Left << "," << start.Top;
        }
        // Seen from another thread, the window was only ever where the trace has it (the
        // constructor's start included), and it was seen at rest while the box was open.
        std::vector<TPos> all = Moves(false);
        ASSERT_FALSE(samples.empty());
        for (const TPos& p : samples)
            EXPECT_NE(std::find(all.begin(), all.end(), p), all.end()) << p.Left << "," << p.Top;
        EXPECT_EQ(samples.back(), traced.back());
    }
}

TEST_F(Win32Run, WithoutAPictureTheSystemsBoxesAskAndTheProgramEnds)
{
    TBoxAnswerer drop(Title, KeyReturn);
    TBoxAnswerer confirm("確認", KeyEscape);
    EXPECT_EQ(Run("win32", {}, 45), 0);
    TBoxSeen dropSeen = drop.Result(), confirmSeen = confirm.Result();
    EXPECT_TRUE(dropSeen.Found);
    EXPECT_EQ(dropSeen.Text, "アイコン（実行ファイル）上に画像ファイルをドロップしてください。");
    EXPECT_GT(dropSeen.FacePixels, dropSeen.InkPixels);
    EXPECT_GT(dropSeen.InkPixels, 0);
    EXPECT_TRUE(confirmSeen.Found);
    EXPECT_TRUE(confirmSeen.Icon);
    EXPECT_EQ(confirmSeen.Buttons.size(), 2u);
    std::vector<std::string> t = Trace();
    auto has = [&t](const std::string& line) { return std::find(t.begin(), t.end(), line) != t.end(); };
    EXPECT_TRUE(has("beep\t0"));
    EXPECT_TRUE(has("msgbox\t確認\tインフォメーションを参照しますか？\tNO"));
    EXPECT_TRUE(std::none_of(t.begin(), t.end(), [](const std::string& l) { return l.rfind("open\t", 0) == 0; }));
}
