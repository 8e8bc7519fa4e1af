#include "controls/shaped/ClearControl.h"

#include "controls/shaped/ClearLayout.h"
#include "controls/shaped/ClearRegion.h"
#include "platform/base/CodePage.h"
#include "platform/base/Exception.h"
#include "platform/base/ScopeExit.h"
#include "platform/graphics/TextDraw.h"

#include <new>
#include <utility>

PK_CLASS_IMPL(TClearControl, TCustomControl, nullptr)

namespace {

TColor Plain(TColor c)
{
    return ColorToRGB(c) & 0x00FFFFFF;
}

} // namespace

TClearControl::TClearControl(TComponent* AOwner)
    : TCustomControl(AOwner)
{
    FPicture = std::make_unique<TPicture>();
    BindPicture();
    FBtnImage = std::make_unique<TBitmap>();
    FDownImage = std::make_unique<TBitmap>();
    FHotImage = std::make_unique<TBitmap>();
    FDisabledImage = std::make_unique<TBitmap>();
    SetParentColor(false);
    SetColor(ClearDefault::Color);
    SetWidth(ClearDefault::Width);
    SetHeight(ClearDefault::Height);
}

TClearControl::~TClearControl()
{
    // The picture's change event must not reach a half-destroyed control.
    FPicture->OnChange = nullptr;
}

void TClearControl::BindPicture()
{
    FPicture->OnChange = TNotifyEvent(this, &TClearControl::PictureChanged);
}

void TClearControl::Rebuild(bool keepSameLook)
{
    MakeImagesAndRgn(keepSameLook);
    Invalidate();
}

// ---- batching, loading, streaming ---------------------------------------------------------------

void TClearControl::BeginUpdate()
{
    ++FUpdateCount;
}

void TClearControl::EndUpdate()
{
    if (--FUpdateCount < 0)
        FUpdateCount = 0;
    // What changed inside the batch may not show in the look (pixels of the picture written
    // directly), so the images are built again.
    if (FUpdateCount == 0)
        Rebuild(false);
}

void TClearControl::Loaded()
{
    TCustomControl::Loaded();
    AutoSizeArrange();
    Rebuild();
}

void TClearControl::ReadState(TReader& Reader)
{
    // A control read from a description starts without a caption unless the description has one.
    if (!FStateRead) {
        FStateRead = true;
        SetCaption("");
    }
    TCustomControl::ReadState(Reader);
}

void TClearControl::Resize()
{
    Rebuild();
    TCustomControl::Resize();
}

void TClearControl::PictureChanged(TObject*)
{
    ++FPictureChanges;
    TGraphic* graphic = FPicture->Graphic();
    if (!graphic || graphic->Empty()) {
        FTransparentColor = ClearDefault::TransparentColor;
        Rebuild();
        return;
    }
    BeginUpdate();
    FPicture->OnChange = nullptr;
    TScopeExit rebind([this] {
        BindPicture();
        EndUpdate();
    });
    AutoSizeArrange();
    if (auto* bitmap = dynamic_cast<TBitmap*>(graphic)) {
        bitmap->SetPixelFormat(pf24bit);
        bitmap->SetTransparent(true);
        FTransparentColor = Plain(bitmap->TransparentColor());
    }
}

// ---- properties ---------------------------------------------------------------------------------

void TClearControl::SetTransColor(TColor value)
{
    if (FTransparentColor == value)
        return;
    FTransparentColor = value;
    // The picture's own key follows; its change comes back through PictureChanged.
    if (auto* bitmap = dynamic_cast<TBitmap*>(FPicture->Graphic()))
        bitmap->SetTransparentColor(value);
    Rebuild();
}

void TClearControl::SetPicture(const TPicture* value)
{
    FPicture->Assign(value);
    PictureChanged(this);
    Invalidate();
}

void TClearControl::SetCaptionLeft(int value)
{
    if (FCaptionLeft == value)
        return;
    FCaptionLeft = value;
    Rebuild();
}

