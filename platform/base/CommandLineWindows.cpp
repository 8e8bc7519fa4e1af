// The command line on Windows: one line of UTF-16 text that the program splits itself by the
// system's rules, and the program file's path from the module.

#include "platform/base/CommandLine.h"
#include "platform/base/CommandLineSystem.h"
#include "platform/base/WideText.h"

#include <string>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

void SetCommandLineFromSystem(int, char**)
{
    const wchar_t* line = ::GetCommandLineW();
    SetCommandLineArguments(SplitCommandLine(WideToActive(line ? line : L"")));
}

AnsiString CommandLineSystem::RunningProgramPath()
{
    std::wstring buffer(260, L'\0');
    for (;;) {
        DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0)
            return AnsiString();
        // A result that fills the buffer has been cut short.
        if (n < buffer.size()) {
            buffer.resize(n);
            return WideToActive(buffer);
        }
        if (buffer.size() >= 32768)
            return AnsiString();
        buffer.resize(buffer.size() * 2);
    }
}
