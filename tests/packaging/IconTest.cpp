/*
 * Tests turning a 24-bit crest bitmap into a square RGBA icon, writing that icon as a PNG, and
 * packing several icons into an ICO file. Crest builds small test images from rows of letters,
 * CrestIcon scales an image to a requested size, and At reads one RGBA pixel back out of the
 * result. The PNG test writes to a temporary file and reads it back with libpng's simplified API.
 * The ICO tests walk the header and directory with Le, and they also run the icon tool on the
 * committed crests and compare its 48-pixel image with CrestIcon's own output.
 */
#include "packaging/icon/CrestIcon.h"
#include "packaging/icon/IcoFile.h"
#include "platform/base/FileSystem.h"
#include "platform/graphics/BmpCodec.h"
#include "platform/graphics/PngWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <png.h>
#include <unistd.h>

namespace {

// A crest from rows of letters: m magenta (the key colour), k black, w white.
TDibImage Crest(const std::vector<std::string>& rows)
{
    TDibImage image;
    // Width comes from the first row and height from the row count, so callers pass one or more
    // rows of equal length.
    image.Allocate(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), 24);
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x) {
            char c = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
            // Any letter other than m or w gives black, so 'k' is only a convention.
            image.SetPixelWord(x, y, c == 'm' ? IconKeyColour : c == 'w' ? 0xFFFFFF : 0x000000);
        }
    return image;
}

// Channels are held as ints so that gtest prints failures as numbers rather than as raw
// characters.
struct TRgba {
    int R, G, B, A;
    bool operator==(const TRgba&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TRgba& p)
{
    return out << "(" << p.R << "," << p.G << "," << p.B << "," << p.A << ")";
}

TRgba At(const std::vector<std::uint8_t>& icon, int size, int x, int y)
{
    // The icon is row-major with four bytes per pixel in R, G, B, A order; for example, with size
    // 2, pixel (1, 0) starts at byte 4.
    const std::uint8_t* p = icon.data() + (static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4;
    return { p[0], p[1], p[2], p[3] };
}

TDibImage CommittedCrest(const char* name)
{
    return ReadBmp(ReadFileBytes(std::string(PAKKORIN_SOURCE_DIR) + "/app/" + name, 1 << 24));
}

} // namespace

TEST(CrestIcon, EachIconPixelAveragesTheCrestPixelsItCovers)
{
    const struct {
        const char* What;
        std::vector<std::string> Rows;
        int Size;
        int X, Y;
        TRgba Expected;
    } cases[] = {
        { "the key colour is transparent", { "mmkk", "mmkk", "mmkk", "mmkk" }, 2, 0, 1, { 0, 0, 0, 0 } },
        { "the rest keeps its colour, opaque", { "mmkk", "mmkk", "mmkk", "mmkk" }, 2, 1, 0, { 0, 0, 0, 255 } },
        // Three columns into two: the first icon column covers one and a half crest columns.
        { "a part-covered edge is partly transparent", { "mkk", "mkk", "mkk" }, 2, 0, 0, { 0, 0, 0, 85 } },
        // Key pixels take no part in the colour, only in the alpha.
        { "colours average over the opaque part only", { "mwk", "mwk", "mwk" }, 1, 0, 0, { 128, 128, 128, 170 } },
        { "scaling up repeats a pixel", { "mk", "km" }, 4, 3, 0, { 0, 0, 0, 255 } },
    };
    // Worked example: "mkk" into 2 columns gives the first icon column crest x from 0 to 1.5, with
    // 0.5 of that opaque, so alpha is 255 / 3 = 85. For "mwk" into 1 column, two of the three
    // columns are opaque, giving alpha 170, and white and black average to 127.5, which rounds to
    // 128.
    for (const auto& c : cases) {
        std::vector<std::uint8_t> icon = CrestIcon(Crest(c.Rows), c.Size);
        // The size is checked first so that At never reads past the buffer.
        ASSERT_EQ(icon.size(), static_cast<size_t>(c.Size * c.Size * 4)) << c.What;
        EXPECT_EQ(At(icon, c.Size, c.X, c.Y), c.Expected) << c.What;
    }
}

TEST(CrestIcon, TheEditionsIconsShowTheirCrests)
{
    // At 48 pixels the ring is about six pixels wide: the middle row crosses it at x = 2.
    const struct {
        const char* File;
        TRgba Corner, Ring, Middle;
    } cases[] = {
        { "crest-standard.bmp", { 0, 0, 0, 0 }, { 0, 0, 0, 255 }, { 0, 0, 0, 255 } },
        { "crest-reverse.bmp", { 0, 0, 0, 255 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } },
    };
    for (const auto& c : cases)
        for (int size : { 48, 256 }) {
            std::vector<std::uint8_t> icon = CrestIcon(CommittedCrest(c.File), size);
            // ring is 2 at 48 pixels and 10 at 256 (512 / 48, truncated); middle is 24 or 128.
            int ring = 2 * size / 48, middle = size / 2;
            EXPECT_EQ(At(icon, size, 0, 0), c.Corner) << c.File << " " << size;
            EXPECT_EQ(At(icon, size, ring, middle), c.Ring) << c.File << " " << size;
            EXPECT_EQ(At(icon, size, middle, middle), c.Middle) << c.File << " " << size;
        }
}

TEST(CrestIcon, ThePngHoldsTheIconsBytes)
{
    std::vector<std::uint8_t> icon = CrestIcon(Crest({ "mwk", "kmw", "wkm" }), 5);
    // The process id in the name keeps concurrent test runs from sharing a file.
    std::string path = (std::filesystem::temp_directory_path() / ("pk-icon-" + std::to_string(getpid()) + ".png")).string();
    ASSERT_TRUE(WritePngRgba(5, 5, icon, path));
    // libpng's simplified API requires a zeroed png_image with its version set before any read.
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    EXPECT_EQ(image.width, 5u);
    EXPECT_EQ(image.height, 5u);
    EXPECT_TRUE(image.format & PNG_FORMAT_FLAG_ALPHA);
    // Asking for RGBA output lets the decoded bytes be compared directly with the icon buffer.
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> read(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means the rows are packed at width times four bytes, which matches the
    // icon layout.
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, read.data(), 0, nullptr));
    EXPECT_EQ(read, icon);
    std::filesystem::remove(path);
    // A path in a missing folder must make the writer return false.
    EXPECT_FALSE(WritePngRgba(5, 5, icon, "/nonexistent-folder/icon.png"));
}

