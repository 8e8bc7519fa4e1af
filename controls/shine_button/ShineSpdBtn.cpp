#include "controls/shine_button/ShineSpdBtn.h"

#include "controls/shine_button/ShineGlyphEffects.h"
#include "controls/shine_button/ShineLayout.h"

#include "platform/base/ScopeExit.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/RasterOps.h"
#include "platform/graphics/TextDraw.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/WindowSystem.h"

#include <algorithm>
#include <cstdint>

PK_CLASS_IMPL(TShineSpeedButton, TGraphicControl, &CreateComponent<TShineSpeedButton>)

namespace {

// Where the mask is white the destination takes the brush, where it is black it stays:
// ((destination xor brush) and source) xor destination.
constexpr std::uint32_t MaskBrushRop = 0x00E20746;

constexpr unsigned CaptionFlags = DT_CENTER | DT_VCENTER;

bool IsDownState(TShineButtonState s) { return s == stDownActive || s == stDown; }
bool IsActiveState(TShineButtonState s) { return s == stDownActive || s == stUpActive; }

// The gradient entry i of 256: each channel from a to b, truncating toward zero.
std::uint32_t GradientEntry(std::uint32_t a, std::uint32_t b, int i)
{
    return ShineGlyph::PerChannel(a, b, [i](int from, int to) { return from + (to - from) * i / 255; });
}

void DrawCaption(TCanvas& canvas, const AnsiString& caption, const TRect& rect)
{
    TRect r = rect;
    HDC dc = canvas.Handle();
    DrawTextDC(*dc, canvas.Font().Spec(), canvas.Font().Color(), caption, r, CaptionFlags);
}

// The edge mask onto the canvas at pos: white bits take the colour, black bits leave the canvas.
void DrawMask(TCanvas& canvas, TBitmap& mask, TPoint pos, TColor color)
{
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(color);
    HDC dc = canvas.Handle();
    dc->BrushColor = ColorToRGB(color);
    // A one-bit source gives the text colour for its 0 bits and the background colour for its 1
    // bits: black and white make the white bits all ones.
    dc->TextColor = clBlack;
    dc->BkColor = clWhite;
    BitBlt(dc, pos.X, pos.Y, mask.Width(), mask.Height(), mask.Canvas().Handle(), 0, 0, MaskBrushRop);
}

} // namespace

namespace ShineSpdBtn {

std::uint32_t ColorToPixel(TColor Color)
{
    return ColorToPixelWord(ColorToRGB(Color) & 0xFFFFFF);
}

TShiftState CurrentShiftState()
{
    // The keys and buttons as they stand now; the double-click member is never there.
    return CurrentKeyShiftState();
}

} // namespace ShineSpdBtn

// ---------------------------------------------------------------------------------------------
// Construction and properties

TShineSpeedButton::TShineSpeedButton(TComponent* AOwner)
    : TGraphicControl(AOwner)
{
    // Exactly these: no click events of the platform (the button raises Click and OnDblClick
    // itself) and no caption taken from the name.
    SetControlStyle({ csCaptureMouse, csOpaque, csDoubleClicks });

    // The up set keeps a set's own face colour; the pressed one's is set before the binding, so
    // construction notifies nobody.
    FColors = std::make_unique<TShineBtnColors>();
    FColors->OnChange = TNotifyEvent(this, &TShineSpeedButton::FontsAndColorsOnChange);
    FPressedColors = std::make_unique<TShineBtnColors>();
    FPressedColors->SetColor(ShineDefault::PressedColor);
    FPressedColors->OnChange = TNotifyEvent(this, &TShineSpeedButton::FontsAndColorsOnChange);

    FFont = std::make_unique<TFont>();
    FFont->SetColor(clBtnText);
    FFont->OnChange = TNotifyEvent(this, &TShineSpeedButton::FontsAndColorsOnChange);
    FActiveFont = std::make_unique<TFont>();
    FActiveFont->SetColor(clHighlight);
    FActiveFont->OnChange = TNotifyEvent(this, &TShineSpeedButton::FontsAndColorsOnChange);

    // The transparent colour is set after the binding: that change already brings the empty
    // Glyph to the form it is always held in.
    FGlyph = std::make_unique<TBitmap>();
    FGlyph->OnChange = TNotifyEvent(this, &TShineSpeedButton::GlyphOnChange);
    FGlyph->SetTransparentColor(clOlive);

    SetWidth(25);
    SetHeight(25);
    SetCaption("");

    FActiveButtonTimer = new TTimer(this);
    FActiveButtonTimer->SetInterval(200);
    FActiveButtonTimer->SetEnabled(false);
    FActiveButtonTimer->SetOnTimer(TNotifyEvent(this, &TShineSpeedButton::ActiveButtonTimerOnTimer));
}

