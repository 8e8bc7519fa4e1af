// Opening a location on a POSIX desktop: xdg-open.

#include "platform/ui/Shell.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

bool OpenWithDesktop(const AnsiString& target, const AnsiString& directory)
{
    return SpawnXdgOpen(target, directory);
}

bool SpawnXdgOpen(const AnsiString& target, const AnsiString& directory)
{
    (void)directory; // the handler runs in the program's own folder
    std::string program = "xdg-open";
    std::string argument = target;
    char* argv[] = { program.data(), argument.data(), nullptr };
    // The handler is not waited for, yet must not linger as a zombie, and the process's SIGCHLD
    // disposition is not ours to change. So an intermediate child starts it and ends at once: the
    // handler is then the init process's to reap, and the intermediate one is reaped here.
    pid_t middle = fork();
    if (middle < 0)
        return false;
    if (middle == 0) {
        pid_t handler = 0;
        int rc = posix_spawnp(&handler, "xdg-open", nullptr, nullptr, argv, environ);
        _exit(rc == 0 ? 0 : 127);
    }
    int status = 0;
    while (waitpid(middle, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
