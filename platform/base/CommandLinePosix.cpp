// The command line on POSIX: the shell has split it already.

#include "platform/base/CommandLine.h"
#include "platform/base/CommandLineSystem.h"

#include <string>
#include <unistd.h>

void SetCommandLineFromSystem(int argc, char** argv)
{
    SetCommandLine(argc, argv);
}

AnsiString CommandLineSystem::RunningProgramPath()
{
    std::string buffer(256, '\0');
    for (;;) {
        ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return AnsiString();
        // A result that fills the buffer may have been cut short.
        if (static_cast<size_t>(n) < buffer.size()) {
            buffer.resize(static_cast<size_t>(n));
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
}
