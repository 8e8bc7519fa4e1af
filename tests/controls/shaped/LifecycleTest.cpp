// Construction defaults, the picture and key colour, batching, automatic size, the designer,
// registration and reading from a form description.

#include "ClearFixture.h"

#include "platform/base/CodePage.h"
#include "platform/streaming/ClassRegistry.h"
#include "platform/streaming/DescriptionReader.h"
#include "platform/streaming/DescriptionWriter.h"
#include "platform/streaming/PropertyTable.h"

#include <new>
#include <stdexcept>

using namespace ClearTesting;

TEST_F(ClearTest, ConstructionDefaults)
{
    TForm* form = MakeForm(100, 100);
    auto* panel = new TClearPanel(form);
    // Width 260 and height 48 are the same values that all three property tables declare as
    // defaults.
    EXPECT_EQ(panel->Width(), 260);
    EXPECT_EQ(panel->Height(), 48);
    EXPECT_EQ(panel->TransparentColor(), Magenta);
    EXPECT_EQ(panel->BorderStyle(), bsNone);
    EXPECT_EQ(panel->Style(), sbsImage);
    EXPECT_EQ(panel->Options(), (TTransImgOptions { sioHotTrackImage }));
    EXPECT_TRUE(panel->ParentFont());
    EXPECT_TRUE(panel->ControlStyle().Contains(csAcceptsControls));
    // The panel keeps 1000 wide, while the same call on a button is clamped below.
    panel->SetBounds(0, 0, 1000, 900);
    EXPECT_EQ(panel->Width(), 1000) << "a panel has no size limit";

    auto* button = new TClearButton(form);
    EXPECT_EQ(button->BorderStyle(), bsSingle);
    EXPECT_EQ(button->Style(), sbsPushBtn);
    EXPECT_EQ(button->Options(), (TTransImgOptions { sioDisableImage, sioHotTrackImage, sioTransAtDesigning, sioBorderAndShadow }));
    EXPECT_FALSE(button->ParentFont());
    EXPECT_EQ(button->Font().Size(), 20);
    EXPECT_EQ(button->Font().Color(), clGreen);
    EXPECT_EQ(button->Font().Style(), (TFontStyles { fsBold }));
    EXPECT_EQ(button->Color(), clBtnFace);
    // The button image is built only once a window exists, so a freshly made control holds an
    // empty one.
    EXPECT_TRUE(button->BtnImage()->Empty()) << "nothing is built before the window exists";
    button->SetBounds(0, 0, 1000, 1000);
    // Both sides are clamped to 320 even though 1000 was asked for.
    EXPECT_EQ(button->Width(), 320);
    EXPECT_EQ(button->Height(), 320);
}

TEST_F(ClearTest, PictureDecidesTheKeyColour)
{
    TForm* form = MakeForm(100, 100);
    auto* panel = new TClearPanel(form);
    panel->SetParent(form);

    // A bitmap's key is its bottom-left pixel unless it has a fixed one.
    TBitmap bitmap;
    // The whole bitmap is filled lime, then the bottom-left pixel at (0, 3) is made navy, so navy
    // becomes the key.
    bitmap.SetSize(4, 4);
    bitmap.Canvas().Brush().SetColor(clLime);
    bitmap.Canvas().FillRect({ 0, 0, 4, 4 });
    bitmap.Canvas().SetPixels(0, 3, clNavy);
    TPicture picture;
    picture.SetGraphic(&bitmap);
    panel->SetPicture(&picture);
    EXPECT_EQ(panel->TransparentColor(), clNavy);
    // The control holds its own graphic, a bitmap converted to 24 bits and marked transparent. The
    // checks are made on this graphic, not on the bitmap that was passed in.
    auto* held = dynamic_cast<TBitmap*>(panel->Picture().Graphic());
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->PixelFormat(), pf24bit);
    EXPECT_TRUE(held->Transparent());

    // The key colour given to the control goes to the bitmap too.
    panel->SetTransColor(clLime);
    // Only the low 24 bits, the RGB part, are compared. This is because the bitmap's
    // TransparentColor may differ from clLime in its top byte.
    EXPECT_EQ(held->TransparentColor() & 0xFFFFFF, clLime);
    EXPECT_EQ(panel->TransparentColor(), clLime);

    // Clearing the picture brings magenta back.
    panel->SetPicture(nullptr);
    EXPECT_EQ(panel->TransparentColor(), Magenta);
    // Without a bitmap a system colour is kept as given (and then matches no pixel).
    panel->SetTransColor(clBtnFace);
    // Without a bitmap, the system colour is not converted to RGB.
    EXPECT_EQ(panel->TransparentColor(), clBtnFace);
}

