/*
 * Implements the bitmap graphic: a TDibImage holds the pixels, FContext is a device context aimed
 * at that image, a lazily made canvas draws through the same context, and FDrawCache keeps one
 * stretched copy to speed repeated scaled draws. Loading, assigning, resizing and depth changes
 * build a new image, swap it in through ReplaceImage (which drops the cache and resets the clip)
 * and then call Changed, which drops the cache again and notifies listeners. Depth conversion and
 * drawing both go through StretchBltEx with palette colours enabled. Streaming stores BMP bytes
 * under the Data property.
 */
#include "platform/graphics/Bitmap.h"

#include "platform/graphics/BmpCodec.h"

#include "platform/base/CodePage.h"
#include "platform/base/Exception.h"
#include "platform/base/Filer.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/RasterOps.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>

PK_CLASS_IMPL(TBitmap, TGraphic, nullptr)

// A bitmap's canvas: whenever it has no context it takes its bitmap's own.
class TBitmapCanvas : public TCanvas {
public:
    explicit TBitmapCanvas(TBitmap& bitmap)
        : FBitmap(bitmap)
    {
    }

protected:
    // The canvas's handle is always the bitmap's own FContext, so canvas drawing lands in FImage.
    void CreateHandle() override { SetHandle(&FBitmap.FContext); }

private:
    TBitmap& FBitmap;
};

namespace {

// Maps a pixel format to the depth the image is stored at. pf15bit and pf16bit are stored as 24
// bits, and pfDevice, pfCustom and pf32bit fall to 32.
int DepthOf(TPixelFormat format)
{
    switch (format) {
    case pf1bit:
        return 1;
    case pf4bit:
        return 4;
    case pf8bit:
        return 8;
    case pf15bit:
    case pf16bit:
    case pf24bit:
        return 24;
    default:
        return 32;
    }
}

// Gives 2, 16 or 256 entries for depths 1, 4 and 8, and 0 for deeper images, which have no
// palette.
std::size_t PaletteCapacity(int bpp) { return bpp <= 8 ? std::size_t { 1 } << bpp : 0; }

[[noreturn]] void TooLarge(long long width, long long height)
{
    // The message carries the requested width and height. Resize and Converted also raise this on
    // std::bad_alloc, so callers see one exception for both limits and failed allocation.
    throw EOutOfResources(IntToStr(width) + " x " + IntToStr(height) + Utf8ToActive(" のビットマップは大きすぎて作成できません"));
}

// Copies the top-left pixels both images share, bit-exact (indices are not remapped).
void CopyTopLeft(const TDibImage& from, TDibImage& to)
{
    int rows = std::min(from.Height, to.Height);
    // Works in bits so sub-byte depths copy only the shared pixels. Example: 5 pixels at 1 bpp
    // gives whole 0 and rest 5; the mask 0xFF << 3 keeps the top 5 bits of the first byte and
    // clears its last 3.
    std::size_t bits = static_cast<std::size_t>(std::min(from.Width, to.Width)) * static_cast<std::size_t>(to.BitsPerPixel);
    std::size_t whole = bits / 8;
    unsigned rest = static_cast<unsigned>(bits % 8);
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* s = from.Row(y);
        std::uint8_t* d = to.Row(y);
        std::memcpy(d, s, whole);
        if (rest)
            d[whole] = static_cast<std::uint8_t>(s[whole] & (0xFFu << (8 - rest)));
    }
}

} // namespace

