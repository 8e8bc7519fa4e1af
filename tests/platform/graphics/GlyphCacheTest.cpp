/*
 * Tests a disk cache of face metrics and glyph rasters that sits behind the font engine. The
 * fixture tests build a fresh TFontEngine on one cache file for each simulated program run. They
 * compare every face's metrics, lines and glyphs with a reference engine that has no cache path,
 * so a cached answer must equal FreeType's own. Face().Opened() tells whether a run had to open
 * the face file, which marks it as cold or partly cold. The lower tests drive TGlyphCache
 * directly: Keep registers a face under a key and match, KeepGlyph adds glyphs to it, Save writes
 * the file, and a later instance's Find returns the face only for the same stamp, match and
 * unchanged file.
 */
#include "platform/base/CodePage.h"
#include "platform/graphics/FontEngine.h"
#include "platform/graphics/GlyphCache.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Fonts that take the engine's different paths: a Japanese face emboldened, the same face
// sheared at a cell height, a Latin face with its own italic, and a plain Latin face.
std::vector<TFontSpec> Fonts()
{
    std::vector<TFontSpec> fonts;
    TFontSpec gothic;
    // The name goes in through Utf8ToActive, and Describe turns it back with ActiveToUtf8 so
    // failure messages stay readable.
    gothic.Name = Utf8ToActive("ＭＳ Ｐゴシック");
    gothic.Height = -12;
    gothic.Charset = SHIFTJIS_CHARSET;
    gothic.Style = { fsBold };
    fonts.push_back(gothic);
    // push_back copied the first spec, so reusing gothic leaves that entry intact; name and
    // charset carry over and only height and style change.
    gothic.Height = 16;
    gothic.Style = { fsItalic };
    fonts.push_back(gothic);
    TFontSpec latin;
    latin.Name = "DejaVu Sans";
    latin.Height = -13;
    latin.Style = { fsItalic };
    fonts.push_back(latin);
    latin.Style = {};
    latin.Height = -20;
    fonts.push_back(latin);
    return fonts;
}

// Japanese and Latin letters, a blank, a tab and another control character.
const std::u32string Text = U"Pakko gy\u3042\u6f22\u30b4 .\t\u0001";

// Label for failure messages, e.g. "DejaVu Sans -13".
std::string Describe(const TFontSpec& font) { return ActiveToUtf8(font.Name) + " " + std::to_string(font.Height); }

// Every field a glyph carries is compared, including the whole coverage buffer; the == inside
// EXPECT_TRUE reports only the label on failure, not the bytes.
void ExpectSameGlyph(const TFontEngine::TGlyph& a, const TFontEngine::TGlyph& b, const std::string& where)
{
    EXPECT_EQ(a.Advance, b.Advance) << where;
    EXPECT_EQ(a.Left, b.Left) << where;
    EXPECT_EQ(a.Top, b.Top) << where;
    EXPECT_EQ(a.Width, b.Width) << where;
    EXPECT_EQ(a.Rows, b.Rows) << where;
    EXPECT_TRUE(a.Coverage == b.Coverage) << where;
}

// What an engine gives for a font: its metrics and lines and the glyphs of chars.
void ExpectSameFace(TFontEngine::TFace& face, TFontEngine::TFace& reference, const std::u32string& chars, const std::string& where)
{
    const TTextMetrics& m = face.Metrics();
    const TTextMetrics& r = reference.Metrics();
    EXPECT_EQ(face.EmHeight(), reference.EmHeight()) << where;
    EXPECT_EQ(m.Height, r.Height) << where;
    EXPECT_EQ(m.Ascent, r.Ascent) << where;
    EXPECT_EQ(m.Descent, r.Descent) << where;
    EXPECT_EQ(m.InternalLeading, r.InternalLeading) << where;
    EXPECT_EQ(m.ExternalLeading, r.ExternalLeading) << where;
    EXPECT_EQ(m.AveCharWidth, r.AveCharWidth) << where;
    EXPECT_EQ(m.MaxCharWidth, r.MaxCharWidth) << where;
    EXPECT_EQ(face.Underline().Offset, reference.Underline().Offset) << where;
    EXPECT_EQ(face.Underline().Thickness, reference.Underline().Thickness) << where;
    EXPECT_EQ(face.StrikeOut().Offset, reference.StrikeOut().Offset) << where;
    EXPECT_EQ(face.StrikeOut().Thickness, reference.StrikeOut().Thickness) << where;
    // The code point is appended in decimal, so a mismatch on あ (0x3042) is labelled " U+12354".
    for (char32_t c : chars)
        ExpectSameGlyph(face.Glyph(c), reference.Glyph(c), where + " U+" + std::to_string(static_cast<unsigned>(c)));
}

