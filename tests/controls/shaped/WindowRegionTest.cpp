// Window regions: what a control's region is made of, when it is computed and where it goes.

#include "ClearFixture.h"

#include "platform/ui/StdCtrls.h"

using namespace ClearTesting;

namespace {

// Each test reads the region back from the window handle with RegionOf and builds the expected one
// from the ring's own bitmap with RingPixels, so the shape the window actually carries is compared
// against the picture.
class WindowRegionTest : public ClearTest {
protected:
    // A 100 x 100 tool window with a shaped 60 x 60 panel at (10, 10) holding a 40 x 40 ring
    // image at (5, 5).
    void SetUp() override
    {
        ClearTest::SetUp();
        Form = MakeForm(100, 100);
        Panel = new TClearPanel(Form);
        Panel->SetName("Panel");
        // AutoSize is turned off before SetBounds so the panel keeps its 60 x 60 size, which the
        // clipping test below depends on.
        Panel->SetAutoSize(false);
        Panel->SetBounds(10, 10, 60, 60);
        // With this flag set, a graphic child adds only its non-key pixels; the test that clears
        // it gets the child's whole rectangle instead.
        Panel->SetChildGraphicsTrans(true);
        Panel->SetParent(Form);
        Ring = new TImage(Form);
        Ring->SetBounds(5, 5, 40, 40);
        // The picture is made at the image's own 40 x 40 size, so its pixels map one to one onto
        // the image.
        Ring->SetPicture(RingPicture(40, 6).get());
        Ring->SetParent(Panel);
    }
    void ShowAndSettle()
    {
        Form->Show();
        // Region requests run when pumped, so tests compare only after this.
        Pump();
    }
    TRegion RegionOf(TWinControl* control) const
    {
        std::optional<TRegion> r = GetWindowRgn(control->Handle());
        // A window without a region gives an empty optional, which becomes an empty TRegion here;
        // tests that must tell "no region" apart call GetWindowRgn directly.
        return r ? *r : TRegion();
    }
    TRegion RingPixels() const
    {
        // Pixels of the key colour Magenta are dropped, and the rest are offset by (5, 5), the
        // image's place in the panel, to give panel client coordinates.
        return NonKeyPixels(static_cast<TBitmap&>(*Ring->Picture().Graphic()), Magenta, { 5, 5 });
    }

    TForm* Form = nullptr;
    TClearPanel* Panel = nullptr;
    TImage* Ring = nullptr;
};

} // namespace

TEST_F(WindowRegionTest, GraphicChildrenGiveExactlyTheirNonKeyPixels)
{
    // This image has no picture, covers the whole panel and is added last, so it lies over the
    // ring.
    auto* empty = new TImage(Form);
    empty->SetBounds(0, 0, 60, 60);
    empty->SetParent(Panel);
    ShowAndSettle();
    EXPECT_EQ(RegionOf(Panel), RingPixels()) << "an image without a picture on top adds nothing";

    // New content in a child is not a reason to recompute...
    empty->Canvas().Brush().SetColor(clBlue);
    empty->Canvas().FillRect({ 0, 0, 60, 60 });
    // Pumping alone does not start a new computation, so the region still shows only the ring.
    Pump();
    EXPECT_EQ(RegionOf(Panel), RingPixels());
    // ...but the next request sees it.
    Panel->UpdateRgn();
    Pump();
    // The fill leaves no key pixel in the 60 x 60 image, so its whole rectangle, which covers the
    // ring, becomes the region.
    EXPECT_EQ(RegionOf(Panel), TRegion({ 0, 0, 60, 60 }));
}

TEST_F(WindowRegionTest, WithoutChildGraphicsTransAGraphicChildGivesItsRectangle)
{
    ShowAndSettle();
    Panel->SetChildGraphicsTrans(false);
    // Changing the flag is enough to recompute, with no UpdateRgn call.
    Pump();
    // The image at (5, 5) with size 40 gives the rectangle from 5 to 45 on each axis.
    EXPECT_EQ(RegionOf(Panel), TRegion({ 5, 5, 45, 45 }));
}

