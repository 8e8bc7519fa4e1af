#include "platform/display/win32/Win32Native.h"

#include <algorithm>
#include <climits>
#include <map>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>
#include <windowsx.h>

namespace Win32 {

namespace {

const wchar_t* const WindowClass = L"PakkorinWindow";

std::wstring Wide(const std::string& utf8)
{
    if (utf8.empty())
        return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(std::max(n, 0)), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

// The button that a box of the system's type and default-button flags has as its default.
int DefaultButtonOf(UINT type)
{
    static const int ids[6][3] = { { IDOK, 0, 0 }, { IDOK, IDCANCEL, 0 }, { IDABORT, IDRETRY, IDIGNORE }, { IDYES, IDNO, IDCANCEL },
        { IDYES, IDNO, 0 }, { IDRETRY, IDCANCEL, 0 } };
    UINT kind = type & MB_TYPEMASK;
    UINT index = (type & MB_DEFMASK) >> 8;
    return kind < 6 && index < 3 ? ids[kind][index] : 0;
}

DWORD StyleOf(TFrameKind frame)
{
    switch (frame) {
    case fkToolWindow:
    case fkDialog:
        // A caption with the system menu's close box, no sizing border: the window's size is the
        // program's to set.
        return WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    default:
        return WS_POPUP | WS_CLIPCHILDREN;
    }
}

DWORD ExStyleOf(TFrameKind frame)
{
    switch (frame) {
    case fkToolWindow:
        return WS_EX_TOOLWINDOW;
    case fkDialog:
        return WS_EX_DLGMODALFRAME;
    default:
        return 0;
    }
}

struct TWin {
    TWindowSpec Spec;
    HWND Handle = nullptr;
    bool Visible = false;
    std::optional<std::vector<TBox>> Shape;
    bool Tracking = false; // a leave notification is asked for
};

} // namespace

struct TWin32Native::TImpl {
    TNativeEvents Events;
    std::map<std::uint32_t, TWin> Windows;
    // Set while the window's place is being changed from here, so that the change is not taken
    // for the system's own.
    std::uint32_t Placing = 0;
    bool Pumping = false;
    int BoxEscapeAnswer = 0;
    int BoxDefault = 0;
    bool BoxAnnounced = false;

