// first-frame: how long a program takes from its start to its first frame on an X server, judged by
// the server.
//
//   first-frame RUNS PROGRAM [ARGUMENTS...]
//
// Starts a private Xvfb (1920 x 1080, on a display the server picks itself) and records, through
// the RECORD extension, the requests every client that connects from then on makes: a window mapped
// (MapWindow) and pixels put on a window (PutImage, or ShmPutImage of MIT-SHM). Then it runs the
// program RUNS times, one after the other, each until the server has processed its first MapWindow
// and the first image request after it: the first time a window of the program is mapped with its
// pixels on it. The program is ended there (SIGTERM). Prints each run and the medians of the times
// from the start to the map and to the first frame, in milliseconds.

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/record.h>
#include <X11/extensions/shmproto.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

double NowMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

struct TRun {
    double Start = 0;
    double Mapped = -1;
    double Frame = -1;
};

struct TWatch {
    int ShmMajor = -1;
    TRun* Run = nullptr;
};

bool gEnded = false;

void OnRequest(XPointer closure, XRecordInterceptData* data)
{
    auto* watch = reinterpret_cast<TWatch*>(closure);
    if (data->category == XRecordEndOfData)
        gEnded = true;
    if (data->category == XRecordFromClient && watch->Run && data->data_len > 0) {
        double now = NowMs();
        unsigned major = data->data[0];
        unsigned minor = data->data[1];
        TRun& run = *watch->Run;
        if (major == X_MapWindow && run.Mapped < 0)
            run.Mapped = now;
        bool image = major == X_PutImage || (watch->ShmMajor >= 0 && static_cast<int>(major) == watch->ShmMajor && minor == X_ShmPutImage);
        if (image && run.Mapped >= 0 && run.Frame < 0)
            run.Frame = now;
    }
    XRecordFreeData(data);
}

pid_t gServer = 0;

void StopServer()
{
    if (gServer > 0) {
        kill(gServer, SIGTERM);
        waitpid(gServer, nullptr, 0);
        gServer = 0;
    }
}

// Starts Xvfb on a display it picks itself; returns the display name, or "" on failure.
std::string StartServer()
{
    int fds[2];
    if (pipe(fds) != 0)
        return "";
    gServer = fork();
    if (gServer == 0) {
        close(fds[0]);
        std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset",
            static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    return number.empty() ? "" : ":" + number;
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: first-frame RUNS PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int runs = std::max(1, std::atoi(argv[1]));
    std::string display = StartServer();
    if (display.empty()) {
        std::fprintf(stderr, "first-frame: Xvfb did not start\n");
        StopServer();
        return 1;
    }
    Display* control = XOpenDisplay(display.c_str());
    Display* data = XOpenDisplay(display.c_str());
    int major = 0, minor = 0;
    if (!control || !data || !XRecordQueryVersion(control, &major, &minor)) {
        std::fprintf(stderr, "first-frame: no X server with the RECORD extension at %s\n", display.c_str());
        StopServer();
        return 1;
    }
    TWatch watch;
    int event = 0, error = 0, shmMajor = 0;
    if (XQueryExtension(control, "MIT-SHM", &shmMajor, &event, &error))
        watch.ShmMajor = shmMajor;
    std::vector<XRecordRange*> ranges;
    for (int i = 0; i < (watch.ShmMajor >= 0 ? 3 : 2); ++i)
        ranges.push_back(XRecordAllocRange());
    ranges[0]->core_requests.first = ranges[0]->core_requests.last = X_MapWindow;
    ranges[1]->core_requests.first = ranges[1]->core_requests.last = X_PutImage;
    if (watch.ShmMajor >= 0) {
        ranges[2]->ext_requests.ext_major.first = ranges[2]->ext_requests.ext_major.last = static_cast<unsigned char>(watch.ShmMajor);
        ranges[2]->ext_requests.ext_minor.first = ranges[2]->ext_requests.ext_minor.last = X_ShmPutImage;
    }
    XRecordClientSpec clients = XRecordFutureClients;
    XRecordContext context = XRecordCreateContext(control, 0, &clients, 1, ranges.data(), static_cast<int>(ranges.size()));
    for (XRecordRange* r : ranges)
        XFree(r);
    XSync(control, False);
    if (!context || !XRecordEnableContextAsync(data, context, OnRequest, reinterpret_cast<XPointer>(&watch))) {
        std::fprintf(stderr, "first-frame: the recording could not start\n");
        StopServer();
        return 1;
    }

    std::vector<double> toMap, toFrame;
    std::printf("run   mapped ms   first frame ms\n");
    for (int i = 0; i < runs; ++i) {
        TRun run;
        watch.Run = &run;
        run.Start = NowMs();
        pid_t child = fork();
        if (child == 0) {
            setenv("DISPLAY", display.c_str(), 1);
            unsetenv("PAKKORIN_PLATFORM");
            execv(argv[2], argv + 2);
            _exit(127);
        }
        bool exited = false;
        while (run.Frame < 0 && NowMs() - run.Start < 10000) {
            pollfd p { ConnectionNumber(data), POLLIN, 0 };
            poll(&p, 1, 5);
            XRecordProcessReplies(data);
            int status = 0;
            if (waitpid(child, &status, WNOHANG) == child) {
                exited = true;
                break;
            }
        }
        if (!exited) {
            kill(child, SIGTERM);
            waitpid(child, nullptr, 0);
        }
        // Requests still on their way from the ended run are not the next run's.
        XRecordProcessReplies(data);
        watch.Run = nullptr;
        if (run.Frame < 0) {
            std::printf("%3d   no frame seen%s\n", i + 1, exited ? " (the program ended)" : "");
            continue;
        }
        toMap.push_back(run.Mapped - run.Start);
        toFrame.push_back(run.Frame - run.Start);
        std::printf("%3d   %9.1f   %14.1f\n", i + 1, run.Mapped - run.Start, run.Frame - run.Start);
    }
    std::printf("median %7.1f   %14.1f   (%zu of %d runs)\n", Median(toMap), Median(toFrame), toFrame.size(), runs);
    // The recording connection is done once it has read the end of the recorded data.
    XRecordDisableContext(control, context);
    XSync(control, False);
    while (!gEnded) {
        pollfd p { ConnectionNumber(data), POLLIN, 0 };
        poll(&p, 1, 100);
        XRecordProcessReplies(data);
    }
    XRecordFreeContext(control, context);
    XCloseDisplay(data);
    XCloseDisplay(control);
    StopServer();
    return toFrame.empty() ? 1 : 0;
}
