// time-runs: times programs against each other in alternating runs, for bench/whole-run.sh.
//
//   time-runs RUNS NAME PROGRAM ARGS... [--- NAME PROGRAM ARGS...]...
//       Runs every command RUNS times, the commands taking turns (and the order turning round each
//       time, so that neither always runs on a warm cache), and prints for each the median wall
//       time, the median CPU time (user + system) and the median peak resident memory, with the
//       ratios of the medians to the first command's, which is the reference.
//   time-runs --until TEXT RUNS NAME PROGRAM ARGS...
//       Runs the command with a terminal as its input and stops it once TEXT has appeared on its
//       error output (the program then waits for an answer on the terminal, spending nothing):
//       the CPU time it took to get there.
//
// Times come from the kernel's accounting of the child (wait4), not from sampling. A command that
// fails is reported and makes the whole measurement fail: a broken run must not pass as a fast one.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

struct TCommand {
    std::string Name;
    std::vector<char*> Argv; // null-terminated
    std::vector<double> WallMs, CpuMs, PeakMiB;
};

struct TResult {
    double WallMs = 0;
    double CpuMs = 0;
    double PeakMiB = 0;
};

double CpuMs(const rusage& u)
{
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// Runs argv with stdout and stderr thrown away.
TResult RunOnce(const TCommand& command)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, command.Argv[0], &actions, nullptr, command.Argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        std::fprintf(stderr, "time-runs: cannot start %s: %s\n", command.Argv[0], std::strerror(error));
        std::exit(1);
    }
    int status = 0;
    rusage usage {};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) { }
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "time-runs: %s failed (status %d)\n", command.Name.c_str(), status);
        std::exit(1);
    }
    return { std::chrono::duration<double, std::milli>(end - start).count(), CpuMs(usage), usage.ru_maxrss / 1024.0 };
}

// Runs argv with a terminal as stdin until `text` shows on its stderr, then stops it.
TResult RunUntil(const TCommand& command, const std::string& text)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        std::fprintf(stderr, "time-runs: no terminal to give the program\n");
        std::exit(1);
    }
    int errPipe[2];
    if (pipe(errPipe) != 0) {
        std::perror("time-runs: pipe");
        std::exit(1);
    }
    const std::string slaveName = ptsname(master);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int slave = open(slaveName.c_str(), O_RDWR);
        const int devNull = open("/dev/null", O_WRONLY);
        if (slave < 0 || devNull < 0)
            _exit(127);
        dup2(slave, 0);
        dup2(devNull, 1);
        dup2(errPipe[1], 2);
        close(master);
        close(errPipe[0]);
        execvp(command.Argv[0], command.Argv.data());
        _exit(127);
    }
    close(errPipe[1]);
    std::string seen;
    char buffer[4096];
    bool found = false;
    for (ssize_t n; !found && (n = read(errPipe[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        seen.append(buffer, static_cast<std::size_t>(n));
        found = seen.find(text) != std::string::npos;
    }
    const auto end = std::chrono::steady_clock::now();
    if (found)
        kill(pid, SIGKILL);
    int status = 0;
    rusage usage {};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) { }
    close(errPipe[0]);
    close(master);
    if (!found) {
        std::fprintf(stderr, "time-runs: %s ended without showing \"%s\"\n", command.Name.c_str(), text.c_str());
        std::exit(1);
    }
    return { std::chrono::duration<double, std::milli>(end - start).count(), CpuMs(usage), usage.ru_maxrss / 1024.0 };
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

[[noreturn]] void Usage()
{
    std::fprintf(stderr, "usage: time-runs [--until TEXT] RUNS NAME PROGRAM ARGS... [--- NAME PROGRAM ARGS...]...\n");
    std::exit(2);
}

} // namespace

int main(int argc, char** argv)
{
    int i = 1;
    std::string until;
    if (i + 1 < argc && std::strcmp(argv[i], "--until") == 0) {
        until = argv[i + 1];
        i += 2;
    }
    if (i >= argc)
        Usage();
    const int runs = std::atoi(argv[i++]);
    if (runs < 1)
        Usage();
    std::vector<TCommand> commands;
    while (i < argc) {
        TCommand command;
        command.Name = argv[i++];
        for (; i < argc && std::strcmp(argv[i], "---") != 0; ++i)
            command.Argv.push_back(argv[i]);
        if (i < argc)
            ++i;
        if (command.Argv.empty())
            Usage();
        command.Argv.push_back(nullptr);
        commands.push_back(std::move(command));
    }
    if (commands.empty() || (!until.empty() && commands.size() != 1))
        Usage();

    for (int run = 0; run < runs; ++run)
        for (std::size_t k = 0; k < commands.size(); ++k) {
            TCommand& command = commands[run % 2 ? commands.size() - 1 - k : k];
            const TResult r = until.empty() ? RunOnce(command) : RunUntil(command, until);
            command.WallMs.push_back(r.WallMs);
            command.CpuMs.push_back(r.CpuMs);
            command.PeakMiB.push_back(r.PeakMiB);
        }

    const double referenceWall = Median(commands.front().WallMs);
    const double referenceCpu = Median(commands.front().CpuMs);
    std::printf("%-28s %10s %10s %10s %10s %10s\n", "median of runs", "wall ms", "CPU ms", "peak MiB", "wall x", "CPU x");
    for (const TCommand& command : commands) {
        const double wall = Median(command.WallMs);
        const double cpu = Median(command.CpuMs);
        std::printf("%-28s %10.1f %10.1f %10.1f %10.2f %10.2f\n", command.Name.c_str(), wall, cpu, Median(command.PeakMiB),
            wall / referenceWall, cpu / referenceCpu);
    }
    return 0;
}
