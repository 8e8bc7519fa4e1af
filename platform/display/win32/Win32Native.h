#pragma once
// TWin32Native: the system's own windows and services, behind an interface that names none of the
// system's types. The system's header stays inside Win32Native.cpp, and the platform's headers
// (whose names mirror the system's: HWND, SendMessage, GetWindowRect, ...) stay out of it; the
// driver (Win32Driver.cpp) speaks to both.
//
// Windows are keyed by the window system's handle numbers. Texts cross as UTF-8, pixels as the
// window system's 32-bit pixel words (0x00RRGGBB, top row first), which is also the system's own
// 32-bit device-independent layout. Coordinates are the system's screen coordinates, which are the
// platform's: the primary monitor's top-left is 0, 0.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Win32 {

struct TBox {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool operator==(const TBox&) const = default;
};

enum TFrameKind { fkNone, fkToolWindow, fkDialog };

// What a window is made with.
struct TWindowSpec {
    std::uint32_t Id = 0;
    TBox Bounds; // outer rectangle
    TFrameKind Frame = fkNone;
    bool Topmost = false;
    bool Enabled = true;
    std::string Caption; // UTF-8
    std::uint32_t Owner = 0;
};

// The composed pixels of a window at its outer size, as the platform holds them.
struct TPixelsView {
    const std::uint32_t* Bits = nullptr;
    int Width = 0;
    int Height = 0;
    int StrideWords = 0;
};

enum TButton { btLeft, btRight, btMiddle };

// What the system tells the platform. Every callback runs on the thread that waits.
struct TNativeEvents {
    std::function<bool(std::uint32_t id, TPixelsView&)> Pixels;
    std::function<void(std::uint32_t id, int screenX, int screenY)> PointerMoved;
    std::function<void(std::uint32_t id, TButton, bool down, int screenX, int screenY)> Button;
    std::function<void(int virtualKey, bool down)> Key;
    std::function<void(char32_t code)> Char;
    // The system's close box (or its key) asks the window to close.
    std::function<void(std::uint32_t id)> CloseRequested;
    // The window was moved by the system itself (the person dragged its caption).
    std::function<void(std::uint32_t id, const TBox& bounds)> MovedBySystem;
    // The window became the active one by the system's doing (a switch of windows, say).
    std::function<void(std::uint32_t id)> Activated;
    // A system box is open: the platform handles what it has pending (posted messages, paints,
    // due timers) without waiting.
    std::function<void()> Pump;
    // A system box is on the screen.
    std::function<void()> BoxShown;
};

class TWin32Native {
public:
    explicit TWin32Native(TNativeEvents events);
    ~TWin32Native();
    TWin32Native(const TWin32Native&) = delete;
    TWin32Native& operator=(const TWin32Native&) = delete;

    // The frame the system draws around a client area of a window of that kind: its thickness on
    // each side (AdjustWindowRectEx of the window's styles).
    static TBox FrameInsets(TFrameKind frame);
    // The primary monitor's size.
    static int ScreenWidth();
    static int ScreenHeight();
    // A monotonic clock in milliseconds.
    static std::int64_t NowMs();

    void Create(const TWindowSpec& spec);
    void Destroy(std::uint32_t id);
    void Show(std::uint32_t id, bool activate);
    void Hide(std::uint32_t id);
    void SetBounds(std::uint32_t id, const TBox& bounds);
    // Window coordinates (the outer top-left is 0, 0); none: rectangular again.
    void SetShape(std::uint32_t id, const std::optional<std::vector<TBox>>& rects);
    void Raise(std::uint32_t id, bool activate);
    void SetTopmost(std::uint32_t id, bool onTop);
    void SetCaption(std::uint32_t id, const std::string& caption);
    void SetEnabled(std::uint32_t id, bool enabled);
    void Invalidate(std::uint32_t id);

    // Dispatches what the system has for this thread's windows; then, if nothing came and
    // timeoutMs is not 0, waits at most timeoutMs (-1: without limit) for more and dispatches it.
    void Wait(std::int64_t timeoutMs);

    // The system's message box (MessageBoxExW), owned by the window (0: none, then modal to every
    // window of the thread). escapeAnswer: what Escape answers in a box without a Cancel button
    // (0: nothing). The platform keeps running while the box is open (TNativeEvents::Pump).
    int ShowBox(const std::string& text, const std::string& caption, unsigned type, std::uint32_t owner, int escapeAnswer);
    static void Beep(unsigned type);
    // ShellExecuteW; true when the system started something.
    bool ShellOpen(std::uint32_t owner, const std::string& verb, const std::string& target, const std::string& parameters,
        const std::string& directory, int showCommand);

    // The system's window that shows a window (null when it has none yet).
    void* HandleOf(std::uint32_t id) const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> F;
};

} // namespace Win32
