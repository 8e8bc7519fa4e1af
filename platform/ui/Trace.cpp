/*
 * Sends each trace line to the installed run observer as raw fields, and to an optional trace file
 * as one tab-joined UTF-8 line. The file sits in a function-local static whose deleter closes it
 * on reset or at exit.
 */
#include "platform/ui/Trace.h"

#include "platform/base/CodePage.h"
#include "platform/base/FileSystem.h"
#include "platform/ui/RunObserver.h"

#include <cstdio>
#include <memory>

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

std::unique_ptr<std::FILE, FileCloser>& TraceFile()
{
    static std::unique_ptr<std::FILE, FileCloser> file;
    return file;
}

} // namespace

void SetTraceFile(const AnsiString& path)
{
    TraceFile().reset();
    if (!path.empty())
        TraceFile().reset(OpenFile(path, "wb")); // "\n" ends a line on every system
}

bool TraceEnabled()
{
    return TraceFile() != nullptr || RunObserver() != nullptr;
}

std::string TraceEscape(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    // Only tab, newline and backslash are escaped, so a field can never split a line or a column.
    for (char c : utf8) {
        switch (c) {
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            out += c;
        }
    }
    return out;
}

void TraceLine(std::initializer_list<std::string_view> fields)
{
    if (TRunObserver* observer = RunObserver())
        observer->Traced(fields);
    std::FILE* f = TraceFile().get();
    if (!f)
        return;
    std::string line;
    bool first = true;
    for (std::string_view field : fields) {
        if (!first)
            line += '\t';
        first = false;
        line += TraceEscape(ActiveToUtf8(field));
    }
    line += '\n';
    std::fputs(line.c_str(), f);
    // Each line is flushed at once, so the file holds every event up to the last even if the
    // program ends abruptly.
    std::fflush(f);
}
