/*
 * Finds the X screen's primary monitor as a rectangle in root coordinates. QueryPrimaryMonitor
 * collects RandR 1.5 monitors and reads Xinerama screens only when RandR yields none.
 * ChoosePrimaryMonitor then picks from those lists by preference, falling back to the whole
 * screen.
 */
#include "platform/display/x11/Monitors.h"

// Xlib last: its macros must not reach the platform's own headers.
#include <X11/Xlib.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

namespace {

// A rectangle with zero or negative width or height counts as absent.
bool Usable(const TRect& r)
{
    return r.Width() > 0 && r.Height() > 0;
}

} // namespace

TRect ChoosePrimaryMonitor(const std::vector<TMonitorInfo>& randrMonitors, const std::vector<TRect>& xineramaScreens, TPoint screenSize)
{
    // The first usable RandR monitor, used when no usable one is marked primary.
    const TMonitorInfo* first = nullptr;
    for (const TMonitorInfo& m : randrMonitors) {
        if (!Usable(m.Bounds))
            continue;
        if (m.Primary)
            return m.Bounds;
        if (!first)
            first = &m;
    }
    if (first)
        return first->Bounds;
    for (const TRect& r : xineramaScreens)
        if (Usable(r))
            return r;
    return { 0, 0, screenSize.X, screenSize.Y };
}

TRect QueryPrimaryMonitor(_XDisplay* display, int screenNumber)
{
    Window root = RootWindow(display, screenNumber);
    TPoint screen { DisplayWidth(display, screenNumber), DisplayHeight(display, screenNumber) };

    std::vector<TMonitorInfo> monitors;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (XRRQueryExtension(display, &eventBase, &errorBase) && XRRQueryVersion(display, &major, &minor)
        && (major > 1 || (major == 1 && minor >= 5))) {
        int count = 0;
        // Passing True asks for active monitors only.
        if (XRRMonitorInfo* list = XRRGetMonitors(display, root, True, &count)) {
            for (int i = 0; i < count; ++i)
                monitors.push_back({ { list[i].x, list[i].y, list[i].x + list[i].width, list[i].y + list[i].height }, list[i].primary != 0 });
            XRRFreeMonitors(list);
        }
    }

    std::vector<TRect> screens;
    // Skipped whenever RandR gave monitors, so screens stays empty then.
    if (monitors.empty() && XineramaQueryExtension(display, &eventBase, &errorBase) && XineramaIsActive(display)) {
        int count = 0;
        if (XineramaScreenInfo* list = XineramaQueryScreens(display, &count)) {
            for (int i = 0; i < count; ++i)
                screens.push_back({ list[i].x_org, list[i].y_org, list[i].x_org + list[i].width, list[i].y_org + list[i].height });
            XFree(list);
        }
    }
    return ChoosePrimaryMonitor(monitors, screens, screen);
}
