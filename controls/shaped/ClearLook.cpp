/*
 * Builds a control's state images from one TClearLook. The TClearImageSource constructor renders
 * the caption, gets the places from ClearLayout and draws the content image on the key colour.
 * When HasDown holds, it also traces that content into an outline with shadow and face copies.
 * Normal, Down and Hot each compose a fresh control-sized image from these shared parts, and
 * Disabled greys a copy of the normal one. BuildClearImages runs the steps in the order they
 * depend on.
 */
#include "controls/shaped/ClearLook.h"

#include "controls/shaped/ClearColors.h"
#include "controls/shaped/ClearLayout.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/RegionScan.h"
#include "platform/graphics/TextDraw.h"

namespace {

// Drawing the bitmap then skips its pixels of key, so only its shape pixels land.
void MarkTransparent(TBitmap& image, TColor key)
{
    image.SetTransparentColor(key);
    image.SetTransparent(true);
}

// Resolves a system colour to RGB and clears the top byte, so ReplaceColor fills and matches with
// the colour as pixels hold it.
TColor Plain(TColor c)
{
    return ColorToRGB(c) & 0x00FFFFFF;
}

TColor ColorAt(const TDibImage& image, int x, int y)
{
    return PixelWordToColor(image.GetPixelWord(x, y));
}

// The silhouette in the outline colour, and its copies in the shadow and face colours.
struct TOutlines {
    std::unique_ptr<TBitmap> Outline;
    std::unique_ptr<TBitmap> Shadow;
    std::unique_ptr<TBitmap> Face;
};

// The border's parts one state image is drawn with.
struct TBorderParts {
    TBitmap& Outline;
    TBitmap& Shadow;
    TBitmap& Face;
};

// Every method reads the look through a reference, so the look must outlive the builder; TParts
// passes it the source's L.
class TImageBuilder {
public:
    explicit TImageBuilder(const TClearLook& look)
        : L(look)
    {
    }

    TClearPlaces Places(TBitmap* caption) const;

