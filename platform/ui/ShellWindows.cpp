// Opening a location on Windows: the shell's own "open".

#include "platform/ui/DesktopOpen.h"

#include "platform/base/WideText.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <shellapi.h>

bool OpenWithDesktop(const AnsiString& target, const AnsiString& directory)
{
    const std::wstring file = ActiveToWide(target);
    const std::wstring folder = ActiveToWide(directory);
    // Both strings are converted from the active code page to UTF-16, the shell is asked to open
    // the target with no parameters, and a result above 32 means it started.
    HINSTANCE result = ::ShellExecuteW(nullptr, L"open", file.c_str(), L"", folder.c_str(), SW_SHOW);
    return reinterpret_cast<INT_PTR>(result) > 32;
}
