#include "platform/graphics/FontEngine.h"

#include "platform/base/CodePage.h"
#include "platform/graphics/FontMatch.h"
#include "platform/graphics/GlyphCache.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

namespace {

// Sizes beyond this many pixels per em are drawn at this size: glyph bitmaps grow with the
// square of the size, and nothing the program shows comes near it.
constexpr int MaxEm = 2048;
// The em of a font whose height is 0 (the system's "default height").
constexpr int DefaultEm = 12;
// Sized faces kept before the cache starts over.
constexpr size_t MaxCachedFaces = 64;
// The slant of a synthetic italic: x += 0.2126 y (FreeType's own oblique).
constexpr FT_Fixed ObliqueShear = 0x0366A;

int Round26(FT_Pos v)
{
    return static_cast<int>(v >= 0 ? (v + 32) >> 6 : -((-v + 32) >> 6));
}

std::string SpecKey(const TFontSpec& spec)
{
    std::string key = spec.Name;
    key += '\x1f';
    key += std::to_string(spec.Height);
    key += spec.Style.Contains(fsBold) ? 'b' : '-';
    key += spec.Style.Contains(fsItalic) ? 'i' : '-';
    key += std::to_string(spec.Charset);
    key += static_cast<char>('0' + static_cast<int>(spec.Pitch));
    return key;
}

// Coverage rows of a rendered bitmap, top row first, in 0..255.
void CopyCoverage(const FT_Bitmap& bitmap, TFontEngine::TGlyph& glyph)
{
    int width = static_cast<int>(bitmap.width);
    int rows = static_cast<int>(bitmap.rows);
    bool known = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY || bitmap.pixel_mode == FT_PIXEL_MODE_MONO
        || bitmap.pixel_mode == FT_PIXEL_MODE_BGRA;
    if (!known || width <= 0 || rows <= 0 || !bitmap.buffer)
        return;
    int pitch = bitmap.pitch;
    size_t absPitch = static_cast<size_t>(std::abs(pitch));
    glyph.Width = width;
    glyph.Rows = rows;
    glyph.Coverage.assign(static_cast<size_t>(width) * static_cast<size_t>(rows), 0);
    int grays = bitmap.num_grays > 1 ? bitmap.num_grays : 256;
    for (int y = 0; y < rows; ++y) {
        // An upward-flowing bitmap starts with its bottom row.
        size_t sourceRow = pitch >= 0 ? static_cast<size_t>(y) : static_cast<size_t>(rows - 1 - y);
        const unsigned char* src = bitmap.buffer + sourceRow * absPitch;
        std::uint8_t* dst = glyph.Coverage.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int x = 0; x < width; ++x) {
            switch (bitmap.pixel_mode) {
            case FT_PIXEL_MODE_MONO:
                dst[x] = ((src[x >> 3] >> (7 - (x & 7))) & 1) ? 255 : 0;
                break;
            case FT_PIXEL_MODE_BGRA:
                dst[x] = src[x * 4 + 3];
                break;
            default:
                dst[x] = grays == 256 ? src[x] : static_cast<std::uint8_t>(src[x] * 255 / (grays - 1));
                break;
            }
        }
    }
}

} // namespace

// The em size a font request asks for before the face is known: a positive (cell) height is
// a first guess only, refined once the face's proportions are known.
int FontMatch::RequestedEm(int height)
{
    if (height == 0)
        return DefaultEm;
    long h = std::labs(static_cast<long>(height));
    return static_cast<int>(std::clamp<long>(h, 1, MaxEm));
}

TFontEngine& TFontEngine::Instance()
{
    // Never destroyed (see the class comment); what it holds stays reachable from here.
    static TFontEngine* engine = [] {
        auto* e = new TFontEngine();
        std::atexit([] { Instance().SaveGlyphs(); });
        return e;
    }();
    return *engine;
}

TFontEngine::TFontEngine()
    : FDefaultCache(true)
{
    FontMatch::Init();
}

