// stamp-reference PICTURE.jpg CREST.bmp OUT.jpg: the stamp made by libjpeg alone, the yardstick
// that bench/whole-run.sh measures the program against.
//
// It does the program's job and nothing else: the stamp is a square of the picture's smaller side,
// at most 600 pixels, cut from the picture's middle; the crest's pixels that are not its key colour
// (magenta) show the picture, the others are white. Only the rows and columns the stamp needs are
// decoded (libjpeg's cropped read, rows above skipped, rows below never read), each decoded row
// goes through the crest mask straight into the compressor, and the compressor takes the stamp's
// settings: libjpeg's defaults, RGB input, the floating-point DCT, quality 80 with baseline
// tables. The decode keeps one iMCU of margin around the crop, as the program does, so that the
// pixels are those of a full decode and the file comes out byte for byte the program's stamp.
// A plain program: libjpeg and the C library, no part of ours.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace {

constexpr int StampSide = 600;
constexpr std::uint32_t KeyColour = 0xFF00FF; // 0xRRGGBB

[[noreturn]] void Fail(const char* what, const char* name)
{
    std::fprintf(stderr, "stamp-reference: %s: %s\n", name, what);
    std::exit(1);
}

std::uint32_t Le(const std::vector<std::uint8_t>& b, std::size_t at, int bytes)
{
    if (at + static_cast<std::size_t>(bytes) > b.size())
        return 0;
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | b[at + static_cast<std::size_t>(i)];
    return v;
}

// The crest as a mask, one byte per pixel (1 = shows the picture), rows top first. Reads the
// uncompressed 4-, 8- and 24-bit Windows bitmaps the crests are.
struct TMask {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Bits;
};

