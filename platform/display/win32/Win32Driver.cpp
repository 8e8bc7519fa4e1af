/*
 * Connects the window system's display-driver calls to a native Win32 layer held in F, and turns
 * that layer's events back into injected input and posted messages. Outgoing calls convert
 * rectangles into Win32::TBox and active-code-page text into UTF-8. Incoming events are
 * capture-free lambdas bound in the constructor, and most check the window id with IsWindow before
 * acting. The native side gets a view over the window system's composed 32-bit image instead of a
 * copy. gOpenBox holds the box being shown so that BoxShown can tell the run observer, and
 * TWin32Observer sends shell opens through the installed driver with the main window as owner.
 */
#include "platform/display/win32/Win32Driver.h"

#include "platform/base/CodePage.h"
#include "platform/display/win32/Win32Native.h"
#include "platform/graphics/Region.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WindowSystem.h"

namespace {

// Copies the four edges field for field, with no conversion between edges and sizes.
Win32::TBox BoxOf(const TRect& r)
{
    return { r.Left, r.Top, r.Right, r.Bottom };
}

// Only tool windows and dialogs get a native frame kind; every other frame becomes fkNone.
Win32::TFrameKind KindOf(TWindowFrame frame)
{
    switch (frame) {
    case wfToolWindow:
        return Win32::fkToolWindow;
    case wfDialog:
        return Win32::fkDialog;
    default:
        return Win32::fkNone;
    }
}

// Encodes one code point by its range: one byte below 0x80, two below 0x800, three below 0x10000,
// else four. Example: U+00E9 gives 0xC3 (0xC0|0x03) and 0xA9 (0x80|0x29).
std::string CharToUtf8(char32_t code)
{
    std::string utf8;
    if (code < 0x80) {
        utf8 += static_cast<char>(code);
    } else if (code < 0x800) {
        utf8 += static_cast<char>(0xC0 | (code >> 6));
        utf8 += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        utf8 += static_cast<char>(0xE0 | (code >> 12));
        utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        utf8 += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        utf8 += static_cast<char>(0xF0 | (code >> 18));
        utf8 += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        utf8 += static_cast<char>(0x80 | (code & 0x3F));
    }
    return utf8;
}

// The box that is open, for the observer to hear of when the system has shown it.
TMessageBoxInfo gOpenBox;

} // namespace

TWin32Driver::TWin32Driver()
{
    Win32::TNativeEvents e;
    // Refuses a window that is gone, or an image that is empty or not 32 bits per pixel. The view
    // points into the image that ComposeWindow returns. StrideWords is the row stride in 32-bit
    // words: a 400-byte row gives 100.
    e.Pixels = [](std::uint32_t id, Win32::TPixelsView& view) {
        if (!IsWindow(id))
            return false;
        const TDibImage& pixels = ComposeWindow(id);
        if (pixels.Empty() || pixels.BitsPerPixel != 32)
            return false;
        view.Bits = reinterpret_cast<const std::uint32_t*>(pixels.Bits.data());
        view.Width = pixels.Width;
        view.Height = pixels.Height;
        view.StrideWords = static_cast<int>(pixels.Stride() / 4);
        return true;
    };
    e.PointerMoved = [](std::uint32_t, int x, int y) { InjectMouseMove({ x, y }); };
    e.Button = [](std::uint32_t, Win32::TButton button, bool down, int x, int y) {
        // Any button other than left or right becomes the middle button.
        TMouseButtonId id = button == Win32::btLeft ? mbiLeft : button == Win32::btRight ? mbiRight : mbiMiddle;
        InjectMouseButton(id, down, { x, y });
    };
    e.Key = [](int vk, bool down) { InjectKey(vk, down); };
    e.Char = [](char32_t code) {
        // Control characters (Return, Escape, Ctrl+letter) are keys only, as on the other displays.
        if (code < 0x20 || code == 0x7F || (code >= 0x80 && code < 0xA0))
            return;
        // The code point goes to UTF-8 and then to the active code page, and each resulting byte
        // is injected as its own character, so a double-byte character arrives as two InjectChar
        // calls.
        for (char c : Utf8ToActive(CharToUtf8(code)))
            InjectChar(static_cast<unsigned char>(c));
    };
    e.CloseRequested = [](std::uint32_t id) {
        // A window disabled by a modal box refuses, as it refuses every other input.
        if (IsWindow(id) && IsWindowEnabled(id))
            PostMessage(id, WM_CLOSE, CloseByUser, 0);
    };
    e.MovedBySystem = [](std::uint32_t id, const Win32::TBox& b) {
        // The person dragged the caption: the form is where the system now shows it.
        if (IsWindow(id))
            SetWindowPos(id, { b.Left, b.Top, b.Right, b.Bottom });
    };
    e.Activated = [](std::uint32_t id) {
        // Mirrors the system's activation only for a visible, enabled window that is not already
        // active, so a window disabled by a modal box does not become active and no repeat
        // activation is made.
        if (IsWindow(id) && GetActiveWindow() != id && IsWindowVisible(id) && IsWindowEnabled(id))
            SetActiveWindow(id);
    };
    // Drains the program's queue when the native layer asks for it: through the application when
    // one exists, else with a plain loop that stops as soon as a quit is requested.
    e.Pump = [] {
        if (Application) {
            Application->ProcessMessages();
            return;
        }
        TMsg msg;
        while (!QuitRequested() && PeekMessage(msg, 0, 0, 0, PM_REMOVE))
            DispatchMessage(msg);
    };
    e.BoxShown = [] {
        if (TRunObserver* observer = RunObserver())
            observer->MessageBoxOpened(gOpenBox);
    };
    F = std::make_unique<Win32::TWin32Native>(std::move(e));
}

