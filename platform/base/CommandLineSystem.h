#pragma once
// The system's half of the command line (internal to CommandLine.cpp and the per-system files
// CommandLinePosix.cpp and CommandLineWindows.cpp).

#include "platform/base/Strings.h"

#include <vector>

// Sets the arguments, argument 0 first (as the program was named).
void SetCommandLineArguments(std::vector<AnsiString> args);

namespace CommandLineSystem {
// The full path of the running program file; "" when the system does not tell.
AnsiString RunningProgramPath();
} // namespace CommandLineSystem