TMask ReadCrest(const char* name)
{
    std::FILE* f = std::fopen(name, "rb");
    if (!f)
        Fail("cannot open", name);
    std::vector<std::uint8_t> b;
    std::uint8_t chunk[65536];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
        b.insert(b.end(), chunk, chunk + n);
    std::fclose(f);
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M')
        Fail("not a bitmap", name);
    const std::uint32_t offset = Le(b, 10, 4);
    const std::uint32_t header = Le(b, 14, 4);
    const int width = static_cast<int>(Le(b, 18, 4));
    const int rawHeight = static_cast<int>(Le(b, 22, 4));
    const int bpp = static_cast<int>(Le(b, 28, 2));
    const std::uint32_t compression = Le(b, 30, 4);
    std::uint32_t colours = Le(b, 46, 4);
    const int height = std::abs(rawHeight);
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535 || compression != 0 || (bpp != 4 && bpp != 8 && bpp != 24))
        Fail("unsupported bitmap", name);
    if (bpp <= 8 && colours == 0)
        colours = 1u << bpp;
    std::vector<std::uint32_t> palette(colours);
    for (std::uint32_t i = 0; i < colours; ++i)
        palette[i] = Le(b, 14 + header + 4 * i, 3); // B, G, R as 0xRRGGBB
    const std::size_t stride = (static_cast<std::size_t>(width) * static_cast<std::size_t>(bpp) + 31) / 32 * 4;
    if (offset + stride * static_cast<std::size_t>(height) > b.size())
        Fail("truncated bitmap", name);
    TMask mask { width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) };
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = b.data() + offset + stride * static_cast<std::size_t>(rawHeight > 0 ? height - 1 - y : y);
        for (int x = 0; x < width; ++x) {
            std::uint32_t colour;
            if (bpp == 24) {
                colour = Le(b, static_cast<std::size_t>(row - b.data()) + static_cast<std::size_t>(x) * 3, 3);
            } else {
                const unsigned index = bpp == 8 ? row[x] : (row[x / 2] >> ((x & 1) ? 0 : 4)) & 15u;
                colour = index < palette.size() ? palette[index] : 0;
            }
            mask.Bits[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = colour != KeyColour;
        }
    }
    return mask;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: stamp-reference PICTURE.jpg CREST.bmp OUT.jpg\n");
        return 2;
    }
    const TMask crest = ReadCrest(argv[2]);
    std::FILE* in = std::fopen(argv[1], "rb");
    if (!in)
        Fail("cannot open", argv[1]);

    jpeg_decompress_struct d {};
    jpeg_error_mgr derr;
    d.err = jpeg_std_error(&derr);
    jpeg_create_decompress(&d);
    jpeg_stdio_src(&d, in);
    jpeg_read_header(&d, TRUE);
    d.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d);
    const int w = static_cast<int>(d.output_width);
    const int h = static_cast<int>(d.output_height);
    const int side = std::min({ w, h, StampSide });
    // The picture is centred on the stamp; integer halving truncates toward zero.
    const int left = -((side - w) / 2);
    const int top = -((side - h) / 2);

    // The crop, widened by one iMCU where the picture goes on, so that its edges decode as in a
    // full read.
    const int marginX = d.max_h_samp_factor * DCTSIZE;
    const int marginY = d.max_v_samp_factor * DCTSIZE;
    JDIMENSION xoffset = static_cast<JDIMENSION>(std::max(0, left - marginX));
    JDIMENSION cropWidth = static_cast<JDIMENSION>(std::min(w, left + side + marginX)) - xoffset;
    if (cropWidth < d.output_width)
        jpeg_crop_scanline(&d, &xoffset, &cropWidth);
    const JDIMENSION firstRow = static_cast<JDIMENSION>(std::max(0, top - marginY));
    while (d.output_scanline < firstRow)
        if (jpeg_skip_scanlines(&d, firstRow - d.output_scanline) == 0)
            break;
    const std::size_t skip = static_cast<std::size_t>(left - static_cast<int>(xoffset)) * 3;

    std::FILE* out = std::fopen(argv[3], "wb");
    if (!out)
        Fail("cannot create", argv[3]);
    jpeg_compress_struct c {};
    jpeg_error_mgr cerr;
    c.err = jpeg_std_error(&cerr);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, out);
    c.image_width = static_cast<JDIMENSION>(side);
    c.image_height = static_cast<JDIMENSION>(side);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    c.dct_method = JDCT_FLOAT;
    jpeg_set_quality(&c, 80, TRUE);
    jpeg_start_compress(&c, TRUE);

    // Each stamp row: the picture's row through the crest's row (nearest sample when the stamp is
    // smaller than the crest), white where the crest is its key colour.
    std::vector<JSAMPLE> decoded(static_cast<std::size_t>(d.output_width) * 3);
    std::vector<JSAMPLE> stampRow(static_cast<std::size_t>(side) * 3);
    std::vector<int> crestColumn(static_cast<std::size_t>(side));
    for (int x = 0; x < side; ++x)
        crestColumn[static_cast<std::size_t>(x)] = static_cast<int>(static_cast<long long>(x) * crest.Width / side);
    for (int y = 0; y < side;) {
        JSAMPROW rows[1] = { decoded.data() };
        if (jpeg_read_scanlines(&d, rows, 1) != 1)
            break;
        if (static_cast<int>(d.output_scanline) - 1 < top)
            continue;
        const std::uint8_t* mask = crest.Bits.data()
            + static_cast<std::size_t>(static_cast<long long>(y) * crest.Height / side) * static_cast<std::size_t>(crest.Width);
        const JSAMPLE* p = decoded.data() + skip;
        JSAMPLE* q = stampRow.data();
        for (int x = 0; x < side; ++x, p += 3, q += 3) {
            if (mask[crestColumn[static_cast<std::size_t>(x)]]) {
                q[0] = p[0];
                q[1] = p[1];
                q[2] = p[2];
            } else {
                q[0] = q[1] = q[2] = 255;
            }
        }
        JSAMPROW row[1] = { stampRow.data() };
        jpeg_write_scanlines(&c, row, 1);
        ++y;
    }
    // The rows below the stamp are not wanted.
    jpeg_abort_decompress(&d);
    jpeg_destroy_decompress(&d);
    std::fclose(in);
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    if (std::fclose(out) != 0)
        Fail("cannot write", argv[3]);
    return 0;
}
