// The font lookup on Windows: the system's own font list (GdiFonts.cpp), whose font file bytes
// FreeType then draws like any other font, so the text looks the same as on Linux for the same
// face. No font folder or registry key is read: GDI knows where the system's fonts are.

#include "platform/graphics/FontMatch.h"

#include "platform/base/CodePage.h"
#include "platform/base/WideText.h"
#include "platform/graphics/GdiFonts.h"

#include <memory>
#include <string>

void FontMatch::Init() { }

TFontEngine::TMatch FontMatch::Find(const std::string&, const TFontSpec& spec)
{
    TGdiFontRequest request;
    request.Name = ActiveToWide(spec.Name);
    request.Em = RequestedEm(spec.Height);
    request.Bold = spec.Style.Contains(fsBold);
    request.Italic = spec.Style.Contains(fsItalic);
    request.Fixed = spec.Pitch == fpFixed;
    request.Japanese = spec.Charset == SHIFTJIS_CHARSET;
    TGdiFont found = FindGdiFont(request);

    TFontEngine::TMatch match;
    if (!found.Found)
        return match;
    match.Family = ActiveToUtf8(WideToActive(found.Family));
    // The file's name only identifies the face among the engine's open faces.
    match.File = "gdi:" + match.Family + "#" + std::to_string(found.Index);
    match.Index = found.Index;
    match.Data = std::make_shared<const std::vector<std::uint8_t>>(std::move(found.Data));
    match.CoversJapanese = found.CoversJapanese;
    match.SyntheticBold = found.SyntheticBold;
    match.SyntheticItalic = found.SyntheticItalic;
    return match;
}
