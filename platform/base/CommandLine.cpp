/*
 * Keeps the process's argument list and program path in one lazily built static, filled by
 * SetCommandLineArguments and read by ParamCount and ParamStr. SplitCommandLine turns one line of
 * text into such a list. The program path comes from the system when it reports one, otherwise
 * from the first argument. Readers before any setter see no arguments, and ParamStr(0) then asks
 * the system directly.
 */
#include "platform/base/CommandLine.h"

#include "platform/base/CodePage.h"
#include "platform/base/CommandLineSystem.h"

#include <cassert>

namespace {

struct CommandLineState {
    std::vector<AnsiString> Args;
    AnsiString ProgramPath;
};

CommandLineState& State()
{
    // A function-local static is built on first use, so callers in other files never see it
    // uninitialised.
    static CommandLineState state;
    return state;
}

bool IsSeparator(char c)
{
    const auto u = static_cast<unsigned char>(c);
    // NUL is left out because SplitCommandLine has already cut the line at its first NUL.
    return u >= 1 && u <= 32;
}

} // namespace

void SetCommandLineArguments(std::vector<AnsiString> args)
{
    CommandLineState& state = State();
    state.Args = std::move(args);
    state.ProgramPath = CommandLineSystem::RunningProgramPath();
    // The fallback is used only when the system gave no path; an empty argument list leaves the
    // path empty.
    if (state.ProgramPath.empty() && !state.Args.empty())
        state.ProgramPath = state.Args.front();
}

void SetCommandLine(int argc, char** argv)
{
    assert(argc >= 0 && (argc == 0 || argv));
    SetCommandLineArguments(std::vector<AnsiString>(argv, argv + argc));
}

int ParamCount()
{
    const auto& args = State().Args;
    // The program's own entry is not counted: {"prog","a","b"} gives 2, and an empty list gives 0
    // rather than -1.
    return args.empty() ? 0 : static_cast<int>(args.size()) - 1;
}

AnsiString ParamStr(int index)
{
    const CommandLineState& state = State();
    if (index == 0)
        return state.ProgramPath.empty() ? CommandLineSystem::RunningProgramPath() : state.ProgramPath;
    if (index < 0 || index > ParamCount())
        return AnsiString();
    return state.Args[static_cast<size_t>(index)];
}

std::vector<AnsiString> SplitCommandLine(std::string_view line)
{
    if (size_t nul = line.find('\0'); nul != std::string_view::npos)
        line = line.substr(0, nul);
    std::vector<AnsiString> args;
    size_t i = 0;
    for (;;) {
        // Blanks and control characters before the argument, and any pairs of quotes there.
        for (;;) {
            while (i < line.size() && IsSeparator(line[i]))
                ++i;
            // For `"" x`, the pair is skipped, then the loop goes round again to skip the blank,
            // and x starts the argument.
            if (i + 1 < line.size() && line[i] == '"' && line[i + 1] == '"')
                i += 2;
            else
                break;
        }
        AnsiString arg;
        while (i < line.size() && !IsSeparator(line[i])) {
            if (line[i] == '"') {
                ++i;
                while (i < line.size() && line[i] != '"') {
                    // CharLength gives the byte count of the character at i, so a multi-byte
                    // character is copied whole.
                    const size_t length = CharLength(line, i);
                    arg.append(line.substr(i, length));
                    i += length;
                }
                // An unclosed quote takes the rest of the line into the argument.
                if (i < line.size())
                    ++i; // the closing quote
            } else {
                const size_t length = CharLength(line, i);
                arg.append(line.substr(i, length));
                i += length;
            }
        }
        // This is the only way out of the loop.
        if (arg.empty())
            return args;
        args.push_back(std::move(arg));
    }
}