TShineSpeedButton::~TShineSpeedButton()
{
    // The timer goes first, so that no tick can reach a button that is half gone.
    delete FActiveButtonTimer;
    FActiveButtonTimer = nullptr;
    FGlyph.reset();
    FColors.reset();
    FPressedColors.reset();
    FFont.reset();
    FActiveFont.reset();
}

void TShineSpeedButton::Loaded()
{
    // Every stored property has gone through its setter already; loading adds nothing.
    TGraphicControl::Loaded();
}

void TShineSpeedButton::FontsAndColorsOnChange(TObject*)
{
    Invalidate();
}

void TShineSpeedButton::SetClickDownHook(bool Value)
{
    if (Value == FClickDownHook)
        return;
    FClickDownHook = Value;
    Invalidate();
}

void TShineSpeedButton::SetAccelCharDown(bool Value)
{
    if (Value == FAccelCharDown)
        return;
    FAccelCharDown = Value;
    Invalidate();
}

void TShineSpeedButton::SetFrameType(TFrameType Value)
{
    if (Value == FFrameType)
        return;
    FFrameType = Value;
    Invalidate();
}

void TShineSpeedButton::SetTransparent(bool Value)
{
    if (Value == FTransparent)
        return;
    FTransparent = Value;
    TControlStyle style = ControlStyle();
    if (Value)
        style.Exclude(csOpaque);
    else
        style.Include(csOpaque);
    SetControlStyle(style);
    Invalidate();
}

void TShineSpeedButton::SetActiveFrame(bool Value)
{
    if (Value == FActiveFrame)
        return;
    FActiveFrame = Value;
    Invalidate();
}

void TShineSpeedButton::SetUpFrame(bool Value)
{
    if (Value == FUpFrame)
        return;
    FUpFrame = Value;
    Invalidate();
}

void TShineSpeedButton::SetDownFrame(bool Value)
{
    if (Value == FDownFrame)
        return;
    FDownFrame = Value;
    Invalidate();
}

void TShineSpeedButton::SetActiveImage(TActiveImageType Value)
{
    if (Value == FActiveImage)
        return;
    FActiveImage = Value;
    Invalidate();
}

void TShineSpeedButton::SetDisabledImage(TDisabledImageType Value)
{
    if (Value == FDisabledImage)
        return;
    FDisabledImage = Value;
    Invalidate();
}

void TShineSpeedButton::SetDisabledHighlight(TColor Value)
{
    if (Value == FDisabledHighlight)
        return;
    FDisabledHighlight = Value;
    Invalidate();
}

void TShineSpeedButton::SetDisabledShadow(TColor Value)
{
    if (Value == FDisabledShadow)
        return;
    FDisabledShadow = Value;
    Invalidate();
}

void TShineSpeedButton::SetColors(const TShineBtnColors* Value)
{
    // The set's own notification repaints.
    FColors->Assign(Value);
}

void TShineSpeedButton::SetPressedColors(const TShineBtnColors* Value)
{
    FPressedColors->Assign(Value);
}

void TShineSpeedButton::SetShineColor(TColor Value)
{
    if (Value == FShineColor)
        return;
    FShineColor = Value;
    Invalidate();
}

void TShineSpeedButton::SetFont(const TFont* Value)
{
    if (!Value)
        return;
    FFont->Assign(Value);
    Invalidate();
}

void TShineSpeedButton::SetFontHighlight(TColor Value)
{
    FFontHighlight = Value;
    Invalidate();
}

void TShineSpeedButton::SetFontShadow(TColor Value)
{
    FFontShadow = Value;
    Invalidate();
}

