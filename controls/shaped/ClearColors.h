#pragma once
// Colour arithmetic of the ClearCtrl kit: the lightened hot look, the darker pressed ring and the
// grey disabled look. Channels are clamped, never wrapped; system colours are resolved to their current value first.

#include "platform/graphics/Colors.h"

// Each channel raised by n, at most 255.
TColor LightenColor(TColor color, int n);
// Each channel lowered by n, at least 0.
TColor DarkenColor(TColor color, int n);
// The channels' mean (truncated), held within 128..192, in all three channels.
TColor GrayColor(TColor color);