    bool Has(TTransImgOption o) const { return L.Options.Contains(o); }
    bool IsKey(const TDibImage& image, int x, int y) const { return ColorAt(image, x, y) == L.Key; }
    std::unique_ptr<TBitmap> CaptionImage() const;
    std::unique_ptr<TBitmap> ContentImage(const TClearPlaces& places, TBitmap* caption) const;
    std::unique_ptr<TBitmap> OutlineImage(const TBitmap& content, const TClearPlaces& places, TColor color) const;
    std::unique_ptr<TBitmap> ReplaceColor(TBitmap& source, TColor oldColor, TColor newColor) const;
    // content is null when it is the key colour alone (transparent all over: drawing it would
    // change nothing).
    std::unique_ptr<TBitmap> StateImage(bool pressed, TBitmap* content, const TClearPlaces& places, const TBorderParts* outlines) const;
    void Recolor(TBitmap& image, TColor (*f)(TColor, int), int n) const;
    TRegion BaseRegion(TBitmap& image) const;

private:
    const TClearLook& L;
};

// Applies f to every non-key pixel and leaves key pixels alone, so the image's shape and region
// stay as they were.
void TImageBuilder::Recolor(TBitmap& image, TColor (*f)(TColor, int), int n) const
{
    TDibImage& pixels = image.Image();
    // Each pixel is three bytes, with p[2] as the word's high byte; it is written back in the same
    // order.
    if (pixels.BitsPerPixel == 24) {
        // The kit's images are 24-bit: their rows are read and written in place.
        for (int y = 0; y < pixels.Height; ++y) {
            std::uint8_t* p = pixels.Row(y);
            for (int x = 0; x < pixels.Width; ++x, p += 3) {
                const std::uint32_t word = (std::uint32_t { p[2] } << 16) | (std::uint32_t { p[1] } << 8) | p[0];
                if (const TColor c = PixelWordToColor(word); c != L.Key) {
                    const std::uint32_t out = ColorToPixelWord(f(c, n));
                    p[0] = static_cast<std::uint8_t>(out);
                    p[1] = static_cast<std::uint8_t>(out >> 8);
                    p[2] = static_cast<std::uint8_t>(out >> 16);
                }
            }
        }
    } else {
        for (int y = 0; y < pixels.Height; ++y)
            for (int x = 0; x < pixels.Width; ++x)
                if (const TColor c = ColorAt(pixels, x, y); c != L.Key)
                    pixels.SetPixelWord(x, y, ColorToPixelWord(f(c, n)));
    }
    image.SetModified(true);
}

TClearPlaces TImageBuilder::Places(TBitmap* caption) const
{
    TGraphic* picture = L.Picture && !L.Picture->Empty() ? L.Picture : nullptr;
    return ClearLayout({
        .Control = L.Size,
        .BorderWidth = L.BorderWidth,
        .Border = Has(sioBorderAndShadow),
        .Style = L.Style,
        .Picture = picture ? TPoint { picture->Width(), picture->Height() } : TPoint {},
        .Stretch = L.Stretch,
        .Caption = caption ? TPoint { caption->Width(), caption->Height() } : TPoint {},
        .CaptionAt = L.CaptionAt,
    });
}

std::unique_ptr<TBitmap> TImageBuilder::ContentImage(const TClearPlaces& places, TBitmap* caption) const
{
    // The content starts as the key colour everywhere, so only what the picture and caption draw
    // becomes shape.
    auto content = NewClearImage(places.Content, L.Key);
    TCanvas& canvas = content->Canvas();
    if (L.Picture && !L.Picture->Empty()) {
        if (L.Stretch)
            canvas.StretchDraw(places.Picture, *L.Picture);
        else
            canvas.Draw(places.Picture.Left, places.Picture.Top, *L.Picture);
    }
    if (caption) {
        MarkTransparent(*caption, L.Key);
        canvas.Draw(places.Caption.X, places.Caption.Y, *caption);
    }
    // So the content's background is skipped when a state image draws it over the border parts.
    MarkTransparent(*content, L.Key);
    return content;
}

std::unique_ptr<TBitmap> TImageBuilder::CaptionImage() const
{
    // The text is drawn on a background that is surely not the key colour, then moved onto the key
    // colour and given the font's colour, so that the glyphs' own pixels stay exact.
    const TColor background = L.Key == clWhite ? clSilver : clWhite;
    // The foreground is left out in the last draw, so it must differ from the key; otherwise the
    // key background would be skipped too and the whole caption would come out in the font colour.
    const TColor foreground = L.Key == clBlack ? clSilver : clBlack;

    auto text = std::make_unique<TBitmap>();
    text->SetPixelFormat(pf4bit);
    TCanvas& tc = text->Canvas();
    TRect measured { 0, 0, 0, 0 };
    DrawTextDC(*tc.Handle(), L.Font, foreground, L.Caption, measured, DT_CALCRECT);
    // DT_CALCRECT only measures; a text measured with Right 57 gets a bitmap 58 wide.
    const TPoint size { measured.Right + 1, measured.Bottom + 1 };
    text->SetSize(size.X, size.Y);
    tc.Brush().SetStyle(bsSolid);
    tc.Brush().SetColor(background);
    tc.FillRect({ 0, 0, size.X, size.Y });
    tc.Brush().SetStyle(bsClear);
    TRect where { 0, 0, size.X, size.Y };
    DrawTextDC(*tc.Handle(), L.Font, foreground, L.Caption, where, DT_LEFT | DT_TOP);

    // First pass: the glyphs in the foreground colour are copied onto the key colour, with the
    // background left out.
    auto onKey = NewClearImage(size, L.Key);
    MarkTransparent(*text, background);
    onKey->Canvas().Draw(0, 0, *text);

    // Second pass: the bitmap, now 24-bit so the font colour is kept exactly, is filled with the
    // font colour. The first pass is drawn over it without the foreground, leaving font-coloured
    // glyphs on the key.
    text->SetPixelFormat(pf24bit);
    tc.Brush().SetStyle(bsSolid);
    tc.Brush().SetColor(L.FontColor);
    tc.FillRect({ 0, 0, size.X, size.Y });
    MarkTransparent(*onKey, foreground);
    tc.Draw(0, 0, *onKey);
    return text;
}

// Traces the content's silhouette row by row: each run of non-key pixels becomes one horizontal
// line in color, moved by places.Silhouette into a control-sized image on the key colour.
std::unique_ptr<TBitmap> TImageBuilder::OutlineImage(const TBitmap& content, const TClearPlaces& places, TColor color) const
{
    auto outline = NewClearImage(L.Size, L.Key);
    TCanvas& canvas = outline->Canvas();
    canvas.Pen().SetWidth(1);
    canvas.Pen().SetColor(color);
    const TDibImage& pixels = content.Image();
    for (int y = 0; y < pixels.Height; ++y) {
        int x = 0;
        while (x < pixels.Width) {
            if (IsKey(pixels, x, y)) {
                ++x;
                continue;
            }
            const int a = x;
            while (x < pixels.Width && !IsKey(pixels, x, y))
                ++x;
            // One pixel wider than the run, so the border grows around the content.
            canvas.MoveTo(a + places.Silhouette.X, y + places.Silhouette.Y);
            // For a run over x 3 to 7 with silhouette offset (2, 2), the line goes from x 5 to x
            // 11.
            canvas.LineTo(x + places.Silhouette.X + 1, y + places.Silhouette.Y);
        }
    }
    MarkTransparent(*outline, L.Key);
    return outline;
}

// A copy of source where oldColor becomes newColor: source is drawn without oldColor over a
// newColor fill, and its other pixels, key included, are copied as they are.
std::unique_ptr<TBitmap> TImageBuilder::ReplaceColor(TBitmap& source, TColor oldColor, TColor newColor) const
{
    auto result = NewClearImage({ source.Width(), source.Height() }, Plain(newColor));
    source.SetTransparentColor(Plain(oldColor));
    source.SetTransparent(true);
    result->Canvas().Draw(0, 0, source);
    source.SetTransparentColor(L.Key);
    MarkTransparent(*result, L.Key);
    return result;
}

// Composes one state image from keyed layers, each covering the ones before: the shadow, the
// outline copies, the face ring, then the content on top.
std::unique_ptr<TBitmap> TImageBuilder::StateImage(bool pressed, TBitmap* content, const TClearPlaces& places, const TBorderParts* outlines) const
{
    const int bs = L.BorderWidth;
    auto state = NewClearImage(L.Size, L.Key);
    TCanvas& canvas = state->Canvas();
    if (outlines) {
        const int shift = pressed && L.Style != sbsImage ? 1 : 0;
        TBitmap& outline = outlines->Outline;
        TBitmap& shadow = outlines->Shadow;
        switch (L.Style) {
        case sbsPushBtn:
            if (!pressed) {
                // With border width 1 the shadow lands at offsets (1, 1) to (2, 2), down and right
                // of the outline.
                for (int y = bs; y <= bs + 1; ++y)
                    for (int x = bs; x <= bs + 1; ++x)
                        canvas.Draw(x, y, shadow);
                // Drawing the outline at every offset from -(bs + 1) to bs thickens the
                // silhouette: for border width 1, 16 copies from -2 to 1 on each axis.
                for (int y = -(bs + 1); y <= bs; ++y)
                    for (int x = -(bs + 1); x <= bs; ++x)
                        canvas.Draw(x, y, outline);
            } else if (bs == 1) {
                canvas.Draw(-1, -1, shadow);
                canvas.Draw(0, -1, shadow);
                canvas.Draw(-1, 0, shadow);
            } else {
                canvas.Draw(0, 0, shadow);
            }
            break;
        case sbsFloatBtn:
            if (!pressed)
                canvas.Draw(2 * bs + 1, 2 * bs + 1, shadow);
            break;
        case sbsImage:
            break;
        }
        // Nine copies around (shift, shift) make a face-coloured ring that follows the content's
        // outline.
        if (bs == 1)
            for (int y = -1; y <= 1; ++y)
                for (int x = -1; x <= 1; ++x)
                    canvas.Draw(x + shift, y + shift, outlines->Face);
    }
    if (content) {
        const TPoint at = pressed ? places.PressedContent : places.NormalContent;
        canvas.Draw(at.X, at.Y, *content);
    }
    return state;
}

TRegion TImageBuilder::BaseRegion(TBitmap& image) const
{
    image.SetTransparentColor(L.Key);
    return NonKeyRegion(image.Image(), L.Key);
}

} // namespace

