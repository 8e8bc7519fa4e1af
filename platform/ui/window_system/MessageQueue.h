#pragma once
// TMessageQueue: the program's one message queue, its timers and its clock.
//
// Order. A sent message (SendMessage) is handed to its window procedure at once and never queued.
// The queue hands out, in this order:
//   1. posted messages (PostMessage), oldest first;
//   2. input (mouse and keyboard messages made from the driver's input), oldest first;
//   3. WM_PAINT for the first window (creation order) that is visible and has a non-empty update
//      region; it is made when asked for, never queued;
//   4. WM_TIMER for the timer that is due first; a timer is due again only after its message was
//      taken, so at most one is pending per timer.
// So a message posted while a mouse message waits is handled first, and paints come before
// timers. Messages and timers of a window that is destroyed are dropped with it.
//
// Time is the display driver's (virtual on the headless screen, real on a desktop). When nothing
// can be taken, Wait asks the driver to wait for input until the next due timer; a driver on
// virtual time jumps to it instead.

#include "platform/ui/Messages.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

class TMessageQueue {
public:
    void Post(const TMsg& msg) { FPosted.push_back(msg); }
    void PostInput(const TMsg& msg) { FInput.push_back(msg); }
    // Takes (or looks at) the next message for hwnd (0: any window) with a number in
    // [first, last] (0, 0: any).
    bool Peek(TMsg& msg, HWND hwnd, UINT first, UINT last, bool remove);
    void Wait();
    // Drops everything aimed at a window that goes away.
    void Forget(HWND hwnd);

    UINT SetTimer(HWND hwnd, UINT id, UINT elapseMs);
    bool KillTimer(HWND hwnd, UINT id);
    bool AnyTimer() const { return !FTimers.empty(); }
    void SetTimerLimit(int limit) { FTimerLimit = limit; }

    void Quit(int code)
    {
        FQuit = true;
        FQuitCode = code;
    }
    bool QuitRequested() const { return FQuit; }
    int QuitCode() const { return FQuitCode; }

    static std::int64_t Now();

private:
    struct TTimerEntry {
        HWND Window = 0;
        UINT Id = 0;
        UINT Interval = 0;
        std::int64_t Due = 0;
    };
    static bool TakeFrom(std::deque<TMsg>& queue, TMsg& msg, HWND hwnd, UINT first, UINT last, bool remove);
    bool PaintPending(HWND filter, HWND& which) const;
    TTimerEntry* DueTimer(HWND filter, std::int64_t now);
    std::optional<std::int64_t> NextTimerDue() const;

    std::deque<TMsg> FPosted;
    std::deque<TMsg> FInput;
    std::vector<TTimerEntry> FTimers;
    int FTimerLimit = 4096;
    bool FQuit = false;
    int FQuitCode = 0;
};
