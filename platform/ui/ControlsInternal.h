#pragma once
// What the control classes share among their files and show nobody else: the table from window
// handles to windowed controls, and the graphic control that holds the pointer through its
// parent's window (a weak reference: a control freed while it holds the capture is forgotten).

#include "platform/ui/Controls.h"

#include <map>

std::map<HWND, TWinControl*>& ControlHandleMap();
TControl* CapturedGraphicControl();
// Sets (or, with null, clears) the graphic control holding the capture.
void SetCapturedGraphicControl(TControl* control);
