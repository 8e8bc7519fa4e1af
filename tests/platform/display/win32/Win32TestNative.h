#pragma once
// What the Win32 tests read from the system itself, behind an interface that names none of the
// system's types (the platform's names mirror them). Windows are the system's handles, as
// TWin32Driver::NativeHandle gives them.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Win32Test {

struct TRectI {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool operator==(const TRectI&) const = default;
};

constexpr int KeyReturn = 0x0D;
constexpr int KeyEscape = 0x1B;

TRectI WindowRect(void* window);
// The client area in screen coordinates.
TRectI ClientRectOnScreen(void* window);
bool IsTopmost(void* window);
bool IsVisible(void* window);
std::string WindowText(void* window); // UTF-8
// The window region's rectangles (window coordinates), or none for a rectangular window.
std::optional<std::vector<TRectI>> WindowRegion(void* window);
// The outer rectangle the system gives a tool window around a client rectangle.
TRectI ToolWindowAround(const TRectI& client);

// The icon the shell shows for a program file (UTF-8 path): the number of icons in the file, and
// the alpha of the first one's pixels at the shell's large size (Size x Size, top row first).
struct TProgramIcon {
    int Count = 0;
    int Size = 0;
    std::vector<std::uint8_t> Alpha;
};
TProgramIcon ProgramIcon(const std::string& path);

// A system message box as another thread of the program finds it.
struct TBoxSeen {
    bool Found = false;
    std::string Text; // UTF-8
    std::vector<std::string> Buttons;
    bool Icon = false;
    bool Topmost = false;
    TRectI Bounds;
    // What the screen shows where the box's text is, read back through the system's screen DC:
    // its face (light pixels) and the ink of its text (dark ones). A box that was never drawn
    // shows neither.
    int FacePixels = 0;
    int InkPixels = 0;
};

// Waits on a thread of its own for a visible system message box with this caption (UTF-8), reads
// it (its texts, and what the screen shows of it once it is drawn), and presses the key on it, as
// a person at the keyboard would.
class TBoxAnswerer {
public:
    TBoxAnswerer(const std::string& caption, int key);
    ~TBoxAnswerer();
    // Waits for the thread (at most about 30 seconds) and returns what it saw.
    TBoxSeen Result();

private:
    struct TImpl;
    std::unique_ptr<TImpl> F;
};

// Records where the system puts the windows of this thread with the given caption (UTF-8), each
// time the system has moved one (read back with GetWindowRect right after the move), and samples
// them from a thread of its own, as anyone else on the desktop could see them.
class TPositionWatch {
public:
    explicit TPositionWatch(const std::string& caption);
    ~TPositionWatch();
    struct TPos {
        int Left;
        int Top;
        bool operator==(const TPos&) const = default;
    };
    std::vector<TPos> Moves() const; // in order
    std::vector<TPos> Samples() const; // in order, repeats dropped

private:
    struct TImpl;
    std::unique_ptr<TImpl> F;
};

} // namespace Win32Test

namespace Win32Test {
// Input as the system delivers it to a window's procedure (client coordinates).
void PostLeftClick(void* window, int clientX, int clientY);
// A key pressed and released, as the system's keyboard delivers it to the window with the focus
// (the system's translation makes the character it types).
void PostKey(void* window, int virtualKey);
// A character as an input method delivers it (one UTF-16 unit).
void PostChar(void* window, char16_t character);
// The close box (or Alt+F4): the system asks the window to close.
void PostClose(void* window);
// Handles what the system has for this thread's windows, without waiting.
void DispatchPending();
} // namespace Win32Test