TEST_F(ClearTest, UpdateBatchesRebuildOnceWhenTheLastOneCloses)
{
    TForm* form = MakeForm(100, 100);
    auto* button = new TClearButton(form);
    button->SetName("Button");
    button->SetParent(form);
    form->Show();
    Pump();
    // The count is read after the first show and pump, so only the region rebuilds caused by the
    // calls below are counted.
    const int start = RegionCount("Button");
    button->BeginUpdate();
    button->BeginUpdate();
    button->SetCaptionLeft(1);
    button->SetCaptionTop(1);
    // Closing the inner batch of two does not rebuild anything, even though two properties changed
    // inside it.
    button->EndUpdate();
    EXPECT_EQ(RegionCount("Button"), start);
    button->EndUpdate();
    // Closing the outermost batch rebuilds exactly once for both caption changes.
    EXPECT_EQ(RegionCount("Button"), start + 1);
    // An unmatched EndUpdate rebuilds at once and leaves no debt behind.
    button->EndUpdate();
    EXPECT_EQ(RegionCount("Button"), start + 2);
    // A new batch still defers its rebuild, which shows the extra EndUpdate did not push the
    // nesting count below zero.
    button->BeginUpdate();
    button->SetCaptionLeft(2);
    EXPECT_EQ(RegionCount("Button"), start + 2);
    button->EndUpdate();
    EXPECT_EQ(RegionCount("Button"), start + 3);
    // A value already held triggers nothing.
    button->SetCaptionLeft(2);
    EXPECT_EQ(RegionCount("Button"), start + 3);
}

// A notification that changes nothing the images show keeps them; a batch closing builds them
// again, since pixels written straight into the picture tell nobody.
TEST_F(ClearTest, TheSameLookKeepsItsImagesAndABatchBuildsThemAgain)
{
    TForm* form = MakeForm(100, 100);
    auto* panel = new TClearPanel(form);
    panel->SetAutoSize(false);
    panel->SetBounds(0, 0, 60, 60);
    panel->SetParent(form);
    panel->SetPicture(BlockPicture(20, 20, { 0, 0, 20, 20 }, clBlack).get());
    form->Show();
    Pump();
    // The pointer is kept so the next check can tell whether the same image object survived or was
    // replaced.
    const TBitmap* before = panel->BtnImage();
    const std::vector<std::string> blackArt = Art(*before, { { clBlack, 'B' } });
    // A colour change leaves the pictured look unchanged, so the image object must stay the same.
    panel->Perform(CM_COLORCHANGED, 0, 0);
    EXPECT_EQ(panel->BtnImage(), before);

    // The picture's pixels are written directly, which sends no change notification, so the
    // control cannot know about it yet.
    auto& picture = dynamic_cast<TBitmap&>(*panel->Picture().Graphic());
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            picture.Image().SetPixelWord(x, y, ColorToPixelWord(clWhite));
    panel->BeginUpdate();
    // Even an empty batch rebuilds the images when it closes, which picks up the white pixels.
    panel->EndUpdate();
    // The white pixels of the new image take exactly the places the black pixels had before.
    EXPECT_EQ(Art(*panel->BtnImage(), { { clWhite, 'B' } }), blackArt) << "the block is white where it was black";
    // With black mapped, the art is the same as with an empty legend, meaning every pixel renders
    // as '?' and none is black.
    EXPECT_EQ(Art(*panel->BtnImage(), { { clBlack, 'B' } }), Art(*panel->BtnImage(), {})) << "nothing black is left";
}

namespace {

// A panel whose sizing fails, to see how the failure reaches the caller.
class TFailingPanel : public TClearPanel {
public:
    using TClearPanel::TClearPanel;
    // If set, Fail is called at the start of every arrange, before the real sizing runs.
    std::function<void()> Fail;

protected:
    void DoAutoSizeArrange(int w, int h) override
    {
        if (Fail)
            Fail();
        TClearPanel::DoAutoSizeArrange(w, h);
    }
};

} // namespace

