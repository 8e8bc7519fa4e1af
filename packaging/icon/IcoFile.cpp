#include "packaging/icon/IcoFile.h"

#include <cassert>
#include <cstddef>

namespace {

void Put16(std::vector<std::uint8_t>& out, unsigned v)
{
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

void Set32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF);
}

// One image as the icon file holds it: the bitmap's info header (its height counts the colour
// rows and the mask's), the colour rows bottom first as B, G, R, A, then the mask rows, bottom
// first, each padded to 32 bits, a set bit where the pixel is wholly transparent.
std::vector<std::uint8_t> ImageData(const TIconImage& image)
{
    const int size = image.Size;
    std::vector<std::uint8_t> out;
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(size));
    Put32(out, static_cast<std::uint32_t>(size * 2));
    Put16(out, 1);
    Put16(out, 32);
    for (int i = 0; i < 6; ++i)
        Put32(out, 0); // no compression, the size left to the reader, no resolution, no palette
    for (int y = size - 1; y >= 0; --y)
        for (int x = 0; x < size; ++x) {
            const std::uint8_t* p = image.Rgba.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)) * 4;
            out.insert(out.end(), { p[2], p[1], p[0], p[3] });
        }
    const std::size_t maskStride = static_cast<std::size_t>((size + 31) / 32 * 4);
    for (int y = size - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(maskStride, 0);
        for (int x = 0; x < size; ++x)
            if (image.Rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)) * 4 + 3] == 0)
                row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

} // namespace

std::vector<std::uint8_t> IcoFile(const std::vector<TIconImage>& images)
{
    std::vector<std::uint8_t> out;
    Put16(out, 0); // reserved
    Put16(out, 1); // an icon, not a cursor
    Put16(out, static_cast<unsigned>(images.size()));
    const std::size_t directory = out.size();
    out.resize(directory + images.size() * 16);
    for (std::size_t i = 0; i < images.size(); ++i) {
        const TIconImage& image = images[i];
        assert(image.Size >= 1 && image.Size <= 256);
        assert(image.Rgba.size() == static_cast<std::size_t>(image.Size) * static_cast<std::size_t>(image.Size) * 4);
        std::vector<std::uint8_t> data = ImageData(image);
        std::size_t entry = directory + i * 16;
        // Width and height, 0 standing for 256; no palette; one plane of 32 bits.
        out[entry] = static_cast<std::uint8_t>(image.Size & 0xFF);
        out[entry + 1] = static_cast<std::uint8_t>(image.Size & 0xFF);
        out[entry + 2] = 0;
        out[entry + 3] = 0;
        out[entry + 4] = 1;
        out[entry + 5] = 0;
        out[entry + 6] = 32;
        out[entry + 7] = 0;
        Set32(out, entry + 8, static_cast<std::uint32_t>(data.size()));
        Set32(out, entry + 12, static_cast<std::uint32_t>(out.size()));
        out.insert(out.end(), data.begin(), data.end());
    }
    return out;
}
