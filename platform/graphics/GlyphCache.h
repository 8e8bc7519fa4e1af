#pragma once
// TGlyphCache: the font engine's sized faces and their glyphs kept on disk between runs (internal
// to the graphics layer; FontEngine.cpp and the tests use it).
//
// Opening a face file and hinting its first glyphs costs more than all the text a short run
// draws. The cache keeps, per font request (the engine's key), what the engine worked out for the
// face it matched: the em, the synthetic-bold strength, the text metrics and decoration lines, and
// every glyph rasterised so far. A later run that finds its face kept draws from it without
// opening the face file or starting FreeType.
//
// Kept pixels are only ever what this build would rasterise itself: the whole file belongs to one
// stamp, which names the running program's files and the shared libraries loaded beside it (size,
// modification time, inode), FreeType's version and its environment settings and the file's
// format; a face is used only while it was made from the same match (face file, face index,
// synthetic styles) and the face file is unchanged. A missing, unreadable, malformed, damaged
// (each face carries a checksum) or stale file is an empty cache. New glyphs are written together
// by Save(), once per run; the file is replaced whole (written aside, then renamed) and bounded
// in faces, glyphs per face and bytes. Failures to write are ignored: the cache only saves time.

#include "platform/graphics/FontEngine.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The modification time and size of a face file, by which kept answers about it are known to be
// still true; false when the file cannot be looked at.
bool FaceFileState(const std::string& path, std::int64_t& time, std::int64_t& size);

// What a face was made from and what the engine worked out for it.
struct TKeptFace {
    std::string File;
    int Index = 0;
    bool SyntheticBold = false;
    bool SyntheticItalic = false;
    std::int64_t FileTime = 0;
    std::int64_t FileSize = -1;
    int Em = 0;
    int BoldStrength = 0;
    TTextMetrics Metrics;
    TFontEngine::TLine Underline;
    TFontEngine::TLine StrikeOut;
    std::map<char32_t, TFontEngine::TGlyph> Glyphs;
};

class TGlyphCache {
public:
    // Faces, glyphs per face and bytes the file holds at most, and the largest glyph kept.
    static constexpr size_t MaxFaces = 32;
    static constexpr size_t MaxGlyphsPerFace = 2048;
    static constexpr size_t MaxFileBytes = 4u << 20;
    static constexpr size_t MaxGlyphBytes = 16u << 10;

    // Reads the file at path when it was written under the same stamp. An empty path or stamp
    // keeps nothing at all.
    TGlyphCache(std::string path, std::string stamp);

    bool Enabled() const { return !FPath.empty() && !FStamp.empty(); }

    // The kept face for a request key, when it was made from this match and its face file is
    // unchanged; null otherwise. The face stays valid until the next Keep().
    const TKeptFace* Find(const std::string& key, const TFontEngine::TMatch& match);
    // Keeps a face newly worked out (its glyphs are kept by KeepGlyph). The face file's state is
    // read now; a face whose file cannot be looked at is not kept.
    void Keep(const std::string& key, const TFontEngine::TMatch& match, const TKeptFace& face);
    // Keeps a glyph of a face found or kept in this run (ignored for other keys and past the
    // bounds).
    void KeepGlyph(const std::string& key, char32_t c, const TFontEngine::TGlyph& glyph);
    // Writes the file anew when anything was kept since it was read or last written.
    void Save();

    // This program's cache file and stamp: $XDG_CACHE_HOME/pakkorin/glyphs-<program>, else under
    // $HOME/.cache, one file per program file so that programs side by side do not take turns
    // throwing each other's glyphs away. False when either cannot be known (no cache then).
    static bool Defaults(std::string& path, std::string& stamp);

private:
    struct TEntry {
        // A face read from the file and not looked at yet: its record, checked and parsed on
        // first use.
        std::vector<std::uint8_t> Record;
        bool Parsed = false;
        TKeptFace Face;
        std::uint64_t LastUse = 0; // 0: not used in this run
        std::uint32_t FileOrder = 0; // its place in the file read
    };
    void Load();
    static bool Parse(const std::vector<std::uint8_t>& record, TKeptFace& face);

    std::string FPath;
    std::string FStamp;
    std::map<std::string, TEntry> FEntries;
    std::uint64_t FUses = 0;
    bool FDirty = false;
};
