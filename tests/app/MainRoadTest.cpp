// The program's whole road, in process, on the headless screen: built once per edition.

#include "app/Edition.h"
#include "app/MainWindow1.h"
#include "app/Program.h"
#include "platform/base/CodePage.h"
#include "platform/base/CommandLine.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "platform/display/Platform.h"
#include "platform/graphics/BmpCodec.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/ui/Trace.h"
#include "platform/ui/WindowSystem.h"
#include "support/ShownTexts.h"
#include "support/TestFiles.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace ShownTexts;

namespace {

// The program's byte strings are UTF-8 here, while std::filesystem reads and writes narrow strings
// in the system's ANSI code page on Windows: names with Japanese cross through char8_t.
fs::path PathOf(const std::string& utf8)
{
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string TextOf(const fs::path& path)
{
    // The reverse of PathOf gives a path's UTF-8 bytes as a plain string, for comparing with trace
    // lines or passing to byte-string functions.
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// The platform's separator as the tests' paths are written on this system.
const std::string Separator(1, static_cast<char>(fs::path::preferred_separator));

// A picture whose pixels tell where they are: red = x, green = y, blue = the high bits of both.
std::uint32_t Probe(int x, int y)
{
    // Blue's low four bits hold bits 8-11 of x and its high four bits hold bits 8-11 of y, so
    // positions below 4096 decode uniquely; for example, Probe(300, 20) is 0x2C1401.
    return (std::uint32_t(x & 255) << 16) | (std::uint32_t(y & 255) << 8) | std::uint32_t(((x >> 8) & 15) | (((y >> 8) & 15) << 4));
}

void WriteProbePicture(const fs::path& path, int w, int h)
{
    TDibImage img;
    img.Allocate(w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.SetPixelWord(x, y, Probe(x, y));
    WriteFileAtomically(path.string(), WriteBmp(img));
}

TDibImage Crest()
{
    // Loads the edition's crest bitmap, chosen by Edition::Reverse, from the source tree and
    // decodes it.
    auto bytes = ReadFileBytes(std::string(PAKKORIN_SOURCE_DIR) + (Edition::Reverse ? "/app/crest-reverse.bmp" : "/app/crest-standard.bmp"), 1 << 24);
    return ReadBmp(bytes);
}

// Whether the crest stretched to size x size shows a non-key pixel at (x, y).
bool CrestShows(const TDibImage& crest, int size, int x, int y)
{
    // Samples the nearest pixel by integer scaling; a 600-wide crest at size 533 maps x = 532 to
    // column 598, and magenta 0xFF00FF is the colour the region leaves out.
    return crest.GetPixelWord(x * crest.Width / size, y * crest.Height / size) != 0xFF00FF;
}

class MainRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        FWatchdog.Start(120);
        FSeparators = PathSeparators();
        // The folder is named after the process id and the test name, so separate processes and
        // tests work in separate folders, and remove_all first clears anything left by an earlier
        // run with the same name.
        Dir = fs::temp_directory_path() / ("pk-road-" + std::to_string(getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(Dir);
        fs::create_directories(Dir);
        // Uses the headless screen, writes the trace into the test folder, and answers "no" to
        // message boxes that ask a question.
        Settings.Backend = "headless";
        Settings.Trace = (Dir / "trace.txt").string();
        Settings.Answer = "no";
    }
    void TearDown() override
    {
        // DonePlatform runs only if Run got as far as InitPlatform. The form pointer is reset and
        // the path separators saved in SetUp are put back, so the next test starts clean.
        if (Started)
            DonePlatform();
        MainForm1 = nullptr;
        SetPathSeparators(FSeparators);
        fs::remove_all(Dir);
        FWatchdog.Stop();
    }

    int Run(std::vector<std::string> args, int minute = 45)
    {
        // The program name goes first as argv[0]; minute fixes the clock's minute, which picks the
        // entry side (45 by default, side 0 in the minute table).
        Args = { "pakkorin" };
        for (auto& a : args)
            Args.push_back(a);
        std::vector<char*> argv;
        for (auto& a : Args)
            argv.push_back(a.data());
        SetCommandLine(static_cast<int>(argv.size()), argv.data());
        MainWindowClock = [minute] { return AtMinute(minute); };
        // Started is set only after InitPlatform returns, so TearDown does not close a platform
        // that was never opened.
        InitPlatform(Settings);
        Started = true;
        // Returns the program's exit code, which the tests below expect to be 0 on success and 1
        // in the error cases.
        return RunProgram();
    }

    std::vector<std::string> Trace() const { return ReadLines(Dir / "trace.txt"); }
    bool Traced(const std::string& line) const
    {
        auto t = Trace();
        return std::find(t.begin(), t.end(), line) != t.end();
    }
    // The window's positions after it was shown, one a move.
    std::vector<TPoint> MovesAfterShow() const { return TracedMoves<TPoint>(Trace(), true); }
    // The stamp for a picture in the test folder is the save prefix joined to the name, built
    // through PathOf so that Japanese text survives.
    fs::path StampFile(const std::string& name) const { return Dir / PathOf(SavePrefix + name); }
    std::string SavedLine(int w, int h) const
    {
        // This is the trace line of the message box that reports the saved stamp's size, answered
        // with OK.
        return "msgbox\t" + Title + "\t" + std::to_string(w) + " x " + std::to_string(h) + SavedEnding + "\tOK";
    }
    // Every stamp pixel is the picture through the panel's region and white elsewhere; returns
    // the picture's offset in the stamp.
    TPoint CheckStamp(int pictureW, int pictureH)
    {
        // The stamp comes from the upper image's bitmap and is checked against the panel's region,
        // taking region coordinates as stamp coordinates.
        const TDibImage& stamp = MainForm1->Image2->Picture().Bitmap().Image();
        auto region = GetWindowRgn(MainForm1->ClearPanel1->Handle());
        EXPECT_TRUE(region.has_value());
        std::optional<TPoint> offset;
        int wrong = 0;
        for (int y = 0; y < stamp.Height; ++y)
            for (int x = 0; x < stamp.Width; ++x) {
                std::uint32_t p = stamp.GetPixelWord(x, y);
                if (!region->Contains({ x, y })) {
                    wrong += p != 0xFFFFFF;
                    continue;
                }
                // The first non-white pixel inside the region is a probe pixel, and decoding it
                // fixes where the picture's (0, 0) lies in the stamp; for example, stamp pixel
                // (10, 0) holding Probe(143, 0) gives an offset of (-133, 0).
                if (!offset && p != 0xFFFFFF) {
                    int px = ((p >> 16) & 255) | ((p & 15) << 8), py = ((p >> 8) & 255) | (((p >> 4) & 15) << 8);
                    offset = TPoint { x - px, y - py };
                }
                if (offset) {
                    int px = x - offset->X, py = y - offset->Y;
                    bool inside = px >= 0 && py >= 0 && px < pictureW && py < pictureH;
                    // From then on, every pixel inside the region must be the probe of its picture
                    // position, or white where that position falls outside the picture.
                    wrong += p != (inside ? Probe(px, py) : 0xFFFFFFu);
                }
            }
        EXPECT_EQ(wrong, 0);
        // When no picture pixel was found, a far-off point is returned so that any expected offset
        // comparison fails.
        return offset.value_or(TPoint { -99999, -99999 });
    }

    TPlatformSettings Settings;
    fs::path Dir;
    std::vector<std::string> Args;
    bool Started = false;

private:
    TWatchdog FWatchdog;
    TPathSeparators FSeparators = TPathSeparators::Posix;
};

} // namespace

TEST(EntrySide, MinuteTable)
{
    struct Case {
        int Minute;
        int Side;
    } cases[] = { { 7, 2 }, { 8, 1 }, { 22, 1 }, { 23, 3 }, { 37, 3 }, { 38, 0 }, { 52, 0 }, { 53, 2 }, { 59, 2 }, { 0, 2 }, { 15, 1 }, { 30, 3 }, { 45, 0 } };
    for (const Case& c : cases)
        EXPECT_EQ(EntrySideForMinute(c.Minute), c.Side) << "minute " << c.Minute;
}

TEST(EntrySide, StartPositionsHalveTowardZero)
{
    // The expected Y values match (height - 600) / 2 truncated toward zero: 1050 gives 225, 599
    // gives 0 rather than -1, and 597 gives -1. Sides 0 and 2 start at -620, while sides 1 and 3
    // start at the width or height plus 620.
    EXPECT_EQ(ConstructorStart(0, 1680, 1050), (TPoint { -620, 225 }));
    EXPECT_EQ(ConstructorStart(1, 1680, 1050), (TPoint { 2300, 225 }));
    EXPECT_EQ(ConstructorStart(0, 800, 601).Y, 0);
    EXPECT_EQ(ConstructorStart(0, 800, 599).Y, 0);
    EXPECT_EQ(ConstructorStart(0, 800, 597).Y, -1);
    EXPECT_EQ(ConstructorStart(0, 1024, 768), (TPoint { -620, 84 }));
    EXPECT_EQ(ConstructorStart(1, 1024, 768), (TPoint { 1644, 84 }));
    EXPECT_EQ(ConstructorStart(2, 1024, 768), (TPoint { 212, -620 }));
    EXPECT_EQ(ConstructorStart(3, 1024, 768), (TPoint { 212, 1388 }));
    // For a 606 x 625 window on 1920 x 1080, the centred coordinates are (1080 - 625) / 2 = 227
    // and (1920 - 606) / 2 = 657.
    EXPECT_EQ(FirstTickStart(0, 606, 625, 1920, 1080), (TPoint { -626, 227 }));
    EXPECT_EQ(FirstTickStart(1, 606, 625, 1920, 1080), (TPoint { 1226, 227 }));
    EXPECT_EQ(FirstTickStart(2, 606, 625, 1920, 1080), (TPoint { 657, -645 }));
    EXPECT_EQ(FirstTickStart(3, 606, 625, 1920, 1080), (TPoint { 657, 1245 }));
}

TEST(StampNames, SystemExamplesUnderBothSeparatorSets)
{
    std::string prefix = Utf8ToActive(SavePrefix);
    struct Case {
        const char* Windows;
        const char* Posix;
        const char* Folder;
        const char* Name;
    } cases[] = {
        { "C:\\pics\\cat.JPG ", "/pics/cat.JPG ", "pics", "cat.jpg" },
        { "C:\\pics\\photo.jpeg ", "/pics/photo.jpeg ", "pics", "photo.jpg" },
        { "C:\\pics\\a.b.bmp ", "/pics/a.b.bmp ", "pics", "a.b.jpg" },
        { "C:\\pics\\photo ", "/pics/photo ", "pics", "photo .jpg" },
        { "C:\\my.pics\\photo ", "/my.pics/photo ", "my.pics", "photo .jpg" },
    };
    // Each case is checked under both separator sets. The inputs end in a blank, as joined
    // arguments do; the extension is lower-cased and jpeg or bmp becomes jpg, a name without an
    // extension gets ".jpg" after its blank, and a dot in the folder name is ignored.
    for (const Case& c : cases) {
        SetPathSeparators(TPathSeparators::Windows);
        EXPECT_EQ(StampPath(c.Windows), std::string(c.Folder == std::string("pics") ? "C:\\pics\\" : "C:\\my.pics\\") + prefix + c.Name);
        SetPathSeparators(TPathSeparators::Posix);
        EXPECT_EQ(StampPath(c.Posix), "/" + std::string(c.Folder) + "/" + prefix + c.Name);
    }
    // Without a folder the stamp is just the prefix plus the name, and a name that already carries
    // the prefix gets a second one.
    EXPECT_EQ(StampPath("cat.jpg "), prefix + "cat.jpg");
    EXPECT_EQ(StampPath(prefix + "cat.jpg "), prefix + prefix + "cat.jpg");
    // The extension keeps its case and its trailing blank under either separator set.
    EXPECT_EQ(ExtractFileExt("C:\\pics\\cat.JPG "), ".JPG ");
    SetPathSeparators(TPathSeparators::Windows);
    EXPECT_EQ(ExtractFileExt("C:\\pics\\cat.JPG "), ".JPG ");
    SetPathSeparators(TPathSeparators::Posix);
    // The information address is built from the executable's base name without its extension,
    // keeping its case.
    EXPECT_EQ(InformationLocation("/usr/bin/Pakkorin.exe"), "http://www.pakkorin.example/info.php?pf=w&sn=Pakkorin");
}

struct TFitCase {
    int W, H;
    int ClientW, ClientH;
    int X, Y;
};

class MainRoadFit : public MainRoad, public testing::WithParamInterface<TFitCase> { };

TEST_P(MainRoadFit, FitAndCentreForThePictureShape)
{
    const TFitCase& c = GetParam();
    fs::path pic = Dir / "pic.bmp";
    WriteProbePicture(pic, c.W, c.H);
    // The expected client is a square of the picture's shorter side, at most 600, unless the width
    // hits its floor. The picture keeps its size and is centred, so 1024 x 768 in 600 x 600 sits
    // at ((600 - 1024) / 2, (600 - 768) / 2) = (-212, -84).
    EXPECT_EQ(Run({ pic.string() }), 0);
    EXPECT_EQ(MainForm1->ClientWidth(), c.ClientW);
    EXPECT_EQ(MainForm1->ClientHeight(), c.ClientH);
    TPoint offset = CheckStamp(c.W, c.H);
    EXPECT_EQ(offset, (TPoint { c.X, c.Y }));
    EXPECT_TRUE(Traced(SavedLine(c.ClientW, c.ClientH)));
    EXPECT_TRUE(fs::exists(StampFile("pic.jpg")));
}

// 800 x 533 centres at (533 - 800) / 2 = -133 after truncation, and 40 x 30 in the 106-wide client
// sits at (106 - 40) / 2 = 33.
INSTANTIATE_TEST_SUITE_P(Shapes, MainRoadFit,
    testing::Values(TFitCase { 800, 533, 533, 533, -133, 0 }, TFitCase { 450, 700, 450, 450, 0, -125 },
        TFitCase { 1024, 768, 600, 600, -212, -84 }, TFitCase { 600, 900, 600, 600, 0, -150 },
        TFitCase { 601, 601, 600, 600, 0, 0 }, TFitCase { 300, 300, 300, 300, 0, 0 },
        TFitCase { 40, 30, 106, 30, 33, 0 }), // a tiny picture: the window cannot get narrower than 112
    [](const testing::TestParamInfo<TFitCase>& shape) { return std::to_string(shape.param.W) + "x" + std::to_string(shape.param.H); });

struct TSlideCase {
    int Minute;
    TPoint Start;
    TPoint Rest;
    int Moves;
};

class MainRoadSlide : public MainRoad, public testing::WithParamInterface<TSlideCase> { };

TEST_P(MainRoadSlide, SlideFromTheMinutesSideOnAFullHdScreen)
{
    const TSlideCase& c = GetParam();
    fs::path pic = Dir / "pic.bmp";
    WriteProbePicture(pic, 640, 640);
    EXPECT_EQ(Run({ pic.string() }, c.Minute), 0);
    std::vector<TPoint> moves = MovesAfterShow();
    // The last Moves + 1 positions are the slide: the start plus one position for each step.
    ASSERT_GE(moves.size(), static_cast<size_t>(c.Moves + 1));
    std::vector<TPoint> slide(moves.end() - c.Moves - 1, moves.end());
    EXPECT_EQ(slide.front(), c.Start);
    EXPECT_EQ(slide.back(), c.Rest);
    // Each step moves 32 pixels along one axis; at minute 45 the window goes from x = -626 to 686,
    // which is 1312 pixels in 41 steps.
    for (size_t i = 1; i < slide.size(); ++i)
        EXPECT_EQ(std::abs(slide[i].X - slide[i - 1].X) + std::abs(slide[i].Y - slide[i - 1].Y), 32);
    EXPECT_EQ(MainForm1->Left(), c.Rest.X);
    EXPECT_EQ(MainForm1->Top(), c.Rest.Y);
}

// The starts are FirstTickStart's points for each minute's side (45 gives 0, 15 gives 1, 0 gives
// 2, 30 gives 3). Minute 15 moves 576 pixels in 18 steps, minute 0 moves 896 in 28, and minute 30
// moves 1024 in 32.
INSTANTIATE_TEST_SUITE_P(Minutes, MainRoadSlide,
    testing::Values(TSlideCase { 45, { -626, 227 }, { 686, 227 }, 41 }, TSlideCase { 15, { 1226, 227 }, { 650, 227 }, 18 },
        TSlideCase { 0, { 657, -645 }, { 657, 251 }, 28 }, TSlideCase { 30, { 657, 1245 }, { 657, 221 }, 32 }),
    [](const testing::TestParamInfo<TSlideCase>& minute) { return "minute" + std::to_string(minute.param.Minute); });

TEST_F(MainRoad, VeryWideScreenStopsAtOnceAndStillStampsWhatIsShown)
{
    // Only the screen width changes from the defaults, and minute 15 enters from side 1.
    Settings.ScreenWidth = 3840;
    fs::path pic = Dir / "pic.bmp";
    WriteProbePicture(pic, 700, 650);
    EXPECT_EQ(Run({ pic.string() }, 15), 0);
    std::vector<TPoint> moves = MovesAfterShow();
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back(), (TPoint { 1226, 227 })); // re-placed and stopped, no move
    CheckStamp(700, 650);
}

TEST_F(MainRoad, RegionIsTheCrestAloneAndStaysSoWhenThePictureIsDrawn)
{
    fs::path pic = Dir / "pic.bmp";
    WriteProbePicture(pic, 800, 533);
    EXPECT_EQ(Run({ pic.string() }), 0);
    // An 800 x 533 picture gives a 533 panel, and the region must equal the crest sampled at that
    // size, with nothing from the drawn picture added.
    TDibImage crest = Crest();
    auto region = GetWindowRgn(MainForm1->ClearPanel1->Handle());
    ASSERT_TRUE(region.has_value());
    int wrong = 0;
    for (int y = 0; y < 533; ++y)
        for (int x = 0; x < 533; ++x)
            wrong += region->Contains({ x, y }) != CrestShows(crest, 533, x, y);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(region->BoundingBox().Right <= 533, true);
}

TEST_F(MainRoad, SavedJpegIsBaselineQuality80OfTheStampSize)
{
    fs::path pic = Dir / "pic.bmp";
    WriteProbePicture(pic, 450, 700);
    EXPECT_EQ(Run({ pic.string() }), 0);
    auto bytes = ReadFileBytes(TextOf(StampFile("pic.jpg")), 1 << 26);
    TJpegDecoder decoder(bytes);
    EXPECT_EQ(decoder.Width(), 450);
    EXPECT_EQ(decoder.Height(), 450);
    EXPECT_FALSE(decoder.Progressive());
    // Walks the marker segments from just after the start-of-image marker and returns one whole
    // segment, marker and length included. The big-endian length counts its own two bytes, so a
    // length of 0x0043 spans 2 + 67 bytes. The walk stops at start-of-scan (0xDA) or at any byte
    // that is not a marker.
    auto segment = [](const std::vector<std::uint8_t>& b, std::uint8_t marker) {
        for (size_t i = 2; i + 4 <= b.size();) {
            if (b[i] != 0xFF)
                return std::vector<std::uint8_t> {};
            size_t len = (size_t(b[i + 2]) << 8) | b[i + 3];
            if (b[i + 1] == marker)
                return std::vector<std::uint8_t>(b.begin() + long(i), b.begin() + long(i + 2 + len));
            if (b[i + 1] == 0xDA)
                break;
            i += 2 + len;
        }
        return std::vector<std::uint8_t> {};
    };
    // 0xC0 is the baseline frame header and 0xC2 the progressive one.
    EXPECT_FALSE(segment(bytes, 0xC0).empty()) << "baseline frame";
    EXPECT_TRUE(segment(bytes, 0xC2).empty()) << "no progressive frame";
    TDibImage any;
    any.Allocate(16, 16, 24);
    // The quantization tables (0xDB) are compared with those EncodeJpeg writes at quality 80 for
    // an unrelated 16 x 16 image, so the quality setting must match.
    EXPECT_EQ(segment(bytes, 0xDB), segment(EncodeJpeg(any, 80), 0xDB)) << "quality 80 tables";
}

TEST_F(MainRoad, CaptionTitleAndMessagesAreTheEditionTexts)
{
    fs::path pic = Dir / "cat.JPG";
    WriteProbePicture(Dir / "tmp.bmp", 10, 10);
    TDibImage img;
    img.Allocate(800, 533, 24);
    // The JPEG has an upper-case extension; the stamp's name comes out lower-cased and the saved
    // size is 533 x 533.
    WriteFileAtomically(pic.string(), EncodeJpeg(img, 90));
    EXPECT_EQ(Run({ pic.string() }), 0);
    EXPECT_EQ(MainForm1->Caption(), Utf8ToActive(Caption));
    EXPECT_EQ(Application->Title(), Utf8ToActive(Title));
    EXPECT_TRUE(Traced(SavedLine(533, 533)));
    EXPECT_TRUE(Traced("beep\t0"));
    EXPECT_TRUE(fs::exists(StampFile("cat.jpg")));
}

TEST_F(MainRoad, WithoutArgumentsAsksAndOpensTheInformationPage)
{
    Settings.Answer = "yes";
    EXPECT_EQ(Run({}), 0);
    auto t = Trace();
    std::string drop = "msgbox\t" + Title + "\t" + DropText + "\tOK";
    std::string question = "msgbox\t確認\t" + InfoQuestion + "\tYES";
    // at returns t.size() for a missing line, so the first assertion proves the beep was traced,
    // and the chain of less-than checks fixes the order: beep, drop text, question, open.
    auto at = [&](const std::string& s) { return std::find(t.begin(), t.end(), s) - t.begin(); };
    std::string name = ChangeFileExt(ExtractFileName(ParamStr(0)), ""); // "pakkorin" of pakkorin.exe
    std::string open = "open\tOPEN\thttp://www.pakkorin.example/info.php?pf=w&sn=" + name;
    ASSERT_LT(at("beep\t0"), long(t.size()));
    EXPECT_LT(at("beep\t0"), at(drop));
    EXPECT_LT(at(drop), at(question));
    EXPECT_LT(at(question), at(open));
    EXPECT_LT(at(open), long(t.size()));
    EXPECT_LT(at("close\tMainForm1\tcode"), long(t.size()));
    EXPECT_EQ(t.back(), "exit\t0");
}

TEST_F(MainRoad, WithoutArgumentsAnsweredNoOpensNothing)
{
    EXPECT_EQ(Run({}), 0);
    // rfind from position 0 matches only at the start of a line, so this fails on any line that
    // begins with an open entry.
    for (const std::string& l : Trace())
        EXPECT_NE(l.rfind("open\t", 0), 0u) << l;
}

TEST_F(MainRoad, UnreadablePictureIsReportedAndStampedWhite)
{
    fs::path pic = Dir / "broken.jpg";
    std::ofstream(pic) << "this is not a picture";
    // The exit code is 1, yet a 600 x 600 stamp is still saved, and every pixel of it is white.
    EXPECT_EQ(Run({ pic.string() }), 1);
    bool jpegError = false;
    for (const std::string& l : Trace())
        jpegError |= l.rfind("msgbox\t" + Title + "\tJPEG エラー #", 0) == 0;
    EXPECT_TRUE(jpegError);
    EXPECT_TRUE(Traced(SavedLine(600, 600)));
    const TDibImage& stamp = MainForm1->Image2->Picture().Bitmap().Image();
    int white = 0;
    for (int y = 0; y < stamp.Height; ++y)
        for (int x = 0; x < stamp.Width; ++x)
            white += stamp.GetPixelWord(x, y) == 0xFFFFFF;
    EXPECT_EQ(white, 600 * 600);
}

TEST_F(MainRoad, UnwritableFolderShowsTheCreateErrorAndWritesNothing)
{
    fs::path pic = Dir / "pic.bmp";
    WriteProbePicture(pic, 300, 300);
    // A folder stands where the stamp would go: the save must fail without touching it.
    fs::create_directories(StampFile("pic.jpg"));
    EXPECT_EQ(Run({ pic.string() }), 1);
    std::string expected = "msgbox\t" + Title + "\tファイル " + TraceEscape(TextOf(StampFile("pic.jpg"))) + " を作成できません\tOK";
    EXPECT_TRUE(Traced(expected));
    // Neither the success beep nor the saved-size box may appear when creating the stamp fails.
    EXPECT_FALSE(Traced("beep\t0"));
    EXPECT_FALSE(Traced(SavedLine(300, 300)));
    EXPECT_TRUE(fs::is_directory(StampFile("pic.jpg")));
    // Any entry in the folder with ".jpg." in its name is taken as a temporary left behind by the
    // failed save.
    for (auto& e : fs::directory_iterator(Dir))
        EXPECT_EQ(e.path().filename().string().find(".jpg."), std::string::npos) << "a temporary was left";
}

TEST_F(MainRoad, MissingFolderShowsTheCreateError)
{
    std::string pic = (Dir / "gone" / "x.jpg").string();
    EXPECT_EQ(Run({ pic }), 1);
    // The message names the stamp path that would have been written: the missing folder, the
    // separator, the save prefix and the name.
    EXPECT_TRUE(Traced("msgbox\t" + Title + "\tファイル " + TraceEscape((Dir / "gone").string() + Separator) + SavePrefix + "x.jpg を作成できません\tOK"));
}

TEST_F(MainRoad, AFolderNamedLikeAPictureGivesAWhiteStamp)
{
    fs::create_directories(Dir / "folder.jpg");
    // A folder is not a picture, yet the run exits with 0 and writes a regular stamp file beside
    // it.
    EXPECT_EQ(Run({ (Dir / "folder.jpg").string() }), 0);
    EXPECT_TRUE(fs::is_regular_file(StampFile("folder.jpg")));
}

#ifndef _WIN32 // FIFOs are POSIX's
TEST_F(MainRoad, AFifoNamedLikeAPictureGivesAWhiteStampWithoutBlocking)
{
    // The run must exit with 0 and trace a 600 x 600 saved stamp, so opening the FIFO must not
    // wait for a writer.
    ASSERT_EQ(mkfifo((Dir / "pipe.jpg").c_str(), 0600), 0);
    EXPECT_EQ(Run({ (Dir / "pipe.jpg").string() }), 0);
    EXPECT_TRUE(Traced(SavedLine(600, 600)));
}
#endif

TEST_F(MainRoad, ArgumentsAreJoinedWithSingleBlanks)
{
    fs::path pic = Dir / "My Pictures" / "cat.bmp";
    fs::create_directories(pic.parent_path());
    WriteProbePicture(pic, 200, 150);
    std::string s = pic.string();
    size_t blank = s.find(' ');
    // The path is split at its blank into two arguments; the program joins them back with one
    // blank and adds a trailing one, which also ends up in the extension.
    EXPECT_EQ(Run({ s.substr(0, blank), s.substr(blank + 1) }), 0);
    EXPECT_EQ(MainForm1->InputPath(), s + " ");
    EXPECT_EQ(MainForm1->InputExt(), ".bmp ");
    EXPECT_TRUE(fs::exists(pic.parent_path() / PathOf(SavePrefix + "cat.jpg")));
}
