// desktop-sampler: watches one window of the program on a real X server the way a person sees it.
//
//   desktop-sampler --caption TEXT --out FILE [--pid PID] [--xterm WINDOW] [--raise-after MOVES]
//                   [--click-close HOLD_MS] [--timeout MS]
//   desktop-sampler --write-photo FILE.jpg
//   desktop-sampler --monitors "*X,Y,W,H X,Y,W,H ..."
//
// It finds the top-level window whose class is "Pakkorin" and whose name is TEXT (the main window's
// caption), wherever a window manager has put it in the tree, and from then on records every few
// milliseconds where the X server really shows it (root coordinates of the window itself), whether
// it is viewable and whether it lies above the xterm in the root's stacking order. A line is written
// whenever one of these changes:
//
//   T X Y VIEWABLE ABOVE      T in ms since the window was found; ABOVE 1, 0, or - without an xterm
//   # raise T                 the xterm was raised (as a pager does, and with a plain raise) once
//                             the window had moved MOVES times while viewable: in mid-slide
//   # press T X Y             the close box was pressed at root X, Y (the pointer stays there)
//   # release T               ... and released HOLD_MS later
//
// It ends when the window is gone, the program (PID) has ended, or after the timeout.
// --announce prints "watching" on stdout once it hears of every new window, so that a caller can
// start the program only then. The first viewable line comes from the server's own notices, in
// their order: where the root's child holding the window (the window itself, or the frame a window
// manager put it in) stood when it was mapped, plus where the window lies inside it. So the
// position the window was first shown at is recorded however late the sampler is scheduled; the
// later lines are looked up every few milliseconds.
// --monitors lays RandR 1.5 monitors over the screen (a leading * marks the primary one), says
// "ready" on stdout and keeps them until it is ended: the server forgets a client's monitors when
// the client goes. --write-photo writes an 800 x 533 photograph-like JPEG (sky, hills, a sun, fine texture), always
// the same bytes, for the desktop matrix.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

bool gWindowGone = false;

int OnXError(Display*, XErrorEvent* e)
{
    if (e->error_code == BadWindow)
        gWindowGone = true;
    return 0;
}

long NowMs()
{
    using namespace std::chrono;
    return static_cast<long>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::string TextProperty(Display* d, Window w, Atom prop, Atom type)
{
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string out;
    if (XGetWindowProperty(d, w, prop, 0, 1024, False, type, &actual, &format, &count, &after, &data) == Success && data) {
        if (format == 8)
            out.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    return out;
}

bool IsTarget(Display* d, Window w, const std::string& caption)
{
    XClassHint cls {};
    if (!XGetClassHint(d, w, &cls))
        return false;
    bool ours = cls.res_class && std::strcmp(cls.res_class, "Pakkorin") == 0;
    if (cls.res_name)
        XFree(cls.res_name);
    if (cls.res_class)
        XFree(cls.res_class);
    if (!ours)
        return false;
    Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
    Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    return TextProperty(d, w, netName, utf8) == caption;
}

Window FindTarget(Display* d, Window w, const std::string& caption, int depth)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &n))
        return 0;
    Window found = 0;
    for (unsigned i = n; i-- > 0 && !found;)
        if (IsTarget(d, children[i], caption))
            found = children[i];
    for (unsigned i = n; i-- > 0 && !found && depth > 1;)
        found = FindTarget(d, children[i], caption, depth - 1);
    if (children)
        XFree(children);
    return found;
}

// The child of the root that holds w (w itself, or the frame a window manager put it in).
Window TopOf(Display* d, Window w)
{
    Window rootReturn = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    for (;;) {
        if (!XQueryTree(d, w, &rootReturn, &parent, &children, &n))
            return 0;
        if (children)
            XFree(children);
        if (parent == rootReturn || parent == 0)
            return w;
        w = parent;
    }
}

// 1 when a lies above b among the root's children, 0 when below, -1 when either is missing.
int StackedAbove(Display* d, Window root, Window a, Window b)
{
    Window r = 0, p = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, root, &r, &p, &children, &n))
        return -1;
    int ia = -1, ib = -1;
    for (unsigned i = 0; i < n; ++i) {
        if (children[i] == a)
            ia = static_cast<int>(i);
        if (children[i] == b)
            ib = static_cast<int>(i);
    }
    if (children)
        XFree(children);
    if (ia < 0 || ib < 0)
        return -1;
    return ia > ib ? 1 : 0;
}