TEST_F(WindowRegionTest, WindowedChildrenGiveTheirRegionOrRectangleAndHiddenOnesNothing)
{
    auto* plain = new TPanel(Form);
    plain->SetBounds(48, 0, 10, 10);
    plain->SetParent(Panel);
    auto* shaped = new TPanel(Form);
    shaped->SetBounds(48, 40, 10, 10);
    shaped->SetParent(Panel);
    auto* hidden = new TButton(Form);
    hidden->SetBounds(0, 50, 20, 10);
    hidden->SetVisible(false);
    hidden->SetParent(Panel);
    ShowAndSettle();
    // The child's region {2, 3, 4, 5} is in the child's own coordinates; the explicit UpdateRgn
    // then asks the panel to recompute.
    SetWindowRgn(shaped->Handle(), TRegion({ 2, 3, 4, 5 }), true);
    Panel->UpdateRgn();
    Pump();
    TRegion expected = RingPixels();
    // The plain child at (48, 0), 10 wide and 10 high, adds its rectangle 48..58 by 0..10.
    expected.UnionRect({ 48, 0, 58, 10 });
    // The shaped child's {2, 3, 4, 5} offset by its position (48, 40) gives {50, 43, 52, 45}; the
    // hidden button adds nothing.
    expected.UnionRect({ 50, 43, 52, 45 });
    EXPECT_EQ(RegionOf(Panel), expected);
}

TEST_F(WindowRegionTest, NothingVisibleGivesOneFarAwayPixel)
{
    Ring->SetVisible(false);
    ShowAndSettle();
    // With no visible child, the region is a single pixel at (-3000, -3000) rather than an empty
    // region.
    EXPECT_EQ(RegionOf(Panel), TRegion({ -3000, -3000, -2999, -2999 }));
    EXPECT_EQ(WindowFromPoint(Panel->ClientToScreen({ 30, 30 })), Form->Handle()) << "the panel cannot be hit";
}

TEST_F(WindowRegionTest, AChildLargerThanThePanelIsScannedWithinThePanel)
{
    // At (-10, 30) and 100 wide and high, the ring spans x -10..90 and y 30..130, so it goes past
    // the panel on three sides.
    Ring->SetBounds(-10, 30, 100, 100);
    Ring->SetPicture(BlockPicture(100, 100, { 0, 0, 100, 100 }, clBlack).get());
    ShowAndSettle();
    // The fully black block is clipped to the panel's 0..60 on each axis, leaving x 0..60 and y
    // 30..60.
    EXPECT_EQ(RegionOf(Panel), TRegion({ 0, 30, 60, 60 }));
}

TEST_F(WindowRegionTest, APanelOffScreenGetsItsRegionOnceWhenShown)
{
    // Made, resized and asked for while its form is not shown: nothing is computed yet.
    Form->HandleNeeded();
    // The panel has a handle here, so the missing region below comes from the form being hidden,
    // not from the panel lacking a window.
    ASSERT_TRUE(Panel->HandleAllocated());
    Panel->SetBounds(10, 10, 50, 50);
    Panel->UpdateRgn();
    Pump();
    // RegionCount is keyed by the name set in SetUp.
    EXPECT_EQ(RegionCount("Panel"), 0);
    EXPECT_FALSE(GetWindowRgn(Panel->Handle()).has_value());
    // It comes on screen with its region, computed once.
    ShowAndSettle();
    // The resize and the request made while hidden together lead to exactly one computation once
    // shown.
    EXPECT_EQ(RegionCount("Panel"), 1);
    EXPECT_EQ(RegionOf(Panel), RingPixels());
}

TEST_F(WindowRegionTest, QueuedRequestsComputeOnce)
{
    ShowAndSettle();
    // The count is taken after settling, so computations from showing the form are left out.
    const int before = RegionCount("Panel");
    for (int i = 0; i < 3; ++i)
        Panel->UpdateRgn();
    Pump();
    // Three requests queued before one pump collapse into one computation.
    EXPECT_EQ(RegionCount("Panel"), before + 1);
}

TEST_F(WindowRegionTest, ARemovedChildIsLeftOut)
{
    ShowAndSettle();
    Ring->SetParent(nullptr);
    Pump();
    EXPECT_EQ(RegionOf(Panel), TRegion({ -3000, -3000, -2999, -2999 }));
    // Putting the child back recomputes with no UpdateRgn call.
    Ring->SetParent(Panel);
    Pump();
    EXPECT_EQ(RegionOf(Panel), RingPixels());
}

