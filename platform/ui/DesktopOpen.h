#pragma once
// Opening a location with the desktop's handler, apart from Shell.h so that the system's own
// headers can meet it (the Windows file includes windows.h, whose names the platform's clash with).

#include "platform/base/Strings.h"

// Opens target with the desktop's handler and does not wait for it: xdg-open on POSIX, the
// shell's "open" (ShellExecuteW) on Windows; false when the handler could not be started.
bool OpenWithDesktop(const AnsiString& target, const AnsiString& directory);