void RaiseLikeAUser(Display* d, Window root, Window w)
{
    // As a task bar or pager asks for it, and as a plain client raise, so that it works with and
    // without a window manager.
    XEvent ev {};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = 2;
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    XRaiseWindow(d, w);
    XFlush(d);
}

int HoldMonitors(const char* spec)
{
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "desktop-sampler: cannot open the display\n");
        return 1;
    }
    Window root = DefaultRootWindow(d);
    std::string all = spec;
    size_t start = 0;
    int n = 0;
    while (start < all.size()) {
        size_t end = all.find(' ', start);
        std::string one = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? all.size() : end + 1;
        if (one.empty())
            continue;
        bool primary = one[0] == '*';
        int x = 0, y = 0, w = 0, h = 0;
        if (std::sscanf(one.c_str() + (primary ? 1 : 0), "%d,%d,%d,%d", &x, &y, &w, &h) != 4) {
            std::fprintf(stderr, "desktop-sampler: bad monitor %s\n", one.c_str());
            return 2;
        }
        XRRMonitorInfo* m = XRRAllocateMonitor(d, 0);
        m->name = XInternAtom(d, ("desk-" + std::to_string(n++)).c_str(), False);
        m->primary = primary;
        m->x = x;
        m->y = y;
        m->width = w;
        m->height = h;
        m->mwidth = w * 254 / 960; // 96 pixels per inch
        m->mheight = h * 254 / 960;
        XRRSetMonitor(d, root, m);
        XRRFreeMonitors(m);
    }
    XSync(d, False);
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;)
        pause();
}

