/*
 * Reads and drives the X server from its own Xlib connection, apart from the driver under test: it
 * grabs pixels, reads geometry, shape, stacking, focus and window properties, fakes pointer and
 * key input through XTest, and can take substructure redirect on the root to act as a small window
 * manager that keeps windows on screen. Most calls end with Sync so their requests have reached
 * the server before the caller looks again. TX11StackQueries uses the RECORD extension on two more
 * connections to count the QueryTree requests sent by the client that owns a given window.
 */
#include "X11Observer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/Xproto.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/record.h>
#include <X11/extensions/shape.h>
#include <algorithm>
#include <poll.h>
#include <bit>

// Deleter for FConnection; unique_ptr does not call it for a null pointer, so a failed
// XOpenDisplay is never closed.
void TX11Observer::TClose::operator()(Display* display) const
{
    XCloseDisplay(display);
}

// FDisplay is read from FConnection during construction, which works only while FConnection is
// declared before FDisplay in the class.
TX11Observer::TX11Observer(const std::string& display)
    : FConnection(XOpenDisplay(display.c_str()))
    , FDisplay(FConnection.get())
{
}

TX11Observer::~TX11Observer() = default;

void TX11Observer::Sync()
{
    // False keeps queued events, which ServeWindowManager still needs to read.
    XSync(FDisplay, False);
}

int TX11Observer::ScreenWidth() const
{
    return DisplayWidth(FDisplay, DefaultScreen(FDisplay));
}

int TX11Observer::ScreenHeight() const
{
    return DisplayHeight(FDisplay, DefaultScreen(FDisplay));
}

int TX11Observer::Depth() const
{
    return DefaultDepth(FDisplay, DefaultScreen(FDisplay));
}

TX11Observer::TImage TX11Observer::GrabWindow(unsigned long window, int width, int height)
{
    TImage out;
    Sync();
    // AllPlanes with ZPixmap gives raw server pixel values, so callers compare against ServerPixel
    // results rather than 0xRRGGBB words.
    XImage* image = XGetImage(FDisplay, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
    // On failure the default-constructed image is returned with no pixels.
    if (!image)
        return out;
    out.Width = width;
    out.Height = height;
    out.Pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    // Pixels are stored row by row at index y * width + x.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.Pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = XGetPixel(image, x, y);
    XDestroyImage(image);
    return out;
}

TX11Observer::TImage TX11Observer::GrabRoot()
{
    return GrabWindow(DefaultRootWindow(FDisplay), ScreenWidth(), ScreenHeight());
}

// Moves each 8-bit channel of 0xRRGGBB into the default visual's mask. For a 565 green-less
// example, a red mask of 0xF800 has shift 11 and 5 bits, so 0xFF becomes 0xFF >> 3 = 31, placed as
// 0xF800.
unsigned long TX11Observer::ServerPixel(std::uint32_t word) const
{
    Visual* v = DefaultVisual(FDisplay, DefaultScreen(FDisplay));
    auto place = [](unsigned value, unsigned long mask) {
        int shift = std::countr_zero(mask), bits = std::popcount(mask);
        return (static_cast<unsigned long>(value) >> (8 - bits)) << shift;
    };
    return place((word >> 16) & 0xFF, v->red_mask) | place((word >> 8) & 0xFF, v->green_mask) | place(word & 0xFF, v->blue_mask);
}

// Fills the root's background with a repeating 16x16 tile.
void TX11Observer::PaintRootPattern(std::uint32_t a, std::uint32_t b)
{
    Window root = DefaultRootWindow(FDisplay);
    Pixmap tile = XCreatePixmap(FDisplay, root, 16, 16, static_cast<unsigned>(Depth()));
    GC gc = XCreateGC(FDisplay, tile, 0, nullptr);
    XSetForeground(FDisplay, gc, ServerPixel(a));
    XFillRectangle(FDisplay, tile, gc, 0, 0, 16, 16);
    XSetForeground(FDisplay, gc, ServerPixel(b));
    // Stripes of colour b one pixel wide at x = 0, 4, 8 and 12.
    for (int i = 0; i < 16; i += 4)
        XFillRectangle(FDisplay, tile, gc, i, 0, 1, 16);
    // A two-row band of b across rows 5 and 6.
    XFillRectangle(FDisplay, tile, gc, 0, 5, 16, 2);
    XSetWindowBackgroundPixmap(FDisplay, root, tile);
    XClearWindow(FDisplay, root);
    XFreeGC(FDisplay, gc);
    // The pixmap can be freed here because the root keeps its background once it is set.
    XFreePixmap(FDisplay, tile);
    Sync();
}

TRect TX11Observer::Geometry(unsigned long window)
{
    XWindowAttributes a {};
    if (!XGetWindowAttributes(FDisplay, window, &a))
        return {};
    int x = 0, y = 0;
    Window child = 0;
    // Translating the origin to root coordinates gives the screen position even for a window
    // nested below the root; the size comes from the attributes and leaves out the border.
    XTranslateCoordinates(FDisplay, window, DefaultRootWindow(FDisplay), 0, 0, &x, &y, &child);
    return Bounds(x, y, a.width, a.height);
}

bool TX11Observer::Viewable(unsigned long window)
{
    XWindowAttributes a {};
    // IsViewable needs the window and all its ancestors to be mapped; a failed query counts as not
    // viewable.
    return XGetWindowAttributes(FDisplay, window, &a) && a.map_state == IsViewable;
}

unsigned long TX11Observer::FocusWindow()
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(FDisplay, &focus, &revert);
    return focus;
}

