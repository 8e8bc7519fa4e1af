/*
 * Implements three controls. TTimer drives an event from a hidden window's timer messages, and
 * UpdateTimer restarts it after every change to Enabled, Interval or OnTimer. TImage draws a
 * TPicture and recomputes its size and opacity from the picture's OnChange notice. It can also
 * turn an empty picture into a white bitmap to draw on. TPanel paints a filled client area with up
 * to two bevels and a caption inside what the bevels leave.
 */
#include "platform/ui/ExtCtrls.h"

#include "platform/base/Exception.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/TextDraw.h"

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// TTimer

PK_CLASS_IMPL(TTimer, TComponent, &CreateComponent<TTimer>)

TTimer::TTimer(TComponent* AOwner)
    : TComponent(AOwner)
{
    TWindowCreateParams params;
    params.Name = "TTimer";
    params.Proc = [this](TMessage& m) { WndProc(m); };
    // A window of its own, never shown, receives the timer's messages.
    params.Bounds = { -32000, -32000, -32000, -32000 };
    FWindow = CreateWindowEx(params);
}

// FEnabled is cleared first so that WndProc ignores any timer message arriving during teardown.
// The window procedure is detached before the window is destroyed, so no message reaches a
// half-destroyed timer.
TTimer::~TTimer()
{
    FEnabled = false;
    if (FWindow) {
        KillTimer(FWindow, 1);
        SetWindowProc(FWindow, nullptr);
        DestroyWindow(FWindow);
    }
}

// The timer is always killed first, so a new interval restarts the count from zero. It runs again
// only when the interval is nonzero, the timer is enabled and a handler is set. If SetTimer fails,
// FRunning stays false and EOutOfResources is thrown.
void TTimer::UpdateTimer()
{
    if (FRunning) {
        KillTimer(FWindow, 1);
        FRunning = false;
    }
    if (FInterval != 0 && FEnabled && FOnTimer) {
        if (SetTimer(FWindow, 1, FInterval) == 0)
            throw EOutOfResources();
        FRunning = true;
    }
}

void TTimer::SetEnabled(bool value)
{
    if (FEnabled == value)
        return;
    FEnabled = value;
    UpdateTimer();
}

void TTimer::SetInterval(unsigned value)
{
    if (FInterval == value)
        return;
    FInterval = value;
    UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent value)
{
    FOnTimer = std::move(value);
    UpdateTimer();
}

void TTimer::WndProc(TMessage& m)
{
    // The FEnabled test drops WM_TIMER messages already queued before the timer was disabled.
    if (m.Msg != WM_TIMER || !FEnabled)
        return;
    // The handler may free the timer; the event is copied first.
    TNotifyEvent handler = FOnTimer;
    handler(this);
}

// ---------------------------------------------------------------------------------------------
// TImage

PK_CLASS_IMPL(TImage, TGraphicControl, &CreateComponent<TImage>)

TImage::TImage(TComponent* AOwner)
    : TGraphicControl(AOwner)
    , FPicture(std::make_unique<TPicture>())
{
    SetControlStyle(ControlStyle() + TControlStyle { csReplicatable });
    // Every change to the picture, including one made through Canvas(), comes back through
    // PictureChanged.
    FPicture->OnChange = TNotifyEvent(this, &TImage::PictureChanged);
    FWidth = 105;
    FHeight = 105;
}

TImage::~TImage()
{
    // The picture is detached so that its teardown cannot call PictureChanged on an image being
    // destroyed.
    FPicture->OnChange = nullptr;
}

void TImage::SetStretch(bool value)
{
    if (FStretch == value)
        return;
    FStretch = value;
    PictureChanged(this);
}

void TImage::SetAutoSize(bool value)
{
    if (FAutoSize == value)
        return;
    FAutoSize = value;
    PictureChanged(this);
}

void TImage::SetCenter(bool value)
{
    if (FCenter == value)
        return;
    FCenter = value;
    PictureChanged(this);
}

void TImage::SetTransparent(bool value)
{
    if (FTransparent == value)
        return;
    FTransparent = value;
    PictureChanged(this);
}

void TImage::PictureChanged(TObject*)
{
    TGraphic* g = FPicture->Graphic();
    // Autosize is applied first so that the opacity test below compares the picture with the new
    // size.
    if (FAutoSize && g && FPicture->Width() > 0 && FPicture->Height() > 0)
        SetBounds(Left(), Top(), FPicture->Width(), FPicture->Height());
    // The control is opaque only when a non-transparent graphic covers it. For example, a 200x100
    // picture on a 105x105 control without Stretch fails the height test (100 < 105), so the
    // control stays non-opaque and its parent paints underneath.
    if (g && !g->Transparent() && (FStretch || (FPicture->Width() >= Width() && FPicture->Height() >= Height())))
        SetControlStyle(ControlStyle() + TControlStyle { csOpaque });
    else
        SetControlStyle(ControlStyle() - TControlStyle { csOpaque });
    Invalidate();
}

TRect TImage::DestRect() const
{
    if (FStretch)
        return ClientRect();
    int w = FPicture->Width(), h = FPicture->Height();
    // A picture larger than the control gets a negative offset and is cropped evenly. For example,
    // a width of 200 on 105 gives (105-200)/2 = -47.
    if (FCenter)
        return Bounds((Width() - w) / 2, (Height() - h) / 2, w, h);
    return Bounds(0, 0, w, h);
}