void TClearControl::SetCaptionTop(int value)
{
    if (FCaptionTop == value)
        return;
    FCaptionTop = value;
    Rebuild();
}

void TClearControl::SetStyle(TTransBtnStyle value)
{
    if (FStyle == value)
        return;
    FStyle = value;
    Rebuild();
}

void TClearControl::SetBorderStyle(TBorderStyle value)
{
    if (FBorderStyle == value)
        return;
    FBorderStyle = value;
    AutoSizeArrange();
    Rebuild();
}

void TClearControl::SetLightColor(TColor value)
{
    if (FLightColor == value)
        return;
    FLightColor = value;
    Rebuild();
}

void TClearControl::SetShadowColor(TColor value)
{
    if (FShadowColor == value)
        return;
    FShadowColor = value;
    Rebuild();
}

void TClearControl::SetStretch(bool value)
{
    if (FStretch == value)
        return;
    FStretch = value;
    Rebuild();
}

void TClearControl::SetHotLightDepth(std::uint8_t value)
{
    if (FHotLightDepth == value)
        return;
    FHotLightDepth = value;
    Rebuild();
}

void TClearControl::SetOptions(TTransImgOptions value)
{
    if (FOptions == value)
        return;
    FOptions = value;
    Rebuild();
}

void TClearControl::SetHotTrack(bool value)
{
    if (FHotTrack == value)
        return;
    FHotTrack = value;
    Invalidate();
}

void TClearControl::SetAutoSize(bool value)
{
    if (FAutoSize == value)
        return;
    FAutoSize = value;
    AutoSizeArrange();
}

void TClearControl::SetChildGraphicsTrans(bool value)
{
    if (FChildGraphicsTrans == value)
        return;
    FChildGraphicsTrans = value;
    UpdateRgn();
    Invalidate();
}

void TClearControl::SetFormTrans(bool value)
{
    if (FFormTrans == value)
        return;
    FFormTrans = value;
    if (value)
        UpdateRgn();
    else if (Parent() && Parent()->HandleAllocated())
        SetWindowRgn(Parent()->Handle(), std::nullopt, true);
}

// ---- messages -----------------------------------------------------------------------------------

void TClearControl::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case CM_ENABLEDCHANGED:
        CMEnabledChanged(m);
        return;
    case CM_COLORCHANGED:
        CMColorChanged(m);
        return;
    case CM_FONTCHANGED:
        CMFontChanged(m);
        return;
    case CM_TEXTCHANGED:
        CMTextChanged(m);
        return;
    case CM_MOUSEENTER:
        CMMouseEnter(m);
        return;
    case CM_MOUSELEAVE:
        CMMouseLeave(m);
        return;
    case CM_SHOWINGCHANGED:
        CMShowingChanged(m);
        return;
    case CM_CONTROLCHANGE:
        CMControlChange(m);
        return;
    case CM_UPDATERGN:
        CMUpdateRgn(m);
        return;
    default:
        TCustomControl::Dispatch(m);
    }
}

void TClearControl::CMEnabledChanged(TMessage& m)
{
    TCustomControl::Dispatch(m);
    Invalidate();
}

void TClearControl::CMColorChanged(TMessage& m)
{
    TCustomControl::Dispatch(m);
    Rebuild();
}

void TClearControl::CMFontChanged(TMessage& m)
{
    TCustomControl::Dispatch(m);
    AutoSizeArrange();
    Rebuild();
}

void TClearControl::CMTextChanged(TMessage& m)
{
    TCustomControl::Dispatch(m);
    AutoSizeArrange();
    Rebuild();
}

void TClearControl::CMShowingChanged(TMessage& m)
{
    TCustomControl::Dispatch(m);
    // A control comes on screen with its region: it is computed at once, and only now, since
    // nothing is computed for a control that is not showing.
    if (Showing()) {
        FRgnNow = true;
        TScopeExit later([this] { FRgnNow = false; });
        UpdateRgn();
    }
}

