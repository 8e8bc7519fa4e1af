/*
 * Implements the picture classes declared in Picture.h. A TJPEGImage holds up to two things: a
 * TJpegDecoder with the compressed bytes, and a TBitmap that is either the whole picture decoded
 * (created lazily by Bitmap()) or a bitmap assigned to it. Draw decodes only the visible part
 * while no bitmap exists and the drawing is unscaled. Every other draw decodes the whole picture
 * once and reuses it. TPicture owns one graphic, points that graphic's OnChange at its own
 * Changed, and copies incoming graphics through NewGraphicLike plus Assign. Loading picks the
 * graphic's kind from the file extension or from the data's leading bytes.
 */
#include "platform/graphics/Picture.h"

#include "platform/base/Exception.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Filer.h"
#include "platform/base/Paths.h"
#include "platform/graphics/Canvas.h"

#include <algorithm>
#include <cctype>

// ---------------------------------------------------------------------------------------------
// TJPEGImage

PK_CLASS_IMPL(TJPEGImage, TGraphic, nullptr)

TJPEGImage::TJPEGImage() = default;
TJPEGImage::~TJPEGImage() = default;

bool TJPEGImage::Empty() const
{
    // A decoder alone makes the image non-empty; without one, only a bitmap holding pixels does.
    return !FDecoder && (!FBitmap || FBitmap->Empty());
}

int TJPEGImage::Width() const
{
    if (FDecoder)
        return FDecoder->Width();
    // With neither a decoder nor a bitmap, the size is 0 x 0.
    return FBitmap ? FBitmap->Width() : 0;
}

int TJPEGImage::Height() const
{
    if (FDecoder)
        return FDecoder->Height();
    return FBitmap ? FBitmap->Height() : 0;
}

const TBitmap& TJPEGImage::Bitmap() const
{
    // The cache is filled once and kept, so every later Draw takes the whole-bitmap path. Without
    // a decoder, the result is an empty bitmap.
    if (!FBitmap) {
        FBitmap = std::make_unique<TBitmap>();
        if (FDecoder)
            FBitmap->SetImage(FDecoder->DecodeAll());
    }
    return *FBitmap;
}

void TJPEGImage::Draw(TCanvas& canvas, const TRect& rect)
{
    if (Empty() || rect.IsEmpty())
        return;
    // For example, a 100 x 80 picture drawn into a 100 x 80 rect is unscaled; any other rect size
    // goes to StretchDraw.
    bool unscaled = rect.Width() == Width() && rect.Height() == Height();
    if (unscaled && FDecoder && !FBitmap) {
        // Only the part that can show is decoded: a large picture drawn cropped costs what is drawn.
        TRect visible = rect.Intersected(canvas.ClipRect());
        if (visible.IsEmpty())
            return;
        // Converts to the picture's own coordinates. For a rect at (50,40) with visible
        // (60,40)-(110,90), area becomes (10,0)-(60,50).
        TRect area = visible.Offsetted(-rect.Left, -rect.Top);
        // Drawn opaque onto pixels of a depth the decoder writes, the rows are decoded straight
        // into place, as drawing the decoded part would put them there.
        const TDeviceContext* dc = canvas.Handle();
        // Needs an opaque copy onto a surface depth the decoder can write. When DrawOnSurface
        // returns false, the code falls through and decodes a separate part instead.
        if (!Transparent() && canvas.CopyMode() == cmSrcCopy && dc && dc->Surface && FDecoder->DecodesInto(dc->Surface->BitsPerPixel)
            && canvas.DrawOnSurface(rect, [this](TDibImage& surface, const TRect& to, TPoint at) {
                   FDecoder->DecodeInto(to.Offsetted(-at.X, -at.Y), surface, to.TopLeft());
               })) {
            return;
        }
        TBitmap part;
        // On the screen's 32-bit form the rows come out of the decoder as that form holds them.
        const bool wide = dc && dc->Surface && dc->Surface->BitsPerPixel == 32;
        // A CMYK or YCCK file still comes back as 24 bits even when 32 is asked for.
        part.SetImage(FDecoder->Decode(area, wide ? 32 : 24));
        part.SetTransparent(Transparent());
        canvas.Draw(visible.Left, visible.Top, part);
        return;
    }
    const TBitmap& whole = Bitmap();
    // Transparency is copied onto the cached bitmap on every draw, since it may have changed since
    // the cache was made.
    FBitmap->SetTransparent(Transparent());
    canvas.StretchDraw(rect, const_cast<TBitmap&>(whole));
}

