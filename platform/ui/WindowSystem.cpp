// The window system object and its window verbs: creating and destroying windows, their place,
// visibility, enabled state, caption and region. Each verb updates the window table, tells the
// compositor what now looks different and the display driver what changed on a top-level window.

#include "platform/ui/WindowSystem.h"

#include "platform/ui/Trace.h"
#include "platform/ui/window_system/WindowSystemCore.h"

#include <algorithm>

namespace {

// Holds the single window system: WS creates it on first use, and ResetWindowSystem replaces it.
std::unique_ptr<TWindowSystem>& Instance()
{
    static std::unique_ptr<TWindowSystem> instance;
    return instance;
}

// The driver when w is a top-level window (the only windows a driver mirrors), else null.
TDisplayDriver* NativeOf(const TWindow& w)
{
    return w.Parent == 0 && HasDisplayDriver() ? &DisplayDriver() : nullptr;
}

// The window's pixels were redrawn by the window system itself (a new size, its frame).
void RedrawFrame(TWindow& w)
{
    // Draws the frame into the window's surface and tells the compositor that the window looks
    // different.
    WS().Frame.Draw(w);
    WS().Compositor.Changed(w.Handle);
}

// What the window's parent shows changed (the window moved, appeared, went or changed shape);
// a top-level window's parent is the screen, which is composed whenever it is read.
void ParentChanged(const TWindow& w)
{
    if (w.Parent)
        WS().Compositor.Changed(w.Parent);
}

void EmitRegionTrace(const TWindow& w)
{
    if (!TraceEnabled())
        return;
    // With no region, the trace shows 0 rectangles and an empty box.
    TRect b = w.Region ? w.Region->BoundingBox() : TRect {};
    int count = w.Region ? w.Region->RectCount() : 0;
    TraceLine({ "region", w.Name, IntToStr(count), IntToStr(b.Left), IntToStr(b.Top), IntToStr(b.Right), IntToStr(b.Bottom) });
}

// A framed window is raised to at least MinCaptionedWidth by MinCaptionedHeight; any window with
// Right below Left, or Bottom below Top, is clamped to zero width or height.
TRect WithMinimumSize(const TWindow& w, TRect bounds)
{
    if (w.Frame != wfNone) {
        bounds.Right = bounds.Left + std::max(bounds.Width(), MinCaptionedWidth);
        bounds.Bottom = bounds.Top + std::max(bounds.Height(), MinCaptionedHeight);
    }
    bounds.Right = std::max(bounds.Right, bounds.Left);
    bounds.Bottom = std::max(bounds.Bottom, bounds.Top);
    return bounds;
}

// WM_DESTROY goes to a window before its children. After each message the record is looked up
// again, because a handler may already have destroyed it. The children are copied because the list
// changes as they go.
void DestroyTree(HWND hwnd)
{
    TWindowSystem& ws = WS();
    if (!ws.Windows.Find(hwnd))
        return;
    SendMessage(hwnd, WM_DESTROY);
    TWindow* w = ws.Windows.Find(hwnd);
    if (!w)
        return;
    std::vector<HWND> children = w->Children;
    for (HWND c : children)
        DestroyTree(c);
    w = ws.Windows.Find(hwnd);
    if (!w)
        return;
    // The driver is chosen before the record is removed, since NativeOf needs it; the driver hears
    // of the destruction last.
    TDisplayDriver* native = NativeOf(*w);
    ws.Queue.Forget(hwnd);
    ws.Input.Forget(hwnd);
    ws.Frame.Forget(hwnd);
    ws.Compositor.Forget(hwnd);
    ws.Windows.Remove(hwnd);
    if (native)
        native->Destroy(hwnd);
}

} // namespace

TWindowSystem& WS()
{
    auto& instance = Instance();
    if (!instance)
        instance = std::make_unique<TWindowSystem>();
    return *instance;
}

// The old window system is destroyed with its windows, and no WM_DESTROY is sent to them.
void ResetWindowSystem()
{
    Instance() = std::make_unique<TWindowSystem>();
}