TFontEngine::TFontEngine(std::string glyphCache, std::string stamp)
    : FCachePath(std::move(glyphCache))
    , FCacheStamp(std::move(stamp))
{
    FontMatch::Init();
}

TFontEngine::~TFontEngine()
{
    SaveGlyphs();
    FFaces.clear();
    for (auto& [key, face] : FOpenFaces)
        if (face)
            FT_Done_Face(face);
    if (FLibrary)
        FT_Done_FreeType(FLibrary);
}

TGlyphCache* TFontEngine::GlyphCache()
{
    if (!FGlyphCache) {
        std::string path = FCachePath, stamp = FCacheStamp;
        if (FDefaultCache && !TGlyphCache::Defaults(path, stamp))
            path.clear();
        FGlyphCache = std::make_unique<TGlyphCache>(std::move(path), std::move(stamp));
    }
    return FGlyphCache->Enabled() ? FGlyphCache.get() : nullptr;
}

void TFontEngine::SaveGlyphs()
{
    if (FGlyphCache)
        FGlyphCache->Save();
}

const TFontEngine::TMatch& TFontEngine::Match(const TFontSpec& spec)
{
    std::string key = SpecKey(spec);
    auto it = FMatches.find(key);
    if (it == FMatches.end())
        it = FMatches.emplace(key, std::make_unique<TMatch>(FontMatch::Find(key, spec))).first;
    return *it->second;
}

FT_FaceRec_* TFontEngine::OpenFace(const TMatch& match)
{
    if (match.File.empty())
        return nullptr;
    auto key = std::make_pair(match.File, match.Index);
    auto it = FOpenFaces.find(key);
    if (it != FOpenFaces.end())
        return it->second;
    if (!FLibraryTried) {
        FLibraryTried = true;
        if (FT_Init_FreeType(&FLibrary) != 0)
            FLibrary = nullptr;
    }
    if (!FLibrary)
        return nullptr;
    FT_Face face = nullptr;
    const int failed = match.Data
        ? FT_New_Memory_Face(FLibrary, match.Data->data(), static_cast<FT_Long>(match.Data->size()), match.Index, &face)
        : FT_New_Face(FLibrary, match.File.c_str(), match.Index, &face);
    if (failed != 0)
        face = nullptr;
    else if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 && face->num_charmaps > 0)
        FT_Set_Charmap(face, face->charmaps[0]);
    FOpenFaces.emplace(key, face);
    return face;
}

TFontEngine::TFace& TFontEngine::Face(const TFontSpec& spec)
{
    std::string key = SpecKey(spec);
    auto it = FFaces.find(key);
    if (it != FFaces.end())
        return *it->second;
    if (FFaces.size() >= MaxCachedFaces)
        FFaces.clear();
    const TMatch& match = Match(spec);
    // Faces given as bytes (and no face at all) are not kept on disk.
    TGlyphCache* disk = match.Data || match.File.empty() ? nullptr : GlyphCache();
    std::unique_ptr<TFace> face;
    if (disk)
        if (const TKeptFace* kept = disk->Find(key, match))
            face = std::make_unique<TFace>(*this, key, match, *kept);
    if (!face) {
        face = std::make_unique<TFace>(*this, key, OpenFace(match), match, spec.Height);
        if (disk && face->FFace) {
            disk->Keep(key, match, face->Kept());
            face->FKept = true;
        }
    }
    return *FFaces.emplace(std::move(key), std::move(face)).first->second;
}

