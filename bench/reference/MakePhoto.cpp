// make-photo WIDTH HEIGHT OUT.jpg [QUALITY]: writes a photo-like test picture for the benchmarks,
// straight through libjpeg (4:2:0, quality 90 unless given), so that the benchmarks never need a
// picture from outside. Smooth gradients, soft waves and a fine seeded grain make it compress like
// a photograph rather than like a flat test card; the same arguments always give the same file.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: make-photo WIDTH HEIGHT OUT.jpg [QUALITY]\n");
        return 2;
    }
    const int width = std::atoi(argv[1]);
    const int height = std::atoi(argv[2]);
    const int quality = argc > 4 ? std::atoi(argv[4]) : 90;
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535 || quality < 1 || quality > 100) {
        std::fprintf(stderr, "make-photo: bad size or quality\n");
        return 2;
    }
    std::FILE* out = std::fopen(argv[3], "wb");
    if (!out) {
        std::perror(argv[3]);
        return 1;
    }
    jpeg_compress_struct c {};
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, out);
    c.image_width = static_cast<JDIMENSION>(width);
    c.image_height = static_cast<JDIMENSION>(height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);

    // The waves repeat along each axis, so they are worked out once per column and once per row.
    std::vector<double> waveX(static_cast<std::size_t>(width)), waveY(static_cast<std::size_t>(height));
    for (int x = 0; x < width; ++x)
        waveX[static_cast<std::size_t>(x)] = std::sin(x / 97.0);
    for (int y = 0; y < height; ++y)
        waveY[static_cast<std::size_t>(y)] = std::cos(y / 61.0);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * 3);
    std::uint32_t noise = 12345;
    for (int y = 0; y < height; ++y) {
        JSAMPLE* p = row.data();
        for (int x = 0; x < width; ++x, p += 3) {
            noise = noise * 1664525u + 1013904223u;
            const int grain = static_cast<int>(noise >> 27) - 16;
            const double wave = waveX[static_cast<std::size_t>(x)] * waveY[static_cast<std::size_t>(y)];
            const int r = static_cast<int>(90 + 80.0 * x / width + 40 * wave) + grain;
            const int g = static_cast<int>(70 + 100.0 * y / height + 30 * std::sin((x + y) / 45.0)) + grain / 2;
            const int b = static_cast<int>(120 + 60 * wave - 30.0 * y / height) - grain;
            p[0] = static_cast<JSAMPLE>(std::clamp(r, 0, 255));
            p[1] = static_cast<JSAMPLE>(std::clamp(g, 0, 255));
            p[2] = static_cast<JSAMPLE>(std::clamp(b, 0, 255));
        }
        JSAMPROW rows[1] = { row.data() };
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    if (std::fclose(out) != 0) {
        std::perror(argv[3]);
        return 1;
    }
    return 0;
}