TWin32Driver::~TWin32Driver() = default;

TPoint TWin32Driver::ScreenSize() const
{
    return { Win32::TWin32Native::ScreenWidth(), Win32::TWin32Native::ScreenHeight() };
}

std::int64_t TWin32Driver::NowMs()
{
    return Win32::TWin32Native::NowMs();
}

void TWin32Driver::WaitForInput(std::int64_t timeoutMs)
{
    F->Wait(timeoutMs);
}

// wfNone gives no insets at all, which is not the same as zero insets. Every other frame asks the
// system for the border of its native kind, even one that KindOf maps to fkNone.
std::optional<TFrameInsets> TWin32Driver::SystemFrame(TWindowFrame frame) const
{
    if (frame == wfNone)
        return std::nullopt;
    Win32::TBox b = Win32::TWin32Native::FrameInsets(KindOf(frame));
    return TFrameInsets { b.Left, b.Top, b.Right, b.Bottom };
}

// Id and Owner go over as the window system's own handles, so the ids the native events carry are
// the same HWNDs the lambdas above check.
void TWin32Driver::Create(const TNativeWindowParams& p)
{
    Win32::TWindowSpec spec;
    spec.Id = p.Handle;
    spec.Bounds = BoxOf(p.Bounds);
    spec.Frame = KindOf(p.Frame);
    spec.Topmost = p.StayOnTop;
    spec.Enabled = p.Enabled;
    spec.Caption = ActiveToUtf8(p.Caption);
    spec.Owner = p.Owner;
    F->Create(spec);
}

void TWin32Driver::Destroy(HWND hwnd)
{
    F->Destroy(hwnd);
}

void TWin32Driver::Show(HWND hwnd, bool activate)
{
    F->Show(hwnd, activate);
}

void TWin32Driver::Hide(HWND hwnd)
{
    F->Hide(hwnd);
}

void TWin32Driver::SetBounds(HWND hwnd, const TRect& bounds)
{
    F->SetBounds(hwnd, BoxOf(bounds));
}

// A null region becomes an empty optional, while a region without rectangles becomes an empty
// list, so the native side receives the two differently.
void TWin32Driver::SetShape(HWND hwnd, const TRegion* region)
{
    std::optional<std::vector<Win32::TBox>> rects;
    if (region) {
        rects.emplace();
        for (const TRect& r : region->Rects())
            rects->push_back(BoxOf(r));
    }
    F->SetShape(hwnd, rects);
}

void TWin32Driver::Raise(HWND hwnd, bool activate)
{
    F->Raise(hwnd, activate);
}

void TWin32Driver::SetTopmost(HWND hwnd, bool onTop)
{
    F->SetTopmost(hwnd, onTop);
}

void TWin32Driver::SetCaption(HWND hwnd, const AnsiString& caption)
{
    F->SetCaption(hwnd, ActiveToUtf8(caption));
}

void TWin32Driver::SetEnabled(HWND hwnd, bool enabled)
{
    F->SetEnabled(hwnd, enabled);
}

void TWin32Driver::PixelsChanged(HWND hwnd)
{
    F->Invalidate(hwnd);
}

void TWin32Driver::Beep(UINT type)
{
    Win32::TWin32Native::Beep(type);
}

std::optional<int> TWin32Driver::RunSystemBox(const TSystemBox& box)
{
    // Saved and restored around ShowBox, so a box opened while another is showing reports its own
    // info, and the outer one is current again once the inner one returns.
    TMessageBoxInfo before = gOpenBox;
    gOpenBox = { 0, box.Caption, box.Text, box.Type };
    // The box is modal to the window it belongs to, else to every window of the program.
    HWND owner = IsWindow(box.Owner) && IsWindowVisible(box.Owner) ? box.Owner : 0;
    int answer = F->ShowBox(ActiveToUtf8(box.Text), ActiveToUtf8(box.Caption), box.Type, owner, box.EscapeAnswer);
    gOpenBox = before;
    if (answer == 0)
        return std::nullopt; // the system could not show it: the window system's own box does
    return answer;
}

bool TWin32Driver::ShellOpen(HWND owner, const AnsiString& verb, const AnsiString& target, const AnsiString& parameters,
    const AnsiString& directory, int showCommand)
{
    return F->ShellOpen(owner, ActiveToUtf8(verb), ActiveToUtf8(target), ActiveToUtf8(parameters), ActiveToUtf8(directory), showCommand);
}

void* TWin32Driver::NativeHandle(HWND hwnd) const
{
    return F->HandleOf(hwnd);
}

// False when no driver is installed or the installed one is not a TWin32Driver; otherwise the open
// is owned by FMainWindow.
bool TWin32Observer::ShellOpen(const AnsiString& verb, const AnsiString& target, const AnsiString& parameters,
    const AnsiString& directory, int showCommand)
{
    if (!HasDisplayDriver())
        return false;
    auto* driver = dynamic_cast<TWin32Driver*>(&DisplayDriver());
    return driver && driver->ShellOpen(FMainWindow, verb, target, parameters, directory, showCommand);
}