void TClearControl::CMControlChange(TMessage& m)
{
    auto* child = reinterpret_cast<TControl*>(m.WParam);
    if (m.LParam != 0) {
        UpdateRgn();
    } else {
        FRemovingControl = child;
        TScopeExit forget([this] { FRemovingControl = nullptr; });
        UpdateRgn();
    }
    Invalidate();
}

void TClearControl::CMUpdateRgn(TMessage&)
{
    // Only the last of several queued requests computes.
    TMsg queued;
    if (PeekMessage(queued, Handle(), CM_UPDATERGN, CM_UPDATERGN, PM_NOREMOVE))
        return;
    FRgnNow = true;
    TScopeExit later([this] { FRgnNow = false; });
    UpdateRgn();
}

// ---- state images -------------------------------------------------------------------------------

void TClearControl::MakeBtnImageAndRgn()
{
    MakeImagesAndRgn(false);
}

void TClearControl::MakeImagesAndRgn(bool keepSameLook)
{
    const int bs = BorderWidth();
    if (FUpdateCount > 0 || IsLoading() || !HandleAllocated() || Width() < 2 * bs + 3 || Height() < 2 * bs + 3)
        return;
    // Drawing into the picture's bitmap below must not come back as a picture change.
    FPicture->OnChange = nullptr;
    TScopeExit rebind([this] {
        BindPicture();
        Update();
    });
    BuildImages(keepSameLook);
    FRgnNow = true;
    TScopeExit later([this] { FRgnNow = false; });
    UpdateRgn();
}

TClearLook TClearControl::Look() const
{
    TClearLook look;
    look.Size = { Width(), Height() };
    look.Key = FTransparentColor;
    look.Face = Color();
    look.Light = FLightColor;
    look.Shadow = FShadowColor;
    look.BorderWidth = BorderWidth();
    look.Style = FStyle;
    look.Options = FOptions;
    look.HotLightDepth = FHotLightDepth;
    look.Stretch = FStretch;
    look.CaptionAt = { FCaptionLeft, FCaptionTop };
    look.Caption = Caption();
    look.Font = Font().Spec();
    look.FontColor = Font().Color();
    look.Picture = FPicture->Graphic();
    return look;
}

namespace {

// Whether two looks give the same pixels: every field alike, and colours that resolve alike.
bool SameLook(const TClearLook& a, const TClearLook& b)
{
    auto sameColor = [](TColor x, TColor y) { return x == y && ColorToRGB(x) == ColorToRGB(y); };
    return a.Size == b.Size && a.Key == b.Key && sameColor(a.Face, b.Face) && sameColor(a.Light, b.Light)
        && sameColor(a.Shadow, b.Shadow) && a.BorderWidth == b.BorderWidth && a.Style == b.Style && a.Options == b.Options
        && a.HotLightDepth == b.HotLightDepth && a.Stretch == b.Stretch && a.CaptionAt == b.CaptionAt
        && a.Caption == b.Caption && a.Font == b.Font && sameColor(a.FontColor, b.FontColor) && a.Picture == b.Picture;
}

} // namespace

void TClearControl::BuildImages(bool keepSameLook)
{
    TClearLook look = Look();
    // The same look with the same picture gives the same images: they stay.
    if (keepSameLook && FBuiltLook && FBuiltPictureChanges == FPictureChanges && SameLook(*FBuiltLook, look))
        return;
    auto source = std::make_unique<TClearImageSource>(look);
    // Without the border no pressed look is built, and the last one stays: a last one not built
    // yet is built now, from the look it belongs to.
    if (!source->HasDown())
        Down();
    if (source->Blank()) {
        // Every pixel of a blank look is its key colour: the region is empty without a look at
        // the image, which is made only if something asks for it.
        FBtnImage.reset();
        FNormalPending = true;
        FBtnRgn = TRegion();
    } else {
        FBtnImage = source->Normal();
        FBtnRgn = source->Region(*FBtnImage);
        FNormalPending = false;
    }
    FDownPending = source->HasDown();
    FHotPending = true;
    FDisabledPending = true;
    FHotImage.reset();
    FDisabledImage.reset();
    FSource = std::move(source);
    FBuiltLook = std::move(look);
    FBuiltPictureChanges = FPictureChanges;
}