// The parts that all state images of one source share, made once in its constructor.
struct TClearImageSource::TParts {
    explicit TParts(const TClearLook& look)
        : B(look)
    {
    }
    TImageBuilder B;
    TClearPlaces Places;
    std::unique_ptr<TBitmap> Content; // made when first asked for, when it is blank
    std::optional<TOutlines> Outlines;
    TColor OutlineColor = 0;
    // The content is the key colour alone: no picture and no caption are drawn on it.
    bool ContentBlank = false;

    TBitmap& ContentImage()
    {
        if (!Content)
            Content = B.ContentImage(Places, nullptr);
        return *Content;
    }
    // The content for a state image: none when blank.
    TBitmap* DrawnContent() { return ContentBlank ? nullptr : &ContentImage(); }
};

TClearImageSource::TClearImageSource(const TClearLook& look)
    : L(look)
    , P(std::make_unique<TParts>(L))
{
    std::unique_ptr<TBitmap> caption = L.Caption.empty() ? nullptr : P->B.CaptionImage();
    P->Places = P->B.Places(caption.get());
    P->ContentBlank = !caption && !(L.Picture && !L.Picture->Empty());
    // A blank content is made only if something is drawn from it (outlines, the hot look).
    if (!P->ContentBlank)
        P->Content = P->B.ContentImage(P->Places, caption.get());
    // The picture has been drawn: nothing later reads it.
    L.Picture = nullptr;
    // The outline, shadow and face are built only here, so Normal and Hot add a border only when
    // HasDown held. The shadow and face are recoloured copies of the outline.
    if (HasDown()) {
        P->OutlineColor = ClearOutlineColor(L.Light, L.Key);
        P->Outlines.emplace();
        P->Outlines->Outline = P->B.OutlineImage(P->ContentImage(), P->Places, P->OutlineColor);
        P->Outlines->Shadow = P->B.ReplaceColor(*P->Outlines->Outline, P->OutlineColor, L.Shadow);
        P->Outlines->Face = P->B.ReplaceColor(*P->Outlines->Outline, P->OutlineColor, L.Face);
    }
}

