// The desktop's handler on POSIX: xdg-open, started without leaving a zombie.

#include "platform/ui/Shell.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(ShellTest, HandlerIsReapedAndSigchldLeftAlone)
{
    // A stand-in for the desktop's handler, first on the PATH.
    std::string dir = ::testing::TempDir() + "pk-shell-" + std::to_string(getpid());
    mkdir(dir.c_str(), 0700);
    std::string script = dir + "/xdg-open";
    FILE* f = std::fopen(script.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("#!/bin/sh\nexit 0\n", f);
    std::fclose(f);
    chmod(script.c_str(), 0700);
    const char* oldPath = std::getenv("PATH");
    std::string saved = oldPath ? oldPath : "";
    setenv("PATH", (dir + ":" + saved).c_str(), 1);
    struct sigaction before {};
    sigaction(SIGCHLD, nullptr, &before);
    EXPECT_TRUE(SpawnXdgOpen("https://example.org/", ""));
    struct sigaction after {};
    sigaction(SIGCHLD, nullptr, &after);
    setenv("PATH", saved.c_str(), 1);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
    // No child of this process is left: the intermediate one was reaped, the handler is not ours.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    std::remove(script.c_str());
    rmdir(dir.c_str());
}
