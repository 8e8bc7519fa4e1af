#include "platform/base/ScopeExit.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(ScopeExitTest, RunsOnEveryWayOutAndKeepsTheFirstFailure)
{
    int runs = 0;
    {
        TScopeExit count([&] { ++runs; });
    }
    EXPECT_EQ(runs, 1);

    try {
        TScopeExit count([&] { ++runs; });
        throw std::runtime_error("first");
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "first");
    }
    EXPECT_EQ(runs, 2);

    // A failing action during unwinding gives way to the exception already on its way.
    try {
        TScopeExit failing([] { throw std::logic_error("second"); });
        throw std::runtime_error("first");
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "first");
    }
    // On a normal exit the action's failure is the one reported.
    EXPECT_THROW({ TScopeExit failing([] { throw std::logic_error("alone"); }); }, std::logic_error);
}