    static TImpl* Current;
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK MessageFilter(int code, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK CbtProc(int code, WPARAM wParam, LPARAM lParam);
    static void CALLBACK PumpTimer(HWND, UINT, UINT_PTR, DWORD);

    TWin* Find(std::uint32_t id)
    {
        auto it = Windows.find(id);
        return it == Windows.end() ? nullptr : &it->second;
    }
    HWND HandleOf(std::uint32_t id)
    {
        TWin* w = Find(id);
        return w ? w->Handle : nullptr;
    }
    void Make(TWin& w);
    void ApplyShape(TWin& w);
    LRESULT Handle(TWin& w, UINT msg, WPARAM wParam, LPARAM lParam);
    void Paint(TWin& w);
    void Pointer(TWin& w, UINT msg, WPARAM wParam, LPARAM lParam);
    char16_t HighSurrogate = 0;
};

TWin32Native::TImpl* TWin32Native::TImpl::Current = nullptr;

void TWin32Native::TImpl::Make(TWin& w)
{
    static bool registered = false;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (!registered) {
        WNDCLASSEXW wc {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &WindowProc;
        wc.hInstance = instance;
        wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // the arrow
        // The program's own icon (its crest, the first icon of the program's file) where it has
        // one; the system's application icon elsewhere.
        wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
        if (wc.hIcon)
            wc.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
        else
            wc.hIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(32512));
        wc.lpszClassName = WindowClass;
        registered = RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }
    const TWindowSpec& s = w.Spec;
    DWORD ex = ExStyleOf(s.Frame) | (s.Topmost ? WS_EX_TOPMOST : 0);
    std::wstring caption = Wide(s.Caption);
    Placing = s.Id;
    w.Handle = CreateWindowExW(ex, WindowClass, caption.c_str(), StyleOf(s.Frame) | (s.Enabled ? 0 : WS_DISABLED),
        s.Bounds.Left, s.Bounds.Top, s.Bounds.Right - s.Bounds.Left, s.Bounds.Bottom - s.Bounds.Top,
        HandleOf(s.Owner), nullptr, instance, nullptr);
    if (w.Handle) {
        SetWindowLongPtrW(w.Handle, GWLP_USERDATA, static_cast<LONG_PTR>(s.Id));
        // The system may have kept the window to a size of its own; it goes where it was told.
        SetWindowPos(w.Handle, nullptr, s.Bounds.Left, s.Bounds.Top, s.Bounds.Right - s.Bounds.Left,
            s.Bounds.Bottom - s.Bounds.Top, SWP_NOZORDER | SWP_NOACTIVATE);
        ApplyShape(w);
    }
    Placing = 0;
}

void TWin32Native::TImpl::ApplyShape(TWin& w)
{
    if (!w.Handle)
        return;
    if (!w.Shape) {
        SetWindowRgn(w.Handle, nullptr, TRUE);
        return;
    }
    const std::vector<TBox>& rects = *w.Shape;
    std::vector<char> data(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
    auto* header = reinterpret_cast<RGNDATAHEADER*>(data.data());
    header->dwSize = sizeof(RGNDATAHEADER);
    header->iType = RDH_RECTANGLES;
    header->nCount = static_cast<DWORD>(rects.size());
    header->nRgnSize = static_cast<DWORD>(rects.size() * sizeof(RECT));
    RECT bound { INT_MAX, INT_MAX, INT_MIN, INT_MIN };
    auto* out = reinterpret_cast<RECT*>(data.data() + sizeof(RGNDATAHEADER));
    for (size_t i = 0; i < rects.size(); ++i) {
        out[i] = { rects[i].Left, rects[i].Top, rects[i].Right, rects[i].Bottom };
        bound.left = std::min<LONG>(bound.left, rects[i].Left);
        bound.top = std::min<LONG>(bound.top, rects[i].Top);
        bound.right = std::max<LONG>(bound.right, rects[i].Right);
        bound.bottom = std::max<LONG>(bound.bottom, rects[i].Bottom);
    }
    header->rcBound = rects.empty() ? RECT {} : bound;
    HRGN region = ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), reinterpret_cast<RGNDATA*>(data.data()));
    if (!region)
        region = CreateRectRgn(0, 0, 0, 0); // an empty shape stays empty, never rectangular
    // The window owns the region from here on.
    if (!SetWindowRgn(w.Handle, region, TRUE))
        DeleteObject(region);
}

void TWin32Native::TImpl::Paint(TWin& w)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w.Handle, &ps);
    TPixelsView view;
    if (dc && Events.Pixels && Events.Pixels(w.Spec.Id, view) && view.Bits) {
        // The platform's pixels are the whole window; the system shows the client part of them,
        // which starts where the system's own frame ends.
        TBox insets = FrameInsets(w.Spec.Frame);
        RECT client {};
        GetClientRect(w.Handle, &client);
        int width = std::min<int>(client.right, view.Width - insets.Left);
        int height = std::min<int>(client.bottom, view.Height - insets.Top);
        if (width > 0 && height > 0) {
            BITMAPINFO bi {};
            bi.bmiHeader.biSize = sizeof bi.bmiHeader;
            bi.bmiHeader.biWidth = view.StrideWords;
            bi.bmiHeader.biHeight = -height; // top row first
            bi.bmiHeader.biPlanes = 1;
            bi.bmiHeader.biBitCount = 32;
            bi.bmiHeader.biCompression = BI_RGB;
            const std::uint32_t* first = view.Bits + static_cast<size_t>(insets.Top) * static_cast<size_t>(view.StrideWords);
            SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), insets.Left, 0, 0,
                static_cast<UINT>(height), first, &bi, DIB_RGB_COLORS);
        }
    }
    EndPaint(w.Handle, &ps);
}

