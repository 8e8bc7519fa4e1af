#include "platform/graphics/Picture.h"

#include "platform/base/Exception.h"
#include "platform/base/FileSystem.h"
#include "platform/graphics/Canvas.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TDibImage Gradient(int width, int height)
{
    TDibImage image;
    image.Allocate(width, height, 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.SetPixelWord(x, y, static_cast<std::uint32_t>((x * 7) << 16 | (y * 5) << 8 | ((x + y) & 0xFF)));
    return image;
}

} // namespace

TEST(PictureTest, JpegFileDataIsKeptAsReadAndCopiedWhole)
{
    // A JPEG picture holds its file's bytes (taken over from the read, not copied again): saving
    // gives them back unchanged, and so does a copy made by assignment.
    const std::vector<std::uint8_t> file = EncodeJpeg(Gradient(40, 24), 90);
    TTempFolder folder;
    const std::string path = folder.Path + "/photo.JPG";
    WriteFileAtomically(path, file);

    TPicture picture;
    picture.LoadFromFile(path);
    auto* jpeg = dynamic_cast<TJPEGImage*>(picture.Graphic());
    ASSERT_NE(jpeg, nullptr);
    EXPECT_EQ(jpeg->Width(), 40);
    EXPECT_EQ(jpeg->Height(), 24);
    EXPECT_EQ(jpeg->SaveToBytes(), file);

    TJPEGImage copy;
    copy.Assign(jpeg);
    EXPECT_EQ(copy.SaveToBytes(), file);
    EXPECT_EQ(copy.Bitmap().Image().Bits, jpeg->Bitmap().Image().Bits);

    // Data whose header is refused leaves the picture it had.
    const std::vector<std::uint8_t> broken { 0xFF, 0xD8, 0xFF, 0xD9 };
    EXPECT_ANY_THROW(copy.LoadFromBytes(broken));
    EXPECT_EQ(copy.Width(), 40);
    EXPECT_EQ(copy.SaveToBytes(), file);
}

TEST(PictureTest, JpegMadeFromABitmapEncodesItsOwnCopy)
{
    // The stamp's road: a 32-bit bitmap assigned to a JPEG image and saved gives the same file
    // as its 24-bit twin, and a later change to the bitmap does not reach the JPEG image.
    TBitmap device;
    device.SetSize(33, 17); // the display's 32-bit form
    TBitmap dib;
    dib.SetPixelFormat(pf24bit);
    dib.SetSize(33, 17);
    const TDibImage gradient = Gradient(33, 17);
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 33; ++x) {
            device.Image().SetPixelWord(x, y, gradient.GetPixelWord(x, y));
            dib.Image().SetPixelWord(x, y, gradient.GetPixelWord(x, y));
        }
    TJPEGImage fromDevice;
    fromDevice.Assign(&device);
    fromDevice.SetCompressionQuality(80);
    TJPEGImage fromDib;
    fromDib.Assign(&dib);
    fromDib.SetCompressionQuality(80);
    const std::vector<std::uint8_t> bytes = fromDevice.SaveToBytes();
    EXPECT_EQ(bytes, fromDib.SaveToBytes());
    device.Image().SetPixelWord(0, 0, 0xFFFFFF);
    EXPECT_EQ(fromDevice.SaveToBytes(), bytes);
}

TEST(PictureTest, JpegDrawnAtItsSizeShowsItsDecodedPixels)
{
    // However the picture comes onto a canvas at its own size (decoded straight into a bitmap of
    // the screen's form or of 24 bits, through the canvas's clip and origin, or taken the long way
    // when transparent or under another copy mode), the canvas shows what drawing its decoded
    // bitmap there shows.
    const std::vector<std::uint8_t> file = EncodeJpeg(Gradient(53, 37), 90);
    struct TCase {
        const char* Name;
        TPixelFormat Format;
        TPoint At;
        bool Transparent;
        TCopyMode Mode;
    };
    const TCase cases[] = {
        { "32 bits, inside", pfDevice, { 4, 3 }, false, cmSrcCopy },
        { "32 bits, over the top-left edges", pfDevice, { -11, -6 }, false, cmSrcCopy },
        { "24 bits, over the bottom-right edges", pf24bit, { 30, 20 }, false, cmSrcCopy },
        { "transparent", pfDevice, { 2, -3 }, true, cmSrcCopy },
        { "inverted copy", pf24bit, { -2, 5 }, false, cmSrcInvert },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TJPEGImage jpeg;
        jpeg.LoadFromBytes(file);
        jpeg.SetTransparent(c.Transparent);
        TBitmap decoded;
        decoded.Assign(&jpeg.Bitmap());
        decoded.SetTransparent(c.Transparent);
        TJPEGImage fresh; // not yet decoded: drawn the short way where it can be
        fresh.LoadFromBytes(file);
        fresh.SetTransparent(c.Transparent);

        auto canvasOf = [&c](TBitmap& b) -> TCanvas& {
            b.SetPixelFormat(c.Format);
            b.SetSize(60, 40);
            TCanvas& canvas = b.Canvas();
            canvas.Brush().SetColor(clTeal);
            canvas.FillRect({ 0, 0, 60, 40 });
            canvas.SetCopyMode(c.Mode);
            return canvas;
        };
        TBitmap expected, actual;
        canvasOf(expected).Draw(c.At.X, c.At.Y, decoded);
        int changes = 0;
        TCanvas& canvas = canvasOf(actual);
        canvas.OnChange = [&changes](TObject*) { ++changes; };
        canvas.Draw(c.At.X, c.At.Y, fresh);
        EXPECT_EQ(changes, 1);
        // The colours are compared: the fourth byte of a 32-bit pixel means nothing.
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x)
                ASSERT_EQ(actual.Image().GetPixelWord(x, y) & 0xFFFFFF, expected.Image().GetPixelWord(x, y) & 0xFFFFFF) << x << "," << y;
    }
}