TEST_F(WindowRegionTest, RequestsInsideABatchBeepAndChildrenOfABatchedParentWait)
{
    ShowAndSettle();
    Panel->BeginUpdate();
    Panel->UpdateRgn();
    // The count is taken before pumping, so any computation the request set off would show in the
    // check below.
    const int regions = RegionCount("Panel");
    Pump();
    EXPECT_EQ(BeepCount(), 1);
    EXPECT_EQ(RegionCount("Panel"), regions);

    // A child rebuilding while its shaped parent is batched leaves its own region alone.
    auto* button = new TClearButton(Form);
    button->SetName("Inner");
    button->SetParent(Panel);
    // The button gets its window first, so the caption change below has a window to rebuild.
    button->HandleNeeded();
    const int inner = RegionCount("Inner");
    button->SetCaption("x");
    EXPECT_EQ(RegionCount("Inner"), inner);
    // This closes the batch opened at the start of the test.
    Panel->EndUpdate();
}

TEST_F(WindowRegionTest, ANestedShapedControlMakesItsShapedParentRecompute)
{
    ShowAndSettle();
    auto* button = new TClearButton(Form);
    button->SetName("Inner");
    button->SetParent(Panel);
    button->SetAutoSize(false);
    button->SetBounds(30, 40, 24, 16);
    // An 8 x 4 block filled entirely with red is the button's picture.
    button->SetPicture(BlockPicture(8, 4, { 0, 0, 8, 4 }, clRed).get());
    Pump();
    const TRegion inner = RegionOf(button);
    // The region on the button's window is the one the button reports through BtnRgn.
    ASSERT_EQ(inner, *button->BtnRgn());
    TRegion expected = RingPixels();
    // The button's region is offset by its position (30, 40) in the panel; adding the button with
    // no UpdateRgn call was enough for the panel to include it.
    expected.Union(inner.Offsetted(30, 40));
    EXPECT_EQ(RegionOf(Panel), expected);
}

TEST_F(WindowRegionTest, FormTransShapesTheFormInItsWindowCoordinates)
{
    Panel->SetFormTrans(true);
    ShowAndSettle();
    // The panel's client origin lies at (3 + 10, 22 + 10) from the form's outer corner.
    const TPoint origin = Panel->ClientOrigin() - TPoint { Form->Left(), Form->Top() };
    ASSERT_EQ(origin, (TPoint { ToolWindowBorder + 10, ToolWindowBorder + ToolWindowCaption + 10 }));
    EXPECT_EQ(RegionOf(Panel), RingPixels());
    // The form's region is the ring offset by the panel's client origin, so the ring's corner at
    // panel (5, 5) lands at (18, 37) in the form's window.
    EXPECT_EQ(RegionOf(Form), RingPixels().Offsetted(origin.X, origin.Y));
    // The caption bar is gone from the screen; the ring shows.
    const TPoint ringTop = Panel->ClientToScreen({ 25, 6 });
    EXPECT_EQ(WindowFromPoint(ringTop), Panel->Handle());
    // The point (50, 5) from the form's outer corner lies in the caption bar, outside the form's
    // region, so no window is hit there.
    EXPECT_EQ(WindowFromPoint({ Form->Left() + 50, Form->Top() + 5 }), 0u);

    Panel->SetFormTrans(false);
    // Turning the option off removes the form's region at once, with no pump.
    EXPECT_FALSE(GetWindowRgn(Form->Handle()).has_value());
}

TEST_F(WindowRegionTest, DesignerShowsTheShapeOnlyWithTransAtDesigning)
{
    Panel->SetDesigning(true);
    // The region is cleared first, so a region found later can only have been set by this test.
    SetWindowRgn(Panel->Handle(), std::nullopt, false);
    ShowAndSettle();
    Panel->UpdateRgn();
    Pump();
    EXPECT_FALSE(GetWindowRgn(Panel->Handle()).has_value());
    Panel->SetOptions(Panel->Options() + TTransImgOptions { sioTransAtDesigning });
    // Adding the option installs the ring region right away, with no pump or UpdateRgn.
    EXPECT_EQ(RegionOf(Panel), RingPixels());
}