void TShineSpeedButton::SetActiveFont(const TFont* Value)
{
    if (!Value)
        return;
    FActiveFont->Assign(Value);
    Invalidate();
}

void TShineSpeedButton::SetLayout(TButtonLayout Value)
{
    if (Value == FLayout)
        return;
    FLayout = Value;
    Invalidate();
}

void TShineSpeedButton::SetMargin(int Value)
{
    if (Value == FMargin)
        return;
    FMargin = Value;
    Invalidate();
}

void TShineSpeedButton::SetSpacing(int Value)
{
    if (Value == FSpacing)
        return;
    FSpacing = Value;
    Invalidate();
}

// ---------------------------------------------------------------------------------------------
// The Glyph and the state glyph

void TShineSpeedButton::SetGlyph(const TBitmap* Value)
{
    // The copy is one change of ours, not a string of the bitmap's own notifications.
    FGlyph->OnChange = nullptr;
    {
        TScopeExit rebind([this] { FGlyph->OnChange = TNotifyEvent(this, &TShineSpeedButton::GlyphOnChange); });
        if (Value) {
            FGlyph->Assign(Value);
        } else {
            FGlyph->Assign(nullptr);
            FGlyph->SetWidth(0);
            FGlyph->SetHeight(0);
        }
    }
    if (Value)
        GlyphOnChange(FGlyph.get());
    Invalidate();
}

void TShineSpeedButton::GlyphOnChange(TObject*)
{
    // Each conversion reports a change and so comes back here; the inner run finds nothing left
    // to convert.
    FGlyph->SetHandleType(bmDIB);
    FGlyph->SetPixelFormat(pf32bit);
    Invalidate();
}

std::unique_ptr<TBitmap> TShineSpeedButton::CreateStateGlyph() const
{
    if (FGlyph->Empty())
        return nullptr;
    auto copy = std::make_unique<TBitmap>();
    copy->Assign(FGlyph.get());
    copy->SetPixelFormat(pf32bit);
    // The Glyph is kept at 32 bits by its notification; should its pixels have been replaced
    // behind it, the converted copy's pixels stand in as the source.
    TDibImage converted;
    const TDibImage* image = &FGlyph->Image();
    if (image->BitsPerPixel != 32) {
        converted = copy->Image();
        image = &converted;
    }
    // The bottom-left pixel is the glyph's background.
    const std::uint32_t key = image->GetPixelWord(0, image->Height - 1);
    TDibImage& out = copy->Image();

    bool mask = false;
    switch (FState) {
    case stDownActive:
    case stUpActive:
        ShineGlyph::ApplyActiveImage(FActiveImage, *image, key, out, ShineSpdBtn::ColorToPixel(FShineColor));
        break;
    case stDown:
    case stUp:
        break;
    case stDisabled:
        if (FDisabledImage == diDefault) {
            mask = true;
            TCanvas& c = copy->Canvas();
            c.Brush().SetStyle(bsSolid);
            c.Brush().SetColor(clBlack);
            c.FillRect(c.ClipRect());
            ShineGlyph::EdgeMask(*image, out);
        } else {
            ShineGlyph::ApplyDisabledImage(FDisabledImage, *image, key, out, ShineSpdBtn::ColorToPixel(FColors->Color()));
        }
        break;
    }

    if (mask) {
        // Kept at one bit: it is transferred through the brush, never drawn through a key colour,
        // and a one-bit source maps its bits through the destination's text and background colours.
        copy->SetPalette({ 0x000000, 0xFFFFFF });
        copy->SetPixelFormat(pf1bit);
        copy->SetTransparent(true);
        copy->SetTransparentColor(clBlack);
        return copy;
    }
    copy->SetPixelFormat(pfDevice);
    copy->SetTransparent(true);
    copy->SetTransparentColor(copy->Canvas().Pixels(0, copy->Height() - 1));
    return copy;
}

// ---------------------------------------------------------------------------------------------
// Drawing

void TShineSpeedButton::Paint()
{
    if (!Enabled()) {
        FState = stDisabled;
        FDragging = false;
    }
    if (FTransparent) {
        BackDraw(Canvas());
        ImageDraw(Canvas());
        FrameDraw(Canvas());
        return;
    }
    // Composed off-screen, the button reaches the screen in one copy, never half drawn.
    TBitmap offscreen;
    offscreen.SetSize(Width(), Height());
    BackDraw(offscreen.Canvas());
    ImageDraw(offscreen.Canvas());
    FrameDraw(offscreen.Canvas());
    Canvas().Draw(0, 0, offscreen);
}

