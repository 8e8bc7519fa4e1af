// A shine button with every published property through a form description and back, and the
// declared defaults against a fresh button.

#include "ShineFixture.h"

#include "platform/streaming/DescriptionReader.h"
#include "platform/streaming/DescriptionWriter.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Menus.h"
#include "platform/ui/SizeConstraints.h"
#include "support/HandlerForm.h"
#include "support/PublishedDefaults.h"

namespace {

// Every property of the button away from its default, the links to a menu and an action among them.
const char* const FullDescription = R"(object KitForm: THandlerForm
  object Act: TAction
    Caption = 'Run'
    OnExecute = Notify
  end
  object Menu: TPopupMenu
    OnPopup = Notify
    object Item1: TMenuItem
      Caption = 'One'
      OnClick = Notify
    end
  end
  object Btn: TShineSpeedButton
    Tag = 7
    Left = 10
    Top = 20
    Width = 90
    Height = 40
    Cursor = -21
    Hint = 'tip'
    HelpType = htKeyword
    HelpKeyword = 'kw'
    HelpContext = 5
    GroupIndex = 3
    Down = True
    ClickDownHook = True
    AccelCharDown = True
    FrameType = ftEnclosedFrame
    Transparent = True
    ActiveFrame = False
    UpFrame = False
    DownFrame = False
    ActiveImage = aiXorLight
    DisabledImage = diGrayscale
    DisabledHighlight = clRed
    DisabledShadow = clBlue
    Colors.Highlight = clLime
    Colors.Shadow = clGray
    Colors.DarkShadow = clBlack
    Colors.GradColor = clYellow
    Colors.GradVertical = True
    Colors.Gradation = True
    Colors.Color = clAqua
    PressedColors.Color = clNavy
    ShineColor = clFuchsia
    Font.Color = clMaroon
    Font.Height = -15
    Font.Style = [fsBold]
    FontHighlight = clWhite
    FontShadow = clGray
    ActiveFont.Color = clRed
    ActiveFont.Height = -13
    AllowAllUp = True
    Layout = blGlyphTop
    Margin = 2
    Spacing = 6
    OnMouseEnter = Move
    OnMouseLeave = Move
    Action = Act
    Align = alBottom
    Anchors = [akLeft, akTop, akRight]
    BiDiMode = bdRightToLeft
    Caption = 'Run'
    Constraints.MaxWidth = 500
    Constraints.MinHeight = 30
    ParentBiDiMode = False
    ParentShowHint = False
    ShowHint = True
    Visible = False
    OnClick = Notify
    OnDblClick = Notify
    OnMouseDown = Mouse
    OnMouseMove = Move
    OnMouseUp = Mouse
  end
end
)";

// Each test registers the button class before it reads any description.
class ShineDescriptionTest : public ShineTest {
protected:
    void SetUp() override
    {
        ShineTest::SetUp();
        ShineSpdBtn::Register();
    }
};

} // namespace

TEST_F(ShineDescriptionTest, EveryPublishedPropertyIsWrittenAndReadBackToTheSameText)
{
    // The root is a THandlerForm, the class the description's first line names.
    auto* form = new THandlerForm(Application);
    ReadRootComponent(form, FullDescription);
    auto* button = dynamic_cast<TShineSpeedButton*>(form->FindComponent("Btn"));
    ASSERT_NE(button, nullptr);
    const std::map<char, std::uint32_t> legend { { '.', 0x808000 }, { 'r', 0xFF0000 }, { 'w', 0xFFFFFF } };
    const std::vector<std::string> glyph { "r..w", ".rw.", ".wr.", "w..r" };
    // The description has no glyph, so one is set here before writing and then has to come back
    // from the written text.
    button->SetGlyph(MakeGlyph(glyph, legend).get());

    const std::string written = WriteRootComponent(form);
    // A property counts as written if it appears at the children's four-space indent, either as
    // "Name = " or as a nested "Name." line such as Colors.Shadow.
    for (const TPropertyInfo& p : PublishedProperties(TShineSpeedButton::StaticClassInfo())) {
        if (std::string(p.Name) == "Enabled") // an action's Enabled, true here, is not stored
            continue;
        EXPECT_TRUE(written.find("\n    " + std::string(p.Name) + " = ") != std::string::npos
            || written.find("\n    " + std::string(p.Name) + ".") != std::string::npos)
            << p.Name << " is missing from\n" << written;
    }

    auto* again = new THandlerForm(Application);
    ReadRootComponent(again, written);
    // Reading the written text and writing it again has to give the same text.
    EXPECT_EQ(WriteRootComponent(again), written);

    // What was read is linked and alive, not only text.
    auto* read = dynamic_cast<TShineSpeedButton*>(again->FindComponent("Btn"));
    ASSERT_NE(read, nullptr);
    // The Action line is resolved to the Act object on the new form, not kept as a name.
    EXPECT_EQ(read->Action(), again->FindComponent("Act"));
    EXPECT_EQ(read->PopupMenu(), nullptr) << "the button publishes no popup menu";
    EXPECT_EQ(read->Constraints().MaxWidth(), 500);
    EXPECT_EQ(read->Height(), 40);
    EXPECT_EQ(read->BiDiMode(), bdRightToLeft);
    // The glyph comes back pixel for pixel through the legend.
    EXPECT_EQ(Picture(read->Glyph(), legend), glyph);
    EXPECT_STREQ(read->OnClick.MethodName(), "Notify");
    EXPECT_STREQ(read->OnMouseEnter().MethodName(), "Move");
    auto* menu = dynamic_cast<TPopupMenu*>(again->FindComponent("Menu"));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->Items().Count(), 1);
    EXPECT_EQ(menu->Items().Items(0)->Caption(), "One");
}

TEST_F(ShineDescriptionTest, EveryDeclaredDefaultIsWhatANewObjectHolds)
{
    TShineSpeedButton button(nullptr);
    // DefaultsDifferingFrom lists properties whose declared default differs from the new object's
    // value; both the button and a standalone colour set must give an empty list.
    EXPECT_EQ(DefaultsDifferingFrom(button), std::vector<std::string> {});
    TShineBtnColors colors;
    EXPECT_EQ(DefaultsDifferingFrom(colors), std::vector<std::string> {});
}
