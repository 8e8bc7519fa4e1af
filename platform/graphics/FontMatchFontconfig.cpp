// The font lookup on Linux: fontconfig, with the Japanese system faces renamed to the IPA faces,
// and the answers of earlier runs kept on disk (TFontMatchCache).

#include "platform/graphics/FontMatch.h"

#include "platform/base/CodePage.h"
#include "platform/graphics/FontMatchCache.h"

#include <algorithm>
#include <cstring>
#include <fontconfig/fontconfig.h>
#include <memory>
#include <optional>

namespace {

std::string AsciiLower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The Japanese system faces and the IPA faces that stand in for them.
struct TFaceAlias {
    const char* Name; // UTF-8
    const char* Family;
};
constexpr TFaceAlias FaceAliases[] = {
    { "ＭＳ Ｐゴシック", "IPAPGothic" },
    { "MS PGothic", "IPAPGothic" },
    { "ＭＳ ＵＩ Gothic", "IPAPGothic" },
    { "MS UI Gothic", "IPAPGothic" },
    { "ＭＳ ゴシック", "IPAGothic" },
    { "MS Gothic", "IPAGothic" },
    { "ＭＳ Ｐ明朝", "IPAPMincho" },
    { "MS PMincho", "IPAPMincho" },
    { "ＭＳ 明朝", "IPAMincho" },
    { "MS Mincho", "IPAMincho" },
};

const char* AliasFor(const std::string& utf8Name)
{
    std::string lower = AsciiLower(utf8Name);
    for (const TFaceAlias& a : FaceAliases)
        if (lower == AsciiLower(a.Name))
            return a.Family;
    return nullptr;
}

struct TPatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using TPatternPtr = std::unique_ptr<FcPattern, TPatternDeleter>;

TPatternPtr MatchPattern(const char* family, const char* lang, const TFontSpec& spec)
{
    TPatternPtr pattern(FcPatternCreate());
    if (!pattern)
        return nullptr;
    FcPattern* p = pattern.get();
    if (family && *family)
        FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    if (lang)
        FcPatternAddString(p, FC_LANG, reinterpret_cast<const FcChar8*>(lang));
    FcPatternAddInteger(p, FC_WEIGHT, spec.Style.Contains(fsBold) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(p, FC_SLANT, spec.Style.Contains(fsItalic) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddDouble(p, FC_PIXEL_SIZE, FontMatch::RequestedEm(spec.Height));
    if (spec.Pitch == fpFixed)
        FcPatternAddInteger(p, FC_SPACING, FC_MONO);
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result = FcResultNoMatch;
    return TPatternPtr(FcFontMatch(nullptr, p, &result));
}

bool PatternCoversJapanese(FcPattern* m)
{
    FcCharSet* charset = nullptr;
    if (FcPatternGetCharSet(m, FC_CHARSET, 0, &charset) == FcResultMatch && charset)
        return FcCharSetHasChar(charset, 0x3042) != FcFalse;
    FcLangSet* langs = nullptr;
    if (FcPatternGetLangSet(m, FC_LANG, 0, &langs) == FcResultMatch && langs)
        return FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
    return false;
}

TFontEngine::TMatch MatchFromPattern(FcPattern* m, const TFontSpec& spec)
{
    TFontEngine::TMatch match;
    FcChar8* s = nullptr;
    if (FcPatternGetString(m, FC_FILE, 0, &s) == FcResultMatch && s)
        match.File = reinterpret_cast<const char*>(s);
    // The face's own (English) family name, whatever language the user's locale prefers.
    for (int i = 0; FcPatternGetString(m, FC_FAMILY, i, &s) == FcResultMatch; ++i) {
        FcChar8* lang = nullptr;
        bool english = FcPatternGetString(m, FC_FAMILYLANG, i, &lang) == FcResultMatch && lang
            && std::strcmp(reinterpret_cast<const char*>(lang), "en") == 0;
        if (i == 0 || english)
            match.Family = reinterpret_cast<const char*>(s);
        if (english)
            break;
    }
    int index = 0;
    if (FcPatternGetInteger(m, FC_INDEX, 0, &index) == FcResultMatch)
        match.Index = index;
    match.CoversJapanese = PatternCoversJapanese(m);
    int weight = FC_WEIGHT_REGULAR;
    FcPatternGetInteger(m, FC_WEIGHT, 0, &weight);
    int slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(m, FC_SLANT, 0, &slant);
    // The usual configuration marks a regular face matched for bold as "embolden" and reports it
    // bold, and gives a roman face matched for italic a shear matrix and reports it oblique.
    FcBool embolden = FcFalse;
    FcPatternGetBool(m, FC_EMBOLDEN, 0, &embolden);
    FcMatrix* shear = nullptr;
    bool sheared = FcPatternGetMatrix(m, FC_MATRIX, 0, &shear) == FcResultMatch && shear && shear->xy != 0;
    match.SyntheticBold = spec.Style.Contains(fsBold) && (weight < FC_WEIGHT_DEMIBOLD || embolden);
    match.SyntheticItalic = spec.Style.Contains(fsItalic) && (slant == FC_SLANT_ROMAN || sheared);
    return match;
}

TFontEngine::TMatch FindMatch(const TFontSpec& spec)
{
    std::string name = ActiveToUtf8(spec.Name);
    const char* alias = AliasFor(name);
    bool japaneseName = alias != nullptr
        || std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });

    TFontEngine::TMatch match;
    if (TPatternPtr m = MatchPattern(alias ? alias : name.c_str(), nullptr, spec))
        match = MatchFromPattern(m.get(), spec);
    if (!match.CoversJapanese && (japaneseName || spec.Charset == SHIFTJIS_CHARSET)) {
        if (TPatternPtr m = MatchPattern("sans-serif", "ja", spec)) {
            TFontEngine::TMatch retry = MatchFromPattern(m.get(), spec);
            if (!retry.File.empty() && (retry.CoversJapanese || match.File.empty()))
                match = std::move(retry);
        }
    }
    return match;
}

struct TLookUp {
    bool FontconfigLoaded = false; // read on the first request no earlier run answered
    std::unique_ptr<TFontMatchCache> DiskCache;
};

TLookUp& LookUp()
{
    static TLookUp lookUp;
    return lookUp;
}

} // namespace

