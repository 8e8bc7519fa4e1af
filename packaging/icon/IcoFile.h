#pragma once
// The Windows icon file (.ico) of a program: one image per size, each a 32-bit bitmap with its
// alpha and the 1-bit mask that older readers draw by, as the resource compiler puts it into the
// program and the shell shows it (the icon a picture is dropped on).

#include <cstdint>
#include <vector>

struct TIconImage {
    int Size = 0; // square, 1 to 256
    std::vector<std::uint8_t> Rgba; // Size x Size pixels as rows of R, G, B, A bytes, top row first
};

// The .ico bytes of the images, in the order given.
std::vector<std::uint8_t> IcoFile(const std::vector<TIconImage>& images);
