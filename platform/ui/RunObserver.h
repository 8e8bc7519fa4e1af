#pragma once
// TRunObserver: who watches the program's run from outside the window system: the trace, message
// boxes as they open and close, shell opens, and the application's main window. The headless
// screen is one (it answers boxes and takes screenshots), the desktop is another (it starts the
// desktop's handler for shell opens), and tests install their own to record what happened.
//
// At most one observer is installed at a time (SetRunObserver); the platform never owns it: whoever
// installs it keeps it alive until it is removed again (SetRunObserver(nullptr)).

#include "platform/base/Strings.h"
#include "platform/ui/Messages.h"

#include <initializer_list>
#include <string_view>

// A message box as the observer sees it while it is open.
struct TMessageBoxInfo {
    HWND Handle = 0;
    AnsiString Caption;
    AnsiString Text;
    UINT Type = 0; // MB_OK, MB_YESNO, ... with the icon bits
};

class TRunObserver {
public:
    virtual ~TRunObserver();

    // One trace event (fields in the active code page), as the trace file gets it.
    virtual void Traced(std::initializer_list<std::string_view>) { }
    // The box is on the screen and painted.
    virtual void MessageBoxOpened(const TMessageBoxInfo&) { }
    virtual void MessageBoxClosed(const TMessageBoxInfo&, int /*answer*/) { }
    // The application's main window got its window.
    virtual void MainWindowCreated(HWND) { }
    // The main window is about to close (a last screenshot, say).
    virtual void MainWindowClosing(HWND) { }
    // Starts the system's handler for a location or file; false when it could not.
    virtual bool ShellOpen(const AnsiString& /*verb*/, const AnsiString& /*target*/, const AnsiString& /*parameters*/,
        const AnsiString& /*directory*/, int /*showCommand*/)
    {
        return false;
    }
};

// Installs the observer (null: none); returns the one installed before.
TRunObserver* SetRunObserver(TRunObserver* observer);
// The installed observer, or null.
TRunObserver* RunObserver();
