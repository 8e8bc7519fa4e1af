#pragma once
// The program's arguments, byte strings in the active code page. Argument 0 is the full path of
// the running program file rather than what the command line says, so that the program finds
// its own name however it was started. Process-wide state, set before other threads start.
//
// On POSIX the arguments are those the shell split (argv). On Windows the program receives one
// command line, which is split here by the system's own rules (SplitCommandLine); it is read as
// UTF-16, so that any file name survives whatever the system's ANSI code page is.

#include "platform/base/Strings.h"

#include <string_view>
#include <vector>

// The program entry's call: the arguments the system gave the program (argv on POSIX, the
// split command line on Windows, where argc and argv are not used).
void SetCommandLineFromSystem(int argc, char** argv);

// Sets the arguments as given: argv[1] to argv[argc - 1] (tests use it on every system).
void SetCommandLine(int argc, char** argv);

// The number of arguments after the program: argc - 1, 0 before SetCommandLine.
int ParamCount();

// Argument index: 0 the program file's full path (from the system, else argv[0]); 1 to
// ParamCount() the arguments; "" for any other index.
AnsiString ParamStr(int index);

// Splits a command line by the system's rules, the program's own name included as the first
// element: arguments are cut at runs of characters with codes 1 to 32 (blank, tab and the other
// control characters); a double quote starts or ends a quoted stretch, inside which blanks
// belong to the argument, and the quotes themselves are dropped (a quoted stretch may sit inside
// an argument); pairs of double quotes at the very start of an argument are skipped. A
// multi-byte character of the active code page is never cut. Runs of blanks inside an unquoted
// argument are lost. The split ends at the first argument that comes out empty (only possible
// at the end of the line) or at a NUL.
std::vector<AnsiString> SplitCommandLine(std::string_view commandLine);