TBitmap* TClearControl::Normal() const
{
    if (FNormalPending) {
        auto image = FSource->Normal();
        FSource->Region(*image);
        FBtnImage = std::move(image);
        FNormalPending = false;
    }
    return FBtnImage.get();
}

TBitmap* TClearControl::Hot() const
{
    if (FHotPending) {
        FHotImage = FSource->Hot();
        FHotPending = false;
    }
    return FHotImage.get();
}

TBitmap* TClearControl::Down() const
{
    if (FDownPending) {
        auto image = FSource->Down();
        FDownRgn = FSource->Region(*image);
        FDownImage = std::move(image);
        FDownPending = false;
    }
    return FDownImage.get();
}

TBitmap* TClearControl::Disabled() const
{
    if (FDisabledPending) {
        FDisabledImage = FSource->Disabled(*Normal());
        FDisabledPending = false;
    }
    return FDisabledImage.get();
}

// ---- window region ------------------------------------------------------------------------------

void TClearControl::UpdateRgn()
{
    if (!HandleAllocated())
        return;
    if (!FRgnNow) {
        PostMessage(Handle(), CM_UPDATERGN);
        return;
    }
    if (auto* parent = dynamic_cast<TClearControl*>(Parent()); parent && parent->FUpdateCount > 0)
        return;
    WinRgnSet(FBtnDown && FMouseInBtn);
}

void TClearControl::WinRgnSet(bool pressed)
{
    if (IsDesigning() && !HasOption(sioTransAtDesigning)) {
        Invalidate();
        return;
    }
    // A control off screen (hidden, or on a form not shown yet) gets its region when it comes on
    // screen.
    if (IsLoading() || !Showing())
        return;
    if (FUpdateCount > 0) {
        MessageBeep(MB_OK);
        return;
    }
    // A paint of this control holds the canvas: the next request recomputes.
    if (!Canvas().TryLock())
        return;
    TScopeExit unlock([this] { Canvas().Unlock(); });

    TRegion result;
    {
        // The children paint themselves into a bitmap of the key colour; the control's own image
        // stays out (PaintWindow returns at once while FPaintingRgn is set). The bitmap has the
        // screen's form, so pictures already converted for the screen are copied in as they are.
        // An opaque child over all of it paints every pixel: the key colour would not stay.
        auto bitmap = OpaqueChildCovers({ 0, 0, Width(), Height() }) ? NewUnfilledImage({ Width(), Height() }, pfDevice)
                                                                     : NewClearImage({ Width(), Height() }, FTransparentColor, pfDevice);
        {
            FPaintingRgn = true;
            TScopeExit painted([this] { FPaintingRgn = false; });
            Perform(WM_PAINT, reinterpret_cast<WPARAM>(bitmap->Canvas().Handle()));
        }
        if (pressed)
            Down();
        result = ClearWindowRegion(pressed ? FDownRgn : FBtnRgn, *this, std::as_const(*bitmap).Image(), FTransparentColor,
            FChildGraphicsTrans, FRemovingControl);
    }

    if (FFormTrans) {
        TControl* root = this;
        while (root->Parent())
            root = root->Parent();
        TPoint s = ClientOrigin();
        const TPoint d = s - TPoint { root->Left(), root->Top() };
        s = s + d;
        const TPoint c = root->ScreenToClient(s);
        TRegion formRegion = result.Offsetted(c.X - Left(), c.Y - Top());
        SetWindowRgn(Handle(), std::move(result), true);
        SetWindowRgn(static_cast<TWinControl*>(root)->Handle(), std::move(formRegion), true);
        return;
    }
    SetWindowRgn(Handle(), std::move(result), true);
    // A shaped parent takes this control's new shape into its own.
    if (auto* parent = dynamic_cast<TClearControl*>(Parent()); parent && parent->HandleAllocated())
        PostMessage(parent->Handle(), CM_UPDATERGN);
}

