#pragma once
// TWin32Driver: the system's own windows. Each top-level window of the window system is shown as
// one window of the system (made when it is first shown) at exactly its outer bounds, also beyond
// the screen's edges, since nothing else places windows there. Framed windows get the system's own
// caption and border, whose metrics give the outer size around a client area; the system draws
// them, and the composed pixels of the client area are blitted when the system asks for a paint.
// Window regions become the system's window regions. Pointer, button, key and character messages
// and activation by the system come back as the window system's input; the close box asks the form
// to close. Time is the system's monotonic clock, and waiting dispatches the system's messages,
// then waits for more with MsgWaitForMultipleObjects until the next timer is due.
//
// Message boxes and the confirmation are the system's own boxes, with their buttons and icons;
// while one is open, the platform's posted messages, paints and timers keep coming. Beeps are
// the system's message beeps.
//
// No header of the system is visible through this file.

#include "platform/ui/DisplayDriver.h"
#include "platform/ui/RunObserver.h"

#include <memory>

namespace Win32 {
class TWin32Native;
}

class TWin32Driver : public TDisplayDriver {
public:
    TWin32Driver();
    ~TWin32Driver() override;

    const char* Name() const override { return "win32"; }
    TPoint ScreenSize() const override;
    std::int64_t NowMs() override;
    bool VirtualTime() const override { return false; }
    void WaitForInput(std::int64_t timeoutMs) override;
    bool ReceivesInput() const override { return true; }
    std::optional<TFrameInsets> SystemFrame(TWindowFrame frame) const override;

    void Create(const TNativeWindowParams& params) override;
    void Destroy(HWND hwnd) override;
    void Show(HWND hwnd, bool activate) override;
    void Hide(HWND hwnd) override;
    void SetBounds(HWND hwnd, const TRect& bounds) override;
    void SetShape(HWND hwnd, const TRegion* region) override;
    void Raise(HWND hwnd, bool activate) override;
    void SetTopmost(HWND hwnd, bool onTop) override;
    void SetCaption(HWND hwnd, const AnsiString& caption) override;
    void SetEnabled(HWND hwnd, bool enabled) override;
    void PixelsChanged(HWND hwnd) override;

    void Beep(UINT type) override;
    std::optional<int> RunSystemBox(const TSystemBox& box) override;

    // Opens a location or file through the system's shell (ShellExecuteW); false when nothing
    // was started.
    bool ShellOpen(HWND owner, const AnsiString& verb, const AnsiString& target, const AnsiString& parameters,
        const AnsiString& directory, int showCommand);
    // The system's window (an HWND of the system) that shows a window, or null.
    void* NativeHandle(HWND hwnd) const;

private:
    std::unique_ptr<Win32::TWin32Native> F;
};

// The run's observer on the system's desktop: shell opens go to the system's shell, with the main
// window as their owner; boxes and the main window need nothing more, since a person sees them.
class TWin32Observer : public TRunObserver {
public:
    void MainWindowCreated(HWND hwnd) override { FMainWindow = hwnd; }
    bool ShellOpen(const AnsiString& verb, const AnsiString& target, const AnsiString& parameters,
        const AnsiString& directory, int showCommand) override;

private:
    HWND FMainWindow = 0;
};
