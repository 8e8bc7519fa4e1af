/*
 * Works out where a framed top-level window's client area sits inside its own pixels, paints the
 * tool-window frame into those pixels, and runs a press on the close box from button-down to
 * release. When the display driver supplies a system frame, the geometry uses its insets and Draw
 * only fills the hidden strips with the face colour. LeftButton records the pressed window, takes
 * the capture and posts WM_NCLBUTTONDOWN. Track then loops until Released or Forget clears that
 * record, and Released posts WM_CLOSE when the button comes up over the box.
 */
#include "platform/ui/window_system/NonClientFrame.h"

#include "platform/base/CodePage.h"
#include "platform/graphics/TextDraw.h"
#include "platform/ui/DisplayDriver.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/window_system/Compositor.h"
#include "platform/ui/window_system/WindowSystemCore.h"

#include <algorithm>

std::optional<TFrameInsets> TNonClientFrame::SystemFrame(const TWindow& w)
{
    // There is no system frame for frameless windows, for child windows, or when no display driver
    // exists; those cases fall back to the tool-window geometry in ClientOffset and Draw.
    if (w.Frame == wfNone || w.Parent || !HasDisplayDriver())
        return std::nullopt;
    return DisplayDriver().SystemFrame(w.Frame);
}

TPoint TNonClientFrame::ClientOffset(const TWindow& w)
{
    if (w.Frame == wfNone)
        return { 0, 0 };
    if (std::optional<TFrameInsets> f = SystemFrame(w))
        return { f->Left, f->Top };
    // With the tool-window frame the client starts below the border and the caption; for a border
    // of 3 and a caption of 19 that is (3, 22).
    return { ToolWindowBorder, ToolWindowBorder + ToolWindowCaption };
}

TRect TNonClientFrame::ClientRect(const TWindow& w)
{
    TPoint o = ClientOffset(w);
    TPoint frame = FrameSizeFor(w.Frame, 0, 0);
    // Both sizes are clamped at zero, so a window smaller than its frame gets an empty client
    // rectangle rather than a negative size.
    return Bounds(o.X, o.Y, std::max(0, w.Bounds.Width() - frame.X), std::max(0, w.Bounds.Height() - frame.Y));
}

TRect TNonClientFrame::CloseBoxRect(const TWindow& w)
{
    // A small square button at the right end of the caption bar.
    int size = ToolWindowCaption - 4;
    // For a border of 3 and a caption of 19, size is 15, right is W-5 and top is 5, which gives
    // the rectangle (W-21, 5, W-5, 19).
    int right = w.Bounds.Width() - ToolWindowBorder - 2;
    int top = ToolWindowBorder + 2;
    return { right - size - 1, top, right, top + size - 1 };
}

const TFontSpec& TNonClientFrame::CaptionFont()
{
    // The font spec is built on first use and kept in FCaptionFont, so every later call returns a
    // reference to the same spec.
    if (!FCaptionFont) {
        TFontSpec font;
        font.Name = Utf8ToActive("ＭＳ Ｐゴシック");
        font.Height = -12;
        font.Style = { fsBold };
        FCaptionFont = font;
    }
    return *FCaptionFont;
}