// Each test gets its own temporary folder, and the cache file lives in a subfolder of it.
class GlyphCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id plus test name keeps concurrent test processes and tests off each other's
        // files; remove_all first clears what a crashed earlier run left.
        FFolder = fs::temp_directory_path() / ("glyph-cache-" + std::to_string(getpid()) + "-"
            + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(FFolder);
        fs::create_directories(FFolder);
        // The cache subfolder is not created here, so the first run's save must create it for the
        // exists check after the cold run to hold.
        FCache = (FFolder / "cache" / "glyphs").string();
    }
    void TearDown() override { fs::remove_all(FFolder); }

    std::string ReadCache() const
    {
        std::ifstream in(FCache, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Truncating lets a shorter damaged copy fully replace the file.
    void WriteCache(const std::string& bytes) const { std::ofstream(FCache, std::ios::binary | std::ios::trunc) << bytes; }

    // Draws Text in every font with a fresh engine on the cache file, as a run of the program
    // would, and compares it with FreeType's own rasterisation; true when every face came from
    // the cache without opening its file.
    bool Run(const std::string& stamp)
    {
        // A new engine per call stands for a new run of the program on the same file and stamp.
        TFontEngine engine(FCache, stamp);
        bool warm = true;
        for (const TFontSpec& font : Fonts()) {
            TFontEngine::TFace& face = engine.Face(font);
            ExpectSameFace(face, FReference.Face(font), Text, Describe(font));
            // One opened face is enough to make the whole run count as cold.
            warm = warm && !face.Opened();
        }
        return warm;
    }

    fs::path FFolder;
    std::string FCache;
    TFontEngine FReference { "", "" }; // no disk cache: always FreeType's own
};

TEST_F(GlyphCacheTest, AWarmRunDrawsWhatFreeTypeDrawsWithoutOpeningAFace)
{
    EXPECT_FALSE(Run("stamp")); // cold: every face opened, and kept
    ASSERT_TRUE(fs::exists(FCache));
    EXPECT_TRUE(Run("stamp"));
    // A run that adds nothing leaves the file as it was.
    std::string before = ReadCache();
    EXPECT_TRUE(Run("stamp"));
    EXPECT_EQ(ReadCache(), before);
}

TEST_F(GlyphCacheTest, AGlyphMissingFromTheCacheIsRasterisedAndKept)
{
    EXPECT_FALSE(Run("stamp"));
    const TFontSpec font = Fonts()[0];
    // Q and ん are not in Text, so the cold run cannot have kept them.
    const std::u32string more = U"Q\u3093";
    {
        TFontEngine engine(FCache, "stamp");
        TFontEngine::TFace& face = engine.Face(font);
        ExpectSameFace(face, FReference.Face(font), Text, "kept glyphs");
        EXPECT_FALSE(face.Opened());
        ExpectSameFace(face, FReference.Face(font), more, "new glyphs");
        // Opened turns true only once a glyph outside the cache is asked for, so the face file is
        // opened lazily.
        EXPECT_TRUE(face.Opened());
    }
    // The inner engine is gone by here; its new glyphs must already be on disk for this engine to
    // draw them without opening the face.
    TFontEngine engine(FCache, "stamp");
    TFontEngine::TFace& face = engine.Face(font);
    ExpectSameFace(face, FReference.Face(font), Text + more, "kept in the run before");
    EXPECT_FALSE(face.Opened());
}

TEST_F(GlyphCacheTest, AnotherStampOrADamagedFileStartsOver)
{
    EXPECT_FALSE(Run("stamp"));
    const std::string whole = ReadCache();
    // Makes sure the file is large enough for the header, middle and last-byte cuts below to fall
    // in different places.
    ASSERT_GT(whole.size(), 1000u);

    // The file holds one stamp at a time: switching stamps is cold and overwrites it, so returning
    // to "stamp" is cold again.
    EXPECT_FALSE(Run("another build"));
    EXPECT_TRUE(Run("another build")); // the file now belongs to the other stamp
    EXPECT_FALSE(Run("stamp"));

    struct Damage {
        const char* What;
        std::string Bytes;
    };
    std::string flipped = whole;
    // One bit flipped two thirds of the way in; the warm run that follows shows the change was
    // noticed and the file rewritten.
    flipped[flipped.size() * 2 / 3] ^= 0x40; // inside some glyph's coverage
    std::string grown = whole + "x";
    const Damage damages[] = {
        { "empty", "" },
        { "cut in the header", whole.substr(0, 10) },
        { "cut in the middle", whole.substr(0, whole.size() / 2) },
        { "last byte missing", whole.substr(0, whole.size() - 1) },
        { "a byte changed", flipped },
        { "a byte added", grown },
        { "not a cache", std::string(4096, '\xff') },
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.What);
        WriteCache(d.Bytes);
        // The result is ignored because how much survives depends on the damage; ExpectSameFace
        // still checks the drawing.
        Run("stamp"); // draws as FreeType does, whatever it could still use
        EXPECT_TRUE(Run("stamp")); // and the file is whole again
    }
    // Something other than a file in its place (a FIFO would block a plain open) is no cache;
    // the run's own file replaces it.
    fs::remove(FCache);
    // The FIFO is skipped as a cache, so the first run is cold, and the second is warm because
    // that run's file replaced it.
    ASSERT_EQ(mkfifo(FCache.c_str(), 0600), 0);
    EXPECT_FALSE(Run("stamp"));
    EXPECT_TRUE(Run("stamp"));
}

