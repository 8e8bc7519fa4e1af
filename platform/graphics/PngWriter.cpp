/*
 * Writes 8-bit-per-channel, non-interlaced PNG files through libpng: one function converts a
 * TDibImage to RGB row by row, the other writes a packed RGBA buffer as it is. Both open the file
 * under a closing deleter, create the libpng write and info structs, set the setjmp recovery
 * point, then write the header, the rows and the end in that order. Any failure returns false, and
 * the file is closed when its handle leaves scope.
 */
#include "platform/graphics/PngWriter.h"

#include "platform/base/FileSystem.h"

#include <cassert>
#include <cstdio>
#include <memory>
#include <png.h>
#include <vector>

namespace {
// Deleter that lets the unique_ptr close the FILE on every return, including the return after
// libpng's error jump.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
}

bool WritePng(const TDibImage& image, const AnsiString& path)
{
    // An empty image writes no file and returns false.
    if (image.Empty())
        return false;
    std::unique_ptr<std::FILE, FileCloser> file(OpenFile(path, "wb"));
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        // Only the write struct exists at this point, so no info struct is passed.
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // One RGB row buffer reused for every row, allocated before setjmp; a width of 100 gives 300
    // bytes.
    std::vector<png_byte> row(static_cast<size_t>(image.Width) * 3);
    // libpng reports errors by jumping back here; nothing with a destructor lives across it.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.Width), static_cast<png_uint_32>(image.Height), 8, PNG_COLOR_TYPE_RGB,
        PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.Height; ++y) {
        for (int x = 0; x < image.Width; ++x) {
            // Bits 16–23 become the first byte, then 8–15, then 0–7; 0x00123456 gives bytes 0x12,
            // 0x34, 0x56.
            std::uint32_t w = image.GetPixelWord(x, y);
            row[static_cast<size_t>(x) * 3] = static_cast<png_byte>(w >> 16);
            row[static_cast<size_t>(x) * 3 + 1] = static_cast<png_byte>(w >> 8);
            row[static_cast<size_t>(x) * 3 + 2] = static_cast<png_byte>(w);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool WritePngRgba(int width, int height, std::span<const std::uint8_t> rgba, const AnsiString& path)
{
    // Checked only in debug builds: the buffer must hold exactly width*height*4 bytes, so a 2×3
    // image needs 24.
    assert(width > 0 && height > 0 && rgba.size() == static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    std::unique_ptr<std::FILE, FileCloser> file(OpenFile(path, "wb"));
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // libpng reports errors by jumping back here; nothing with a destructor lives across it.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
        PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}