namespace {

// Reads a little-endian number of 1 to 4 bytes, highest byte first; for example, bytes 0x20 0x00
// give 32. b.at throws on a short buffer, so a truncated file fails the test instead of reading
// past the end.
std::uint32_t Le(const std::vector<std::uint8_t>& b, size_t at, int bytes)
{
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | b.at(at + static_cast<size_t>(i));
    return v;
}

} // namespace

TEST(IcoFile, EachImageIsA32BitBitmapWithItsMaskBehindTheDirectory)
{
    // A 3 x 3 image with a transparent corner and a half-transparent pixel, and a 256 one.
    std::vector<std::uint8_t> small(3 * 3 * 4, 0xFF);
    auto set = [&small](int x, int y, std::array<std::uint8_t, 4> rgba) {
        std::copy(rgba.begin(), rgba.end(), small.begin() + (y * 3 + x) * 4);
    };
    set(0, 0, { 0, 0, 0, 0 });
    set(1, 0, { 10, 20, 30, 128 });
    set(2, 2, { 40, 50, 60, 255 });
    std::vector<std::uint8_t> large(256 * 256 * 4, 0x80);
    std::vector<std::uint8_t> ico = IcoFile({ { 3, small }, { 256, large } });

    // The header is 6 bytes (reserved, type, count), followed by one 16-byte directory entry per
    // image.
    ASSERT_GE(ico.size(), 6u + 2 * 16);
    EXPECT_EQ(Le(ico, 0, 2), 0u);
    EXPECT_EQ(Le(ico, 2, 2), 1u); // an icon
    ASSERT_EQ(Le(ico, 4, 2), 2u);
    const struct {
        int Size;
        // A directory entry holds its size in one byte, so 256 is stored as 0.
        std::uint8_t SizeByte;
    } entries[] = { { 3, 3 }, { 256, 0 } };
    size_t end = 6 + 2 * 16;
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(entries[i].Size);
        size_t e = 6 + i * 16;
        EXPECT_EQ(ico[e], entries[i].SizeByte);
        EXPECT_EQ(ico[e + 1], entries[i].SizeByte);
        EXPECT_EQ(Le(ico, e + 4, 2), 1u); // planes
        EXPECT_EQ(Le(ico, e + 6, 2), 32u); // bits
        std::uint32_t bytes = Le(ico, e + 8, 4), offset = Le(ico, e + 12, 4);
        // The images follow one another without a gap, each as its directory entry says.
        EXPECT_EQ(offset, end);
        int size = entries[i].Size;
        // The AND mask has one bit per pixel with rows padded to 4 bytes: size 3 gives a stride of
        // 4, and size 256 gives 32.
        size_t maskStride = static_cast<size_t>((size + 31) / 32 * 4);
        // For size 3 this is 40 + 36 + 12 = 88 bytes.
        EXPECT_EQ(bytes, 40 + static_cast<size_t>(size * size * 4) + maskStride * static_cast<size_t>(size));
        end = offset + bytes;
        EXPECT_EQ(Le(ico, offset, 4), 40u);
        EXPECT_EQ(Le(ico, offset + 4, 4), static_cast<std::uint32_t>(size));
        // The bitmap header's height counts the colour rows and the mask rows together, hence size
        // times two.
        EXPECT_EQ(Le(ico, offset + 8, 4), static_cast<std::uint32_t>(size * 2)); // colour and mask
        // The bit count sits at offset 14, after the 2-byte plane count.
        EXPECT_EQ(Le(ico, offset + 14, 2), 32u);
    }
    EXPECT_EQ(end, ico.size());

    // The small image: rows bottom first as B, G, R, A; the mask's set bits where alpha is 0.
    size_t pixels = Le(ico, 6 + 12, 4) + 40;
    auto pixel = [&](int x, int y) {
        // Rows are stored bottom first, so crest row y is bitmap row 2 - y.
        size_t at = pixels + static_cast<size_t>((2 - y) * 3 + x) * 4;
        return std::vector<std::uint8_t>(ico.begin() + static_cast<long>(at), ico.begin() + static_cast<long>(at) + 4);
    };
    EXPECT_EQ(pixel(1, 0), (std::vector<std::uint8_t> { 30, 20, 10, 128 }));
    EXPECT_EQ(pixel(2, 2), (std::vector<std::uint8_t> { 60, 50, 40, 255 }));
    size_t mask = pixels + 3 * 3 * 4;
    // Pixel (0, 0) has alpha 0, so the leftmost, most significant bit is set. Pixel (1, 0) has
    // alpha 128 and leaves its bit clear, so the byte is exactly 0x80.
    EXPECT_EQ(ico[mask + 2 * 4], 0x80); // the top row, last in the mask: its first pixel is clear
    EXPECT_EQ(ico[mask + 1 * 4], 0x00);
    EXPECT_EQ(ico[mask], 0x00);
}