void TWin32Native::TImpl::Pointer(TWin& w, UINT msg, WPARAM wParam, LPARAM lParam)
{
    POINT p { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    ClientToScreen(w.Handle, &p);
    std::uint32_t id = w.Spec.Id;
    if (msg == WM_MOUSEMOVE) {
        if (!w.Tracking) {
            // The platform hears when the pointer leaves, so that hot tracking ends.
            TRACKMOUSEEVENT t { sizeof t, TME_LEAVE, w.Handle, 0 };
            w.Tracking = TrackMouseEvent(&t) != 0;
        }
        if (Events.PointerMoved)
            Events.PointerMoved(id, p.x, p.y);
        return;
    }
    TButton button = btLeft;
    bool down = false;
    switch (msg) {
    case WM_LBUTTONDOWN:
        down = true;
        break;
    case WM_RBUTTONDOWN:
        button = btRight;
        down = true;
        break;
    case WM_RBUTTONUP:
        button = btRight;
        break;
    case WM_MBUTTONDOWN:
        button = btMiddle;
        down = true;
        break;
    case WM_MBUTTONUP:
        button = btMiddle;
        break;
    default:
        break;
    }
    // While a button is held the window keeps the pointer, wherever it goes.
    if (down)
        SetCapture(w.Handle);
    else if ((wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) == 0 && GetCapture() == w.Handle)
        ReleaseCapture();
    if (Events.Button)
        Events.Button(id, button, down, p.x, p.y);
}

LRESULT TWin32Native::TImpl::Handle(TWin& w, UINT msg, WPARAM wParam, LPARAM lParam)
{
    std::uint32_t id = w.Spec.Id;
    switch (msg) {
    case WM_PAINT:
        Paint(w);
        return 0;
    case WM_ERASEBKGND:
        return 1; // the platform's pixels cover the whole client area
    case WM_CLOSE:
        // The close box closes the form as the platform's own close does; the system never
        // destroys a window behind the platform's back.
        if (Events.CloseRequested)
            Events.CloseRequested(id);
        return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        Pointer(w, msg, wParam, lParam);
        return 0;
    case WM_MOUSELEAVE: {
        w.Tracking = false;
        POINT p {};
        GetCursorPos(&p);
        if (Events.PointerMoved)
            Events.PointerMoved(id, p.x, p.y);
        return 0;
    }
    case WM_KEYDOWN:
    case WM_KEYUP:
        if (Events.Key)
            Events.Key(static_cast<int>(wParam), msg == WM_KEYDOWN);
        return 0;
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        if (Events.Key)
            Events.Key(static_cast<int>(wParam), msg == WM_SYSKEYDOWN);
        break; // Alt+F4 and the system menu stay the system's
    case WM_CHAR: {
        auto unit = static_cast<char16_t>(wParam);
        if (unit >= 0xD800 && unit < 0xDC00) {
            HighSurrogate = unit;
            return 0;
        }
        char32_t code = unit;
        if (unit >= 0xDC00 && unit < 0xE000) {
            if (!HighSurrogate)
                return 0;
            code = 0x10000 + ((static_cast<char32_t>(HighSurrogate) - 0xD800) << 10) + (unit - 0xDC00);
        }
        HighSurrogate = 0;
        if (Events.Char)
            Events.Char(code);
        return 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && Events.Activated)
            Events.Activated(id);
        break;
    case WM_WINDOWPOSCHANGED: {
        auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (Placing != id && !(pos->flags & SWP_NOMOVE) && Events.MovedBySystem) {
            RECT r {};
            GetWindowRect(w.Handle, &r);
            TBox now { r.left, r.top, r.right, r.bottom };
            if (!(now == w.Spec.Bounds)) {
                w.Spec.Bounds = now;
                Events.MovedBySystem(id, now);
            }
        }
        return 0; // no WM_MOVE or WM_SIZE: the platform placed the window itself
    }
    default:
        break;
    }
    return DefWindowProcW(w.Handle, msg, wParam, lParam);
}

LRESULT CALLBACK TWin32Native::TImpl::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    TImpl* self = Current;
    auto id = static_cast<std::uint32_t>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    TWin* w = self && id ? self->Find(id) : nullptr;
    if (!w || w->Handle != hwnd)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    return self->Handle(*w, msg, wParam, lParam);
}