TClearImageSource::~TClearImageSource() = default;

std::unique_ptr<TBitmap> TClearImageSource::Normal()
{
    if (!P->Outlines)
        return P->B.StateImage(false, P->DrawnContent(), P->Places, nullptr);
    TOutlines& o = *P->Outlines;
    const TBorderParts parts { *o.Outline, *o.Shadow, *o.Face };
    return P->B.StateImage(false, P->DrawnContent(), P->Places, &parts);
}

std::unique_ptr<TBitmap> TClearImageSource::Down()
{
    if (!HasDown())
        return nullptr;
    TOutlines& o = *P->Outlines;
    // With border width 1 and a style other than sbsFloatBtn, the face and shadow become copies
    // darkened by 32 and 64, and the shared parts stay unchanged. Otherwise only the offsets
    // differ.
    if (L.Style != sbsFloatBtn && L.BorderWidth == 1) {
        // The pressed look has a darker ring and shadow.
        auto face = P->B.ReplaceColor(*o.Face, L.Face, DarkenColor(L.Face, 32));
        auto shadow = P->B.ReplaceColor(*o.Shadow, L.Shadow, DarkenColor(L.Shadow, 64));
        const TBorderParts parts { *o.Outline, *shadow, *face };
        return P->B.StateImage(true, P->DrawnContent(), P->Places, &parts);
    }
    const TBorderParts parts { *o.Outline, *o.Shadow, *o.Face };
    return P->B.StateImage(true, P->DrawnContent(), P->Places, &parts);
}

