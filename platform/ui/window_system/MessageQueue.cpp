/*
 * Holds posted messages, input and timers, and Peek hands them out in a fixed order: posted
 * messages, then input, then a WM_PAINT made up for a visible window with a non-empty update
 * region, then the earliest due timer. GetMessage loops over Peek and Wait until a message is
 * taken or a quit is requested. Wait blocks on the display driver until input, a timer or a
 * scheduled driver event, and requests a quit when nothing can arrive any more. Messages aimed at
 * destroyed windows are dropped while scanning and in Forget, and SendMessage skips the queue to
 * call the procedure at once.
 */
#include "platform/ui/window_system/MessageQueue.h"

#include "platform/ui/window_system/WindowSystemCore.h"

#include <algorithm>
#include <chrono>

namespace {

bool InRange(UINT msg, UINT first, UINT last)
{
    // The pair (0, 0) means every message; otherwise both ends count.
    return (first == 0 && last == 0) || (msg >= first && msg <= last);
}

} // namespace

std::int64_t TMessageQueue::Now()
{
    // With a driver, its clock (which may be virtual) is used, so message times, timers and
    // GetTickCount agree with it.
    if (HasDisplayDriver())
        return DisplayDriver().NowMs();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool TMessageQueue::TakeFrom(std::deque<TMsg>& queue, TMsg& msg, HWND hwnd, UINT first, UINT last, bool remove)
{
    const TWindowTable& windows = WS().Windows;
    for (auto it = queue.begin(); it != queue.end();) {
        // Messages for windows no longer in the table are erased as the scan passes them. Messages
        // with hwnd 0 stay and match only a Peek with no window filter.
        if (it->hwnd && !windows.Find(it->hwnd)) {
            it = queue.erase(it);
            continue;
        }
        // The oldest matching message wins; without remove it stays queued.
        if ((!hwnd || it->hwnd == hwnd) && InRange(it->message, first, last)) {
            msg = *it;
            if (remove)
                queue.erase(it);
            return true;
        }
        ++it;
    }
    return false;
}

bool TMessageQueue::PaintPending(HWND filter, HWND& which) const
{
    const TWindowTable& windows = WS().Windows;
    for (const auto& [h, w] : windows.All()) {
        if (filter && h != filter)
            continue;
        // The window and all its parents must be visible, so a hidden window's update region waits
        // until it is shown.
        if (!w->Update.IsEmpty() && windows.IsVisible(h)) {
            which = h;
            return true;
        }
    }
    return false;
}

TMessageQueue::TTimerEntry* TMessageQueue::DueTimer(HWND filter, std::int64_t now)
{
    // While a caption button is held, timers wait (the window stays where the press found it).
    if (WS().Frame.Tracking())
        return nullptr;
    TTimerEntry* best = nullptr;
    for (TTimerEntry& t : FTimers) {
        if (filter && t.Window != filter)
            continue;
        // Of the due timers, the one due earliest wins.
        if (t.Due <= now && (!best || t.Due < best->Due))
            best = &t;
    }
    return best;
}

std::optional<std::int64_t> TMessageQueue::NextTimerDue() const
{
    std::optional<std::int64_t> next;
    if (WS().Frame.Tracking())
        return next;
    // Overdue timers are included, so Wait wakes at once for them.
    for (const TTimerEntry& t : FTimers)
        if (!next || t.Due < *next)
            next = t.Due;
    return next;
}

bool TMessageQueue::Peek(TMsg& msg, HWND hwnd, UINT first, UINT last, bool remove)
{
    if (TakeFrom(FPosted, msg, hwnd, first, last, remove) || TakeFrom(FInput, msg, hwnd, first, last, remove))
        return true;
    // The WM_PAINT is made up, not stored: it is offered again until the update region is emptied
    // by BeginPaint or by DispatchMessage.
    if (InRange(WM_PAINT, first, last)) {
        HWND which = 0;
        if (PaintPending(hwnd, which)) {
            msg = { which, WM_PAINT, 0, 0, Now() };
            return true;
        }
    }
    if (InRange(WM_TIMER, first, last)) {
        std::int64_t now = Now();
        if (TTimerEntry* t = DueTimer(hwnd, now)) {
            msg = { t->Window, WM_TIMER, t->Id, 0, now };
            // The next due time counts from now, not from the old due time, so a late timer fires
            // once instead of catching up. Example: interval 100, due at 1000, taken at 1250: next
            // due at 1350.
            if (remove)
                t->Due = now + t->Interval;
            return true;
        }
    }
    return false;
}

void TMessageQueue::Wait()
{
    // Without a driver there is nothing to wait on, and after a quit GetMessage must reach its
    // quit check.
    if (!HasDisplayDriver() || FQuit)
        return;
    TDisplayDriver& d = DisplayDriver();
    TMsg probe;
    // A message that could be taken ends the wait at once; the probe leaves it queued.
    if (Peek(probe, 0, 0, 0, false))
        return;
    std::optional<std::int64_t> next = NextTimerDue();
    std::optional<std::int64_t> scheduled = d.NextScheduledEvent();
    // The next wake-up is the earlier of the next timer and the driver's next scheduled event.
    if (scheduled && (!next || *scheduled < *next))
        next = scheduled;
    if (d.VirtualTime()) {
        if (next) {
            // In virtual time the clock jumps to the next event instead of sleeping, then input is
            // polled without blocking.
            if (*next > d.NowMs())
                d.AdvanceTo(*next);
            d.WaitForInput(0);
            return;
        }
        // With nothing scheduled in virtual time, a driver that has nothing to do either ends the
        // program with exit code 0 instead of waiting forever.
        if (!d.OnNothingToDo())
            Quit(0);
        return;
    }
    if (!next) {
        if (d.OnNothingToDo())
            return;
        // With no event ahead, a driver that receives no input could never wake the loop, so the
        // program quits.
        if (!d.ReceivesInput()) {
            Quit(0);
            return;
        }
    }
    // An overdue event gives a zero timeout; no event at all gives -1, waiting on input alone.
    std::int64_t timeout = next ? std::max<std::int64_t>(0, *next - d.NowMs()) : -1;
    d.WaitForInput(timeout);
}

void TMessageQueue::Forget(HWND hwnd)
{
    auto aimed = [hwnd](const TMsg& m) { return m.hwnd == hwnd; };
    std::erase_if(FPosted, aimed);
    std::erase_if(FInput, aimed);
    std::erase_if(FTimers, [hwnd](const TTimerEntry& t) { return t.Window == hwnd; });
}

UINT TMessageQueue::SetTimer(HWND hwnd, UINT id, UINT elapseMs)
{
    if (!WS().Windows.Find(hwnd))
        return 0;
    // Intervals under 10 ms are raised to 10: SetTimer(h, 1, 0) fires every 10 ms.
    UINT interval = std::max<UINT>(elapseMs, 10);
    // A timer with the same window and id is restarted with the new interval and takes no new
    // slot, so the limit never refuses it.
    for (TTimerEntry& t : FTimers)
        if (t.Window == hwnd && t.Id == id) {
            t.Interval = interval;
            t.Due = Now() + interval;
            return id;
        }
    // The limit counts the timers of all windows.
    if (static_cast<int>(FTimers.size()) >= FTimerLimit)
        return 0;
    FTimers.push_back({ hwnd, id, interval, Now() + interval });
    return id;
}

bool TMessageQueue::KillTimer(HWND hwnd, UINT id)
{
    auto it = std::find_if(FTimers.begin(), FTimers.end(), [&](const TTimerEntry& t) { return t.Window == hwnd && t.Id == id; });
    if (it == FTimers.end())
        return false;
    FTimers.erase(it);
    return true;
}

// ---- the window system's functions on messages and timers ----------------------------------------

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    TMessage m { msg, wParam, lParam, 0 };
    TWindow* w = WS().Windows.Find(hwnd);
    // Unknown windows and windows without a procedure give 0; otherwise the procedure runs now and
    // its Result is returned.
    if (!w || !w->Proc)
        return 0;
    // The procedure may destroy the window; a copy of the callable lives through the call.
    TWndProc proc = w->Proc;
    proc(m);
    return m.Result;
}

bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // hwnd 0 posts a message for no window; GetMessage returns it and DispatchMessage ignores it.
    if (hwnd && !WS().Windows.Find(hwnd))
        return false;
    WS().Queue.Post({ hwnd, msg, wParam, lParam, TMessageQueue::Now() });
    return true;
}

bool PeekMessage(TMsg& msg, HWND hwnd, UINT first, UINT last, UINT removeFlags)
{
    return WS().Queue.Peek(msg, hwnd, first, last, (removeFlags & PM_REMOVE) != 0);
}

void WaitMessage()
{
    WS().Queue.Wait();
}

bool GetMessage(TMsg& msg)
{
    for (;;) {
        TMessageQueue& queue = WS().Queue;
        // The quit check comes before the queue, so messages still queued after PostQuitMessage
        // are not returned; WM_QUIT carries the exit code in wParam.
        if (queue.QuitRequested()) {
            msg = { 0, WM_QUIT, static_cast<WPARAM>(queue.QuitCode()), 0, TMessageQueue::Now() };
            return false;
        }
        if (queue.Peek(msg, 0, 0, 0, true))
            return true;
        queue.Wait();
    }
}

void DispatchMessage(const TMsg& msg)
{
    if (!msg.hwnd)
        return;
    // A press on a close box starts the frame's tracking instead of reaching the window procedure.
    if (msg.message == WM_NCLBUTTONDOWN && msg.wParam == HTCLOSE) {
        WS().Frame.Track(msg.hwnd);
        return;
    }
    TWindow* w = WS().Windows.Find(msg.hwnd);
    // Read before the call, so the check below can tell whether the procedure called BeginPaint.
    int paintsBefore = w ? w->PaintsBegun : 0;
    SendMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
    if (msg.message != WM_PAINT)
        return;
    // A procedure that painted validated its update region in BeginPaint; what was invalidated
    // since (during the paint) waits for the next paint. One that did not paint at all would be
    // asked forever: its region is validated here, as the system's default handling does.
    w = WS().Windows.Find(msg.hwnd);
    // The window is looked up again because the procedure may have destroyed it.
    if (w && w->PaintsBegun == paintsBefore)
        w->Update = TRegion();
}

void PostQuitMessage(int exitCode)
{
    // Only records the request: the next GetMessage returns false, and Wait stops blocking.
    WS().Queue.Quit(exitCode);
}

bool QuitRequested(int* exitCode)
{
    // The code is written whether or not a quit was requested.
    if (exitCode)
        *exitCode = WS().Queue.QuitCode();
    return WS().Queue.QuitRequested();
}

UINT SetTimer(HWND hwnd, UINT id, UINT elapseMs)
{
    return WS().Queue.SetTimer(hwnd, id, elapseMs);
}

bool KillTimer(HWND hwnd, UINT id)
{
    return WS().Queue.KillTimer(hwnd, id);
}

bool AnyTimerRunning()
{
    return WS().Queue.AnyTimer();
}

void SetTimerLimitForTesting(int limit)
{
    WS().Queue.SetTimerLimit(limit);
}

std::int64_t GetTickCount()
{
    // The same clock that stamps messages and schedules timers.
    return TMessageQueue::Now();
}