void TNonClientFrame::Draw(TWindow& w)
{
    if (w.Frame == wfNone || w.Surface->Empty())
        return;
    TDibImage& s = *w.Surface;
    int W = s.Width, H = s.Height;
    auto word = [](TColor c) { return ColorToPixelWord(ColorToRGB(c)); };
    auto fill = [&s](TRect r, std::uint32_t pixel) { FillPixels(s, r, pixel); };
    std::uint32_t face = word(clBtnFace), light = word(clBtnHighlight), shadow = word(clBtnShadow), dark = word(cl3DDkShadow);
    TRect client = ClientRect(w);
    if (SystemFrame(w)) {
        // The display's system draws caption and border over these pixels; they are never seen.
        fill({ 0, 0, W, client.Top }, face);
        fill({ 0, client.Bottom, W, H }, face);
        fill({ 0, client.Top, client.Left, client.Bottom }, face);
        fill({ client.Right, client.Top, W, client.Bottom }, face);
        return;
    }
    // Border: everything outside the client area that is not caption.
    fill({ 0, 0, W, client.Top }, face);
    fill({ 0, client.Bottom, W, H }, face);
    fill({ 0, client.Top, client.Left, client.Bottom }, face);
    fill({ client.Right, client.Top, W, client.Bottom }, face);
    // The bevel draws light lines along the top and left, then dark and shadow lines along the
    // bottom and right; because they are drawn later, the dark lines own the top-right and
    // bottom-left corners.
    fill({ 0, 0, W, 1 }, word(cl3DLight));
    fill({ 0, 0, 1, H }, word(cl3DLight));
    fill({ 1, 1, W - 1, 2 }, light);
    fill({ 1, 1, 2, H - 1 }, light);
    fill({ 0, H - 1, W, H }, dark);
    fill({ W - 1, 0, W, H }, dark);
    fill({ 1, H - 2, W - 1, H - 1 }, shadow);
    fill({ W - 2, 1, W - 1, H - 1 }, shadow);
    // Caption bar.
    TRect bar { ToolWindowBorder, ToolWindowBorder, W - ToolWindowBorder, ToolWindowBorder + ToolWindowCaption - 1 };
    // The caption colour follows the window's Enabled flag.
    fill(bar, word(w.Enabled ? clActiveCaption : clInactiveCaption));
    TDeviceContext dc(&s);
    dc.ClipRect = bar;
    dc.BkMode = bkTransparent;
    const TFontSpec& font = CaptionFont();
    TTextMetrics tm = GetTextMetrics(font);
    // The text is clipped to the bar, drawn without a background and centred by integer halving;
    // for example, a bar 18 high with text 12 high puts the text 3 below the bar's top.
    TextOutDC(dc, font, ColorToRGB(clCaptionText), bar.Left + 2, bar.Top + (bar.Height() - tm.Height) / 2, w.Caption);
    // Close box: a raised button with a cross.
    TRect box = CloseBoxRect(w);
    fill(box, face);
    fill({ box.Left, box.Top, box.Right, box.Top + 1 }, light);
    fill({ box.Left, box.Top, box.Left + 1, box.Bottom }, light);
    fill({ box.Left, box.Bottom - 1, box.Right, box.Bottom }, dark);
    fill({ box.Right - 1, box.Top, box.Right, box.Bottom }, dark);
    std::uint32_t ink = word(clBtnText);
    // The cross has n steps inset 4 from the box's corner, each step setting two pixels on each
    // diagonal; a 16 x 14 box gives n = 6, and a box 8 or less in either direction gets no cross.
    int n = std::min(box.Width(), box.Height()) - 8;
    for (int i = 0; i < n; ++i) {
        int cx = box.Left + 4 + i, cy1 = box.Top + 4 + i, cy2 = box.Top + 4 + n - 1 - i;
        fill({ cx, cy1, cx + 2, cy1 + 1 }, ink);
        fill({ cx, cy2, cx + 2, cy2 + 1 }, ink);
    }
}

bool TNonClientFrame::LeftButton(const TWindow& w, TPoint inWindow, bool down)
{
    if (w.Frame == wfNone)
        return false;
    // A close box of the display's system is the system's to track.
    if (down && !SystemFrame(w) && CloseBoxRect(w).Contains(inWindow)) {
        // Recording the handle first gives Tracking, Track and Released their window, and the
        // capture keeps pointer input on this window while the button is held.
        FCloseBoxPressed = w.Handle;
        SetCapture(w.Handle);
        TPoint screen = w.Bounds.TopLeft() + inWindow;
        // The screen point is the window's bounds origin plus the window point, since a top-level
        // window's bounds are in screen coordinates.
        WS().Queue.PostInput({ w.Handle, WM_NCLBUTTONDOWN, HTCLOSE, MakeLParam(screen.X, screen.Y), TMessageQueue::Now() });
        return true;
    }
    // Any other press or release in the border or caption is swallowed here; with a system frame,
    // a press where the box would be also ends up here.
    return !ClientRect(w).Contains(inWindow);
}

void TNonClientFrame::Released(TPoint screen)
{
    HWND pressed = FCloseBoxPressed;
    // The record is cleared before anything else, so Track's loop ends even when the window is
    // already gone.
    FCloseBoxPressed = 0;
    const TWindow* w = WS().Windows.Find(pressed);
    if (!w)
        return;
    if (GetCapture() == pressed)
        ReleaseCapture();
    // The release point is taken back to window coordinates, and WM_CLOSE is posted only when it
    // lies over the box; because it is posted, it arrives after tracking has ended.
    if (CloseBoxRect(*w).Contains(screen - w->Bounds.TopLeft()))
        PostMessage(pressed, WM_CLOSE, CloseByUser, 0);
}

void TNonClientFrame::Track(HWND hwnd)
{
    while (FCloseBoxPressed == hwnd && !WS().Queue.QuitRequested() && HasDisplayDriver()) {
        TMsg paint;
        // Only paints are taken from the queue, so posted messages and timers stay queued until
        // the loop ends.
        if (PeekMessage(paint, 0, WM_PAINT, WM_PAINT, PM_REMOVE)) {
            DispatchMessage(paint);
            continue;
        }
        TDisplayDriver& d = DisplayDriver();
        // On virtual time nothing arrives by waiting, so the clock jumps to the next scheduled
        // event and the driver polls without blocking; when no event is left, the loop gives up
        // with the press still held.
        if (d.VirtualTime()) {
            std::optional<std::int64_t> next = d.NextScheduledEvent();
            if (!next)
                return;
            if (*next > d.NowMs())
                d.AdvanceTo(*next);
            d.WaitForInput(0);
        } else {
            // On real time the driver blocks until input arrives.
            d.WaitForInput(-1);
        }
    }
}

void TNonClientFrame::Forget(HWND hwnd)
{
    // The record is cleared only when it names this window, which ends Track's loop for that
    // handle.
    if (FCloseBoxPressed == hwnd)
        FCloseBoxPressed = 0;
}