std::vector<std::uint32_t> DefaultPalette(int bpp)
{
    switch (bpp) {
    case 1:
        // Colours are 0xRRGGBB words without an alpha byte.
        return { 0x000000, 0xFFFFFF };
    case 4:
        return { 0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
            0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF };
    case 8: {
        std::vector<std::uint32_t> p;
        p.reserve(256);
        // The 6 x 6 x 6 colour cube uses steps of 51, so each channel takes 0, 51, ..., 255. That
        // gives 216 entries.
        for (std::uint32_t r = 0; r < 6; ++r)
            for (std::uint32_t g = 0; g < 6; ++g)
                for (std::uint32_t b = 0; b < 6; ++b)
                    p.push_back((r * 51) << 16 | (g * 51) << 8 | (b * 51));
        // Forty greys fill the palette to 256 entries. They run from (255 + 20) / 41 = 6 at k = 1
        // up to 10220 / 41 = 249 at k = 40, which skips black and white because the cube already
        // holds them.
        for (std::uint32_t k = 1; k <= 40; ++k) {
            std::uint32_t v = (k * 255 + 20) / 41;
            p.push_back(v * 0x010101);
        }
        return p;
    }
    default:
        return {};
    }
}

TBitmap::TBitmap()
    : FContext(&FImage)
{
    // A new bitmap is 32-bit and empty.
    FImage.BitsPerPixel = 32;
    // Drawing through the context reports back as a change, so the draw cache is dropped and
    // listeners hear of it.
    FContext.OnChanged = [this] { Changed(this); };
}

TBitmap::~TBitmap() = default;

void TBitmap::LoadFromBytes(std::span<const std::uint8_t> data)
{
    SetImage(ReadBmp(data));
}

void TBitmap::DefineProperties(TFiler& Filer)
{
    Filer.DefineProperty(
        "Data",
        [this](const TFilerData& data) {
            std::span<const std::uint8_t> bytes = data.Bytes;
            // Empty data clears the picture but keeps its depth and palette, the same as
            // Assign(nullptr).
            if (bytes.empty()) {
                Assign(nullptr);
                return;
            }
            // Strips an optional 4-byte little-endian length prefix. It is only taken as a prefix
            // when the data does not start with 'B' and the prefix equals the number of bytes
            // after it; otherwise the bytes go to the BMP reader unchanged.
            if (bytes.size() >= 6 && bytes[0] != 'B') {
                const std::uint32_t length = bytes[0] | (std::uint32_t { bytes[1] } << 8) | (std::uint32_t { bytes[2] } << 16)
                    | (std::uint32_t { bytes[3] } << 24);
                if (length == bytes.size() - 4)
                    bytes = bytes.subspan(4);
            }
            LoadFromBytes(bytes);
        },
        [this]() {
            TFilerData data;
            data.Bytes = SaveToBytes();
            return data;
        },
        !Empty());
}

std::vector<std::uint8_t> TBitmap::SaveToBytes() const
{
    if (Empty())
        throw EInvalidGraphic();
    return WriteBmp(FImage);
}

void TBitmap::ReplaceImage(TDibImage&& image)
{
    // The cached stretch was made from the old pixels.
    FDrawCache.reset();
    FImage = std::move(image);
    FContext.Surface = &FImage;
    // The clip is reset to match the new image, because the image's size may have changed.
    FContext.ResetClip();
}

void TBitmap::Assign(const TPersistent* Source)
{
    if (!Source) {
        // Clearing keeps the depth and palette, so a later SetSize allocates at the same format.
        TDibImage empty;
        empty.BitsPerPixel = FImage.BitsPerPixel;
        empty.Palette = FImage.Palette;
        ReplaceImage(std::move(empty));
        Changed(this);
        return;
    }
    if (auto* other = dynamic_cast<const TBitmap*>(Source)) {
        // Self-assignment returns at once, with no copy and no change notice.
        if (other == this)
            return;
        TDibImage copy = other->FImage;
        ReplaceImage(std::move(copy));
        FHandleType = other->FHandleType;
        FTransparentColor = other->FTransparentColor;
        // Copies the handle type, the transparent colour and the transparent flag as well as the
        // pixels.
        StoreTransparent(other->Transparent());
        Changed(this);
        return;
    }
    TGraphic::Assign(Source);
}

void TBitmap::SetSize(int width, int height)
{
    Resize(width, height, true);
}

void TBitmap::SetSizeForOverwrite(int width, int height)
{
    Resize(width, height, false);
}

