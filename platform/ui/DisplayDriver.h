#pragma once
// TDisplayDriver: the seam between the window system and a display (the headless screen, X11, and
// later the system's own windows). The window system stays the one authority on windows, their
// pixels, regions, the message queue and input routing; a driver mirrors its top-level windows as
// native windows through a few verbs and answers what only a display knows (screen metrics, the
// clock, waiting for input). Input comes back through the window system's Inject* functions.
//
// The verbs are what a native window system needs to drive one top-level window each; they come
// in this order for a window: Create first, then any of the others, Destroy last. Every verb says
// what changed and nothing else, so a driver never has to guess intent. A driver may make its
// native window lazily (when it is first shown, say), but must remember what it was told before.
// Child windows never reach the driver: they live in their top-level window's composed pixels,
// which the driver reads with ComposeWindow after PixelsChanged.
//
// One driver is installed at start-up (SetDisplayDriver) and lives until the platform ends.

#include "platform/base/Strings.h"
#include "platform/graphics/Types.h"
#include "platform/ui/Messages.h"

#include <cstdint>
#include <memory>
#include <optional>

class TRegion;

enum TWindowFrame { wfNone, wfToolWindow, wfDialog };

// What a driver is told when a top-level window is created.
struct TNativeWindowParams {
    HWND Handle = 0;
    TRect Bounds; // outer rectangle in screen coordinates
    TWindowFrame Frame = wfNone;
    bool StayOnTop = false;
    bool Enabled = true;
    AnsiString Caption; // active code page
    AnsiString Name; // the component's name
    HWND Owner = 0; // a dialog's owner window, or 0
};

// The thickness of a frame on each side of the client area.
struct TFrameInsets {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

// A message box as the display's own system shows it.
struct TSystemBox {
    AnsiString Caption; // active code page
    AnsiString Text;
    UINT Type = 0; // MB_OK, MB_YESNO, ... with the icon and default-button bits
    HWND Owner = 0; // the window it is modal to, or 0
    int EscapeAnswer = 0; // what Escape answers when the box has no Cancel button (0: nothing)
};

class TDisplayDriver {
public:
    virtual ~TDisplayDriver();

    // -- What the driver answers ---------------------------------------------------------------

    virtual const char* Name() const = 0;
    virtual TPoint ScreenSize() const = 0;

    // Milliseconds of the driver's monotonic clock (virtual or real).
    virtual std::int64_t NowMs() = 0;
    // True when time only moves when the window system has nothing to do (then it jumps to the
    // next due timer through AdvanceTo).
    virtual bool VirtualTime() const = 0;
    virtual void AdvanceTo(std::int64_t) { }

    // Blocks for at most timeoutMs (-1: until something happens) waiting for input, which the driver
    // hands to the window system's Inject* functions before returning. Drivers with virtual time
    // never block.
    virtual void WaitForInput(std::int64_t timeoutMs) = 0;
    // The earliest time at which the driver wants to act by itself (answer a box, say), if any.
    virtual std::optional<std::int64_t> NextScheduledEvent() { return std::nullopt; }
    // Called when nothing is queued, nothing needs painting and no timer runs. Returns true when the
    // driver did something (posted a close, injected input); false means nothing will ever happen.
    virtual bool OnNothingToDo() { return false; }
    // False for a driver that never delivers input by itself (then waiting with nothing to do
    // would never end, and the loop is told to quit instead).
    virtual bool ReceivesInput() const { return true; }

    // Where the display's own system draws the frames (caption and border) of framed windows:
    // their thickness; the client area lies inside it. None: the window system draws its own
    // tool-window frame into the window's pixels.
    virtual std::optional<TFrameInsets> SystemFrame(TWindowFrame) const { return std::nullopt; }

    // -- Verbs on top-level windows --------------------------------------------------------------

    // A top-level window exists (hidden; no region yet).
    virtual void Create(const TNativeWindowParams&) { }
    // The window is gone; no verb names its handle again.
    virtual void Destroy(HWND) { }
    // The window became visible; activate: it also becomes the active window and takes the
    // keyboard focus (a window shown without activation keeps the focus where it is).
    virtual void Show(HWND, bool /*activate*/) { }
    virtual void Hide(HWND) { }
    // The outer rectangle changed (screen coordinates; may lie off the screen).
    virtual void SetBounds(HWND, const TRect&) { }
    // The window region changed (window coordinates, outer top-left at 0, 0); null: rectangular.
    // The region is the window system's; copy what is kept.
    virtual void SetShape(HWND, const TRegion*) { }
    // The window comes to the top of its layer; activate as for Show.
    virtual void Raise(HWND, bool /*activate*/) { }
    // The window joins (or leaves) the layer above all ordinary windows.
    virtual void SetTopmost(HWND, bool) { }
    virtual void SetCaption(HWND, const AnsiString&) { }
    // A disabled window takes no input (a modal box's owner); the window system refuses it
    // already, the driver tells the native side (a close request is refused, say).
    virtual void SetEnabled(HWND, bool) { }
    // The window's composed pixels changed; the driver reads them with ComposeWindow when it
    // presents them.
    virtual void PixelsChanged(HWND) { }

    // -- System services -------------------------------------------------------------------------

    virtual void Beep(UINT) { }
    // Shows the system's own message box and returns its answer (IDOK, IDYES, ...); the platform's
    // loop keeps delivering posted, paint and timer messages meanwhile. None: the display has no
    // boxes of its own, and the window system shows its own.
    virtual std::optional<int> RunSystemBox(const TSystemBox&) { return std::nullopt; }
};

void SetDisplayDriver(std::unique_ptr<TDisplayDriver> driver);
// The installed driver; asserts that one is installed.
TDisplayDriver& DisplayDriver();
bool HasDisplayDriver();