void TJPEGImage::LoadFromBytes(std::span<const std::uint8_t> data)
{
    LoadFromBuffer(std::vector<std::uint8_t>(data.begin(), data.end()));
}

void TJPEGImage::LoadFromBuffer(std::vector<std::uint8_t>&& data)
{
    // The decoder is made first: a header it refuses leaves the image as it was.
    FDecoder = std::make_unique<TJpegDecoder>(std::move(data));
    // Drops the old decoded or assigned pixels, so that Bitmap() decodes the new data.
    FBitmap.reset();
    Changed(this);
}

std::vector<std::uint8_t> TJPEGImage::SaveToBytes() const
{
    // An image holding only an assigned bitmap is encoded again at FQuality on each save. An image
    // with neither part saves as an empty vector.
    if (!FDecoder && FBitmap)
        return EncodeJpeg(FBitmap->Image(), FQuality);
    return FDecoder ? FDecoder->Data() : std::vector<std::uint8_t> {};
}

void TJPEGImage::LoadFromFile(const AnsiString& fileName)
{
    LoadFromBuffer(ReadFileBytes(fileName, MaxPictureFileBytes));
}

void TJPEGImage::SaveToFile(const AnsiString& fileName) const
{
    std::vector<std::uint8_t> bytes = SaveToBytes();
    WriteFileAtomically(fileName, bytes);
}

void TJPEGImage::Assign(const TPersistent* Source)
{
    if (auto* j = dynamic_cast<const TJPEGImage*>(Source)) {
        if (j == this)
            return;
        // Copying the decoder copies its kept bytes, so the two images share nothing. FQuality is
        // taken over only from another JPEG image; assigning a bitmap keeps the current quality.
        FDecoder = j->FDecoder ? std::make_unique<TJpegDecoder>(*j->FDecoder) : nullptr;
        FBitmap = j->FBitmap ? std::make_unique<TBitmap>() : nullptr;
        if (FBitmap)
            FBitmap->Assign(j->FBitmap.get());
        FQuality = j->FQuality;
        Changed(this);
        return;
    }
    if (auto* b = dynamic_cast<const TBitmap*>(Source)) {
        // The JPEG data is made from this copy when the image is saved.
        FDecoder.reset();
        FBitmap = std::make_unique<TBitmap>();
        FBitmap->Assign(b);
        Changed(this);
        return;
    }
    TGraphic::Assign(Source);
}

void TJPEGImage::AssignTo(TPersistent* Dest) const
{
    if (auto* b = dynamic_cast<TBitmap*>(Dest)) {
        // Decodes the whole picture into the cache if it is not there yet.
        b->Assign(&Bitmap());
        return;
    }
    TGraphic::AssignTo(Dest);
}

// ---------------------------------------------------------------------------------------------
// TPicture

PK_CLASS_IMPL(TPicture, TPersistent, nullptr)

TPicture::TPicture() = default;

TPicture::~TPicture()
{
    // The graphic is destroyed with the member after this body, and by then it holds no handler
    // pointing back at this picture.
    if (FGraphic)
        FGraphic->OnChange = nullptr;
}

void TPicture::Changed(TObject*)
{
    OnChange(this);
}

void TPicture::Take(std::unique_ptr<TGraphic> graphic)
{
    // The outgoing graphic is detached before it is freed. Changed fires even when graphic is
    // null.
    if (FGraphic)
        FGraphic->OnChange = nullptr;
    FGraphic = std::move(graphic);
    if (FGraphic)
        FGraphic->OnChange = TNotifyEvent(this, &TPicture::Changed);
    Changed(this);
}

static std::unique_ptr<TGraphic> NewGraphicLike(const TGraphic& g)
{
    // JPEG images stay JPEG. Every other kind becomes a TBitmap, and depends on TBitmap::Assign
    // accepting it.
    if (dynamic_cast<const TJPEGImage*>(&g))
        return std::make_unique<TJPEGImage>();
    return std::make_unique<TBitmap>();
}