TFontEngine::TFace::TFace(TFontEngine& engine, std::string key, FT_FaceRec_* face, TMatch match, int height)
    : FEngine(engine)
    , FKey(std::move(key))
    , FFace(face)
    , FMatch(std::move(match))
{
    if (FFace && FT_New_Size(FFace, &FSize) != 0)
        FSize = nullptr;
    if (!FSize)
        FFace = nullptr;

    int em = FontMatch::RequestedEm(height);
    if (FFace && height > 0 && FT_IS_SCALABLE(FFace)) {
        // A cell height: start from the face's proportions, then take the em whose rounded
        // ascent plus descent comes closest (the smaller em on a tie).
        int cell = em;
        long span = static_cast<long>(FFace->ascender) - FFace->descender;
        int guess = span > 0 ? static_cast<int>((static_cast<long>(cell) * FFace->units_per_EM + span / 2) / span) : cell;
        guess = std::clamp(guess, 1, MaxEm);
        int bestDistance = INT_MAX;
        for (int e = std::max(1, guess - 3); e <= std::min(MaxEm, guess + 3); ++e) {
            if (!SetEm(e))
                continue;
            ComputeMetrics();
            int distance = std::abs(FMetrics.Height - cell);
            if (distance < bestDistance) {
                bestDistance = distance;
                em = e;
            }
        }
    }
    if (FFace && !SetEm(em))
        FFace = nullptr;
    if (!FFace)
        FEm = em;
    if (FMatch.SyntheticBold)
        FBoldStrength = std::max(64, (FEm * 64 / 24) & ~63);
    ComputeMetrics();
}

TFontEngine::TFace::TFace(TFontEngine& engine, std::string key, TMatch match, const TKeptFace& kept)
    : FEngine(engine)
    , FKey(std::move(key))
    , FOpened(false)
    , FKept(true)
    , FMatch(std::move(match))
    , FEm(kept.Em)
    , FBoldStrength(kept.BoldStrength)
    , FMetrics(kept.Metrics)
    , FUnderline(kept.Underline)
    , FStrikeOut(kept.StrikeOut)
{
    FGlyphs.reserve(kept.Glyphs.size());
    for (const auto& [c, glyph] : kept.Glyphs)
        FGlyphs.emplace(c, glyph);
}

TKeptFace TFontEngine::TFace::Kept() const
{
    TKeptFace kept;
    kept.Em = FEm;
    kept.BoldStrength = FBoldStrength;
    kept.Metrics = FMetrics;
    kept.Underline = FUnderline;
    kept.StrikeOut = FStrikeOut;
    return kept;
}

// A face from the disk cache opens its file for the first glyph it lacks, at the em it was
// worked out at. When the file cannot be opened any more, the face draws nothing, like one that
// never could, and keeps nothing more.
void TFontEngine::TFace::Open()
{
    FOpened = true;
    const int em = FEm;
    FFace = FEngine.OpenFace(FMatch);
    if (FFace && FT_New_Size(FFace, &FSize) != 0)
        FSize = nullptr;
    if (!FSize || !SetEm(em) || FEm != em) {
        FFace = nullptr;
        FEm = em;
        FKept = false;
    }
}

TFontEngine::TFace::~TFace()
{
    if (FSize)
        FT_Done_Size(FSize);
}

bool TFontEngine::TFace::SetEm(int em)
{
    if (FT_Activate_Size(FSize) != 0)
        return false;
    if (FT_IS_SCALABLE(FFace)) {
        if (FT_Set_Pixel_Sizes(FFace, 0, static_cast<FT_UInt>(em)) != 0)
            return false;
        FEm = em;
        return true;
    }
    // A bitmap-only face: the strike nearest in size.
    if (FFace->num_fixed_sizes <= 0)
        return false;
    int best = 0;
    for (int i = 1; i < FFace->num_fixed_sizes; ++i)
        if (std::abs(Round26(FFace->available_sizes[i].y_ppem) - em) < std::abs(Round26(FFace->available_sizes[best].y_ppem) - em))
            best = i;
    if (FT_Select_Size(FFace, best) != 0)
        return false;
    FEm = std::max(1, Round26(FFace->available_sizes[best].y_ppem));
    return true;
}

