/*
 * Traces every shell open, then lets the run observer carry it out; with no observer, or when it
 * reports failure, the result is 2, otherwise 42, which is above 32.
 */
#include "platform/ui/Shell.h"

#include "platform/ui/RunObserver.h"
#include "platform/ui/Trace.h"

std::intptr_t ShellExecute(HWND, const AnsiString& verb, const AnsiString& file, const AnsiString& parameters,
    const AnsiString& directory, int showCommand)
{
    TraceLine({ "open", verb, file });
    TRunObserver* observer = RunObserver();
    if (!observer)
        return 2; // the system's "file not found"
    return observer->ShellOpen(verb, file, parameters, directory, showCommand) ? 42 : 2;
}