// ---- painting -----------------------------------------------------------------------------------

void TClearControl::DrawImage(TBitmap* image)
{
    if (image && !image->Empty())
        Canvas().Draw(0, 0, *image);
}

void TClearControl::PaintWindow(HDC DC)
{
    // While the region is computed, the children are being painted into the region bitmap and
    // the control's own image must stay out of it.
    if (FPaintingRgn)
        return;
    // The paint handler paints the graphic children right after this, so Paint leaves them.
    FInPaintWindow = true;
    TScopeExit painted([this] { FInPaintWindow = false; });
    PaintOnCanvas(Canvas(), DC, [this] { Paint(); });
}

void TClearControl::Paint()
{
    if (!Enabled() && HasOption(sioDisableImage))
        DrawImage(Disabled());
    else if (IsDesigning())
        DrawImage(Normal());
    else if (FBtnDown && FMouseInBtn)
        DrawImage(Down());
    else if (Parent()) {
        // Draws the idle image and the graphic children.
        MouseUpViewUpdate(false);
        return;
    }
    PaintGraphicControls();
}

void TClearControl::PaintGraphicControls()
{
    for (int i = 0; i < ControlCount() && !FInPaintWindow; ++i) {
        TControl* child = Controls(i);
        if (!child->IsWindowed()) {
            PaintControls(Canvas().Handle(), child);
            break;
        }
    }
    Update();
}

bool TClearControl::MouseUpViewUpdate(bool forClick)
{
    if (!Parent())
        return false;
    const bool over = FindDragTarget(GetCursorPos(), true) == this;
    if (forClick)
        return over;
    if (!Enabled() && HasOption(sioDisableImage))
        DrawImage(Disabled());
    else if (over && HasOption(sioHotTrackImage) && FHotTrack && GetCapture() == 0)
        DrawImage(Hot());
    else
        DrawImage(Normal());
    PaintGraphicControls();
    return over;
}

// ---- pointer ------------------------------------------------------------------------------------

bool TClearControl::OverShape(const TBitmap* image, int x, int y) const
{
    if (x < 0 || y < 0 || x >= Width() || y >= Height())
        return false;
    if (!image || image->Empty() || x >= image->Width() || y >= image->Height())
        return false;
    // The key as the region sees it: stored, masked to 24 bits, never resolved, so that a system
    // colour as key leaves the pixels of its current value on the shape for both.
    return PixelWordToColor(image->Image().GetPixelWord(x, y)) != (FTransparentColor & 0x00FFFFFF);
}

void TClearControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (IsDesigning())
        return;
    if (FParentDrag && Parent() && Parent()->HandleAllocated()) {
        TCustomControl::MouseDown(Button, Shift, X, Y);
        if (Button == mbLeft) {
            FParentDragging = true;
            FDragStart = { X, Y };
        }
        return;
    }
    if (Button == mbLeft && FStyle != sbsImage) {
        FBtnDown = true;
        FMouseInBtn = true;
        FLastMousePos = { X, Y };
        UpdateRgn();
        Invalidate();
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TClearControl::MouseMove(TShiftState Shift, int X, int Y)
{
    if (IsDesigning())
        return;
    if (FParentDragging) {
        if (TPoint { X, Y } == FDragStart)
            return;
        TCustomControl::MouseMove(Shift, X, Y);
        // The point grabbed at the press stays under the pointer.
        const TPoint p = GetCursorPos() - FDragStart;
        const TPoint s = ClientOrigin();
        TWinControl* parent = Parent();
        if (parent)
            parent->SetBounds(parent->Left() - (s.X - p.X), parent->Top() - (s.Y - p.Y), parent->Width(), parent->Height());
        Paint();
        return;
    }
    if (FBtnDown && TPoint { X, Y } != FLastMousePos) {
        FLastMousePos = { X, Y };
        const bool over = OverShape(FMouseInBtn ? Down() : Normal(), X, Y);
        if (over != FMouseInBtn) {
            FMouseInBtn = over;
            UpdateRgn();
            if (Parent())
                Parent()->Update();
            if (!Enabled() && HasOption(sioDisableImage))
                DrawImage(Disabled());
            else
                DrawImage(over ? Down() : Normal());
            PaintGraphicControls();
        }
    }
    TCustomControl::MouseMove(Shift, X, Y);
}

void TClearControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (FParentDragging) {
        TCustomControl::MouseUp(Button, Shift, X, Y);
        FParentDragging = false;
        Paint();
        return;
    }
    FBtnDown = false;
    if (FStyle != sbsImage) {
        UpdateRgn();
        if (Parent())
            Parent()->Update();
        TControl* under = FindDragTarget(GetCursorPos(), true);
        if (under && under != this)
            under->Invalidate();
    }
    if (!HasOption(sioBorderAndShadow) || MouseUpViewUpdate(true))
        TCustomControl::MouseUp(Button, Shift, X, Y);
    Paint();
}

