/*
 * Passes only the target and the folder on to the desktop's handler; the verb, the parameters and
 * the show command are dropped.
 */
#include "platform/display/DesktopObserver.h"

#include "platform/ui/Shell.h"

bool TDesktopObserver::ShellOpen(const AnsiString&, const AnsiString& target, const AnsiString&, const AnsiString& directory, int)
{
    return OpenWithDesktop(target, directory);
}