void TBitmap::Resize(int width, int height, bool keep)
{
    // Negative sizes count as 0. An unchanged size returns without a change notice.
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == FImage.Width && height == FImage.Height)
        return;
    // The area check only applies when both sides are positive. A 0 x N size is legal and
    // allocates nothing.
    if (width > MaxImageDimension || height > MaxImageDimension || (width > 0 && height > 0 && !TDibImage::SizeAcceptable(width, height)))
        TooLarge(width, height);
    TDibImage next;
    next.BitsPerPixel = FImage.BitsPerPixel;
    next.Palette = FImage.Palette;
    next.XPelsPerMeter = FImage.XPelsPerMeter;
    next.YPelsPerMeter = FImage.YPelsPerMeter;
    if (width > 0 && height > 0) {
        try {
            if (keep)
                next.Allocate(width, height, next.BitsPerPixel);
            else
                next.AllocateForOverwrite(width, height, next.BitsPerPixel);
        } catch (const std::bad_alloc&) {
            TooLarge(width, height);
        }
        // With keep set, the old top-left pixels survive the resize. SetSizeForOverwrite skips the
        // copy because its caller will write every pixel.
        if (keep && !Empty())
            CopyTopLeft(FImage, next);
    } else {
        // A zero-sized image still records its width and height, but it has no bits.
        next.Width = width;
        next.Height = height;
    }
    ReplaceImage(std::move(next));
    Changed(this);
}

TPixelFormat TBitmap::PixelFormat() const
{
    // A bmDDB bitmap reports pfDevice whatever its depth. Depths with no matching format, such as
    // 16, report pfCustom.
    if (FHandleType == bmDDB)
        return pfDevice;
    switch (FImage.BitsPerPixel) {
    case 1:
        return pf1bit;
    case 4:
        return pf4bit;
    case 8:
        return pf8bit;
    case 24:
        return pf24bit;
    case 32:
        return pf32bit;
    default:
        return pfCustom;
    }
}

TDibImage TBitmap::Converted(int bpp) const
{
    TDibImage next;
    next.BitsPerPixel = bpp;
    next.XPelsPerMeter = FImage.XPelsPerMeter;
    next.YPelsPerMeter = FImage.YPelsPerMeter;
    if (bpp <= 8) {
        // The old palette is kept only when it is non-empty and fits the new depth. Example: an
        // 8-bit image with 256 entries converted to 4 bits gets the 16-colour default palette
        // instead.
        bool fits = !FImage.Palette.empty() && FImage.Palette.size() <= PaletteCapacity(bpp);
        next.Palette = fits ? FImage.Palette : DefaultPalette(bpp);
    }
    if (Empty()) {
        next.Width = FImage.Width;
        next.Height = FImage.Height;
        return next;
    }
    try {
        // The conversion below writes every pixel.
        next.AllocateForOverwrite(FImage.Width, FImage.Height, bpp);
    } catch (const std::bad_alloc&) {
        TooLarge(FImage.Width, FImage.Height);
    }
    TDeviceContext from(const_cast<TDibImage*>(&FImage));
    TDeviceContext to(&next);
    TBlitOptions options;
    options.PaletteColours = true;
    // This is a same-size blit, so each pixel is read through the source palette and written at
    // the new depth.
    StretchBltEx(&to, 0, 0, next.Width, next.Height, &from, 0, 0, next.Width, next.Height, SRCCOPY, options);
    return next;
}

void TBitmap::SetPixelFormat(TPixelFormat format)
{
    assert(format != pfCustom && "pfCustom cannot be set");
    if (format == pfCustom)
        return;
    if (format == pfDevice) {
        if (FHandleType == bmDDB)
            return;
        // pfDevice means a 32-bit image flagged bmDDB.
        if (FImage.BitsPerPixel != 32)
            ReplaceImage(Converted(32));
        FHandleType = bmDDB;
        Changed(this);
        return;
    }
    int bpp = DepthOf(format);
    // When a DDB already has the target depth, only the handle type changes and the pixels are not
    // converted. pf16bit ends as a 24-bit DIB, so PixelFormat then reports pf24bit.
    if (FHandleType == bmDIB && FImage.BitsPerPixel == bpp)
        return;
    if (FImage.BitsPerPixel != bpp)
        ReplaceImage(Converted(bpp));
    FHandleType = bmDIB;
    Changed(this);
}