void TFontEngine::TFace::ComputeMetrics()
{
    TTextMetrics& m = FMetrics;
    int boldExtra = FBoldStrength >> 6;
    if (!FFace) {
        // No face at all: a plausible cell so that layout still works; nothing is drawn.
        m.Ascent = (FEm * 4 + 2) / 5;
        m.Descent = FEm - m.Ascent;
        m.Height = FEm;
        m.InternalLeading = 0;
        m.ExternalLeading = 0;
        m.AveCharWidth = std::max(1, FEm / 2);
        m.MaxCharWidth = FEm;
        FUnderline = { std::max(0, m.Descent / 2 - 1), 1 };
        FStrikeOut = { -(FEm / 3), 1 };
        return;
    }
    const FT_Size_Metrics& s = FFace->size->metrics;
    m.Ascent = Round26(s.ascender);
    m.Descent = Round26(-s.descender);
    m.Height = m.Ascent + m.Descent;
    m.InternalLeading = m.Height - FEm;
    m.ExternalLeading = std::max(0, Round26(s.height) - m.Height);
    m.MaxCharWidth = Round26(s.max_advance) + boldExtra;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(FFace, FT_SFNT_OS2));
    int average = 0;
    if (os2 && os2->xAvgCharWidth > 0 && FT_IS_SCALABLE(FFace))
        average = Round26(FT_MulFix(os2->xAvgCharWidth, s.x_scale));
    m.AveCharWidth = average > 0 ? average + boldExtra : std::max(1, FEm / 2);

    int thickness = 1;
    int offset = std::max(0, m.Descent / 2 - 1);
    if (FT_IS_SCALABLE(FFace) && FFace->underline_thickness > 0) {
        FT_Pos thick = FT_MulFix(FFace->underline_thickness, s.y_scale);
        FT_Pos centre = -FT_MulFix(FFace->underline_position, s.y_scale);
        thickness = std::max(1, Round26(thick));
        offset = Round26(centre - thickness * 32);
    }
    // The underline stays below the baseline and, where the descent has room, inside the cell.
    offset = std::max(0, std::min(offset, m.Descent - thickness));
    FUnderline = { offset, thickness };

    if (os2 && os2->yStrikeoutSize > 0 && FT_IS_SCALABLE(FFace)) {
        int strikeThickness = std::max(1, Round26(FT_MulFix(os2->yStrikeoutSize, s.y_scale)));
        FStrikeOut = { -Round26(FT_MulFix(os2->yStrikeoutPosition, s.y_scale)), strikeThickness };
    } else {
        FStrikeOut = { -((FEm * 3 + 5) / 10) - thickness / 2, thickness };
    }
}

const TFontEngine::TGlyph& TFontEngine::TFace::Glyph(char32_t c)
{
    auto it = FGlyphs.find(c);
    if (it != FGlyphs.end())
        return it->second;
    if (!FOpened)
        Open();
    TGlyph& glyph = FGlyphs[c];
    if (Rasterise(c, glyph) && FKept && FEngine.FGlyphCache)
        FEngine.FGlyphCache->KeepGlyph(FKey, c, glyph);
    return glyph;
}

// True when the glyph is the face's own, worth keeping on disk.
bool TFontEngine::TFace::Rasterise(char32_t c, TGlyph& glyph)
{
    if (!FFace) {
        glyph.Advance = FMetrics.AveCharWidth;
        return false;
    }
    if (FT_Activate_Size(FSize) != 0)
        return false;
    bool scalable = FT_IS_SCALABLE(FFace);
    FT_UInt index = FT_Get_Char_Index(FFace, c);
    FT_Int32 flags = scalable ? (FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) : FT_LOAD_DEFAULT;
    if (FT_Load_Glyph(FFace, index, flags) != 0)
        return false;
    FT_GlyphSlot slot = FFace->glyph;
    glyph.Advance = std::max(0, Round26(slot->advance.x + FBoldStrength));
    if (c < 0x20)
        return true;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        if (FBoldStrength > 0)
            FT_Outline_EmboldenXY(&slot->outline, FBoldStrength, 0);
        if (FMatch.SyntheticItalic) {
            // Sheared about the baseline, so the glyph's foot stays where the pen put it.
            FT_Matrix shear { 0x10000, ObliqueShear, 0, 0x10000 };
            FT_Outline_Transform(&slot->outline, &shear);
        }
    }
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        return false;
    glyph.Left = slot->bitmap_left;
    glyph.Top = slot->bitmap_top;
    CopyCoverage(slot->bitmap, glyph);
    return true;
}
