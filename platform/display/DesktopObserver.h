#pragma once
// TDesktopObserver: the run's observer on a real desktop. Shell opens start the desktop's handler
// (xdg-open); message boxes and the main window need nothing more there, since a person sees them.

#include "platform/ui/RunObserver.h"

class TDesktopObserver : public TRunObserver {
public:
    bool ShellOpen(const AnsiString& verb, const AnsiString& target, const AnsiString& parameters,
        const AnsiString& directory, int showCommand) override;
};