TEST(IcoFile, TheToolDrawsBothEditionsCrestsAtTheShellsSizes)
{
    std::string ico = (std::filesystem::temp_directory_path() / ("pk-ico-" + std::to_string(getpid()) + ".ico")).string();
    std::string tool = PAKKORIN_ICO_TOOL;
    for (const char* crest : { "crest-standard.bmp", "crest-reverse.bmp" }) {
        SCOPED_TRACE(crest);
        std::string command = tool + " " + std::string(PAKKORIN_SOURCE_DIR) + "/app/" + crest + " " + ico;
        ASSERT_EQ(std::system(command.c_str()), 0);
        std::vector<std::uint8_t> bytes = ReadFileBytes(ico, 1 << 24);
        ASSERT_GE(bytes.size(), 6u);
        ASSERT_EQ(Le(bytes, 4, 2), 5u);
        std::vector<int> sizes;
        for (size_t i = 0; i < 5; ++i)
            sizes.push_back(bytes.at(6 + i * 16) == 0 ? 256 : bytes.at(6 + i * 16));
        EXPECT_EQ(sizes, (std::vector<int> { 256, 48, 32, 24, 16 }));
        // The 48-pixel image is the crest's own icon at that size, alpha and all.
        std::vector<std::uint8_t> expected = CrestIcon(CommittedCrest(crest), 48);
        // The second directory entry, at 6 + 16, is the 48-pixel one given the order checked
        // above.
        size_t pixels = Le(bytes, 6 + 16 + 12, 4) + 40;
        for (int y : { 0, 24, 47 })
            for (int x : { 0, 2, 24 }) {
                // The stored row is flipped from y, and bytes are reordered from B, G, R, A to R,
                // G, B, A before comparing.
                size_t at = pixels + static_cast<size_t>((47 - y) * 48 + x) * 4;
                const std::uint8_t* want = expected.data() + (y * 48 + x) * 4;
                EXPECT_EQ(std::vector<int>({ bytes[at + 2], bytes[at + 1], bytes[at], bytes[at + 3] }),
                    std::vector<int>({ want[0], want[1], want[2], want[3] })) << x << "," << y;
            }
    }
    // The file is removed first so that the failure case can show the tool wrote nothing.
    std::filesystem::remove(ico);
    // A crest that is not a bitmap writes nothing and fails.
    std::string command = tool + " " + std::string(PAKKORIN_SOURCE_DIR) + "/app/CMakeLists.txt " + ico + " 2>/dev/null";
    EXPECT_NE(std::system(command.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(ico));
}