HWND CreateWindowEx(const TWindowCreateParams& params)
{
    TWindowSystem& ws = WS();
    // An unknown parent makes creation fail with handle 0.
    if (params.Parent && !ws.Windows.Find(params.Parent))
        return 0;
    auto record = std::make_unique<TWindow>();
    record->Parent = params.Parent;
    record->Owner = params.Owner;
    // Child windows never get a frame, whatever the parameters ask.
    record->Frame = params.Parent ? wfNone : params.Frame;
    record->StayOnTop = params.StayOnTop;
    record->DoubleClicks = params.DoubleClicks;
    record->Visible = params.Visible;
    record->Enabled = params.Enabled;
    record->Caption = params.Caption;
    record->Name = params.Name;
    record->Proc = params.Proc;
    record->Bounds = params.Bounds;
    // Only framed windows get the minimum size; others keep the bounds exactly as requested.
    if (record->Frame != wfNone)
        record->Bounds = WithMinimumSize(*record, params.Bounds);
    TWindow& w = ws.Windows.Add(std::move(record));
    HWND h = w.Handle;
    ws.Compositor.ResizeSurface(w);
    RedrawFrame(w);
    if (w.Visible)
        ParentChanged(w);
    // The whole client area starts out marked for update.
    w.Update = TRegion(GetClientRect(h));
    if (TDisplayDriver* native = NativeOf(w))
        native->Create({ h, w.Bounds, w.Frame, w.StayOnTop, w.Enabled, w.Caption, w.Name, w.Owner });
    // The caller learns the handle before WM_CREATE, so its own messages can already reach it.
    if (params.HandleAssigned)
        params.HandleAssigned(h);
    SendMessage(h, WM_CREATE);
    // As the system does, a new window is told its size and place right after it is created.
    if (IsWindow(h)) {
        TRect cr = GetClientRect(h);
        SendMessage(h, WM_SIZE, 0, MakeLParam(cr.Width(), cr.Height()));
    }
    if (TWindow* again = ws.Windows.Find(h)) {
        TRect b = again->Bounds;
        SendMessage(h, WM_MOVE, 0, MakeLParam(b.Left, b.Top));
    }
    // A window created visible is shown by the driver only after the creation messages, without
    // activation.
    if (TWindow* again = ws.Windows.Find(h); again && again->Visible)
        if (TDisplayDriver* native = NativeOf(*again))
            native->Show(h, false);
    return h;
}

// Once the tree is gone, the parent is repainted where the window was, but only if the window was
// visible and the parent still exists.
void DestroyWindow(HWND hwnd)
{
    TWindow* w = WS().Windows.Find(hwnd);
    if (!w)
        return;
    HWND parent = w->Parent;
    TRect bounds = w->Bounds;
    bool wasVisible = w->Visible;
    DestroyTree(hwnd);
    if (parent && wasVisible && IsWindow(parent)) {
        InvalidateRect(parent, &bounds);
        WS().Compositor.Changed(parent);
    }
}

bool IsWindow(HWND hwnd)
{
    return WS().Windows.Find(hwnd) != nullptr;
}

HWND GetParent(HWND hwnd)
{
    TWindow* w = WS().Windows.Find(hwnd);
    return w ? w->Parent : 0;
}

void SetWindowProc(HWND hwnd, TWndProc proc)
{
    if (TWindow* w = WS().Windows.Find(hwnd))
        w->Proc = std::move(proc);
}