TEST_F(ClearTest, AutoSizeSums)
{
    TForm* form = MakeForm(900, 900);
    TRect text { 0, 0, 0, 0 };
    auto* button = new TClearButton(form);
    button->SetParent(form);
    TDeviceContext measuring;
    // DT_CALCRECT only measures the text without drawing it. Starting from the origin, Right and
    // Bottom become the size of "OK" in the button's font.
    DrawTextDC(measuring, button->Font().Spec(), clBlack, "OK", text, DT_CALCRECT);
    // Both sizes stay below the 100 x 40 picture used next, so the picture decides that case.
    ASSERT_LT(text.Right, 100);
    ASSERT_LT(text.Bottom, 40);

    button->SetAutoSize(false);
    EXPECT_EQ(button->Width(), 260) << "nothing happens without automatic size";
    button->SetAutoSize(true);
    EXPECT_EQ(button->BoundsRect(), (TRect { 0, 0, 24, 16 })) << "16 x 8 plus a border of 4 + 4 x 1";
    button->SetPicture(BlockPicture(100, 40, { 0, 0, 1, 1 }, clRed).get());
    button->SetCaption("OK");
    // The picture is larger than "OK" on both axes, so the result is 100 + 8 by 40 + 8.
    EXPECT_EQ(button->BoundsRect(), (TRect { 0, 0, 108, 48 }));
    button->SetPicture(BlockPicture(4, 4, { 0, 0, 1, 1 }, clRed).get());
    EXPECT_EQ(button->BoundsRect(), (TRect { 0, 0, text.Right + 8, text.Bottom + 8 })) << "never below the caption";
    button->SetPicture(BlockPicture(400, 30, { 0, 0, 1, 1 }, clRed).get());
    // The width of 400 + 8 is clamped to 320, while the height of 30 + 8 stays.
    EXPECT_EQ(button->BoundsRect(), (TRect { 0, 0, 320, 38 })) << "a button never exceeds 320";

    auto* panel = new TClearPanel(form);
    panel->SetParent(form);
    panel->SetPicture(BlockPicture(600, 600, { 0, 0, 1, 1 }, clRed).get());
    // With the panel's bsNone border, only 4 is added to the 600 x 600 picture.
    EXPECT_EQ(panel->BoundsRect(), (TRect { 0, 0, 604, 604 }));
    // A child beyond that edge is taken in only when the sum changes.
    auto* child = new TImage(form);
    // The child reaches 650 + 50 = 700 across and 10 + 640 = 650 down.
    child->SetBounds(650, 10, 50, 640);
    child->SetParent(panel);
    panel->SetAutoSize(false);
    panel->SetAutoSize(true);
    EXPECT_EQ(panel->BoundsRect(), (TRect { 0, 0, 604, 604 }));
    panel->SetPicture(BlockPicture(610, 600, { 0, 0, 1, 1 }, clRed).get());
    // The picture needs 614 x 604, but the child needs 700 x 650, and the larger wins on each
    // axis.
    EXPECT_EQ(panel->BoundsRect(), (TRect { 0, 0, 700, 650 })) << "never smaller than what it holds";

    auto* orphan = new TClearButton(form);
    orphan->SetCaption("no parent, no sizing");
    // Without a parent, nothing is sized, so the default of 260 stays.
    EXPECT_EQ(orphan->Width(), 260);
}

TEST_F(ClearTest, AutoSizeFailuresSayWhereAndKeepThePictureWorking)
{
    TForm* form = MakeForm(100, 100);
    auto* panel = new TFailingPanel(form);
    panel->SetParent(form);
    // The window is created first so that setting a picture goes through the full sizing path,
    // where the hook throws.
    panel->HandleNeeded();
    panel->Fail = [] { throw Exception("boom"); };
    try {
        panel->SetPicture(BlockPicture(10, 10, { 0, 0, 10, 10 }, clRed).get());
        FAIL() << "no exception";
    } catch (const Exception& e) {
        // The control catches the platform exception and appends the place where it failed to its
        // message.
        EXPECT_EQ(e.Message(), "boom at AutoSizeArrange");
    }
    // Running out of memory is reported as the platform's error, saying where; it used to escape
    // as a bare allocation failure.
    panel->Fail = [] { throw std::bad_alloc(); };
    try {
        panel->SetCaption("y");
        FAIL() << "no exception";
    } catch (const Exception& e) {
        // The expected text is the platform's out-of-memory message, converted from UTF-8 to the
        // active code page, with the same place appended.
        EXPECT_EQ(e.Message(), Utf8ToActive("メモリが不足しています") + " at AutoSizeArrange");
    }
    // Other exceptions pass unchanged.
    panel->Fail = [] { throw std::runtime_error("plain"); };
    EXPECT_THROW(panel->SetCaption("x"), std::runtime_error);

    // The batch was closed and the change event bound again: a picture change still rebuilds.
    panel->Fail = nullptr;
    // From here on, each change must still reach the image. This would fail if an earlier throw
    // had left a batch open or the picture's change handler unbound.
    panel->SetAutoSize(false);
    panel->SetBounds(0, 0, 30, 30);
    panel->Picture().Bitmap().Canvas().Brush().SetColor(clBlue);
    panel->Picture().Bitmap().Canvas().FillRect({ 0, 0, 10, 10 });
    // (15, 15) is the centre of the 30 x 30 control. The 10 x 10 picture, centred and now painted
    // blue, covers it.
    EXPECT_EQ(PixelOf(*panel->BtnImage(), 15, 15), clBlue);
}