std::vector<TRect> TX11Observer::ShapeRectangles(unsigned long window)
{
    std::vector<TRect> out;
    int count = 0, ordering = 0;
    // Rectangles are relative to the window's origin; a failed query leaves count at zero and the
    // result empty.
    XRectangle* rects = XShapeGetRectangles(FDisplay, window, ShapeBounding, &count, &ordering);
    for (int i = 0; i < count; ++i)
        out.push_back(Bounds(rects[i].x, rects[i].y, rects[i].width, rects[i].height));
    if (rects)
        XFree(rects);
    return out;
}

std::vector<unsigned long> TX11Observer::StackingOrder()
{
    std::vector<unsigned long> out;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // XQueryTree lists the root's direct children from bottom to top of the stack.
    if (XQueryTree(FDisplay, DefaultRootWindow(FDisplay), &root, &parent, &children, &count)) {
        out.assign(children, children + count);
        XFree(children);
    }
    return out;
}

unsigned long TX11Observer::Atom(const char* name)
{
    return XInternAtom(FDisplay, name, False);
}

std::optional<std::vector<long>> TX11Observer::Property32(unsigned long window, const char* name)
{
    ::Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length 1024 is in 32-bit units; a missing property yields nullopt.
    if (XGetWindowProperty(FDisplay, window, Atom(name), 0, 1024, False, AnyPropertyType, &type, &format, &count, &after, &data) != Success || type == None) {
        if (data)
            XFree(data);
        return std::nullopt;
    }
    std::vector<long> out;
    // Xlib hands format-32 data back as an array of long; any other format gives an empty but
    // present vector.
    if (format == 32)
        out.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
    XFree(data);
    return out;
}

std::optional<std::string> TX11Observer::PropertyBytes(unsigned long window, const char* name, std::string* typeName)
{
    ::Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Reads at most 1024 four-byte units, that is 4096 bytes.
    if (XGetWindowProperty(FDisplay, window, Atom(name), 0, 1024, False, AnyPropertyType, &type, &format, &count, &after, &data) != Success || type == None) {
        if (data)
            XFree(data);
        return std::nullopt;
    }
    std::string out;
    // Only format-8 data is copied; the type name is still filled in for other formats.
    if (format == 8)
        out.assign(reinterpret_cast<char*>(data), count);
    if (typeName) {
        char* n = XGetAtomName(FDisplay, type);
        *typeName = n ? n : "";
        if (n)
            XFree(n);
    }
    XFree(data);
    return out;
}