void TShineSpeedButton::BackDraw(TCanvas& ACanvas)
{
    if (FTransparent)
        return;
    const TShineBtnColors& set = IsDownState(FState) ? *FPressedColors : *FColors;
    TRect client = ClientRect();
    if (!set.Gradation()) {
        ACanvas.Brush().SetStyle(bsSolid);
        ACanvas.Brush().SetColor(set.Color());
        ACanvas.FillRect(client);
        return;
    }
    // A strip of 256 entries stretched over the face, never drawn pixel by pixel.
    TBitmap strip;
    strip.SetPixelFormat(pf32bit);
    bool vertical = set.GradVertical();
    strip.SetSize(vertical ? 1 : 256, vertical ? 256 : 1);
    std::uint32_t from = ShineSpdBtn::ColorToPixel(set.Color());
    std::uint32_t to = ShineSpdBtn::ColorToPixel(set.GradColor());
    for (int i = 0; i < 256; ++i) {
        std::uint32_t entry = GradientEntry(from, to, i);
        if (vertical)
            strip.Image().SetPixelWord(0, i, entry);
        else
            strip.Image().SetPixelWord(i, 0, entry);
    }
    ACanvas.StretchDraw(client, strip);
}

void TShineSpeedButton::ImageDraw(TCanvas& ACanvas)
{
    const bool down = IsDownState(FState);
    ACanvas.SetFont(IsActiveState(FState) ? *FActiveFont : *FFont);
    std::unique_ptr<TBitmap> glyph = CreateStateGlyph();
    TPoint glyphPos;
    TRect textRect;
    CalcDrawPosition(ACanvas, glyphPos, textRect);

    if (glyph) {
        if (down)
            glyphPos = glyphPos + TPoint { 1, 1 };
        if (FState == stDisabled && FDisabledImage == diDefault) {
            DrawMask(ACanvas, *glyph, glyphPos + TPoint { 1, 1 }, FDisabledHighlight);
            DrawMask(ACanvas, *glyph, glyphPos, FDisabledShadow);
        } else {
            ACanvas.Brush().SetStyle(bsClear);
            ACanvas.Draw(glyphPos.X, glyphPos.Y, *glyph);
        }
        glyph.reset();
    }

    if (Caption().empty())
        return;
    if (down)
        textRect.Offset(1, 1);
    ACanvas.Brush().SetStyle(bsClear);
    TFont& font = ACanvas.Font();
    if (FState == stDisabled) {
        font.SetColor(FDisabledHighlight);
        DrawCaption(ACanvas, Caption(), textRect.Offsetted(1, 1));
        font.SetColor(FDisabledShadow);
        DrawCaption(ACanvas, Caption(), textRect);
        return;
    }
    TColor textColor = font.Color();
    if (FFontShadow != clNone) {
        font.SetColor(FFontShadow);
        DrawCaption(ACanvas, Caption(), textRect.Offsetted(1, 1));
    }
    if (FFontHighlight != clNone) {
        font.SetColor(FFontHighlight);
        DrawCaption(ACanvas, Caption(), textRect.Offsetted(-1, -1));
    }
    font.SetColor(textColor);
    DrawCaption(ACanvas, Caption(), textRect);
}

void TShineSpeedButton::CalcDrawPosition(TCanvas& ACanvas, TPoint& GlyphPos, TRect& TextRect)
{
    TRect measured { 0, 0, ClientWidth(), 0 };
    DrawTextDC(*ACanvas.Handle(), ACanvas.Font().Spec(), ACanvas.Font().Color(), Caption(), measured, DT_CALCRECT);
    TShineLayoutInput in;
    in.Client = { ClientWidth(), ClientHeight() };
    if (!FGlyph->Empty())
        in.Glyph = { FGlyph->Width(), FGlyph->Height() };
    in.Text = { measured.Width(), measured.Height() };
    in.HasCaption = !Caption().empty();
    in.Layout = FLayout;
    in.Margin = FMargin;
    in.Spacing = FSpacing;
    const TShineLayout out = ShineLayout(in);
    GlyphPos = out.Glyph;
    TextRect = out.Text;
}