void TBitmap::SetHandleType(TBitmapHandleType type)
{
    if (type == FHandleType)
        return;
    if (type == bmDDB) {
        SetPixelFormat(pfDevice);
        return;
    }
    // Switching to DIB keeps the pixels as they are, at 32 bits.
    FHandleType = bmDIB;
    Changed(this);
}

void TBitmap::SetPalette(std::vector<std::uint32_t> palette)
{
    std::size_t capacity = PaletteCapacity(FImage.BitsPerPixel);
    assert((capacity == 0 || palette.size() <= capacity) && "more palette entries than the depth can address");
    // Extra entries are dropped when asserts are off. Images deeper than 8 bits have capacity 0,
    // so their palette is kept at any length.
    if (capacity && palette.size() > capacity)
        palette.resize(capacity);
    for (std::uint32_t& entry : palette)
        entry &= 0xFFFFFF;
    if (palette == FImage.Palette)
        return;
    FImage.Palette = std::move(palette);
    Changed(this);
}

std::uint8_t* TBitmap::ScanLine(int y)
{
    assert(!Empty() && y >= 0 && y < FImage.Height && "scan line out of range");
    // Whoever may write the rows gets them: what was drawn from them before is stale.
    FDrawCache.reset();
    return FImage.Row(y);
}

const std::uint8_t* TBitmap::ScanLine(int y) const
{
    assert(!Empty() && y >= 0 && y < FImage.Height && "scan line out of range");
    return FImage.Row(y);
}

void TBitmap::SetImage(TDibImage&& image)
{
    assert(TDibImage::ValidDepth(image.BitsPerPixel) && "unknown depth");
    // When asserts are off, an unknown depth is forced to 32 bits.
    if (!TDibImage::ValidDepth(image.BitsPerPixel))
        image.BitsPerPixel = 32;
    std::size_t capacity = PaletteCapacity(image.BitsPerPixel);
    if (capacity && image.Palette.size() > capacity)
        image.Palette.resize(capacity);
    if (image.Empty()) {
        image.Bits.clear();
    } else {
        std::size_t needed = image.Stride() * static_cast<std::size_t>(image.Height);
        assert(image.Bits.size() >= needed && "image holds fewer bytes than its size needs");
        // Trims Bits to exactly Stride() * Height bytes, so any extra bytes from the source are
        // dropped.
        image.Bits.resize(needed);
    }
    ReplaceImage(std::move(image));
    FHandleType = bmDIB;
    Changed(this);
}

TCanvas& TBitmap::Canvas()
{
    // The canvas is made on first use and then lives as long as the bitmap.
    if (!FCanvas)
        FCanvas = std::make_unique<TBitmapCanvas>(*this);
    return *FCanvas;
}

TColor TBitmap::TransparentColor() const
{
    TColor c;
    if (FTransparentColor == clDefault)
        c = Empty() ? CLR_INVALID : PixelWordToColor(FImage.GetPixelWord(0, FImage.Height - 1));
    else
        c = ColorToRGB(FTransparentColor);
    return c | 0x02000000;
}

void TBitmap::SetTransparentColor(TColor color)
{
    if (color == FTransparentColor)
        return;
    FTransparentColor = color;
    Changed(this);
}

void TBitmap::SetTransparentMode(TTransparentMode mode)
{
    if (mode == TransparentMode())
        return;
    // Leaving tmAuto pins whatever colour is currently computed, so the picture keeps the same
    // transparent colour afterwards.
    SetTransparentColor(mode == tmAuto ? clDefault : TransparentColor());
}