std::optional<TX11Observer::TSizeHints> TX11Observer::NormalHints(unsigned long window)
{
    XSizeHints hints {};
    long supplied = 0;
    if (!XGetWMNormalHints(FDisplay, window, &hints, &supplied))
        return std::nullopt;
    // Callers check flags to know which of the sizes were actually supplied.
    return TSizeHints { hints.flags, hints.min_width, hints.min_height, hints.max_width, hints.max_height };
}

void TX11Observer::SendDeleteWindow(unsigned long window)
{
    XEvent ev {};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window;
    ev.xclient.message_type = Atom("WM_PROTOCOLS");
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(Atom("WM_DELETE_WINDOW"));
    ev.xclient.data.l[1] = CurrentTime;
    // With no event mask and no propagation the event goes to the client that created the window,
    // as a window manager's close request would.
    XSendEvent(FDisplay, window, False, NoEventMask, &ev);
    Sync();
}

void TX11Observer::DestroyWindow(unsigned long window)
{
    XDestroyWindow(FDisplay, window);
    Sync();
}

namespace {
int gRedirectErrors = 0;
// Returning 0 lets Xlib carry on instead of ending the program on the error.
int CountError(Display*, XErrorEvent*)
{
    ++gRedirectErrors;
    return 0;
}
}

// Only one client can select substructure redirect on the root; a second gets BadAccess. The
// handler is installed and the counter cleared before the request, and Sync makes any error arrive
// before the old handler is restored.
bool TX11Observer::BecomeClampingWindowManager()
{
    XErrorHandler previous = XSetErrorHandler(&CountError);
    gRedirectErrors = 0;
    XSelectInput(FDisplay, DefaultRootWindow(FDisplay), SubstructureRedirectMask | SubstructureNotifyMask);
    Sync();
    XSetErrorHandler(previous);
    return gRedirectErrors == 0;
}

// Handles only events already queued and never blocks, so callers run it repeatedly while they
// wait.
void TX11Observer::ServeWindowManager()
{
    // Keeps a window inside the screen, for example x 1100, width 300 on a 1280-wide screen gives
    // min(1100, 980) = 980, x -20 gives 0, and a window wider than the screen gives 0.
    auto clamp = [&](int v, int size, int screen) { return std::max(0, std::min(v, screen - size)); };
    while (XPending(FDisplay) > 0) {
        XEvent ev;
        XNextEvent(FDisplay, &ev);
        if (ev.type == MapRequest) {
            XWindowAttributes a {};
            if (XGetWindowAttributes(FDisplay, ev.xmaprequest.window, &a))
                XMoveWindow(FDisplay, ev.xmaprequest.window, clamp(a.x, a.width, ScreenWidth()), clamp(a.y, a.height, ScreenHeight()));
            XMapWindow(FDisplay, ev.xmaprequest.window);
        } else if (ev.type == ConfigureRequest) {
            const XConfigureRequestEvent& r = ev.xconfigurerequest;
            XWindowChanges c {};
            c.x = clamp(r.x, r.width, ScreenWidth());
            c.y = clamp(r.y, r.height, ScreenHeight());
            c.width = r.width;
            c.height = r.height;
            c.sibling = r.above;
            c.stack_mode = r.detail;
            // CWX and CWY are forced into the mask so the clamped position applies even to a
            // request that only resizes or restacks.
            XConfigureWindow(FDisplay, r.window, static_cast<unsigned>(r.value_mask | CWX | CWY), &c);
        }
    }
    Sync();
}

void TX11Observer::PointerTo(TPoint p)
{
    // Screen -1 means the pointer's current screen; the coordinates are absolute.
    XTestFakeMotionEvent(FDisplay, -1, p.X, p.Y, 0);
    Sync();
}

void TX11Observer::Click(TPoint p)
{
    PointerTo(p);
    XTestFakeButtonEvent(FDisplay, 1, True, 0);
    XTestFakeButtonEvent(FDisplay, 1, False, 0);
    Sync();
}

void TX11Observer::Press(TPoint p)
{
    PointerTo(p);
    XTestFakeButtonEvent(FDisplay, 1, True, 0);
    Sync();
}