TEST_F(ClearTest, DesignerShowsTheNormalImageAndIgnoresThePointer)
{
    TForm* form = MakeForm(200, 100);
    auto* button = new TClearButton(form);
    button->SetParent(form);
    button->SetLeft(10);
    button->SetTop(10);
    button->SetPicture(BlockPicture(20, 12, { 0, 0, 20, 12 }, clRed).get());
    bool pressed = false;
    button->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { pressed = true; };
    // Designing is switched on before the first show, so the first image built is already the
    // designer's.
    button->SetDesigning(true);
    form->Show();
    Pump();
    const TPoint p = button->ClientToScreen({ 10, 10 });
    TestInput::MoveTo(p);
    // Hovering would normally show the hot image, but in the designer the picture's own red shows.
    EXPECT_EQ(ScreenPixel(p), ColorToPixelWord(clRed)) << "no hot image in the designer";
    TestInput::Press(mbLeft, p);
    // Mouse handlers are not called while designing.
    EXPECT_FALSE(pressed);
    // While the button is held, the pixel near the corner still shows the plain face colour.
    EXPECT_EQ(ScreenPixel(button->ClientToScreen({ 3, 3 })), ColorToPixelWord(ColorToRGB(clBtnFace)));
    TestInput::Release(mbLeft, p);
    // The grey image wins even here.
    button->SetEnabled(false);
    Pump();
    // Disabling greys the picture even in the designer, so the grey image wins over the designer's
    // normal image.
    EXPECT_EQ(ScreenPixel(p), ColorToPixelWord(GrayColor(clRed)));
}

TEST_F(ClearTest, RegisterFillsTheRegistryAndPublishesEachClassItsOwnProperties)
{
    // Registration must put in the exact class-info object, not an equal copy, so the test
    // compares addresses.
    EXPECT_EQ(FindClass("TClearButton"), &TClearButton::StaticClassInfo());
    EXPECT_EQ(FindClass("TClearPanel"), &TClearPanel::StaticClassInfo());

    const TPropertyTable& panel = PublishedProperties(TClearPanel::StaticClassInfo());
    const TPropertyTable& button = PublishedProperties(TClearButton::StaticClassInfo());
    const TPropertyTable& base = PublishedProperties(TClearControl::StaticClassInfo());
    struct TCase {
        const char* name;
        bool onPanel, onButton;
    };
    // Each entry states whether the panel table and the button table publish that name. Options is
    // published by neither class, and the last four names are shared by both.
    const TCase cases[] = { { "Align", true, false }, { "Anchors", false, true }, { "BorderStyle", false, true },
        { "ChildGraphicsTrans", true, false }, { "Color", false, true }, { "FormTrans", true, false },
        { "LightColor", false, true }, { "ParentDrag", true, false }, { "ShadowColor", false, true }, { "Style", false, true },
        { "Options", false, false }, { "TransparentColor", true, true }, { "OnMouseEnter", true, true }, { "Picture", true, true } };
    for (const TCase& c : cases) {
        EXPECT_EQ(panel.Find(c.name) != nullptr, c.onPanel) << c.name;
        EXPECT_EQ(button.Find(c.name) != nullptr, c.onButton) << c.name;
    }
    // ChildGraphicsTrans belongs to the panel class alone and is not inherited from the base.
    EXPECT_EQ(base.Find("ChildGraphicsTrans"), nullptr);

    // Declared defaults; none means the value is always stored.
    EXPECT_FALSE(panel.Find("ChildGraphicsTrans")->HasDefault());
    EXPECT_FALSE(panel.Find("FormTrans")->HasDefault());
    EXPECT_FALSE(button.Find("Style")->HasDefault());
    EXPECT_EQ(button.Find("Color")->OrdinalDefault, static_cast<long long>(clBtnFace));
    EXPECT_EQ(panel.Find("HotLightDepth")->OrdinalDefault, 128);
    EXPECT_EQ(panel.Find("TransparentColor")->OrdinalDefault, 0x00FF00FF);
    // These defaults are the same in all three tables, so the base's declarations are what both
    // subclasses publish.
    for (const TPropertyTable* t : { &base, &panel, &button }) {
        EXPECT_EQ(t->Find("Width")->OrdinalDefault, 260);
        EXPECT_EQ(t->Find("Height")->OrdinalDefault, 48);
        EXPECT_EQ(t->Find("ParentColor")->OrdinalDefault, 0);
        EXPECT_EQ(t->Find("ParentFont")->OrdinalDefault, 0);
        EXPECT_EQ(t->Find("Cursor")->OrdinalDefault, crDefault);
        EXPECT_EQ(t->Find("Visible")->OrdinalDefault, 1);
    }
}

