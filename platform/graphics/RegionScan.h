#pragma once
// Turning painted pixels into a window region: every pixel that is not the key colour becomes part
// of the region, each run of such pixels on a row one rectangle one pixel high. Rows are walked top
// to bottom and runs left to right, which is the order TRegion appends in constant time.
//
// The key is a TColor (0x00BBGGRR) compared with each pixel exactly as stored: a key with any of
// the top eight bits set (a system colour, clNone) matches no pixel, so every pixel is shape.

#include "platform/graphics/Colors.h"
#include "platform/graphics/DibImage.h"
#include "platform/graphics/Region.h"
#include "platform/graphics/Types.h"

// Adds to region the pixels of image inside clip (image coordinates; the part outside the image
// is ignored) whose colour is not key, moved by offset. Works on every depth; 24 and 32 bits per
// pixel are read straight from the rows.
void AddNonKeyPixels(TRegion& region, const TDibImage& image, TColor key, const TRect& clip, TPoint offset = {});

// The whole image's non-key pixels, moved by offset.
[[nodiscard]] TRegion NonKeyRegion(const TDibImage& image, TColor key, TPoint offset = {});
