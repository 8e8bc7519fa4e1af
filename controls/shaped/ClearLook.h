#pragma once
// The ClearCtrl kit's state images as a function of a small look value: everything the images
// depend on (size, key, colours, border, style, options, caption and font, the picture) and
// nothing else, so that the same look always gives the same pixels.
//
// The content image holds the picture (centred or stretched) and the caption on the key colour;
// the caption's glyphs keep their exact pixels. With the raised border (sioBorderAndShadow) the
// content's silhouette, one pixel wider on each run, is drawn around it in the outline colour (the
// light colour, moved off the key when they are equal), a face-coloured ring and, by style, a
// shadow; the pressed image has a darker ring and shadow and the content moved by one pixel. The
// hot image is the content lightened by HotLightDepth (its ring and shadow by a half and a
// quarter of it), the disabled image the normal image in grey. A base region is every pixel of its
// image that is not the key colour as stored (a system colour as key matches no pixel).

#include "platform/base/Set.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Region.h"
#include "platform/graphics/Types.h"

#include <cstdint>
#include <memory>
#include <optional>

enum TTransBtnStyle : std::uint8_t { sbsPushBtn, sbsFloatBtn, sbsImage };
enum TTransImgOption { sioDisableImage, sioHotTrackImage, sioTransAtDesigning, sioBorderAndShadow };
using TTransImgOptions = TSet<TTransImgOption>;

struct TClearLook {
    TPoint Size;                 // the control's width and height
    TColor Key {};               // the transparent colour, as stored
    TColor Face {};              // the control's colour
    TColor Light {};             // the outline's colour
    TColor Shadow {};            // the shadow's colour
    int BorderWidth = 0;         // 0 or 1
    TTransBtnStyle Style {};
    TTransImgOptions Options;
    std::uint8_t HotLightDepth = 0;
    bool Stretch = false;
    TPoint CaptionAt;            // CaptionLeft and CaptionTop; -1 centres on that axis
    AnsiString Caption;
    TFontSpec Font;
    TColor FontColor {};
    TGraphic* Picture = nullptr; // not owned; null or empty for none
};

// The state images of one look and their base regions. The hot, pressed and disabled images are
// null when their option is off (the pressed one goes with the border), and so is the pressed
// region.
struct TClearImages {
    std::unique_ptr<TBitmap> Normal;
    std::unique_ptr<TBitmap> Hot;
    std::unique_ptr<TBitmap> Down;
    std::unique_ptr<TBitmap> Disabled;
    TRegion NormalRegion;
    std::optional<TRegion> DownRegion;
};

// Builds every state image of look; the size must leave room for the border (at least 2 * border
// width + 3 on each side).
TClearImages BuildClearImages(const TClearLook& look);

// The state images of one look, built one at a time by whoever keeps them. The content (picture
// and caption) and the border's parts are drawn when the source is made, so the look's picture
// is read then and never again. The hot, pressed and disabled images cost a pass over every pixel
// each and are often never shown, so a control asks for them when it first draws them. Each is
// the same, pixel for pixel, as BuildClearImages gives.
class TClearImageSource {
public:
    explicit TClearImageSource(const TClearLook& look);
    ~TClearImageSource();
    TClearImageSource(const TClearImageSource&) = delete;
    TClearImageSource& operator=(const TClearImageSource&) = delete;

    bool HasHot() const { return L.Options.Contains(sioHotTrackImage); }
    bool HasDown() const { return L.Options.Contains(sioBorderAndShadow); }
    bool HasDisabled() const { return L.Options.Contains(sioDisableImage); }

    std::unique_ptr<TBitmap> Normal();
    // Null when their option is off (the pressed image goes with the border).
    std::unique_ptr<TBitmap> Hot();
    std::unique_ptr<TBitmap> Down();
    // The normal image in grey; null when the option is off.
    std::unique_ptr<TBitmap> Disabled(const TBitmap& normal);
    // Every pixel of image (one of this source's images) that is not the key colour as stored.
    TRegion Region(TBitmap& image) const;
    // True when every image of the look is its key colour alone (a plain colour), with nothing to
    // draw on it: no picture, no caption and no border. Their regions are then empty, known
    // without a look at their pixels.
    bool Blank() const;

private:
    struct TParts;
    TClearLook L;
    std::unique_ptr<TParts> P;
};

// The colour the raised border's outline is drawn in: the light colour resolved, lightened (or,
// when that does not help, darkened) by 8 when it equals the key.
TColor ClearOutlineColor(TColor light, TColor key);

// An image of the given size filled with one colour; 24-bit, the form every kit image is built in,
// unless another form is asked for.
std::unique_ptr<TBitmap> NewClearImage(TPoint size, TColor fill, TPixelFormat format = pf24bit);
// An image of the given size whose pixels are left as they come, for a caller that paints every
// one of them.
std::unique_ptr<TBitmap> NewUnfilledImage(TPoint size, TPixelFormat format);