TEST_F(GlyphCacheTest, AnUnwritableCacheFolderStillDrawsText)
{
    // A plain file where the cache folder should go makes the folder impossible to create, so both
    // runs stay cold while still drawing correctly.
    std::ofstream((FFolder / "file").string()) << "a file, not a folder";
    FCache = (FFolder / "file" / "glyphs").string();
    EXPECT_FALSE(Run("stamp"));
    EXPECT_FALSE(Run("stamp"));
}

// The cache itself, with a stand-in face file: nothing here opens it.
class GlyphCacheFileTest : public GlyphCacheTest {
protected:
    void SetUp() override
    {
        GlyphCacheTest::SetUp();
        // Find checks this file is unchanged, but nothing parses it, so any bytes serve as the
        // face.
        FMatch.File = (FFolder / "face.ttf").string();
        std::ofstream(FMatch.File, std::ios::binary) << "face bytes";
    }
    static TKeptFace Face(int em)
    {
        TKeptFace face;
        face.Em = em;
        // em + 2 gives a height that must round-trip separately, 12 becoming 14.
        face.Metrics.Height = em + 2;
        return face;
    }
    static TFontEngine::TGlyph Glyph()
    {
        TFontEngine::TGlyph g;
        g.Advance = 7;
        g.Width = 2;
        g.Rows = 3;
        // Six bytes for a 2 by 3 glyph, covering both extremes and an odd value.
        g.Coverage = { 0, 64, 128, 192, 255, 1 };
        return g;
    }
    TFontEngine::TMatch FMatch;
};

TEST_F(GlyphCacheFileTest, AFaceIsUsedOnlyForItsOwnUnchangedFile)
{
    {
        TGlyphCache cache(FCache, "stamp");
        cache.Keep("key", FMatch, Face(12));
        cache.KeepGlyph("key", U'a', Glyph());
        cache.KeepGlyph("other key", U'b', Glyph()); // no such face: ignored
        cache.Save();
    }
    {
        TGlyphCache cache(FCache, "stamp");
        const TKeptFace* kept = cache.Find("key", FMatch);
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->Em, 12);
        EXPECT_EQ(kept->Metrics.Height, 14);
        ASSERT_EQ(kept->Glyphs.count(U'a'), 1u);
        ExpectSameGlyph(kept->Glyphs.at(U'a'), Glyph(), "kept glyph");
        EXPECT_FALSE(cache.Find("other key", FMatch));
    }
    struct Change {
        const char* What;
        void (*Apply)(TFontEngine::TMatch&);
    };
    // Each entry changes one field of the match, and Find must refuse the kept face for any of
    // them; a match given as Data is refused even when the buffer is empty.
    const Change changes[] = {
        { "another face index", [](TFontEngine::TMatch& m) { m.Index = 1; } },
        { "emboldened", [](TFontEngine::TMatch& m) { m.SyntheticBold = true; } },
        { "sheared", [](TFontEngine::TMatch& m) { m.SyntheticItalic = true; } },
        { "another file", [](TFontEngine::TMatch& m) { m.File += ".other"; } },
        { "given as bytes", [](TFontEngine::TMatch& m) { m.Data = std::make_shared<std::vector<std::uint8_t>>(); } },
    };
    for (const Change& c : changes) {
        TFontEngine::TMatch match = FMatch;
        c.Apply(match);
        EXPECT_FALSE(TGlyphCache(FCache, "stamp").Find("key", match)) << c.What;
    }
    // Same path, different content: the file check rests on the file itself, not only on its name.
    std::ofstream(FMatch.File, std::ios::binary | std::ios::trunc) << "other face bytes";
    EXPECT_FALSE(TGlyphCache(FCache, "stamp").Find("key", FMatch)) << "file changed";
    fs::remove(FMatch.File);
    EXPECT_FALSE(TGlyphCache(FCache, "stamp").Find("key", FMatch)) << "file gone";
}