int WritePhoto(const char* path)
{
    const int W = 800, H = 533;
    std::vector<unsigned char> rgb(static_cast<size_t>(W) * H * 3);
    unsigned seed = 12345;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            double fx = x / double(W), fy = y / double(H);
            double hill = 0.62 + 0.08 * std::sin(fx * 7.0) + 0.05 * std::sin(fx * 17.0 + 1.3);
            double r, g, b;
            if (fy < hill) { // sky, lighter toward the horizon, a sun on the left
                r = 70 + 120 * fy;
                g = 120 + 100 * fy;
                b = 210 + 30 * fy;
                double dx = fx - 0.27, dy = fy - 0.25, sun = std::exp(-(dx * dx + dy * dy) * 120.0);
                r += 180 * sun;
                g += 150 * sun;
                b += 60 * sun;
            } else { // hills in greens and browns with stripes of fields
                double depth = (fy - hill) / (1.0 - hill + 1e-6);
                r = 60 + 90 * depth + 30 * std::sin(x * 0.05 + y * 0.11);
                g = 110 + 60 * (1 - depth) + 20 * std::sin(x * 0.013 - y * 0.07);
                b = 40 + 30 * depth;
            }
            seed = seed * 1103515245u + 12345u; // fixed seed: the same picture every time
            double grain = static_cast<double>((seed >> 16) & 31) - 15.5;
            unsigned char* p = &rgb[(static_cast<size_t>(y) * W + x) * 3];
            p[0] = static_cast<unsigned char>(std::clamp(r + grain, 0.0, 255.0));
            p[1] = static_cast<unsigned char>(std::clamp(g + grain, 0.0, 255.0));
            p[2] = static_cast<unsigned char>(std::clamp(b + grain, 0.0, 255.0));
        }
    FILE* f = std::fopen(path, "wb");
    if (!f) {
        std::perror(path);
        return 1;
    }
    jpeg_compress_struct c {};
    jpeg_error_mgr err {};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = W;
    c.image_height = H;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = &rgb[static_cast<size_t>(c.next_scanline) * W * 3];
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return std::fclose(f) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::string caption, outPath;
    long pid = 0, raiseAfter = -1, holdMs = -1, timeout = 30000;
    bool announce = false;
    Window xterm = 0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "desktop-sampler: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--write-photo")
            return WritePhoto(next());
        else if (a == "--monitors")
            return HoldMonitors(next());
        else if (a == "--caption")
            caption = next();
        else if (a == "--out")
            outPath = next();
        else if (a == "--pid")
            pid = std::strtol(next(), nullptr, 10);
        else if (a == "--xterm")
            xterm = std::strtoul(next(), nullptr, 0);
        else if (a == "--raise-after")
            raiseAfter = std::strtol(next(), nullptr, 10);
        else if (a == "--click-close")
            holdMs = std::strtol(next(), nullptr, 10);
        else if (a == "--announce")
            announce = true;
        else if (a == "--timeout")
            timeout = std::strtol(next(), nullptr, 10);
        else {
            std::fprintf(stderr, "desktop-sampler: unknown argument %s\n", a.c_str());
            return 2;
        }
    }
    if (caption.empty() || outPath.empty()) {
        std::fprintf(stderr, "usage: desktop-sampler --caption TEXT --out FILE [--pid PID] [--xterm WINDOW] [--raise-after MOVES] "
                             "[--click-close HOLD_MS] [--timeout MS] [--announce]\n");
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "desktop-sampler: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(&OnXError);
    FILE* out = std::fopen(outPath.c_str(), "w");
    if (!out) {
        std::perror(outPath.c_str());
        return 1;
    }
    Window root = DefaultRootWindow(d);
    int sw = DisplayWidth(d, DefaultScreen(d)), sh = DisplayHeight(d, DefaultScreen(d));
    long start = NowMs();
    auto alive = [&] { return pid <= 0 || kill(static_cast<pid_t>(pid), 0) == 0; };

    // New windows are heard of as they are made, and looked at again as their names arrive, so
    // that the window is known before its first frame; a window already there is found by a walk.
    XSelectInput(d, root, SubstructureNotifyMask);
    XSync(d, False);
    if (announce) {
        std::printf("watching\n");
        std::fflush(stdout);
    }
    // Where the root's children stand by the server's notices, in the server's order, and where each
    // stood when it was first mapped.
    struct TNoticed {
        Window W = 0;
        int X = 0, Y = 0, Border = 0;
        bool Mapped = false;
        int MapX = 0, MapY = 0;
    };
    std::vector<TNoticed> noticed;
    auto noticeOf = [&noticed](Window w) -> TNoticed& {
        for (auto& n : noticed)
            if (n.W == w)
                return n;
        noticed.push_back({});
        noticed.back().W = w;
        return noticed.back();
    };
    // Takes one notice; returns the window it may be worth looking at for the caption.
    auto take = [&](const XEvent& ev) -> Window {
        if (ev.type == CreateNotify) {
            if (ev.xcreatewindow.parent == root) {
                TNoticed& n = noticeOf(ev.xcreatewindow.window);
                n.X = ev.xcreatewindow.x;
                n.Y = ev.xcreatewindow.y;
                n.Border = ev.xcreatewindow.border_width;
            }
            return ev.xcreatewindow.window;
        }
        if (ev.type == ConfigureNotify && ev.xconfigure.event == root) {
            TNoticed& n = noticeOf(ev.xconfigure.window);
            n.X = ev.xconfigure.x;
            n.Y = ev.xconfigure.y;
            n.Border = ev.xconfigure.border_width;
        } else if (ev.type == ReparentNotify && ev.xreparent.event == root && ev.xreparent.parent == root) {
            TNoticed& n = noticeOf(ev.xreparent.window);
            n.X = ev.xreparent.x;
            n.Y = ev.xreparent.y;
        } else if (ev.type == MapNotify && ev.xmap.event == root) {
            TNoticed& n = noticeOf(ev.xmap.window);
            if (!n.Mapped) {
                n.Mapped = true;
                n.MapX = n.X;
                n.MapY = n.Y;
            }
        } else if (ev.type == PropertyNotify) {
            return ev.xproperty.window;
        }
        return 0;
    };
    Window target = FindTarget(d, root, caption, 4);
    while (!target && alive() && NowMs() - start < timeout) {
        if (XPending(d) == 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(300));
            continue;
        }
        XEvent ev;
        XNextEvent(d, &ev);
        Window candidate = take(ev);
        if (ev.type == CreateNotify)
            XSelectInput(d, candidate, PropertyChangeMask);
        if (candidate && IsTarget(d, candidate, caption))
            target = candidate;
        gWindowGone = false; // a window that went before it was looked at is not ours
    }
    if (!target) {
        std::fprintf(out, "# not found\n");
        std::fclose(out);
        return 1;
    }
    long found = NowMs();
    Window xtermTop = xterm ? TopOf(d, xterm) : 0;
    std::string last;
    long firstViewable = -1, pressAt = -1, moves = 0;
    int lastX = 0, lastY = 0;
    bool raised = false, pressed = false, released = false;
    int pressX = 0, pressY = 0;
    while (!gWindowGone && alive() && NowMs() - start < timeout) {
        long t = NowMs() - found;
        XWindowAttributes attrs {};
        if (!XGetWindowAttributes(d, target, &attrs) || gWindowGone)
            break;
        int x = 0, y = 0;
        Window child = 0;
        bool placed = XTranslateCoordinates(d, target, root, 0, 0, &x, &y, &child);
        bool viewable = attrs.map_state == IsViewable;
        Window top = TopOf(d, target);
        int above = xtermTop ? StackedAbove(d, root, top, xtermTop) : -1;
        if (!placed || !top || gWindowGone)
            break; // gone in the middle of the look: nothing more to see
        if (xtermTop && above < 0) {
            // The xterm's frame may be new (some managers reframe), or ours just left the tree.
            xtermTop = TopOf(d, xterm);
            above = StackedAbove(d, root, top, xtermTop);
            if (above < 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
        }
        // The notices that came before the answers above, in the server's order.
        while (XEventsQueued(d, QueuedAlready) > 0) {
            XEvent ev;
            XNextEvent(d, &ev);
            take(ev);
        }
        // Seen for the first time: the first line says where the window was when its top-level
        // window was mapped (where it lies inside that window does not change as it moves), before
        // what was just looked up.
        if (viewable && firstViewable < 0) {
            int insideX = 0, insideY = 0;
            Window inside = 0;
            const TNoticed* n = nullptr;
            for (auto& e : noticed)
                if (e.W == top && e.Mapped)
                    n = &e;
            if (n && (top == target || XTranslateCoordinates(d, target, top, 0, 0, &insideX, &insideY, &inside))) {
                int mx = n->MapX + n->Border + insideX, my = n->MapY + n->Border + insideY;
                char mapped[128];
                std::snprintf(mapped, sizeof mapped, "%d %d 1 -", mx, my);
                std::fprintf(out, "%ld %s\n", t, mapped);
                std::fflush(out);
                last = mapped;
                firstViewable = t;
                lastX = mx;
                lastY = my;
            }
        }
        char line[128];
        std::snprintf(line, sizeof line, "%d %d %d %s", x, y, viewable ? 1 : 0, above < 0 ? "-" : above ? "1" : "0");
        if (line != last) {
            std::fprintf(out, "%ld %s\n", t, line);
            std::fflush(out);
            last = line;
        }
        if (viewable && firstViewable < 0) {
            firstViewable = t;
            lastX = x;
            lastY = y;
        }
        if (viewable && (x != lastX || y != lastY)) {
            ++moves;
            lastX = x;
            lastY = y;
        }
        if (viewable && !raised && raiseAfter >= 0 && xterm && moves >= raiseAfter) {
            RaiseLikeAUser(d, root, xterm);
            // The frame an xterm lives in may be new by now (some managers reframe on raise).
            xtermTop = TopOf(d, xterm);
            raised = true;
            std::fprintf(out, "# raise %ld\n", t);
        }
        // The close box (a square near the right end of the caption bar) is pressed once it lies
        // well on the screen; the pointer then stays put, as a person's hand does, for HOLD_MS.
        if (viewable && holdMs >= 0 && !pressed && moves >= 2) {
            int bx = x + attrs.width - 13, by = y + 12;
            if (bx >= 4 && by >= 4 && bx < sw - 4 && by < sh - 4 && t - firstViewable >= 60) {
                // Where the box is now, not where it was a moment ago: the server handles no other
                // client between the look and the press, as the eye and the hand of a person agree.
                XGrabServer(d);
                XGetWindowAttributes(d, target, &attrs);
                XTranslateCoordinates(d, target, root, 0, 0, &x, &y, &child);
                bx = x + attrs.width - 13;
                by = y + 12;
                XTestFakeMotionEvent(d, -1, bx, by, CurrentTime);
                XTestFakeButtonEvent(d, 1, True, CurrentTime);
                XUngrabServer(d);
                XFlush(d);
                pressed = true;
                pressAt = t;
                pressX = bx;
                pressY = by;
                std::fprintf(out, "# press %ld %d %d\n", t, pressX, pressY);
            }
        }
        if (pressed && !released && t - pressAt >= holdMs) {
            XTestFakeButtonEvent(d, 1, False, CurrentTime);
            XFlush(d);
            released = true;
            std::fprintf(out, "# release %ld\n", t);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (pressed && !released) {
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
        XFlush(d);
        std::fprintf(out, "# release %ld\n", NowMs() - found);
    }
    std::fprintf(out, "# end %ld\n", NowMs() - found);
    std::fclose(out);
    XCloseDisplay(d);
    return 0;
}
