/*
 * Keeps window records in an owning map by handle and links each new record into its parent's
 * child list or into the top-level stacking vector. It answers walks up the parent chain
 * (top-level window, visibility, client-to-screen) by looking each parent up by handle, so a
 * parent that is gone ends the walk.
 */
#include "platform/ui/window_system/WindowTable.h"

#include "platform/ui/window_system/NonClientFrame.h"

#include <algorithm>
#include <cassert>

TWindow& TWindowTable::Add(std::unique_ptr<TWindow> window)
{
    // The counter starts at 1 and only grows, so 0 is never handed out as a handle.
    window->Handle = FNextHandle++;
    TWindow& ref = *window;
    FWindows.emplace(ref.Handle, std::move(window));
    if (ref.Parent)
        Get(ref.Parent).Children.push_back(ref.Handle);
    else
        FZOrder.push_back(ref.Handle);
    return ref;
}

void TWindowTable::Remove(HWND hwnd)
{
    TWindow* w = Find(hwnd);
    if (!w)
        return;
    if (w->Parent) {
        if (TWindow* p = Find(w->Parent))
            std::erase(p->Children, hwnd);
    } else {
        std::erase(FZOrder, hwnd);
    }
    FWindows.erase(hwnd);
}

TWindow* TWindowTable::Find(HWND hwnd) const
{
    auto it = FWindows.find(hwnd);
    return it == FWindows.end() ? nullptr : it->second.get();
}

TWindow& TWindowTable::Get(HWND hwnd) const
{
    TWindow* w = Find(hwnd);
    assert(w && "not a window");
    return *w;
}

HWND TWindowTable::TopLevelOf(HWND hwnd) const
{
    TWindow* w = Find(hwnd);
    while (w && w->Parent)
        w = Find(w->Parent);
    return w ? w->Handle : 0;
}

bool TWindowTable::IsVisible(HWND hwnd) const
{
    TWindow* w = Find(hwnd);
    if (!w)
        return false;
    // A window counts as hidden if it or any window on its parent chain is hidden.
    for (; w; w = w->Parent ? Find(w->Parent) : nullptr)
        if (!w->Visible)
            return false;
    return true;
}

TPoint TWindowTable::ClientToScreen(HWND hwnd, TPoint p) const
{
    for (TWindow* w = Find(hwnd); w; w = w->Parent ? Find(w->Parent) : nullptr)
        p = p + TNonClientFrame::ClientOffset(*w) + w->Bounds.TopLeft();
    return p;
}

void TWindowTable::Raise(HWND hwnd)
{
    std::erase(FZOrder, hwnd);
    FZOrder.push_back(hwnd);
}

std::vector<HWND> TWindowTable::TopLevelsTopDown() const
{
    std::vector<HWND> out;
    // Pass 0 collects the stay-on-top windows and pass 1 the rest, each pass walking FZOrder from
    // its end (the top) downwards; handles no longer in the table are skipped.
    for (int pass = 0; pass < 2; ++pass)
        for (auto it = FZOrder.rbegin(); it != FZOrder.rend(); ++it) {
            TWindow* w = Find(*it);
            if (w && w->StayOnTop == (pass == 0))
                out.push_back(*it);
        }
    return out;
}
