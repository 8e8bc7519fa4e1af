// The program entry: starts the platform the environment chooses, runs the program on it and
// ends with the program's exit status.

#include "app/Program.h"
#include "platform/base/CommandLine.h"
#include "platform/base/Memory.h"
#include "platform/display/Platform.h"

int main(int argc, char** argv)
{
    TuneAllocator();
    SetCommandLineFromSystem(argc, argv);
    InitPlatform();
    const int code = RunProgram();
    DonePlatform();
    return code;
}