void FontMatch::Init()
{
    // Made while the engine is made, the lookup's state outlives it. fontconfig's configuration,
    // once read, stays for the life of the process like the program's engine: ending it at exit
    // would only cost time.
    LookUp();
}

TFontEngine::TMatch FontMatch::Find(const std::string& key, const TFontSpec& spec)
{
    // The answers of earlier runs first: the configuration is read only for a request none of
    // them asked, or when the fonts or the configuration changed since.
    TLookUp& lookUp = LookUp();
    if (!lookUp.DiskCache)
        lookUp.DiskCache = std::make_unique<TFontMatchCache>(TFontMatchCache::DefaultPath(), TFontMatchCache::ConfigurationStamp());
    if (std::optional<TFontMatchRecord> kept = lookUp.DiskCache->Find(key)) {
        TFontEngine::TMatch match;
        match.File = kept->File;
        match.Index = kept->Index;
        match.Family = kept->Family;
        match.CoversJapanese = kept->CoversJapanese;
        match.SyntheticBold = kept->SyntheticBold;
        match.SyntheticItalic = kept->SyntheticItalic;
        return match;
    }
    if (!lookUp.FontconfigLoaded) {
        FcInit();
        lookUp.FontconfigLoaded = true;
    }
    TFontEngine::TMatch match = FindMatch(spec);
    lookUp.DiskCache->Store(key, { match.File, match.Index, match.Family, match.CoversJapanese, match.SyntheticBold, match.SyntheticItalic });
    return match;
}
