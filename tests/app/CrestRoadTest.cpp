// The main window's road through the shaped panel, on the program's own form: the crest panel as
// its description makes it, shown, fitted to a smaller client area, then given a picture. Its
// region must be the crest's non-magenta pixels at every size and must not follow what is drawn
// into the picture image afterwards. Built once per edition, with that edition's crest.

#include "app/Edition.h"
#include "app/MainWindow1.h"
#include "controls/shaped/ClearFixture.h"
#include "platform/base/CommandLine.h"

#include <fstream>
#include <iterator>

using namespace ClearTesting;

namespace {

const std::vector<std::uint8_t>& CrestBytes()
{
    static const std::vector<std::uint8_t> bytes = [] {
        std::ifstream in(std::string(PAKKORIN_SOURCE_DIR) + (Edition::Reverse ? "/app/crest-reverse.bmp" : "/app/crest-standard.bmp"),
            std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
    }();
    return bytes;
}

// The crest stretched to width x height the way a stretched image shows it.
std::unique_ptr<TBitmap> StretchedCrest(int width, int height)
{
    TBitmap crest;
    crest.LoadFromBytes(CrestBytes());
    auto out = std::make_unique<TBitmap>();
    out->SetPixelFormat(pf24bit);
    out->SetSize(width, height);
    out->Canvas().StretchDraw({ 0, 0, width, height }, crest);
    return out;
}

// Every pixel of the region is a non-magenta pixel of the crest, and the other way round.
void ExpectCrestShape(const std::optional<TRegion>& region, int width, int height)
{
    ASSERT_TRUE(region.has_value());
    const auto crest = StretchedCrest(width, height);
    int wrong = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (region->Contains({ x, y }) != (PixelOf(*crest, x, y) != Magenta))
                ++wrong;
    EXPECT_EQ(wrong, 0) << width << " x " << height;
    EXPECT_TRUE(TRect({ 0, 0, width, height }).Contains(region->BoundingBox().TopLeft()));
    EXPECT_LE(region->BoundingBox().Right, width);
    EXPECT_LE(region->BoundingBox().Bottom, height);
}

class CrestRoadTest : public ClearTest {
protected:
    void SetUp() override
    {
        ClearTest::SetUp();
        ASSERT_FALSE(CrestBytes().empty());
        RegisterMainWindow();
        // A picture that is not there: the window reads its arguments and loads nothing, without a
        // message box; a fixed clock keeps its entry side the same on every run.
        SetCommandLine(static_cast<int>(Argv.size()), Argv.data());
        MainWindowClock = [] { return std::time_t { 0 }; };
    }

    std::string Program = "pakkorin";
    std::string Missing = "/nonexistent/crest-road.bmp";
    std::vector<char*> Argv { Program.data(), Missing.data() };
};

} // namespace

TEST_F(CrestRoadTest, RegionIsTheCrestAtEverySizeAndIgnoresThePictureDrawnLater)
{
    TMainForm1* form = nullptr;
    Application->CreateForm(form);
    ASSERT_NE(form->ClearPanel1, nullptr);
    // The slide stays still: this road is the panel's, placed where the description puts it.
    form->Timer1->SetEnabled(false);
    form->SetLeft(164);
    form->SetTop(9);
    form->Show();
    Pump();
    HWND panel = form->ClearPanel1->Handle();
    ExpectCrestShape(GetWindowRgn(panel), 600, 600);

    // Each size change recomputes at once, inside the setter.
    form->SetClientHeight(533);
    EXPECT_EQ(form->ClearPanel1->Height(), 533);
    ExpectCrestShape(GetWindowRgn(panel), 600, 533);
    form->SetClientWidth(533);
    ExpectCrestShape(GetWindowRgn(panel), 533, 533);

    // The picture drawn into the upper image has no magenta at all; the shape stays the crest's.
    TCanvas& canvas = form->Image2->Canvas();
    canvas.Brush().SetColor(clNavy);
    canvas.FillRect({ 0, 0, 533, 533 });
    Pump();
    ExpectCrestShape(GetWindowRgn(panel), 533, 533);
    // And what the screen shows through the crest is the picture, everywhere else the white form.
    const TPoint origin = form->ClearPanel1->ClientOrigin();
    const auto region = GetWindowRgn(panel);
    const auto screen = ComposeScreen();
    int wrong = 0, navy = 0;
    for (int y = 0; y < 533; ++y)
        for (int x = 0; x < 533; ++x) {
            const bool shown = region->Contains({ x, y });
            navy += shown;
            wrong += screen.GetPixelWord(origin.X + x, origin.Y + y) != ColorToPixelWord(shown ? clNavy : clWhite);
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(navy, 0);
}
