/*
 * Turns a PAKKORIN_PLATFORM value into settings, installs one display driver and one run observer
 * from them, and then creates the application object. Which desktop backend exists is fixed by the
 * build: the Win32 one is chosen ahead of X11. Whatever is not installed falls back to the
 * headless driver, which serves as both driver and observer. gHeadless remembers that driver for
 * HeadlessDriverInstalled, and DonePlatform takes the application, window system, observer, driver
 * and trace down again.
 */
#include "platform/display/Platform.h"

#include "platform/display/DesktopObserver.h"
#include "platform/display/headless/HeadlessDriver.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Trace.h"
#include "platform/ui/WindowSystem.h"

#include <cstdlib>
#include <iostream>

#ifdef PAKKORIN_HAVE_X11
#include "platform/display/x11/X11Driver.h"
#endif
#ifdef PAKKORIN_HAVE_WIN32
#include "platform/display/win32/Win32Driver.h"
#endif

// The text before the first colon is the backend, and each later colon-separated item is
// key=value; an item without "=" gets an empty value. Problems are joined into error with "; " and
// parsing goes on. Example: "headless:screen=800x600:answer=maybe" gives Backend "headless" and
// 800 by 600, leaves Answer empty, and reports "bad answer 'maybe'".
TPlatformSettings ParsePlatformSettings(const AnsiString& value, AnsiString* error)
{
    TPlatformSettings s;
    size_t pos = value.find(':');
    s.Backend = value.substr(0, pos);
    auto complain = [&](const AnsiString& what) {
        if (error)
            *error += (error->empty() ? "" : "; ") + what;
    };
    // An unknown backend is reported but still kept in Backend; InitPlatform then treats it like
    // an empty one.
    if (!s.Backend.empty() && s.Backend != "x11" && s.Backend != "win32" && s.Backend != "headless")
        complain("unknown backend '" + s.Backend + "'");
    // pos is the colon before the current item. An empty item, from two colons in a row or a
    // trailing colon, has an empty key and is skipped without a report.
    while (pos != AnsiString::npos) {
        size_t next = value.find(':', pos + 1);
        AnsiString item = value.substr(pos + 1, next == AnsiString::npos ? AnsiString::npos : next - pos - 1);
        pos = next;
        size_t eq = item.find('=');
        AnsiString key = item.substr(0, eq);
        AnsiString val = eq == AnsiString::npos ? AnsiString() : item.substr(eq + 1);
        if (key == "screen") {
            int w = 0, h = 0;
            char x = 0;
            // sscanf reads a width, one separator character and a height, so it also takes leading
            // blanks or a sign and ignores anything after the height ("800x600px" passes). Both
            // sides must lie in 1..16384.
            if (std::sscanf(val.c_str(), "%d%c%d", &w, &x, &h) == 3 && (x == 'x' || x == 'X') && w > 0 && h > 0 && w <= 16384 && h <= 16384) {
                s.ScreenWidth = w;
                s.ScreenHeight = h;
            } else {
                complain("bad screen size '" + val + "'");
            }
        } else if (key == "trace") {
            s.Trace = val;
        } else if (key == "answer") {
            if (val == "yes" || val == "no")
                s.Answer = val;
            else
                complain("bad answer '" + val + "'");
        } else if (key == "time") {
            // Any other word leaves VirtualTime at its default, true.
            if (val == "virtual" || val == "real")
                s.VirtualTime = val == "virtual";
            else
                complain("bad time '" + val + "'");
        } else if (key == "shots") {
            s.Shots = val;
        } else if (!key.empty()) {
            complain("unknown key '" + key + "'");
        }
    }
    return s;
}

namespace {
// Non-null only while the installed driver is the headless one; ownership of that driver passes to
// SetDisplayDriver.
THeadlessDriver* gHeadless = nullptr;
#ifdef PAKKORIN_HAVE_WIN32
// A static object, because SetRunObserver is given only its address.
TWin32Observer gDesktop;
#else
TDesktopObserver gDesktop;
#endif
}

AnsiString InitPlatform()
{
    // An unset variable parses as an empty value, which gives the build's default backend and the
    // default settings. Parse errors are printed but do not stop start-up.
    const char* env = std::getenv("PAKKORIN_PLATFORM");
    AnsiString error;
    TPlatformSettings s = ParsePlatformSettings(env ? env : "", &error);
    if (!error.empty())
        std::cerr << "PAKKORIN_PLATFORM: " << error << std::endl;
    return InitPlatform(s);
}

AnsiString InitPlatform(const TPlatformSettings& s)
{
    ResetWindowSystem();
    SetTraceFile(s.Trace);
    // Cleared on every call, so after a call that installs a desktop driver it never points at a
    // headless driver from an earlier call.
    gHeadless = nullptr;
    bool installed = false;
#if defined(PAKKORIN_HAVE_WIN32)
    // On the system's own desktop its windows are always there.
    if (s.Backend != "headless") {
        if (s.Backend == "x11")
            std::cerr << "PAKKORIN_PLATFORM: built without X11; using the system's windows" << std::endl;
        SetDisplayDriver(std::make_unique<TWin32Driver>());
        SetRunObserver(&gDesktop);
        installed = true;
    }
#elif defined(PAKKORIN_HAVE_X11)
    // CreateX11Driver gives null when no display opens. Only an explicit x11 request warns about
    // that; an empty backend falls back without a word.
    if (s.Backend == "win32")
        std::cerr << "PAKKORIN_PLATFORM: built without the system's windows; using X11 where it can" << std::endl;
    if (s.Backend != "headless") {
        if (auto driver = CreateX11Driver()) {
            SetDisplayDriver(std::move(driver));
            SetRunObserver(&gDesktop);
            installed = true;
        } else if (s.Backend == "x11") {
            std::cerr << "PAKKORIN_PLATFORM: no X display could be opened; using the headless screen" << std::endl;
        }
    }
#else
    if (s.Backend == "x11" || s.Backend == "win32")
        std::cerr << "PAKKORIN_PLATFORM: built without " << s.Backend << "; using the headless screen" << std::endl;
#endif
    // Headless is installed when it was asked for, when no desktop driver could be made, or when
    // the build has none.
    if (!installed) {
        THeadlessOptions o;
        o.Screen = { s.ScreenWidth, s.ScreenHeight };
        // Any Answer other than "yes" or "no" (the empty default included) becomes anAsk.
        o.Answer = s.Answer == "yes" ? THeadlessOptions::anYes : s.Answer == "no" ? THeadlessOptions::anNo : THeadlessOptions::anAsk;
        o.VirtualTime = s.VirtualTime;
        o.ShotsDir = s.Shots;
        auto driver = std::make_unique<THeadlessDriver>(o);
        gHeadless = driver.get();
        SetRunObserver(gHeadless);
        SetDisplayDriver(std::move(driver));
    }
    // The returned name is the installed driver's, which can differ from the backend that was
    // requested.
    InitApplication();
    return DisplayDriver().Name();
}

void DonePlatform()
{
    DoneApplication();
    ResetWindowSystem();
    SetRunObserver(nullptr);
    SetDisplayDriver(nullptr);
    gHeadless = nullptr;
    SetTraceFile("");
}

// Null under a desktop driver and after DonePlatform.
THeadlessDriver* HeadlessDriverInstalled()
{
    return gHeadless;
}
