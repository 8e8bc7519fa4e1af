/*
 * Keeps the one installed run observer in a file-scope pointer; SetRunObserver swaps it, and the
 * destructor of an observer that is still installed clears it.
 */
#include "platform/ui/RunObserver.h"

namespace {
TRunObserver* gObserver = nullptr;
}

TRunObserver::~TRunObserver()
{
    if (gObserver == this)
        gObserver = nullptr;
}

TRunObserver* SetRunObserver(TRunObserver* observer)
{
    TRunObserver* previous = gObserver;
    gObserver = observer;
    return previous;
}

TRunObserver* RunObserver()
{
    return gObserver;
}