void TShineSpeedButton::FrameDraw(TCanvas& ACanvas)
{
    ACanvas.Pen().SetStyle(psSolid);
    ACanvas.Pen().SetWidth(1);
    ACanvas.Pen().SetMode(pmCopy);
    bool drawn = false;
    switch (FState) {
    case stDownActive:
    case stUpActive:
        drawn = FActiveFrame;
        break;
    case stDown:
        drawn = FDownFrame;
        break;
    case stUp:
    case stDisabled:
        drawn = FUpFrame;
        break;
    }
    if (!drawn)
        return;

    const int w = Width();
    const int h = Height();
    // Every line stops before its end point, so the far corners keep what lies below them.
    auto line = [&ACanvas](TColor color, int x1, int y1, int x2, int y2) {
        ACanvas.Pen().SetColor(color);
        ACanvas.MoveTo(x1, y1);
        ACanvas.LineTo(x2, y2);
    };
    const TShineBtnColors& up = *FColors;
    const TShineBtnColors& pressed = *FPressedColors;
    const bool sunken = IsDownState(FState);
    switch (FFrameType) {
    case ftFlatFrame:
        if (!sunken) {
            line(up.Highlight(), 0, 0, w - 1, 0);
            line(up.Highlight(), 0, 0, 0, h - 1);
            line(up.Shadow(), w - 1, h - 1, 0, h - 1);
            line(up.Shadow(), w - 1, h - 1, w - 1, 0);
        } else {
            line(pressed.Shadow(), 0, 0, w - 1, 0);
            line(pressed.Shadow(), 0, 0, 0, h - 1);
            line(pressed.Highlight(), w - 1, h - 1, 0, h - 1);
            line(pressed.Highlight(), w - 1, h - 1, w - 1, 0);
        }
        break;
    case ftNormalFrame:
        if (!sunken) {
            line(up.Shadow(), w - 2, h - 2, 0, h - 2);
            line(up.Shadow(), w - 2, h - 2, w - 2, 0);
            line(up.DarkShadow(), w - 1, h - 1, 0, h - 1);
            line(up.DarkShadow(), w - 1, h - 1, w - 1, 0);
            line(up.Highlight(), 0, 0, w - 1, 0);
            line(up.Highlight(), 0, 0, 0, h - 1);
        } else {
            line(pressed.Shadow(), 1, 1, w - 1, 1);
            line(pressed.Shadow(), 1, 1, 1, h - 1);
            line(pressed.DarkShadow(), 0, 0, w - 1, 0);
            line(pressed.DarkShadow(), 0, 0, 0, h - 1);
            line(pressed.Highlight(), w - 1, h - 1, 0, h - 1);
            line(pressed.Highlight(), w - 1, h - 1, w - 1, 0);
        }
        break;
    case ftEnclosedFrame:
        if (!sunken) {
            line(up.Highlight(), 1, 1, w - 2, 1);
            line(up.Highlight(), 1, 1, 1, h - 2);
            line(up.Shadow(), w - 2, h - 2, 1, h - 2);
            line(up.Shadow(), w - 2, h - 2, w - 2, 1);
        } else {
            line(pressed.Shadow(), 1, 1, w - 2, 1);
            line(pressed.Shadow(), 1, 1, 1, h - 2);
            line(pressed.Highlight(), w - 2, h - 2, 1, h - 2);
            line(pressed.Highlight(), w - 2, h - 2, w - 2, 1);
        }
        // The enclosing outline is always the up set's dark shadow; its inside stays as drawn.
        ACanvas.Brush().SetStyle(bsClear);
        ACanvas.Pen().SetColor(up.DarkShadow());
        ACanvas.Rectangle(0, 0, w, h);
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Pointer, keyboard and grouping

void TShineSpeedButton::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_LBUTTONDBLCLK:
        WMLButtonDblClick(Message);
        return;
    case CM_DIALOGCHAR:
        CMDialogChar(Message);
        return;
    case CM_ENABLEDCHANGED:
        CMEnabledChanged(Message);
        return;
    case CM_FONTCHANGED:
        CMFontChanged(Message);
        return;
    case CM_TEXTCHANGED:
        CMTextChanged(Message);
        return;
    case CM_MOUSEENTER:
        CMMouseEnter(Message);
        return;
    case CM_MOUSELEAVE:
        CMMouseLeave(Message);
        return;
    case CM_BUTTONPRESSED:
        CMButtonPressed(Message);
        return;
    case CM_SYSCOLORCHANGE:
        CMSysColorChange(Message);
        return;
    default:
        TGraphicControl::Dispatch(Message);
    }
}

void TShineSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !Enabled())
        return;
    FState = stDownActive;
    // A button that is down already looks pressed; nothing to redraw.
    if (!FDown)
        Invalidate();
    FDragging = true;
}

void TShineSpeedButton::MouseMove(TShiftState Shift, int X, int Y)
{
    TGraphicControl::MouseMove(Shift, X, Y);
    if (FDragging) {
        TShineButtonState next = ClientRect().Contains({ X, Y }) ? stDownActive : FDown ? stDown : stUp;
        if (next != FState) {
            FState = next;
            Invalidate();
        }
    } else if (!FMouseInControl) {
        // An enter that was refused (another window held the pointer) is caught up with here.
        UpdateTracking();
    }
}

void TShineSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // The release of any button ends a press.
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    if (!FDragging)
        return;
    const bool inside = ClientRect().Contains({ X, Y });
    if (FGroupIndex == 0) {
        FState = stUp;
        FMouseInControl = false;
        FDown = false;
        if (inside)
            Repaint();
    } else if (inside) {
        SetDown(!FDown);
        if (FDown)
            Repaint();
    } else {
        // Outside: the tracking below turns this into the look that is not active.
        FState = FDown ? stDownActive : stUpActive;
        Repaint();
    }
    FDragging = false;
    if (inside)
        Click();
    UpdateTracking();
}

void TShineSpeedButton::Click()
{
    TShineButtonState saved = FState;
    if (FClickDownHook) {
        FState = stDownActive;
        Repaint();
    }
    TGraphicControl::Click();
    if (FClickDownHook) {
        FState = saved;
        Repaint();
    }
}

void TShineSpeedButton::WMLButtonDblClick(TMessage& Message)
{
    // The platform captures and passes the second press on as a press; it raises no OnDblClick
    // without its click events, so the button decides.
    TGraphicControl::Dispatch(Message);
    if (FDown)
        DblClick();
}

void TShineSpeedButton::CMDialogChar(TMessage& Message)
{
    if (IsAccel(static_cast<unsigned>(Message.WParam), Caption()) && Enabled() && Visible() && Parent() && Parent()->Showing()) {
        if (FAccelCharDown)
            SetDown(!FDown);
        Click();
        Message.Result = 1;
        return;
    }
    TGraphicControl::Dispatch(Message);
}

void TShineSpeedButton::CMEnabledChanged(TMessage&)
{
    // Released without an announcement: the group hears nothing of it.
    FDown = false;
    FState = Enabled() ? stUp : stDisabled;
    UpdateTracking();
    Invalidate();
}

void TShineSpeedButton::CMFontChanged(TMessage&)
{
    Invalidate();
}

void TShineSpeedButton::CMTextChanged(TMessage&)
{
    Invalidate();
}

void TShineSpeedButton::CMSysColorChange(TMessage&)
{
    Invalidate();
}

void TShineSpeedButton::CMMouseEnter(TMessage&)
{
    TPoint p = ScreenToClient(GetCursorPos());
    MouseEnter(ShineSpdBtn::CurrentShiftState(), p.X, p.Y);
}

void TShineSpeedButton::CMMouseLeave(TMessage&)
{
    TPoint p = ScreenToClient(GetCursorPos());
    MouseLeave(ShineSpdBtn::CurrentShiftState(), p.X, p.Y);
}

void TShineSpeedButton::MouseEnter(TShiftState Shift, int X, int Y)
{
    FOnMouseEnter(this, Shift, X, Y);
    if (FMouseInControl || !Enabled() || DragMode() == dmAutomatic || GetCapture() != 0)
        return;
    FMouseInControl = true;
    if (FState == stUp)
        FState = stUpActive;
    else if (FState == stDown)
        FState = stDownActive;
    Repaint();
    FActiveButtonTimer->SetEnabled(true);
}