// Minimum sizes apply, and a request that ends at the current bounds does nothing. A size change
// resizes the surface, redraws the frame and marks the client area for update.
void SetWindowPos(HWND hwnd, const TRect& requested)
{
    TWindow* w = WS().Windows.Find(hwnd);
    if (!w)
        return;
    TRect bounds = WithMinimumSize(*w, requested);
    TRect old = w->Bounds;
    if (old == bounds)
        return;
    bool moved = old.TopLeft() != bounds.TopLeft();
    bool sized = old.Width() != bounds.Width() || old.Height() != bounds.Height();
    w->Bounds = bounds;
    if (sized) {
        WS().Compositor.ResizeSurface(*w);
        RedrawFrame(*w);
        w->Update = TRegion(GetClientRect(hwnd));
    }
    // A top-level window tells the driver; a child tells its parent's composition, and only when
    // it is visible.
    if (TDisplayDriver* native = NativeOf(*w))
        native->SetBounds(hwnd, bounds);
    else if (w->Visible)
        ParentChanged(*w);
    if (moved) {
        TPoint c = bounds.TopLeft();
        SendMessage(hwnd, WM_MOVE, 0, MakeLParam(c.X, c.Y));
    }
    // WM_MOVE comes before WM_SIZE, and its handler may have destroyed the window, hence the
    // check.
    if (sized && IsWindow(hwnd)) {
        TRect cr = GetClientRect(hwnd);
        SendMessage(hwnd, WM_SIZE, 0, MakeLParam(cr.Width(), cr.Height()));
    }
}

TRect GetWindowBounds(HWND hwnd)
{
    TWindow* w = WS().Windows.Find(hwnd);
    return w ? w->Bounds : TRect {};
}

// Gives screen coordinates. A child at (10,20), sized 30 by 40, inside a parent whose client area
// is at screen (100,50) gives (110,70,140,110).
TRect GetWindowRect(HWND hwnd)
{
    TWindow* w = WS().Windows.Find(hwnd);
    if (!w)
        return {};
    if (!w->Parent)
        return w->Bounds;
    TPoint origin = ClientToScreen(w->Parent, w->Bounds.TopLeft());
    return Bounds(origin.X, origin.Y, w->Bounds.Width(), w->Bounds.Height());
}

// Only the size of the client area is kept; the origin is always 0,0.
TRect GetClientRect(HWND hwnd)
{
    TWindow* w = WS().Windows.Find(hwnd);
    if (!w)
        return {};
    TRect c = TNonClientFrame::ClientRect(*w);
    return { 0, 0, c.Width(), c.Height() };
}

TPoint ClientOrigin(HWND hwnd)
{
    TWindow* w = WS().Windows.Find(hwnd);
    return w ? TNonClientFrame::ClientOffset(*w) : TPoint {};
}

TPoint ClientToScreen(HWND hwnd, TPoint p)
{
    return WS().Windows.ClientToScreen(hwnd, p);
}

TPoint ScreenToClient(HWND hwnd, TPoint p)
{
    return p - ClientToScreen(hwnd, { 0, 0 });
}

// Without a driver frame, the outer size adds the tool window border on each side and one caption
// height: a 100-wide client becomes 100 + 2 * ToolWindowBorder wide.
TPoint FrameSizeFor(TWindowFrame frame, int clientWidth, int clientHeight)
{
    if (frame == wfNone)
        return { clientWidth, clientHeight };
    // Where the display's system draws the frame, its metrics decide the outer size.
    if (HasDisplayDriver())
        if (std::optional<TFrameInsets> f = DisplayDriver().SystemFrame(frame))
            return { clientWidth + f->Left + f->Right, clientHeight + f->Top + f->Bottom };
    return { clientWidth + 2 * ToolWindowBorder, clientHeight + 2 * ToolWindowBorder + ToolWindowCaption };
}

