/*
 * Implements the Win32 test probes by calling the system directly. Helpers convert between UTF-8
 * and UTF-16 and read window text and class names without sending messages, and the exported
 * readers wrap window rectangles, styles, regions and icon pixels. TBoxAnswerer starts a thread on
 * construction that polls for a visible dialog of this process, records its children and screen
 * pixels, then posts a key; Result and the destructor join that thread. TPositionWatch pairs a
 * hook on the constructing thread, which logs each move, with a sampler thread that polls; a
 * static pointer links the hook to the live watch, so only one watch can be active at a time.
 */
#include "Win32TestNative.h"

#include <atomic>
#include <cstdint>
#include <chrono>
#include <mutex>
#include <thread>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>

namespace Win32Test {

namespace {

HWND H(void* window)
{
    return static_cast<HWND>(window);
}

std::wstring Wide(const std::string& utf8)
{
    // Asks for the needed length first (null buffer), then converts into a string of exactly that
    // size; empty or unconvertible input gives n <= 0 and an empty result instead of a
    // negative-size allocation.
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::string Narrow(const std::wstring& wide)
{
    // Same two-pass conversion as Wide, in the other direction.
    int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// Read without sending the window a message: a window of another thread of this program answers
// only when that thread looks at its messages, and may be busy (or waiting for this one).
std::wstring TextOf(HWND h)
{
    wchar_t buffer[1024] {};
    // The copy holds at most 1023 characters plus the terminator, so a longer text comes back cut;
    // a failed read returns an empty string.
    int n = InternalGetWindowText(h, buffer, 1024);
    return std::wstring(buffer, static_cast<size_t>(n > 0 ? n : 0));
}

std::wstring ClassOf(HWND h)
{
    wchar_t buffer[64] {};
    // A failed call returns zero and gives an empty name, which matches none of the classes
    // searched for.
    int n = GetClassNameW(h, buffer, 64);
    return std::wstring(buffer, static_cast<size_t>(n > 0 ? n : 0));
}

// A visible top-level window of this process with the class and caption. Tests run in parallel
// on one desktop, and another test's windows are none of this one's business.
HWND FindOwnWindow(const wchar_t* cls, const std::wstring& caption)
{
    struct TSearch {
        const wchar_t* Class;
        const std::wstring* Caption;
        HWND Found;
    } search { cls, &caption, nullptr };
    // The lambda has no captures, so it converts to the plain callback pointer EnumWindows needs;
    // the search state travels through the LPARAM, and returning FALSE stops at the first match.
    EnumWindows(
        [](HWND h, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<TSearch*>(param);
            DWORD process = 0;
            GetWindowThreadProcessId(h, &process);
            // The process check keeps out windows that other test processes on the same desktop
            // have with the same class and caption.
            if (process != GetCurrentProcessId() || !IsWindowVisible(h) || ClassOf(h) != s->Class || TextOf(h) != *s->Caption)
                return TRUE;
            s->Found = h;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

TRectI FromRect(const RECT& r)
{
    return { r.left, r.top, r.right, r.bottom };
}

// Counts the light and the dark pixels the screen shows in the rectangle (screen coordinates).
void ReadScreen(const RECT& r, int& light, int& dark)
{
    light = dark = 0;
    int width = r.right - r.left, height = r.bottom - r.top;
    if (width <= 0 || height <= 0)
        return;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO bi {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    // A negative height makes the bitmap top-down, so p[i] is pixel (i % width, i / width) counted
    // from the rectangle's top-left, with no row padding at 32 bits.
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap && bits) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        if (BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY)) {
            // Makes sure the BitBlt has finished writing into the section before its bits are
            // read.
            GdiFlush();
            const auto* p = static_cast<const std::uint32_t*>(bits);
            for (int i = 0; i < width * height; ++i) {
                std::uint32_t c = p[i];
                // Integer weights 3:6:1 over red, green and blue. White gives (765 + 1530 + 255) /
                // 10 = 255 and counts as face; mid grey 128 counts as neither, because values from
                // 100 to 159 are left out of both counts.
                int luma = (int((c >> 16) & 255) * 3 + int((c >> 8) & 255) * 6 + int(c & 255)) / 10;
                if (luma >= 160)
                    ++light;
                else if (luma < 100)
                    ++dark;
            }
        }
        // The bitmap is selected out again before DeleteObject below, since a bitmap still
        // selected into a DC cannot be deleted.
        SelectObject(memory, old);
    }
    if (bitmap)
        DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

} // namespace

TRectI WindowRect(void* window)
{
    RECT r {};
    GetWindowRect(H(window), &r);
    return FromRect(r);
}

TRectI ClientRectOnScreen(void* window)
{
    RECT r {};
    GetClientRect(H(window), &r);
    POINT origin { 0, 0 };
    ClientToScreen(H(window), &origin);
    // GetClientRect always starts at 0,0, so its right and bottom are the width and height added
    // to the screen origin.
    return { origin.x, origin.y, origin.x + r.right, origin.y + r.bottom };
}

bool IsTopmost(void* window)
{
    return (GetWindowLongPtrW(H(window), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

bool IsVisible(void* window)
{
    return IsWindowVisible(H(window)) != 0;
}

std::string WindowText(void* window)
{
    return Narrow(TextOf(H(window)));
}

std::optional<std::vector<TRectI>> WindowRegion(void* window)
{
    // GetWindowRgn copies into an existing region, so an empty one is made first; it returns ERROR
    // when the window has no region, leaving the result empty.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    int kind = GetWindowRgn(H(window), region);
    std::optional<std::vector<TRectI>> out;
    if (kind != ERROR) {
        // The first call with no buffer reports the size needed; the rectangles follow the header
        // inside that same buffer.
        DWORD size = GetRegionData(region, 0, nullptr);
        std::vector<char> data(size);
        auto* rd = reinterpret_cast<RGNDATA*>(data.data());
        if (size && GetRegionData(region, size, rd)) {
            out.emplace();
            auto* rects = reinterpret_cast<const RECT*>(rd->Buffer);
            for (DWORD i = 0; i < rd->rdh.nCount; ++i)
                out->push_back(FromRect(rects[i]));
        }
    }
    DeleteObject(region);
    return out;
}

TRectI ToolWindowAround(const TRectI& client)
{
    RECT r { client.Left, client.Top, client.Right, client.Bottom };
    // Grows the rectangle by the frame and caption the system gives a popup tool window with a
    // system menu and no menu bar.
    AdjustWindowRectEx(&r, WS_POPUP | WS_CAPTION | WS_SYSMENU, FALSE, WS_EX_TOOLWINDOW);
    return FromRect(r);
}

TProgramIcon ProgramIcon(const std::string& path)
{
    TProgramIcon out;
    std::wstring file = Wide(path);
    // Index -1 with no output arrays asks only for the number of icons in the file.
    out.Count = static_cast<int>(ExtractIconExW(file.c_str(), -1, nullptr, nullptr, 0));
    HICON icon = nullptr;
    // On any failure the result keeps Count but has Size 0 and no alpha values.
    if (out.Count <= 0 || ExtractIconExW(file.c_str(), 0, &icon, nullptr, 1) == 0 || !icon)
        return out;
    ICONINFO info {};
    if (GetIconInfo(icon, &info) && info.hbmColor) {
        BITMAP bm {};
        GetObjectW(info.hbmColor, sizeof bm, &bm);
        BITMAPINFO bi {};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = bm.bmWidth;
        // A negative height reads the rows top first, as the header promises.
        bi.bmiHeader.biHeight = -bm.bmHeight;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        std::vector<std::uint32_t> bits(static_cast<size_t>(bm.bmWidth) * static_cast<size_t>(bm.bmHeight));
        HDC dc = GetDC(nullptr);
        if (GetDIBits(dc, info.hbmColor, 0, static_cast<UINT>(bm.bmHeight), bits.data(), &bi, DIB_RGB_COLORS)) {
            out.Size = bm.bmWidth;
            for (std::uint32_t p : bits)
                out.Alpha.push_back(static_cast<std::uint8_t>(p >> 24));
        }
        ReleaseDC(nullptr, dc);
    }
    // GetIconInfo hands back bitmaps that the caller owns, so both are deleted here along with the
    // icon.
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    if (info.hbmMask)
        DeleteObject(info.hbmMask);
    DestroyIcon(icon);
    return out;
}

// ---------------------------------------------------------------------------------------------

struct TBoxAnswerer::TImpl {
    std::wstring Caption;
    int Key = 0;
    TBoxSeen Seen;
    // Started by the constructor; joined by Result or the destructor, after which Seen no longer
    // changes.
    std::thread Thread;

    void Run()
    {
        // Polls every 5 ms for up to 30 seconds; if no box appears, Seen keeps its defaults with
        // Found false and no key is sent.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        HWND box = nullptr;
        while (std::chrono::steady_clock::now() < until) {
            // The class the system uses for its dialog boxes, message boxes included.
            box = FindOwnWindow(L"#32770", Caption);
            if (box)
                break;
            Sleep(5);
        }
        if (!box)
            return;
        // Laid out by now: the box shows before it waits for the person.
        Sleep(100);
        Seen.Found = true;
        RECT r {};
        GetWindowRect(box, &r);
        Seen.Bounds = FromRect(r);
        Seen.Topmost = (GetWindowLongPtrW(box, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
        // Collects button captions in enumeration order, sets Icon if an icon static holds one,
        // and keeps the last non-empty static text as Text.
        EnumChildWindows(
            box,
            [](HWND child, LPARAM param) -> BOOL {
                auto* seen = reinterpret_cast<TBoxSeen*>(param);
                std::wstring cls = ClassOf(child);
                LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
                if (_wcsicmp(cls.c_str(), L"Button") == 0) {
                    seen->Buttons.push_back(Narrow(TextOf(child)));
                } else if (_wcsicmp(cls.c_str(), L"Static") == 0) {
                    if ((style & SS_TYPEMASK) == SS_ICON)
                        seen->Icon |= SendMessageW(child, STM_GETICON, 0, 0) != 0; // its place stays when there is none
                    else if (!TextOf(child).empty())
                        seen->Text = Narrow(TextOf(child));
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&Seen));
        // The text's place on the screen, read until the box has been drawn there: mostly its
        // light face with some dark ink (what lay there before, a photograph through the crest,
        // has both too, so both alone do not tell), or until a few seconds went by (a box left
        // undrawn stays so).
        RECT text {};
        // Copies the screen rectangle of the first non-empty static into text; if there is none,
        // text stays empty, ReadScreen counts nothing, and the loop below runs the full five
        // seconds.
        EnumChildWindows(
            box,
            [](HWND child, LPARAM param) -> BOOL {
                if (_wcsicmp(ClassOf(child).c_str(), L"Static") != 0 || TextOf(child).empty())
                    return TRUE;
                GetWindowRect(child, reinterpret_cast<RECT*>(param));
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&text));
        // For example, face 900 and ink 0 keeps waiting, while face 900 and ink 120 stops.
        for (auto drawnBy = std::chrono::steady_clock::now() + std::chrono::seconds(5);;) {
            ReadScreen(text, Seen.FacePixels, Seen.InkPixels);
            if ((Seen.FacePixels > Seen.InkPixels && Seen.InkPixels > 0) || std::chrono::steady_clock::now() >= drawnBy)
                break;
            Sleep(20);
        }
        // The key is posted, not sent, so this thread never waits on the program's thread, which
        // is blocked inside the box's own loop.
        PostMessageW(box, WM_KEYDOWN, static_cast<WPARAM>(Key), 1);
        PostMessageW(box, WM_KEYUP, static_cast<WPARAM>(Key), static_cast<LPARAM>(0xC0000001u));
    }
};

TBoxAnswerer::TBoxAnswerer(const std::string& caption, int key)
    : F(std::make_unique<TImpl>())
{
    F->Caption = Wide(caption);
    F->Key = key;
    // The thread uses this object through F, so the object must not be moved while the thread
    // runs.
    F->Thread = std::thread([this] { F->Run(); });
}

TBoxAnswerer::~TBoxAnswerer()
{
    // Joining here keeps the thread from outliving F; if no box ever shows, this waits out the
    // 30-second search.
    if (F->Thread.joinable())
        F->Thread.join();
}

TBoxSeen TBoxAnswerer::Result()
{
    // After the join, Seen is read with no lock, and later calls return the same value.
    if (F->Thread.joinable())
        F->Thread.join();
    return F->Seen;
}

// ---------------------------------------------------------------------------------------------

struct TPositionWatch::TImpl {
    std::wstring Caption;
    HHOOK Hook = nullptr;
    mutable std::mutex Lock;
    std::vector<TPos> Moves;
    std::vector<TPos> Samples;
    std::atomic<bool> Stop { false };
    std::thread Sampler;
    // The hook callback has no user-data parameter, so it reaches the watch through this pointer.
    static TImpl* Current;

    static LRESULT CALLBACK AfterCall(int code, WPARAM wParam, LPARAM lParam)
    {
        const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
        TImpl* self = Current;
        // Only WM_WINDOWPOSCHANGED calls that moved a window count; resizes and z-order changes
        // without a move are skipped.
        if (code == HC_ACTION && self && call && call->message == WM_WINDOWPOSCHANGED) {
            const auto* pos = reinterpret_cast<const WINDOWPOS*>(call->lParam);
            if (!(pos->flags & SWP_NOMOVE) && ClassOf(call->hwnd) == L"PakkorinWindow" && TextOf(call->hwnd) == self->Caption) {
                RECT r {};
                // The rectangle is read back after the change, so Moves holds the same screen
                // coordinates the sampler sees.
                GetWindowRect(call->hwnd, &r);
                std::lock_guard<std::mutex> hold(self->Lock);
                self->Moves.push_back({ r.left, r.top });
            }
        }
        // Every call is passed on, so other hooks on the thread keep working.
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    void Sample()
    {
        // Polls about every millisecond and drops a position equal to the last one; a move that
        // starts and ends between two polls is never sampled.
        while (!Stop) {
            if (HWND h = FindOwnWindow(L"PakkorinWindow", Caption)) {
                RECT r {};
                GetWindowRect(h, &r);
                std::lock_guard<std::mutex> hold(Lock);
                if (Samples.empty() || !(Samples.back() == TPos { r.left, r.top }))
                    Samples.push_back({ r.left, r.top });
            }
            Sleep(1);
        }
    }
};

TPositionWatch::TImpl* TPositionWatch::TImpl::Current = nullptr;

TPositionWatch::TPositionWatch(const std::string& caption)
    : F(std::make_unique<TImpl>())
{
    F->Caption = Wide(caption);
    // Current is set before the hook is installed, so its first call already finds the watch.
    TImpl::Current = F.get();
    // Hooks only the calling thread, so the watch must be built on the thread that runs the
    // program's windows.
    F->Hook = SetWindowsHookExW(WH_CALLWNDPROCRET, &TImpl::AfterCall, nullptr, GetCurrentThreadId());
    F->Sampler = std::thread([this] { F->Sample(); });
}

TPositionWatch::~TPositionWatch()
{
    // The sampler stops and joins first, then the hook is removed, and only then is Current
    // cleared; the freed state can no longer be reached.
    F->Stop = true;
    if (F->Sampler.joinable())
        F->Sampler.join();
    if (F->Hook)
        UnhookWindowsHookEx(F->Hook);
    TImpl::Current = nullptr;
}

std::vector<TPositionWatch::TPos> TPositionWatch::Moves() const
{
    std::lock_guard<std::mutex> hold(F->Lock);
    return F->Moves;
}

std::vector<TPositionWatch::TPos> TPositionWatch::Samples() const
{
    std::lock_guard<std::mutex> hold(F->Lock);
    return F->Samples;
}

} // namespace Win32Test

namespace Win32Test {

void PostLeftClick(void* window, int clientX, int clientY)
{
    // Both coordinates are packed into 16 bits each; the release is queued right after the press,
    // and both are handled in order on the next dispatch.
    LPARAM at = MAKELPARAM(clientX, clientY);
    PostMessageW(H(window), WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(H(window), WM_LBUTTONUP, 0, at);
}

void PostKey(void* window, int virtualKey)
{
    // The scan code goes into the lParam's scan-code field, which TranslateMessage in
    // DispatchPending uses to make the typed character.
    LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(static_cast<UINT>(virtualKey), MAPVK_VK_TO_VSC)) << 16;
    PostMessageW(H(window), WM_KEYDOWN, static_cast<WPARAM>(virtualKey), scan | 1);
    PostMessageW(H(window), WM_KEYUP, static_cast<WPARAM>(virtualKey), scan | static_cast<LPARAM>(0xC0000001u));
}

void PostChar(void* window, char16_t character)
{
    // A single UTF-16 unit; a character beyond it takes two calls.
    PostMessageW(H(window), WM_CHAR, static_cast<WPARAM>(character), 1);
}

void PostClose(void* window)
{
    PostMessageW(H(window), WM_CLOSE, 0, 0);
}

void DispatchPending()
{
    MSG msg;
    // Drains this thread's queue until it is empty; characters that TranslateMessage makes from
    // posted keys join the queue and are dispatched by the same loop.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

} // namespace Win32Test
