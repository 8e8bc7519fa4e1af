#pragma once
// TWindowTable: every window of the program by its handle, and the stacking of the top-level ones.
//
// A window record holds what the system keeps for a window: its procedure, bounds (outer rectangle;
// screen coordinates for a top-level window, parent client coordinates for a child), visibility,
// enabled state, frame, optional window region (window coordinates), update region (client
// coordinates) and its own retained pixels (32 bits, outer size). Children are kept in creation
// order, later children above earlier ones. Handles are never reused while the program runs, so a
// handle kept anywhere (a queued message, a timer, a device context) either finds its window or
// finds nothing.
//
// The table owns the records; a record is only reached through Find, never kept across a call that
// may run a window procedure.

#include "platform/graphics/DibImage.h"
#include "platform/graphics/Region.h"
#include "platform/ui/WindowSystem.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

struct TWindow {
    HWND Handle = 0;
    HWND Parent = 0;
    HWND Owner = 0;
    TRect Bounds;
    TWindowFrame Frame = wfNone;
    bool StayOnTop = false;
    bool DoubleClicks = false;
    bool Visible = false;
    bool Enabled = true;
    AnsiString Caption;
    AnsiString Name;
    TWndProc Proc;
    std::optional<TRegion> Region;
    TRegion Update; // client coordinates
    int PaintsBegun = 0; // BeginPaint calls so far: tells whether a WM_PAINT handler painted
    // Own pixels, outer size. Shared with the window's device contexts, so that a context kept
    // past its window draws into pixels nobody shows instead of freed memory.
    std::shared_ptr<TDibImage> Surface = std::make_shared<TDibImage>();
    std::vector<HWND> Children; // creation order: later ones lie above
};

class TWindowTable {
public:
    // Adds a record and gives it the next handle.
    TWindow& Add(std::unique_ptr<TWindow> window);
    // Removes the record (its children must be gone already) and unlinks it from its parent or
    // the stacking order.
    void Remove(HWND hwnd);

    TWindow* Find(HWND hwnd) const;
    // The record of a window that must exist.
    TWindow& Get(HWND hwnd) const;
    const std::map<HWND, std::unique_ptr<TWindow>>& All() const { return FWindows; }

    HWND TopLevelOf(HWND hwnd) const;
    // This window and all its parents visible.
    bool IsVisible(HWND hwnd) const;
    TPoint ClientToScreen(HWND hwnd, TPoint p) const;

    // Moves a top-level window to the top of the stacking order.
    void Raise(HWND hwnd);
    // Top-level windows from the topmost down: stay-on-top ones first.
    std::vector<HWND> TopLevelsTopDown() const;

private:
    std::map<HWND, std::unique_ptr<TWindow>> FWindows;
    HWND FNextHandle = 1;
    std::vector<HWND> FZOrder; // top-level windows, bottom first
};
