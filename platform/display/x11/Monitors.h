#pragma once
// The primary monitor of an X screen. The platform's screen is the primary monitor: its size is
// the screen size the program sees, and its top-left corner is the platform's (0, 0); other
// monitors lie at their offsets from it (negative to its left or above), as the X root's pixels
// do. The monitors come from RandR 1.5 where the server has them, from Xinerama otherwise, and the
// whole X screen stands in when neither says anything.
//
// No X11 header is visible through this file.

#include "platform/graphics/Types.h"

#include <vector>

struct _XDisplay;

// One monitor as a server describes it, in root coordinates.
struct TMonitorInfo {
    TRect Bounds;
    bool Primary = false;
};

// The primary monitor's rectangle in root coordinates: RandR's primary monitor (its first monitor
// when none is marked), else Xinerama's first screen, else the whole screen. Empty or degenerate
// monitors are ignored.
TRect ChoosePrimaryMonitor(const std::vector<TMonitorInfo>& randrMonitors, const std::vector<TRect>& xineramaScreens, TPoint screenSize);

// Asks the server (RandR 1.5 monitors, then Xinerama) and chooses as above.
TRect QueryPrimaryMonitor(_XDisplay* display, int screenNumber);