void TShineSpeedButton::MouseLeave(TShiftState Shift, int X, int Y)
{
    FOnMouseLeave(this, Shift, X, Y);
    if (!FMouseInControl || !Enabled() || FDragging)
        return;
    FActiveButtonTimer->SetEnabled(false);
    FMouseInControl = false;
    if (FState == stUpActive)
        FState = stUp;
    else if (FState == stDownActive)
        FState = stDown;
    Repaint();
}

void TShineSpeedButton::UpdateTracking()
{
    if (!Enabled())
        return;
    TControl* under = FindDragTarget(GetCursorPos(), true);
    // Set to the opposite of the truth, so that the handler sent next passes its guard.
    FMouseInControl = under != this;
    if (FMouseInControl)
        Perform(CM_MOUSELEAVE, 0, 0);
    else
        Perform(CM_MOUSEENTER, 0, 0);
}

void TShineSpeedButton::ActiveButtonTimerOnTimer(TObject*)
{
    if (!FMouseInControl || !Enabled() || FDragging) {
        FActiveButtonTimer->SetEnabled(false);
        return;
    }
    // Only the rectangle counts: a control lying over the button does not end the look.
    TPoint p = ScreenToClient(GetCursorPos());
    if (ClientRect().Contains(p))
        return;
    MouseLeave(ShineSpdBtn::CurrentShiftState(), p.X, p.Y);
}

void TShineSpeedButton::SetDown(bool Value)
{
    if (Value == FDown)
        return;
    // A button outside any group is never down.
    if (FGroupIndex == 0)
        return;
    if (FAllowAllUp) {
        FDown = Value;
        GroupUpdateStatus(FGroupIndex);
        FState = FDown ? stDown : stUp;
        Repaint();
        return;
    }
    // Without AllowAllUp only another button of the group going down releases this one.
    if (FDown)
        return;
    FDown = true;
    GroupUpdateStatus(FGroupIndex);
    FState = stDown;
    Repaint();
}

void TShineSpeedButton::SetAllowAllUp(bool Value)
{
    if (Value == FAllowAllUp)
        return;
    FAllowAllUp = Value;
    GroupUpdateStatus(FGroupIndex);
}

void TShineSpeedButton::SetGroupIndex(int Value)
{
    if (Value == FGroupIndex)
        return;
    GroupUpdateStatus(Value);
}

void TShineSpeedButton::GroupUpdateStatus(int Value)
{
    FGroupIndex = Value;
    TWinControl* parent = Parent();
    if (Value == 0 || !parent)
        return;
    // The announcement goes out in the platform speed button's own form, so that its buttons and
    // ours in this parent keep one group. The proxy's setters announce its group index, its
    // AllowAllUp and a Down of true as they change; the broadcast below then carries all of it.
    FGroupProxy = std::make_unique<TSpeedButton>(parent);
    try {
        parent->InsertControl(FGroupProxy.get());
        FGroupProxy->SetGroupIndex(FGroupIndex);
        FGroupProxy->SetAllowAllUp(FAllowAllUp);
        FGroupProxy->SetDown(FDown);
        TMessage m { CM_BUTTONPRESSED, static_cast<WPARAM>(static_cast<std::intptr_t>(FGroupIndex)),
            reinterpret_cast<LPARAM>(FGroupProxy.get()), 0 };
        parent->Broadcast(m);
    } catch (...) {
        FGroupProxy.reset();
        throw;
    }
    parent->RemoveControl(FGroupProxy.get());
    FGroupProxy.reset();
}

void TShineSpeedButton::CMButtonPressed(TMessage& Message)
{
    if (static_cast<int>(static_cast<std::intptr_t>(Message.WParam)) != FGroupIndex)
        return;
    auto* sender = reinterpret_cast<TSpeedButton*>(Message.LParam);
    if (!sender || sender == FGroupProxy.get())
        return;
    if (sender->Down() && FDown) {
        FDown = false;
        FState = stUp;
        Invalidate();
    }
    FAllowAllUp = sender->AllowAllUp();
}