void TClearControl::Click()
{
    FBtnDown = false;
    if (FStyle != sbsImage) {
        UpdateRgn();
        if (Parent())
            Parent()->Update();
    }
    if (MouseUpViewUpdate(true))
        TCustomControl::Click();
    Paint();
}

void TClearControl::CMMouseEnter(TMessage& m)
{
    if (!IsDesigning() && !FBtnDown && HasOption(sioHotTrackImage) && FHotTrack && GetCapture() == 0
        && (Enabled() || !HasOption(sioDisableImage)) && FindDragTarget(GetCursorPos(), true) == this) {
        DrawImage(Hot());
        PaintGraphicControls();
    }
    TCustomControl::Dispatch(m);
    FOnMouseEnter(this);
}

void TClearControl::CMMouseLeave(TMessage& m)
{
    if (!IsDesigning() && !FBtnDown && HasOption(sioHotTrackImage) && FHotTrack && (Enabled() || !HasOption(sioDisableImage))) {
        DrawImage(Normal());
        PaintGraphicControls();
    }
    TCustomControl::Dispatch(m);
    FOnMouseLeave(this);
}

// ---- automatic size and bounds ------------------------------------------------------------------

void TClearControl::AutoSizeArrange()
{
    if (!FAutoSize || IsLoading() || !Parent())
        return;
    try {
        // Without a caption the text counts as 16 x 8.
        TRect r { 0, 0, 16, 8 };
        if (!Caption().empty()) {
            r = { 0, 0, 1000, 1000 };
            Canvas().Font().Assign(&Font());
            // Measuring draws nothing, so no window is needed for it.
            TDeviceContext measuring;
            DrawTextDC(measuring, Canvas().Font().Spec(), Canvas().Font().Color(), Caption(), r, DT_CALCRECT);
        }
        TPoint picture;
        if (TGraphic* graphic = FPicture->Graphic(); graphic && !graphic->Empty())
            picture = { graphic->Width(), graphic->Height() };
        const auto [w, h] = ClearAutoSize({ r.Right, r.Bottom }, picture, BorderWidth());
        if (w != Width() || h != Height())
            DoAutoSizeArrange(w, h);
    } catch (const Exception& e) {
        throw Exception(e.Message() + " at AutoSizeArrange");
    } catch (const std::bad_alloc&) {
        // Running out of memory is one of the platform's own errors and says where it happened.
        throw Exception(Utf8ToActive("メモリが不足しています") + " at AutoSizeArrange");
    }
}

void TClearControl::DoAutoSizeArrange(int AWidth, int AHeight)
{
    SetBounds(Left(), Top(), AWidth, AHeight);
}

void TClearControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    if (FMaxSize.X > 0 && AWidth > FMaxSize.X)
        AWidth = FMaxSize.X;
    if (FMaxSize.Y > 0 && AHeight > FMaxSize.Y)
        AHeight = FMaxSize.Y;
    const TPoint before { Left(), Top() };
    TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    // What lies behind the control shows through it, so a move changes its look.
    if (before != TPoint { Left(), Top() })
        Invalidate();
}