void TBitmap::Changed(TObject* Sender)
{
    // The cache is dropped before listeners run, so a repaint they start stretches fresh pixels.
    FDrawCache.reset();
    TGraphic::Changed(Sender);
}

namespace {

// Draw caches larger than this many pixels (16 MiB) are not kept.
constexpr std::int64_t MaxDrawCachePixels = std::int64_t { 1 } << 22;

} // namespace

// The picture ready to be copied onto dest at rect's size, or null when it is drawn from its own
// pixels. A source copy onto a colour surface samples each destination pixel from one source
// pixel and reads palette pictures through their palette, so the converted picture, copied with
// the same transparent colour, gives exactly the pixels the direct draw gives. The cache is made
// on the first draw at a size: making it costs about what that draw costs, and a picture that
// needs it (a crest stretched from its palette) is drawn again on every repaint.
const TDibImage* TBitmap::DrawReady(const TDeviceContext& dest, const TRect& rect, std::uint32_t rop)
{
    const int w = rect.Width();
    const int h = rect.Height();
    // A picture drawn at its own size is copied about as fast from its own rows, read through its
    // palette a row at a time, as from a converted copy, which would only take memory.
    const bool direct = w == FImage.Width && h == FImage.Height;
    // The cache is only used for a stretched SRCCOPY onto a 24- or 32-bit surface, with a positive
    // size no larger than MaxDrawCachePixels.
    if (rop != SRCCOPY || !dest.Surface || (dest.Surface->BitsPerPixel != 32 && dest.Surface->BitsPerPixel != 24) || w <= 0
        || h <= 0 || direct || static_cast<std::int64_t>(w) * h > MaxDrawCachePixels) {
        return nullptr;
    }
    // Only one size is kept. Example: a 16 x 16 picture drawn at 32 x 32 builds a 32 x 32 cache
    // and reuses it on the next draw at that size; a draw at 48 x 48 replaces it.
    if (FDrawCache && FDrawCache->Width == w && FDrawCache->Height == h)
        return FDrawCache.get();
    auto cache = std::make_unique<TDibImage>();
    try {
        cache->AllocateForOverwrite(w, h, 32); // the stretch below writes every pixel
    } catch (const std::bad_alloc&) {
        // When memory is short, the picture falls back to the direct draw instead of failing.
        return nullptr;
    }
    if (cache->Empty())
        return nullptr;
    TDeviceContext from(&FImage);
    TDeviceContext to(cache.get());
    TBlitOptions options;
    options.PaletteColours = true;
    StretchBltEx(&to, 0, 0, w, h, &from, 0, 0, FImage.Width, FImage.Height, SRCCOPY, options);
    FDrawCache = std::move(cache);
    return FDrawCache.get();
}

void TBitmap::Draw(TCanvas& canvas, const TRect& rect)
{
    if (Empty())
        return;
    HDC dest = canvas.Handle();
    if (!dest)
        return;
    TBlitOptions options;
    options.PaletteColours = true;
    std::uint32_t rop = canvas.CopyMode();
    // A transparent draw ignores the canvas copy mode and always uses SRCCOPY with the colour
    // masked to 24 bits, which lets transparent stretches use the cache.
    if (Transparent()) {
        options.Transparent = true;
        options.TransparentColor = ColorToRGB(TransparentColor()) & 0xFFFFFF;
        rop = SRCCOPY;
    }
    if (const TDibImage* ready = DrawReady(*dest, rect, rop)) {
        TDeviceContext source(const_cast<TDibImage*>(ready));
        // The cached copy already has the target size, so this blit is 1:1.
        StretchBltEx(dest, rect.Left, rect.Top, rect.Width(), rect.Height(), &source, 0, 0, ready->Width, ready->Height, rop, options);
        return;
    }
    TDeviceContext source(&FImage);
    StretchBltEx(dest, rect.Left, rect.Top, rect.Width(), rect.Height(), &source, 0, 0, FImage.Width, FImage.Height, rop, options);
}
