#pragma once
// TScopeExit: runs an action when the scope ends, however it ends, so that a flag set or a
// notification unbound for the length of a call is restored on every path:
//
//     FBusy = true;
//     TScopeExit restore([this] { FBusy = false; });
//
// When the scope ends by an exception, an exception from the action itself is dropped, so the
// first failure is the one that reaches the caller.

#include <exception>
#include <utility>

template <class F>
class [[nodiscard]] TScopeExit {
public:
    explicit TScopeExit(F action)
        : FAction(std::move(action))
        , FUncaught(std::uncaught_exceptions())
    {
    }
    TScopeExit(const TScopeExit&) = delete;
    TScopeExit& operator=(const TScopeExit&) = delete;
    ~TScopeExit() noexcept(false)
    {
        if (std::uncaught_exceptions() == FUncaught) {
            FAction();
            return;
        }
        try {
            FAction();
        } catch (...) {
        }
    }

private:
    F FAction;
    int FUncaught;
};