void TImage::Paint()
{
    TCanvas& c = TGraphicControl::Canvas();
    // The dashed outline is drawn at design time even when there is no picture, so the control
    // stays visible.
    if (IsDesigning()) {
        c.Pen().SetStyle(psDash);
        c.Brush().SetStyle(bsClear);
        c.Rectangle(0, 0, Width(), Height());
    }
    TGraphic* g = FPicture->Graphic();
    if (!g || g->Empty())
        return;
    if (FStretch)
        c.StretchDraw(DestRect(), *g);
    else {
        TRect r = DestRect();
        c.Draw(r.Left, r.Top, *g);
    }
}

TCanvas& TImage::Canvas()
{
    if (!FPicture->Graphic()) {
        // A white bitmap of the image's size, in the display's format, becomes the picture.
        // Made aside and handed over whole, so the picture reports one change and no copy is made.
        auto bitmap = std::make_unique<TBitmap>();
        bitmap->SetSizeForOverwrite(Width(), Height()); // filled whole just below
        TCanvas& fill = bitmap->Canvas();
        fill.Brush().SetColor(clWhite);
        fill.Brush().SetStyle(bsSolid);
        fill.FillRect({ 0, 0, Width(), Height() });
        FPicture->Adopt(std::move(bitmap));
    }
    // A picture loaded with a non-bitmap graphic cannot be drawn on, hence the exception below.
    auto* bitmap = dynamic_cast<TBitmap*>(FPicture->Graphic());
    if (!bitmap)
        throw Exception("Can only modify an image if it contains a bitmap");
    return bitmap->Canvas();
}

// ---------------------------------------------------------------------------------------------
// TPanel

PK_CLASS_IMPL(TPanel, TCustomControl, &CreateComponent<TPanel>)

TPanel::TPanel(TComponent* AOwner)
    : TCustomControl(AOwner)
{
    SetControlStyle({ csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csOpaque, csDoubleClicks, csReplicatable });
    FWidth = 185;
    FHeight = 41;
    SetParentColor(false);
    SetColor(clBtnFace);
}

void TPanel::SetBevelInner(TBevelCut v)
{
    if (FBevelInner == v)
        return;
    FBevelInner = v;
    Invalidate();
}

void TPanel::SetBevelOuter(TBevelCut v)
{
    if (FBevelOuter == v)
        return;
    FBevelOuter = v;
    Invalidate();
}

void TPanel::SetBevelWidth(int v)
{
    if (FBevelWidth == v)
        return;
    FBevelWidth = v;
    Invalidate();
}

void TPanel::SetAlignment(TAlignment v)
{
    if (FAlignment == v)
        return;
    FAlignment = v;
    Invalidate();
}

void TPanel::Dispatch(TMessage& m)
{
    // A caption change only needs a repaint, and the message is not passed on to the base class.
    if (m.Msg == CM_TEXTCHANGED) {
        Invalidate();
        return;
    }
    TCustomControl::Dispatch(m);
}

// Draws width nested one-pixel rings, each inset by one on every side, and leaves rect shrunk by
// width on each side for the caller. For example, {0,0,100,50} with width 1 draws one ring and
// ends as {1,1,99,49}.
void Frame3D(TCanvas& canvas, TRect& rect, TColor topColor, TColor bottomColor, int width)
{
    canvas.Pen().SetWidth(1);
    for (int i = 0; i < width; ++i) {
        rect.Right -= 1;
        rect.Bottom -= 1;
        canvas.Pen().SetColor(topColor);
        canvas.MoveTo(rect.Left, rect.Bottom);
        canvas.LineTo(rect.Left, rect.Top);
        canvas.LineTo(rect.Right, rect.Top);
        canvas.Pen().SetColor(bottomColor);
        canvas.LineTo(rect.Right, rect.Bottom);
        // The bottom edge runs to Left - 1 so that it meets the left edge's start.
        canvas.LineTo(rect.Left - 1, rect.Bottom);
        rect.Left += 1;
        rect.Top += 1;
    }
}

void TPanel::Paint()
{
    TCanvas& c = Canvas();
    TRect r = ClientRect();
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(Color());
    c.FillRect(r);
    auto bevel = [&](TBevelCut cut) {
        if (cut == bvNone)
            return;
        TColor top = cut == bvLowered ? clBtnShadow : clBtnHighlight;
        TColor bottom = cut == bvLowered ? clBtnHighlight : clBtnShadow;
        Frame3D(c, r, top, bottom, FBevelWidth);
    };
    // The outer bevel goes first, so the inner bevel and the caption are drawn inside the rect it
    // leaves.
    bevel(FBevelOuter);
    bevel(FBevelInner);
    if (!Caption().empty()) {
        c.Font().Assign(&Font());
        c.Brush().SetStyle(bsClear);
        unsigned flags = DT_VCENTER | DT_SINGLELINE | (FAlignment == taCenter ? DT_CENTER : FAlignment == taRightJustify ? DT_RIGHT : DT_LEFT);
        // The caption is vertically centred on one line within the area left inside the bevels.
        DrawTextDC(*c.Handle(), c.Font().Spec(), ColorToRGB(Font().Color()), Caption(), r, flags);
    }
}