LRESULT CALLBACK TWin32Native::TImpl::MessageFilter(int code, WPARAM wParam, LPARAM lParam)
{
    TImpl* self = Current;
    auto* msg = reinterpret_cast<MSG*>(lParam);
    if (code == MSGF_DIALOGBOX && self && self->BoxEscapeAnswer && msg && msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
        HWND box = GetAncestor(msg->hwnd, GA_ROOT);
        HWND target = box ? GetDlgItem(box, self->BoxEscapeAnswer) : nullptr;
        if (target && !GetDlgItem(box, IDCANCEL)) {
            // A box without a Cancel button: Escape presses the button that stands for it.
            PostMessageW(box, WM_COMMAND, MAKEWPARAM(self->BoxEscapeAnswer, BN_CLICKED), reinterpret_cast<LPARAM>(target));
            return 1;
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK TWin32Native::TImpl::CbtProc(int code, WPARAM wParam, LPARAM lParam)
{
    TImpl* self = Current;
    if (code == HCBT_ACTIVATE && self && !self->BoxAnnounced) {
        wchar_t name[16] {};
        GetClassNameW(reinterpret_cast<HWND>(wParam), name, 16);
        if (std::wstring(name) == L"#32770") {
            self->BoxAnnounced = true;
            // Return presses the default button even when the box never got the keyboard focus
            // (another program was in front when it opened).
            auto box = reinterpret_cast<HWND>(wParam);
            if (self->BoxDefault && GetDlgItem(box, self->BoxDefault))
                SendMessageW(box, DM_SETDEFID, static_cast<WPARAM>(self->BoxDefault), 0);
            if (self->Events.BoxShown)
                self->Events.BoxShown();
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void CALLBACK TWin32Native::TImpl::PumpTimer(HWND, UINT, UINT_PTR, DWORD)
{
    TImpl* self = Current;
    if (!self || self->Pumping || !self->Events.Pump)
        return;
    self->Pumping = true;
    try {
        self->Events.Pump();
    } catch (...) {
        // The platform's loop shows its own errors; nothing may cross the system's stack.
    }
    self->Pumping = false;
}

// ---------------------------------------------------------------------------------------------

TWin32Native::TWin32Native(TNativeEvents events)
    : F(std::make_unique<TImpl>())
{
    F->Events = std::move(events);
    TImpl::Current = F.get();
}

TWin32Native::~TWin32Native()
{
    for (auto& [id, w] : F->Windows)
        if (w.Handle) {
            SetWindowLongPtrW(w.Handle, GWLP_USERDATA, 0);
            DestroyWindow(w.Handle);
        }
    if (TImpl::Current == F.get())
        TImpl::Current = nullptr;
}

TBox TWin32Native::FrameInsets(TFrameKind frame)
{
    if (frame == fkNone)
        return {};
    RECT r { 0, 0, 0, 0 };
    AdjustWindowRectEx(&r, StyleOf(frame), FALSE, ExStyleOf(frame));
    return { -r.left, -r.top, r.right, r.bottom };
}

int TWin32Native::ScreenWidth()
{
    return GetSystemMetrics(SM_CXSCREEN);
}

int TWin32Native::ScreenHeight()
{
    return GetSystemMetrics(SM_CYSCREEN);
}

std::int64_t TWin32Native::NowMs()
{
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f {};
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now {};
    QueryPerformanceCounter(&now);
    std::int64_t f = frequency.QuadPart;
    if (f <= 0)
        return static_cast<std::int64_t>(GetTickCount64());
    return now.QuadPart / f * 1000 + now.QuadPart % f * 1000 / f;
}

void TWin32Native::Create(const TWindowSpec& spec)
{
    TWin& w = F->Windows[spec.Id];
    w.Spec = spec;
    // The system's window is made when the window is first shown: windows that are never shown
    // (the timers' message windows) never reach the system.
}

void TWin32Native::Destroy(std::uint32_t id)
{
    TWin* w = F->Find(id);
    if (!w)
        return;
    HWND h = w->Handle;
    F->Windows.erase(id);
    if (h) {
        SetWindowLongPtrW(h, GWLP_USERDATA, 0);
        DestroyWindow(h);
    }
}

void TWin32Native::Show(std::uint32_t id, bool activate)
{
    TWin* w = F->Find(id);
    if (!w)
        return;
    if (!w->Handle)
        F->Make(*w);
    if (!w->Handle)
        return;
    w->Visible = true;
    ShowWindow(w->Handle, activate ? SW_SHOW : SW_SHOWNA);
    if (activate) {
        SetForegroundWindow(w->Handle);
        SetFocus(w->Handle);
    }
    UpdateWindow(w->Handle);
}

void TWin32Native::Hide(std::uint32_t id)
{
    TWin* w = F->Find(id);
    if (!w || !w->Handle)
        return;
    w->Visible = false;
    ShowWindow(w->Handle, SW_HIDE);
}

void TWin32Native::SetBounds(std::uint32_t id, const TBox& b)
{
    TWin* w = F->Find(id);
    if (!w)
        return;
    w->Spec.Bounds = b;
    if (!w->Handle)
        return;
    F->Placing = id;
    SetWindowPos(w->Handle, nullptr, b.Left, b.Top, b.Right - b.Left, b.Bottom - b.Top, SWP_NOZORDER | SWP_NOACTIVATE);
    F->Placing = 0;
    // What the move brought onto the screen (the part that was beyond its edge) is painted at
    // once, not when the loop next runs dry: until it is, the screen shows there what was there
    // before (the window's previous place).
    if (w->Visible)
        UpdateWindow(w->Handle);
}

void TWin32Native::SetShape(std::uint32_t id, const std::optional<std::vector<TBox>>& rects)
{
    TWin* w = F->Find(id);
    if (!w)
        return;
    w->Shape = rects;
    F->ApplyShape(*w);
}

void TWin32Native::Raise(std::uint32_t id, bool activate)
{
    TWin* w = F->Find(id);
    if (!w || !w->Handle || !w->Visible)
        return;
    SetWindowPos(w->Handle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | (activate ? 0 : SWP_NOACTIVATE));
    if (activate && IsWindowEnabled(w->Handle)) {
        SetForegroundWindow(w->Handle);
        SetFocus(w->Handle);
    }
}

void TWin32Native::SetTopmost(std::uint32_t id, bool onTop)
{
    TWin* w = F->Find(id);
    if (!w)
        return;
    w->Spec.Topmost = onTop;
    if (w->Handle)
        SetWindowPos(w->Handle, onTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TWin32Native::SetCaption(std::uint32_t id, const std::string& caption)
{
    TWin* w = F->Find(id);
    if (!w)
        return;
    w->Spec.Caption = caption;
    if (w->Handle)
        SetWindowTextW(w->Handle, Wide(caption).c_str());
}

void TWin32Native::SetEnabled(std::uint32_t id, bool enabled)
{
    TWin* w = F->Find(id);
    if (!w)
        return;
    w->Spec.Enabled = enabled;
    if (w->Handle)
        EnableWindow(w->Handle, enabled);
}

void TWin32Native::Invalidate(std::uint32_t id)
{
    if (HWND h = F->HandleOf(id))
        InvalidateRect(h, nullptr, FALSE);
}

void TWin32Native::Wait(std::int64_t timeoutMs)
{
    auto drain = [] {
        bool any = false;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            any = true;
            if (msg.message == WM_QUIT)
                continue; // the platform's own loop decides when the program ends
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        return any;
    };
    if (drain() || timeoutMs == 0)
        return;
    DWORD timeout = timeoutMs < 0 ? INFINITE : static_cast<DWORD>(std::min<std::int64_t>(timeoutMs, INFINITE - 1));
    MsgWaitForMultipleObjectsEx(0, nullptr, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    drain();
}

int TWin32Native::ShowBox(const std::string& text, const std::string& caption, unsigned type, std::uint32_t owner, int escapeAnswer)
{
    HWND ownerWindow = F->HandleOf(owner);
    if (ownerWindow && !IsWindowVisible(ownerWindow))
        ownerWindow = nullptr;
    UINT flags = type | MB_SETFOREGROUND | (ownerWindow ? MB_APPLMODAL : MB_TASKMODAL);
    // The platform's timers, posted messages and paints go on while the box runs its own loop.
    // A box opened by the platform while it is being pumped (an error box of a tick, say) pumps
    // it again in its own loop.
    int savedEscape = F->BoxEscapeAnswer;
    int savedDefault = F->BoxDefault;
    bool savedAnnounced = F->BoxAnnounced;
    bool savedPumping = F->Pumping;
    F->BoxEscapeAnswer = escapeAnswer;
    F->BoxDefault = DefaultButtonOf(type);
    F->BoxAnnounced = false;
    F->Pumping = false;
    DWORD thread = GetCurrentThreadId();
    HHOOK filter = SetWindowsHookExW(WH_MSGFILTER, &TImpl::MessageFilter, nullptr, thread);
    HHOOK cbt = SetWindowsHookExW(WH_CBT, &TImpl::CbtProc, nullptr, thread);
    UINT_PTR pump = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, &TImpl::PumpTimer);
    // The program speaks Japanese whatever the system's language, and so do the box's buttons
    // where the system has them in Japanese ("はい(Y)", "いいえ(N)"); elsewhere they are the system's.
    int answer = MessageBoxExW(ownerWindow, Wide(text).c_str(), Wide(caption).c_str(), flags, MAKELANGID(LANG_JAPANESE, SUBLANG_JAPANESE_JAPAN));
    if (pump)
        KillTimer(nullptr, pump);
    if (cbt)
        UnhookWindowsHookEx(cbt);
    if (filter)
        UnhookWindowsHookEx(filter);
    F->BoxEscapeAnswer = savedEscape;
    F->BoxDefault = savedDefault;
    F->BoxAnnounced = savedAnnounced;
    F->Pumping = savedPumping;
    return answer;
}

void TWin32Native::Beep(unsigned type)
{
    MessageBeep(type);
}

bool TWin32Native::ShellOpen(std::uint32_t owner, const std::string& verb, const std::string& target, const std::string& parameters,
    const std::string& directory, int showCommand)
{
    std::wstring v = Wide(verb), t = Wide(target), p = Wide(parameters), d = Wide(directory);
    HINSTANCE result = ShellExecuteW(F->HandleOf(owner), v.c_str(), t.c_str(), p.c_str(), d.c_str(), showCommand);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

void* TWin32Native::HandleOf(std::uint32_t id) const
{
    return F->HandleOf(id);
}

} // namespace Win32
