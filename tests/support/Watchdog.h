#pragma once
// A watchdog for one test: a test that hangs ends its test program after the given time instead of
// blocking the suite until the runner's own limit. On POSIX the alarm signal does it; Windows has
// none, so a waiting thread ends the process there.

#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class TWatchdog {
public:
    void Start(unsigned seconds)
    {
        Stop();
        FStopped = false;
        FThread = std::thread([this, seconds] {
            std::unique_lock lock(FMutex);
            if (!FChanged.wait_for(lock, std::chrono::seconds(seconds), [this] { return FStopped; })) {
                std::fputs("watchdog: the test hangs\n", stderr);
                std::_Exit(3);
            }
        });
    }
    void Stop()
    {
        if (!FThread.joinable())
            return;
        {
            std::lock_guard lock(FMutex);
            FStopped = true;
        }
        FChanged.notify_all();
        FThread.join();
    }
    ~TWatchdog() { Stop(); }

private:
    std::thread FThread;
    std::mutex FMutex;
    std::condition_variable FChanged;
    bool FStopped = true;
};
#else
#include <unistd.h>

class TWatchdog {
public:
    void Start(unsigned seconds) { alarm(seconds); }
    void Stop() { alarm(0); }
    ~TWatchdog() { Stop(); }
};
#endif