void TX11Observer::Release()
{
    XTestFakeButtonEvent(FDisplay, 1, False, 0);
    Sync();
}

unsigned long TX11Observer::MapWindow(const TRect& bounds)
{
    Window root = DefaultRootWindow(FDisplay);
    Window w = XCreateSimpleWindow(FDisplay, root, bounds.Left, bounds.Top, static_cast<unsigned>(bounds.Width()),
        static_cast<unsigned>(bounds.Height()), 0, 0, 0x808080);
    // The window belongs to this connection, is created with a zero-width border and goes to the
    // top of the stack.
    XMapRaised(FDisplay, w);
    Sync();
    return w;
}

void TX11Observer::RaiseWindow(unsigned long window)
{
    XRaiseWindow(FDisplay, window);
    Sync();
}

// Takes a keysym name such as "Return"; false when the name is unknown or the current keymap has
// no keycode for it.
bool TX11Observer::Type(const char* keysymName)
{
    KeySym sym = XStringToKeysym(keysymName);
    KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(FDisplay, sym);
    if (!code)
        return false;
    XTestFakeKeyEvent(FDisplay, code, True, 0);
    XTestFakeKeyEvent(FDisplay, code, False, 0);
    Sync();
    return true;
}

// FControl creates and disables the context while FData only carries the recorded data, since the
// enabling connection is given over to RECORD. The window ID serves as the client spec, so the
// client that owns that window is recorded.
TX11StackQueries::TX11StackQueries(const std::string& display, unsigned long windowOfClient)
    : FControl(XOpenDisplay(display.c_str()))
    , FData(XOpenDisplay(display.c_str()))
{
    int major = 0, minor = 0;
    if (!FControl || !FData || !XRecordQueryVersion(FControl, &major, &minor))
        return;
    XRecordRange* range = XRecordAllocRange();
    if (!range)
        return;
    // Only core QueryTree requests are recorded.
    range->core_requests.first = range->core_requests.last = X_QueryTree;
    XRecordClientSpec client = windowOfClient;
    FContext = XRecordCreateContext(FControl, 0, &client, 1, &range, 1);
    XFree(range);
    XSync(FControl, False);
    auto seen = [](XPointer self, XRecordInterceptData* data) {
        auto* me = reinterpret_cast<TX11StackQueries*>(self);
        // Each request seen from the client adds one; end of data marks that the recording has
        // stopped.
        if (data->category == XRecordFromClient)
            ++me->FCount;
        else if (data->category == XRecordEndOfData)
            me->FEnded = true;
        XRecordFreeData(data);
    };
    // Any failure above leaves FEnabled false, so Count reports -1.
    FEnabled = FContext && XRecordEnableContextAsync(FData, FContext, seen, reinterpret_cast<XPointer>(this));
}

TX11StackQueries::~TX11StackQueries()
{
    if (FEnabled) {
        // The recording connection is done once it has read the end of the data.
        XRecordDisableContext(FControl, FContext);
        XSync(FControl, False);
        // Waits at most 50 rounds of 100 ms for the end of data before freeing the context.
        for (int i = 0; i < 50 && !FEnded; ++i)
            Drain(100);
    }
    if (FContext)
        XRecordFreeContext(FControl, FContext);
    if (FData)
        XCloseDisplay(FData);
    if (FControl)
        XCloseDisplay(FControl);
}

// Counts from construction onward, not from the last call.
int TX11StackQueries::Count()
{
    if (!FEnabled)
        return -1;
    // Syncing the control connection and draining briefly lets requests the client has already
    // sent be delivered before the count is read.
    XSync(FControl, False);
    Drain(20);
    return FCount;
}

void TX11StackQueries::Drain(int waitMs)
{
    pollfd p { ConnectionNumber(FData), POLLIN, 0 };
    // The wait ends early when data arrives; the replies are processed either way, which runs the
    // callback for each one.
    poll(&p, 1, waitMs);
    XRecordProcessReplies(FData);
}