TEST_F(GlyphCacheFileTest, TheFileIsBoundedAndKeepsTheFacesUsedLast)
{
    // Eight more faces than the limit, so eight must be dropped on save.
    const size_t faces = TGlyphCache::MaxFaces + 8;
    {
        TGlyphCache cache(FCache, "stamp");
        for (size_t i = 0; i < faces; ++i) {
            std::string key = "face " + std::to_string(i);
            cache.Keep(key, FMatch, Face(10));
            // Face 0 gets more than MaxGlyphsPerFace glyphs; the others get one glyph per 512 code
            // points, which comes to five for the last face.
            for (char32_t c = 0; c < TGlyphCache::MaxGlyphsPerFace + 4; c += i == 0 ? 1 : 512)
                cache.KeepGlyph(key, c, Glyph());
        }
        TFontEngine::TGlyph huge;
        // A 1024 by 1024 raster, a mebibyte of coverage, which the cache must refuse to keep.
        huge.Width = huge.Rows = 1024;
        huge.Coverage.assign(1024 * 1024, 9);
        cache.KeepGlyph("face " + std::to_string(faces - 1), U'h', huge);
        cache.Save();
    }
    TGlyphCache cache(FCache, "stamp");
    // Face 0 was kept first, so it is the least recently used and is evicted.
    EXPECT_FALSE(cache.Find("face 0", FMatch)) << "the oldest face goes";
    const TKeptFace* last = cache.Find("face " + std::to_string(faces - 1), FMatch);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->Glyphs.size(), 5u);
    EXPECT_EQ(last->Glyphs.count(U'h'), 0u) << "too large to keep";
    // Faces 8 through MaxFaces + 7 are the MaxFaces survivors, so face 8 is the oldest one kept.
    EXPECT_TRUE(cache.Find("face " + std::to_string(faces - TGlyphCache::MaxFaces), FMatch));
    EXPECT_LE(fs::file_size(FCache), TGlyphCache::MaxFileBytes);

    // A new cache on the full file adds one face with MaxGlyphsPerFace + 4 consecutive glyphs;
    // only MaxGlyphsPerFace come back.
    TGlyphCache full(FCache, "stamp");
    TKeptFace face = Face(10);
    full.Keep("full", FMatch, face);
    for (char32_t c = 0; c < TGlyphCache::MaxGlyphsPerFace + 4; ++c)
        full.KeepGlyph("full", c, Glyph());
    full.Save();
    TGlyphCache next(FCache, "stamp");
    const TKeptFace* kept = next.Find("full", FMatch);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->Glyphs.size(), TGlyphCache::MaxGlyphsPerFace);
}

TEST(GlyphCacheStampTest, NamesTheProgramFreeTypeAndItsSettings)
{
    std::string path, stamp;
    ASSERT_TRUE(TGlyphCache::Defaults(path, stamp));
    char exe[4096] = {};
    // readlink does not add a terminator, hence the zeroed buffer and the byte left spare.
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    EXPECT_NE(stamp.find(exe), std::string::npos);
    EXPECT_NE(stamp.find("libfreetype"), std::string::npos);

    const char* old = std::getenv("FREETYPE_PROPERTIES");
    std::string saved = old ? old : "";
    // Changing FreeType's rasterisation settings must change the stamp while the cache path stays
    // the same.
    setenv("FREETYPE_PROPERTIES", "autofitter:no-stem-darkening=0", 1);
    std::string otherPath, otherStamp;
    ASSERT_TRUE(TGlyphCache::Defaults(otherPath, otherStamp));
    EXPECT_EQ(otherPath, path);
    EXPECT_NE(otherStamp, stamp);
    // The variable is restored so later tests in the process see the original environment.
    if (old)
        setenv("FREETYPE_PROPERTIES", saved.c_str(), 1);
    else
        unsetenv("FREETYPE_PROPERTIES");
}

} // namespace