std::unique_ptr<TBitmap> TClearImageSource::Hot()
{
    if (!HasHot())
        return nullptr;
    // The content lightened, on a copy: the other images are drawn from the content as it is.
    // A blank content stays blank.
    std::unique_ptr<TBitmap> content;
    if (!P->ContentBlank) {
        content = std::make_unique<TBitmap>();
        // Content exists here, because the constructor makes it whenever the content is not blank.
        content->Assign(P->Content.get());
        content->SetTransparentColor(L.Key);
        content->SetTransparent(true);
        P->B.Recolor(*content, &LightenColor, L.HotLightDepth);
    }
    if (!P->Outlines)
        return P->B.StateImage(false, content.get(), P->Places, nullptr);
    TOutlines& o = *P->Outlines;
    // With HotLightDepth 128 the ring is the face lightened by 64 and the shadow is lightened by
    // 32, both recoloured from the outline.
    auto face = P->B.ReplaceColor(*o.Outline, P->OutlineColor, LightenColor(L.Face, L.HotLightDepth / 2));
    auto shadow = P->B.ReplaceColor(*o.Outline, P->OutlineColor, LightenColor(L.Shadow, L.HotLightDepth / 4));
    const TBorderParts parts { *o.Outline, *shadow, *face };
    return P->B.StateImage(false, content.get(), P->Places, &parts);
}

// A grey copy of the given normal image; Recolor keeps the key pixels, so it has the same shape as
// the normal image.
std::unique_ptr<TBitmap> TClearImageSource::Disabled(const TBitmap& normal)
{
    if (!HasDisabled())
        return nullptr;
    auto image = std::make_unique<TBitmap>();
    image->Assign(&normal);
    P->B.Recolor(*image, [](TColor c, int) { return GrayColor(c); }, 0);
    return image;
}

bool TClearImageSource::Blank() const
{
    // True only with a blank content, no outlines and a key whose top byte is zero; Region then
    // skips the scan.
    return P->ContentBlank && !P->Outlines && (L.Key & 0xFF000000u) == 0;
}

TRegion TClearImageSource::Region(TBitmap& image) const
{
    if (Blank()) {
        // Every image of a blank look is its key colour alone: no pixel is shape.
        image.SetTransparentColor(L.Key);
        return TRegion();
    }
    return P->B.BaseRegion(image);
}

TClearImages BuildClearImages(const TClearLook& look)
{
    // Normal comes first because Disabled greys a copy of it; Down and its region exist only when
    // HasDown holds.
    TClearImageSource source(look);
    TClearImages out;
    out.Normal = source.Normal();
    out.NormalRegion = source.Region(*out.Normal);
    if (source.HasDown()) {
        out.Down = source.Down();
        out.DownRegion = source.Region(*out.Down);
    }
    out.Hot = source.Hot();
    out.Disabled = source.Disabled(*out.Normal);
    return out;
}

TColor ClearOutlineColor(TColor light, TColor key)
{
    // The outline colour must differ from the key, or its lines would read as background: it is
    // lightened by 8, and darkened by 8 if that still matches.
    TColor c = ColorToRGB(light);
    if (c == key) {
        c = LightenColor(c, 8);
        if (c == key)
            c = DarkenColor(c, 8);
    }
    return c;
}

// Sizes the bitmap without filling it; NewClearImage fills every pixel right after.
std::unique_ptr<TBitmap> NewUnfilledImage(TPoint size, TPixelFormat format)
{
    auto image = std::make_unique<TBitmap>();
    image->SetPixelFormat(format);
    image->SetSizeForOverwrite(size.X, size.Y);
    return image;
}

std::unique_ptr<TBitmap> NewClearImage(TPoint size, TColor fill, TPixelFormat format)
{
    auto image = NewUnfilledImage(size, format); // filled whole just below
    TCanvas& c = image->Canvas();
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(fill);
    c.FillRect({ 0, 0, size.X, size.Y });
    return image;
}