void ShowWindow(HWND hwnd, int command)
{
    TWindowSystem& ws = WS();
    TWindow* w = ws.Windows.Find(hwnd);
    if (!w)
        return;
    bool show = command != SW_HIDE;
    // Only top-level windows activate, and SW_SHOWNA never does; activation raises and activates
    // the window even when it is already visible.
    bool activate = show && w->Parent == 0 && command != SW_SHOWNA;
    if (activate) {
        ws.Windows.Raise(hwnd);
        ws.Input.SetActive(hwnd);
    }
    TDisplayDriver* native = NativeOf(*w);
    if (w->Visible == show) {
        // Shown again: it comes to the top, as a window shown with activation does.
        if (native && activate)
            native->Raise(hwnd, true);
        return;
    }
    w->Visible = show;
    if (show) {
        w->Update = TRegion(GetClientRect(hwnd));
    } else {
        // Hiding releases the capture when it is held by this window or by a window whose
        // top-level window is this one, and then passes activation on.
        if (HWND capture = ws.Input.Capture(); capture && (capture == hwnd || ws.Windows.TopLevelOf(capture) == hwnd))
            ReleaseCapture();
        ws.Input.ActivateNext(hwnd);
    }
    if (native) {
        if (show)
            native->Show(hwnd, activate);
        else
            native->Hide(hwnd);
    } else {
        ParentChanged(*w);
    }
    // WM_SHOWWINDOW is sent after the window table and the driver have been updated, with 1 for
    // showing and 0 for hiding.
    SendMessage(hwnd, WM_SHOWWINDOW, show ? 1 : 0, 0);
}

bool IsWindowVisible(HWND hwnd)
{
    return WS().Windows.IsVisible(hwnd);
}

void EnableWindow(HWND hwnd, bool enable)
{
    TWindow* w = WS().Windows.Find(hwnd);
    if (!w || w->Enabled == enable)
        return;
    w->Enabled = enable;
    // Disabling releases the capture only if this exact window holds it.
    if (!enable && WS().Input.Capture() == hwnd)
        ReleaseCapture();
    if (TDisplayDriver* native = NativeOf(*w))
        native->SetEnabled(hwnd, enable);
    if (w->Frame != wfNone)
        RedrawFrame(*w); // the caption bar shows whether the window takes input
    SendMessage(hwnd, WM_ENABLE, enable ? 1 : 0, 0);
}

bool IsWindowEnabled(HWND hwnd)
{
    TWindow* w = WS().Windows.Find(hwnd);
    return w && w->Enabled;
}

void SetWindowText(HWND hwnd, const AnsiString& text)
{
    TWindow* w = WS().Windows.Find(hwnd);
    if (!w || w->Caption == text)
        return;
    w->Caption = text;
    RedrawFrame(*w);
    if (TDisplayDriver* native = NativeOf(*w))
        native->SetCaption(hwnd, text);
}

void SetStayOnTop(HWND hwnd, bool onTop)
{
    TWindow* w = WS().Windows.Find(hwnd);
    if (!w || w->StayOnTop == onTop)
        return;
    w->StayOnTop = onTop;
    if (TDisplayDriver* native = NativeOf(*w))
        native->SetTopmost(hwnd, onTop);
}

void BringWindowToTop(HWND hwnd)
{
    TWindow* w = WS().Windows.Find(hwnd);
    if (!w || w->Parent)
        return;
    // Child windows are ignored. The driver raises the window with activation only when it is
    // already the active window.
    WS().Windows.Raise(hwnd);
    if (TDisplayDriver* native = NativeOf(*w))
        native->Raise(hwnd, WS().Input.Active() == hwnd);
}

void SetWindowRgn(HWND hwnd, std::optional<TRegion> region, bool redraw)
{
    TWindow* w = WS().Windows.Find(hwnd);
    if (!w)
        return;
    // nullopt clears the shape, and the driver then gets a null region.
    w->Region = std::move(region);
    EmitRegionTrace(*w);
    if (TDisplayDriver* native = NativeOf(*w))
        native->SetShape(hwnd, w->Region ? &*w->Region : nullptr);
    else if (w->Visible)
        ParentChanged(*w);
    if (redraw)
        InvalidateRect(hwnd, nullptr);
}

std::optional<TRegion> GetWindowRgn(HWND hwnd)
{
    TWindow* w = WS().Windows.Find(hwnd);
    if (!w)
        return std::nullopt;
    return w->Region;
}

std::vector<HWND> TopLevelWindows()
{
    return WS().Windows.TopLevelsTopDown();
}

void MessageBeep(UINT type)
{
    // The beep is always traced, and the driver is asked to sound it only when one exists.
    TraceLine({ "beep", IntToStr(type) });
    if (HasDisplayDriver())
        DisplayDriver().Beep(type);
}