TEST_F(ClearTest, APanelReadFromADescription)
{
    TForm* form = MakeForm(600, 600);
    form->SetName("Form1");
    ReadRootComponent(form, R"(object Form1: TForm
  object ClearPanel1: TClearPanel
    Left = 0
    Top = 0
    Width = 600
    Height = 600
    Align = alClient
    AutoSize = False
    CaptionLeft = 0
    CaptionTop = 0
    ChildGraphicsTrans = True
    FormTrans = False
    HotTrack = False
    HotLightDepth = 0
    ParentDrag = False
    ShowHint = False
    ParentShowHint = False
    ParentFont = True
    object Image3: TImage
      Left = 0
      Top = 0
      Width = 600
      Height = 600
      Align = alClient
      Stretch = True
    end
  end
end
)");
    auto* panel = dynamic_cast<TClearPanel*>(form->FindComponent("ClearPanel1"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Parent(), form);
    EXPECT_FALSE(panel->AutoSize());
    EXPECT_FALSE(panel->HotTrack());
    EXPECT_EQ(panel->HotLightDepth(), 0);
    EXPECT_TRUE(panel->ChildGraphicsTrans());
    EXPECT_FALSE(panel->FormTrans());
    EXPECT_EQ(panel->CaptionLeft(), 0);
    // Caption is absent from the description, so it stays empty.
    EXPECT_EQ(panel->Caption(), "");
    // Style is absent from the description, so the panel keeps the sbsImage value it was
    // constructed with.
    EXPECT_EQ(panel->Style(), sbsImage);
    EXPECT_EQ(panel->Width(), 600);
    EXPECT_EQ(panel->ControlCount(), 1);

    // Written back, the values without a declared default are there even when false.
    const std::string written = WriteRootComponent(form);
    EXPECT_NE(written.find("FormTrans = False"), std::string::npos) << written;
    EXPECT_NE(written.find("ParentDrag = False"), std::string::npos) << written;
    // HotLightDepth has a declared default of 128, so 0 differs from it and is written.
    EXPECT_NE(written.find("HotLightDepth = 0"), std::string::npos) << written;
    // The panel does not publish Style, so no Style line may appear anywhere in the written text.
    EXPECT_EQ(written.find(" Style = "), std::string::npos) << written;
}

namespace {

// A graphic control that counts its paints.
class TCountingGraphic : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    int Paints = 0;

protected:
    // Paint only counts; nothing is drawn, because the test needs only the number of paint calls.
    void Paint() override { ++Paints; }
};

} // namespace

// The control draws its image and leaves its graphic children to the paint handler, which paints
// each of them once.
TEST_F(ClearTest, AGraphicChildIsPaintedOncePerPaint)
{
    TForm* form = MakeForm(100, 100);
    auto* panel = new TClearPanel(form);
    panel->SetAutoSize(false);
    panel->SetBounds(0, 0, 60, 60);
    panel->SetParent(form);
    auto* child = new TCountingGraphic(form);
    child->SetBounds(5, 5, 20, 20);
    child->SetParent(panel);
    form->Show();
    Pump();
    // Both settings are checked, since hot tracking may take a different paint path.
    for (bool hot : { false, true }) {
        panel->SetHotTrack(hot);
        Pump();
        // The counter is reset after pumping, so only the forced paint below is counted.
        child->Paints = 0;
        panel->Invalidate();
        // Update paints the invalidated area at once, so the count is final when it is checked.
        panel->Update();
        // Exactly one paint is expected, so the child must not be painted again by the control's
        // own drawing.
        EXPECT_EQ(child->Paints, 1) << (hot ? "hot tracking" : "no hot tracking");
    }
}