void TPicture::SetGraphic(const TGraphic* graphic)
{
    if (!graphic) {
        Take(nullptr);
        return;
    }
    // Assigning the held graphic to itself does nothing; any other graphic is copied.
    if (graphic == FGraphic.get())
        return;
    std::unique_ptr<TGraphic> copy = NewGraphicLike(*graphic);
    copy->Assign(graphic);
    Take(std::move(copy));
}

TBitmap& TPicture::Bitmap()
{
    if (auto* b = dynamic_cast<TBitmap*>(FGraphic.get()))
        return *b;
    auto b = std::make_unique<TBitmap>();
    if (FGraphic)
        b->Assign(FGraphic.get());
    // The reference is taken before the move; it stays valid because Take keeps the same object.
    // Converting a JPEG this way replaces it, and its compressed data is gone.
    TBitmap& ref = *b;
    Take(std::move(b));
    return ref;
}

void TPicture::Assign(const TPersistent* Source)
{
    if (!Source) {
        SetGraphic(nullptr);
        return;
    }
    if (auto* p = dynamic_cast<const TPicture*>(Source)) {
        SetGraphic(p->Graphic());
        return;
    }
    if (auto* g = dynamic_cast<const TGraphic*>(Source)) {
        SetGraphic(g);
        return;
    }
    TPersistent::Assign(Source);
}

void TPicture::AssignTo(TPersistent* Dest) const
{
    // A picture without a graphic falls back to the base class.
    if (auto* g = dynamic_cast<TGraphic*>(Dest); g && FGraphic) {
        g->Assign(FGraphic.get());
        return;
    }
    TPersistent::AssignTo(Dest);
}

namespace {

bool SameExtension(const AnsiString& ext, const char* wanted)
{
    // wanted must be lowercase and include the dot; ".JPG" matches ".jpg".
    if (ext.size() != std::char_traits<char>::length(wanted))
        return false;
    for (size_t i = 0; i < ext.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(ext[i])) != wanted[i])
            return false;
    return true;
}

} // namespace

void TPicture::LoadFromFile(const AnsiString& fileName)
{
    AnsiString ext = ExtractFileExt(fileName);
    std::unique_ptr<TGraphic> graphic;
    if (SameExtension(ext, ".bmp"))
        graphic = std::make_unique<TBitmap>();
    else if (SameExtension(ext, ".jpg") || SameExtension(ext, ".jpeg"))
        graphic = std::make_unique<TJPEGImage>();
    else
        throw EInvalidGraphic(FormatAnsi("Unknown picture file extension (%s)", ext.c_str()));
    // The graphic is read completely before Take installs it, so a throwing reader leaves FGraphic
    // as it was.
    graphic->LoadFromBuffer(ReadFileBytes(fileName, MaxPictureFileBytes));
    Take(std::move(graphic));
}

void TPicture::SaveToFile(const AnsiString& fileName) const
{
    // Without a graphic, no file is written.
    if (FGraphic)
        WriteFileAtomically(fileName, FGraphic->SaveToBytes());
}

void TPicture::DefineProperties(TFiler& Filer)
{
    // Reading replaces the graphic with whatever GraphicFromBytes recognises. The property is
    // stored only for a non-empty graphic.
    Filer.DefineProperty(
        "Data",
        [this](const TFilerData& data) { Take(GraphicFromBytes(data.Bytes)); },
        [this]() {
            TFilerData data;
            if (FGraphic)
                data.Bytes = FGraphic->SaveToBytes();
            return data;
        },
        FGraphic != nullptr && !FGraphic->Empty());
}

std::unique_ptr<TGraphic> GraphicFromBytes(std::span<const std::uint8_t> data)
{
    std::unique_ptr<TGraphic> graphic;
    // "BM" opens a BMP file and 0xFF 0xD8 a JPEG stream. Data shorter than 2 bytes, or with any
    // other start, throws EInvalidGraphic.
    if (data.size() >= 2 && data[0] == 'B' && data[1] == 'M')
        graphic = std::make_unique<TBitmap>();
    else if (data.size() >= 2 && data[0] == 0xFF && data[1] == 0xD8)
        graphic = std::make_unique<TJPEGImage>();
    else
        throw EInvalidGraphic();
    graphic->LoadFromBytes(data);
    return graphic;
}
