#pragma once
// TWindowSystem: the window system as one object made of its parts. The functions of
// platform/ui/WindowSystem.h are its interface; each is implemented beside the part it belongs to.
//
//   Windows     the window table: every window record by handle, and the top-level stacking
//   Queue       posted and input messages, paints and timers in the system's order; the clock
//   Compositor  what a window and the screen show, kept until something in them changes
//   Frame       the non-client frame of framed top-level windows (drawing, the close box)
//   Input       pointer, keyboard, capture, focus and the active window
//
// The window verbs (create, destroy, move, show, enable, caption, region) live in
// WindowSystem.cpp and tell the parts and the display driver what changed; painting (update
// regions, device contexts) lives in Painting.cpp. There is one window system; ResetWindowSystem
// replaces it with a fresh one.

#include "platform/ui/window_system/Compositor.h"
#include "platform/ui/window_system/Input.h"
#include "platform/ui/window_system/MessageQueue.h"
#include "platform/ui/window_system/NonClientFrame.h"
#include "platform/ui/window_system/WindowTable.h"

class TWindowSystem {
public:
    TWindowTable Windows;
    TMessageQueue Queue;
    TCompositor Compositor;
    TNonClientFrame Frame;
    TInput Input;
};

// The one window system.
TWindowSystem& WS();
