/*
 * Keeps the font engine's sized faces and their glyphs in one file on disk, keyed by request. Load
 * checks the file's header against the stamp and keeps each face's record as raw bytes. Find
 * checksums and parses a record on its first use, then checks it against the match and the face
 * file's current state. Keep and KeepGlyph add faces and glyphs and mark the cache dirty. Save
 * writes every entry back, most recently used first and within the bounds, replaces the file in
 * one rename and removes the oldest sibling cache files. Defaults builds the path and the stamp
 * from the program file and the libraries loaded with it.
 */
#include "platform/graphics/GlyphCache.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <ft2build.h>
#include FT_FREETYPE_H

#ifndef _WIN32
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// The file: the format's name, the stamp, then one record per face, each followed by the
// checksum of its bytes. Numbers are stored as this machine holds them (the file never leaves
// it; the stamp names the program, and with it the byte order).
constexpr char Magic[] = "pakkorin glyphs 1\n";
// The terminating NUL is left out, so the file holds only the visible characters and the newline.
constexpr size_t MagicSize = sizeof(Magic) - 1;
// Defaults builds the cache file's name from this prefix, and Save uses it to recognise the
// sibling files it may delete.
constexpr const char* FilePrefix = "glyphs-";
// Cache files of other programs (or earlier builds at other places) kept beside this one.
constexpr size_t MaxFiles = 8;

// The length is mixed into the seed, so inputs with the same bytes but different lengths differ.
// Whole 8-byte words are folded in one at a time, and a tail of 1 to 7 bytes is zero-padded into
// one last word. For n = 11, one word is taken at i = 0 and the 3 remaining bytes form the tail.
// An empty input still goes through the final mixing.
std::uint64_t Checksum(const std::uint8_t* p, size_t n)
{
    std::uint64_t h = 0x243F6A8885A308D3ull ^ n;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    std::uint64_t tail = 0;
    if (i < n)
        std::memcpy(&tail, p + i, n - i);
    h = (h ^ tail) * 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 29;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
    return h;
}

std::uint64_t Checksum(const std::string& s) { return Checksum(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()); }

// Appends to a vector owned by the caller, in this machine's byte layout.
class TWriter {
public:
    explicit TWriter(std::vector<std::uint8_t>& out)
        : FOut(out)
    {
    }
    // Copies the raw object bytes of v, so it is only meant for plain numeric types.
    template <typename T> void Put(T v)
    {
        const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
        FOut.insert(FOut.end(), p, p + sizeof v);
    }
    void Bytes(const void* p, size_t n)
    {
        const auto* b = static_cast<const std::uint8_t*>(p);
        FOut.insert(FOut.end(), b, b + n);
    }
    void Text(const std::string& s)
    {
        Put(static_cast<std::uint32_t>(s.size()));
        Bytes(s.data(), s.size());
    }

private:
    std::vector<std::uint8_t>& FOut;
};

// Reads from a byte range; every read past its end fails, and stays failed.
class TReader {
public:
    TReader(const std::uint8_t* p, size_t n)
        : FAt(p)
        , FEnd(p + n)
    {
    }
    template <typename T> bool Get(T& v)
    {
        // The check uses the bytes still left rather than pointer arithmetic past the end. After
        // Fail, both pointers are null, so the bytes left are 0 and every later read fails.
        if (static_cast<size_t>(FEnd - FAt) < sizeof v)
            return Fail();
        std::memcpy(&v, FAt, sizeof v);
        FAt += sizeof v;
        return true;
    }
    bool Int(int& v)
    {
        std::int32_t i = 0;
        if (!Get(i))
            return false;
        v = i;
        return true;
    }
    // Returns a pointer into the caller's buffer without copying; it stays valid only while that
    // buffer lives.
    const std::uint8_t* Take(size_t n)
    {
        if (static_cast<size_t>(FEnd - FAt) < n) {
            Fail();
            return nullptr;
        }
        const std::uint8_t* p = FAt;
        FAt += n;
        return p;
    }
    // A length larger than the bytes left fails before anything is allocated.
    bool Text(std::string& s)
    {
        std::uint32_t n = 0;
        if (!Get(n))
            return false;
        const std::uint8_t* p = Take(n);
        if (!p)
            return false;
        s.assign(reinterpret_cast<const char*>(p), n);
        return true;
    }
    // Also true after a failure (both pointers are null), so callers must check every read's
    // result before relying on this.
    bool AtEnd() const { return FAt == FEnd; }
    size_t Left() const { return static_cast<size_t>(FEnd - FAt); }

private:
    bool Fail()
    {
        FAt = FEnd = nullptr;
        return false;
    }
    const std::uint8_t* FAt;
    const std::uint8_t* FEnd;
};

// A match that carries its bytes in memory (Data) never matches, because kept faces are known only
// by file.
bool SameMatch(const TKeptFace& face, const TFontEngine::TMatch& match)
{
    return !match.Data && face.File == match.File && face.Index == match.Index && face.SyntheticBold == match.SyntheticBold
        && face.SyntheticItalic == match.SyntheticItalic;
}

// The field order must be exactly the order Parse reads in. The flags hold bold in bit 1 and
// italic in bit 2. Each glyph's coverage is Width times Rows bytes. Save appends the checksum
// afterwards.
void WriteRecord(std::vector<std::uint8_t>& out, const std::string& key, const TKeptFace& f)
{
    TWriter w(out);
    w.Text(key);
    w.Text(f.File);
    w.Put(static_cast<std::int32_t>(f.Index));
    w.Put(static_cast<std::uint8_t>((f.SyntheticBold ? 1 : 0) | (f.SyntheticItalic ? 2 : 0)));
    w.Put(f.FileTime);
    w.Put(f.FileSize);
    const TTextMetrics& m = f.Metrics;
    for (int v : { f.Em, f.BoldStrength, m.Height, m.Ascent, m.Descent, m.InternalLeading, m.ExternalLeading, m.AveCharWidth,
             m.MaxCharWidth, f.Underline.Offset, f.Underline.Thickness, f.StrikeOut.Offset, f.StrikeOut.Thickness })
        w.Put(static_cast<std::int32_t>(v));
    w.Put(static_cast<std::uint32_t>(f.Glyphs.size()));
    for (const auto& [c, g] : f.Glyphs) {
        w.Put(static_cast<std::uint32_t>(c));
        for (int v : { g.Advance, g.Left, g.Top, g.Width, g.Rows })
            w.Put(static_cast<std::int32_t>(v));
        w.Bytes(g.Coverage.data(), g.Coverage.size());
    }
}

#ifndef _WIN32
// Appends a line of the form "path size sec.nsec dev:ino", for example "/lib/x.so 4096 10.5 3:7",
// or "path -" when stat fails. A replaced or rebuilt file therefore changes the stamp.
void AddFile(std::string& stamp, const char* path)
{
    struct stat st;
    stamp += '\n';
    stamp += path;
    if (stat(path, &st) != 0) {
        stamp += " -";
        return;
    }
    stamp += ' ' + std::to_string(static_cast<long long>(st.st_size)) + ' ' + std::to_string(static_cast<long long>(st.st_mtim.tv_sec))
        + '.' + std::to_string(static_cast<long long>(st.st_mtim.tv_nsec)) + ' ' + std::to_string(static_cast<unsigned long long>(st.st_dev))
        + ':' + std::to_string(static_cast<unsigned long long>(st.st_ino));
}

// Returning 0 tells dl_iterate_phdr to go on to the next loaded object.
int AddLoadedObject(dl_phdr_info* info, size_t, void* data)
{
    // The program itself comes with an empty name, the kernel's helper without a path.
    if (info->dlpi_name && info->dlpi_name[0] == '/')
        AddFile(*static_cast<std::string*>(data), info->dlpi_name);
    return 0;
}
#endif

} // namespace

// The outputs are written only on success. The time is a count of the file clock's ticks and is
// only ever compared with values taken the same way.
bool FaceFileState(const std::string& path, std::int64_t& time, std::int64_t& size)
{
    std::error_code e;
    auto when = fs::last_write_time(path, e);
    if (e)
        return false;
    auto bytes = fs::file_size(path, e);
    if (e)
        return false;
    time = static_cast<std::int64_t>(when.time_since_epoch().count());
    size = static_cast<std::int64_t>(bytes);
    return true;
}

TGlyphCache::TGlyphCache(std::string path, std::string stamp)
    : FPath(std::move(path))
    , FStamp(std::move(stamp))
{
    // Any failure in Load leaves the cache empty rather than throwing.
    Load();
}

bool TGlyphCache::Defaults(std::string& path, std::string& stamp)
{
#ifdef _WIN32
    // The Windows build hands FreeType the faces' bytes, which are not kept.
    (void)path;
    (void)stamp;
    return false;
#else
    char exe[4096];
    // readlink does not terminate its result, so one byte is kept free for the NUL written below.
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return false;
    exe[n] = 0;

    const char* cache = std::getenv("XDG_CACHE_HOME");
    std::string base;
    // A relative XDG_CACHE_HOME is ignored and HOME is used instead.
    if (cache && cache[0] == '/') {
        base = cache;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home)
            return false;
        base = std::string(home) + "/.cache";
    }
    char name[32];
    // 7 prefix characters plus 16 hex digits plus the NUL fit in 32 bytes. Each program path gets
    // its own file.
    std::snprintf(name, sizeof name, "%s%016llx", FilePrefix, static_cast<unsigned long long>(Checksum(std::string(exe))));
    path = base + "/pakkorin/" + name;

    // What the pixels come from: the program's own code (the program file; the graphics code is
    // linked into it), FreeType and every other library loaded beside it, FreeType's settings.
    stamp.assign(Magic, MagicSize);
    // The stamp begins with the format's Magic, so a change of format also changes the stamp.
    stamp += "freetype " + std::to_string(FREETYPE_MAJOR) + '.' + std::to_string(FREETYPE_MINOR) + '.' + std::to_string(FREETYPE_PATCH);
    const char* properties = std::getenv("FREETYPE_PROPERTIES");
    stamp += properties ? "\nFREETYPE_PROPERTIES=" + std::string(properties) : std::string("\nFREETYPE_PROPERTIES unset");
    AddFile(stamp, exe);
    dl_iterate_phdr(AddLoadedObject, &stamp);
    return true;
#endif
}

void TGlyphCache::Load()
{
    // Only a regular file is read: opening a FIFO put in its place would wait for a writer.
    std::error_code e;
    if (!Enabled() || !fs::is_regular_file(FPath, e))
        return;
    std::FILE* file = std::fopen(FPath.c_str(), "rb");
    if (!file)
        return;
    // A file larger than the bound was not written by this program.
    std::vector<std::uint8_t> bytes;
    // ftell's failure and an empty file both end the load here.
    long length = std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : -1;
    bool read = length > 0 && static_cast<unsigned long>(length) <= MaxFileBytes && std::fseek(file, 0, SEEK_SET) == 0;
    if (read) {
        bytes.resize(static_cast<size_t>(length));
        read = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    std::fclose(file);
    if (!read)
        return;

    TReader in(bytes.data(), bytes.size());
    const std::uint8_t* magic = in.Take(MagicSize);
    std::string stamp;
    std::uint64_t stampSum = 0;
    std::uint32_t count = 0;
    // The magic, the stamp text and its checksum, equality with this run's stamp and the face
    // bound must all pass, or nothing is kept.
    if (!magic || std::memcmp(magic, Magic, MagicSize) != 0 || !in.Text(stamp) || !in.Get(stampSum) || stamp != FStamp
        || stampSum != Checksum(stamp) || !in.Get(count) || count > MaxFaces)
        return;
    // The entries are built aside and moved in only once the whole file has been read, so a file
    // cut short yields no faces at all.
    std::map<std::string, TEntry> entries;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t size = 0;
        if (!in.Get(size))
            return;
        const std::uint8_t* record = in.Take(size);
        std::uint64_t sum = 0;
        if (!record || !in.Get(sum))
            return;
        // The key leads the record; the rest is checked against the sum when the face is used.
        TReader head(record, size);
        std::string key;
        if (!head.Text(key))
            return;
        // A duplicate key replaces the earlier record and takes the later position.
        TEntry& entry = entries[key];
        entry.FileOrder = i;
        entry.Record.assign(record, record + size);
        // The sum is appended to the record, which is the shape Parse expects and Save writes back
        // unchanged.
        entry.Record.resize(size + sizeof sum);
        std::memcpy(entry.Record.data() + size, &sum, sizeof sum);
    }
    if (!in.AtEnd())
        return;
    FEntries = std::move(entries);
}

// Reads the fields in WriteRecord's order; the key is read only to skip it.
bool TGlyphCache::Parse(const std::vector<std::uint8_t>& bytes, TKeptFace& f)
{
    std::uint64_t sum = 0;
    if (bytes.size() < sizeof sum)
        return false;
    size_t size = bytes.size() - sizeof sum;
    std::memcpy(&sum, bytes.data() + size, sizeof sum);
    if (sum != Checksum(bytes.data(), size))
        return false;
    TReader in(bytes.data(), size);
    std::string key;
    std::uint8_t flags = 0;
    if (!in.Text(key) || !in.Text(f.File) || !in.Int(f.Index) || !in.Get(flags) || !in.Get(f.FileTime) || !in.Get(f.FileSize))
        return false;
    f.SyntheticBold = (flags & 1) != 0;
    f.SyntheticItalic = (flags & 2) != 0;
    TTextMetrics& m = f.Metrics;
    for (int* v : { &f.Em, &f.BoldStrength, &m.Height, &m.Ascent, &m.Descent, &m.InternalLeading, &m.ExternalLeading, &m.AveCharWidth,
             &m.MaxCharWidth, &f.Underline.Offset, &f.Underline.Thickness, &f.StrikeOut.Offset, &f.StrikeOut.Thickness })
        if (!in.Int(*v))
            return false;
    std::uint32_t count = 0;
    if (!in.Get(count) || count > MaxGlyphsPerFace)
        return false;
    f.Glyphs.clear();
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t c = 0;
        TFontEngine::TGlyph g;
        if (!in.Get(c) || !in.Int(g.Advance) || !in.Int(g.Left) || !in.Int(g.Top) || !in.Int(g.Width) || !in.Int(g.Rows))
            return false;
        // The area is checked in 64 bits before the size_t multiply. For example, 128 by 128 is
        // exactly 16384 bytes and is accepted, while 129 by 128 is refused.
        if (g.Width < 0 || g.Rows < 0 || (g.Width == 0) != (g.Rows == 0)
            || static_cast<std::uint64_t>(g.Width) * static_cast<std::uint64_t>(g.Rows) > MaxGlyphBytes)
            return false;
        size_t n = static_cast<size_t>(g.Width) * static_cast<size_t>(g.Rows);
        const std::uint8_t* p = in.Take(n);
        if (!p)
            return false;
        g.Coverage.assign(p, p + n);
        f.Glyphs.emplace(static_cast<char32_t>(c), std::move(g));
    }
    return in.AtEnd() && f.Em > 0;
}

const TKeptFace* TGlyphCache::Find(const std::string& key, const TFontEngine::TMatch& match)
{
    auto it = FEntries.find(key);
    if (it == FEntries.end())
        return nullptr;
    TEntry& entry = it->second;
    if (!entry.Parsed) {
        if (!Parse(entry.Record, entry.Face)) {
            // A damaged record is dropped, so it is neither parsed again nor written back.
            FEntries.erase(it);
            return nullptr;
        }
        entry.Parsed = true;
        // Save rewrites a parsed face from Face, so the raw bytes are no longer needed.
        entry.Record.clear();
        entry.Record.shrink_to_fit();
    }
    std::int64_t time = 0, size = 0;
    // On a mismatch the entry stays, and a later Keep under the same key replaces it.
    if (!SameMatch(entry.Face, match) || !FaceFileState(match.File, time, size) || time != entry.Face.FileTime || size != entry.Face.FileSize)
        return nullptr;
    // A nonzero LastUse marks the face as used in this run, which puts it first in Save and lets
    // KeepGlyph add to it.
    entry.LastUse = ++FUses;
    return &entry.Face;
}

void TGlyphCache::Keep(const std::string& key, const TFontEngine::TMatch& match, const TKeptFace& face)
{
    if (!Enabled() || match.Data || match.File.empty())
        return;
    TEntry entry;
    entry.Parsed = true;
    entry.Face = face;
    entry.Face.File = match.File;
    entry.Face.Index = match.Index;
    entry.Face.SyntheticBold = match.SyntheticBold;
    entry.Face.SyntheticItalic = match.SyntheticItalic;
    // Erasing the key keeps an older face for it from surviving when the current file cannot be
    // looked at.
    if (!FaceFileState(match.File, entry.Face.FileTime, entry.Face.FileSize)) {
        FEntries.erase(key);
        return;
    }
    entry.LastUse = ++FUses;
    // Replacing the entry invalidates any pointer Find returned for this key.
    FEntries[key] = std::move(entry);
    FDirty = true;
}

void TGlyphCache::KeepGlyph(const std::string& key, char32_t c, const TFontEngine::TGlyph& glyph)
{
    auto it = FEntries.find(key);
    // Glyphs are added only to faces that were checked against their file or newly kept in this
    // run.
    if (it == FEntries.end() || !it->second.Parsed || it->second.LastUse == 0)
        return;
    TKeptFace& face = it->second.Face;
    // The coverage must be exactly Width times Rows bytes, which is the amount Parse reads back.
    if (face.Glyphs.size() >= MaxGlyphsPerFace || glyph.Coverage.size() > MaxGlyphBytes
        || glyph.Coverage.size() != static_cast<size_t>(glyph.Width) * static_cast<size_t>(glyph.Rows))
        return;
    // An existing glyph for c is kept; emplace does not overwrite it.
    if (face.Glyphs.emplace(c, glyph).second)
        FDirty = true;
}

void TGlyphCache::Save()
{
    if (!Enabled() || !FDirty)
        return;
    // The flag is cleared before writing, so a failed write is not attempted again unless
    // something new is kept.
    FDirty = false;

    // The faces used in this run first, the latest first, then those of earlier runs, as long as
    // the bounds allow.
    std::vector<std::pair<const std::string*, TEntry*>> order;
    for (auto& [key, entry] : FEntries)
        order.emplace_back(&key, &entry);
    // Used faces come in order of last use, newest first. Faces not used in this run (LastUse 0)
    // follow in their order in the file read. FUses only grows, so two used faces never tie.
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        if (a.second->LastUse != b.second->LastUse)
            return a.second->LastUse > b.second->LastUse;
        return a.second->FileOrder < b.second->FileOrder;
    });

    std::vector<std::uint8_t> out(Magic, Magic + MagicSize);
    TWriter w(out);
    w.Text(FStamp);
    w.Put(Checksum(FStamp));
    // The count is patched after the loop, since records may be skipped.
    const size_t countAt = out.size();
    w.Put(std::uint32_t { 0 });
    std::uint32_t count = 0;
    std::vector<std::uint8_t> record;
    for (const auto& [key, entry] : order) {
        if (count >= MaxFaces)
            break;
        record.clear();
        if (entry->Parsed) {
            WriteRecord(record, *key, entry->Face);
            std::uint64_t sum = Checksum(record.data(), record.size());
            TWriter(record).Put(sum);
        } else {
            record = entry->Record; // as read, with its sum
        }
        // A record that does not fit is skipped, but smaller ones after it may still go in. The
        // bound includes the 4-byte length.
        if (out.size() + sizeof(std::uint32_t) + record.size() > MaxFileBytes)
            continue;
        // The length leaves out the trailing 8-byte sum, matching Load, which takes the record and
        // then reads the sum.
        w.Put(static_cast<std::uint32_t>(record.size() - sizeof(std::uint64_t)));
        w.Bytes(record.data(), record.size());
        ++count;
    }
    std::memcpy(out.data() + countAt, &count, sizeof count);

    std::error_code e;
    fs::path target(FPath);
    // An error here is not checked; fopen below then fails and the save is dropped.
    fs::create_directories(target.parent_path(), e);
    // Written aside under a name of this process, then put in place in one step.
    fs::path aside = target;
#ifdef _WIN32
    aside += ".new";
#else
    // The process id keeps two processes saving at once from writing into one aside file.
    aside += ".new." + std::to_string(static_cast<long long>(getpid()));
#endif
    std::FILE* file = std::fopen(aside.string().c_str(), "wb");
    if (!file)
        return;
    bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    written = std::fclose(file) == 0 && written;
    if (!written) {
        fs::remove(aside, e);
        return;
    }
    fs::rename(aside, target, e);
    if (e) {
        fs::remove(aside, e);
        return;
    }

    // The files of programs no longer run go, the oldest first.
    std::vector<std::pair<fs::file_time_type, fs::path>> others;
    for (fs::directory_iterator it(target.parent_path(), e), end; !e && it != end; it.increment(e)) {
        std::string name = it->path().filename().string();
        std::error_code k;
        // A separate error code keeps a failure on one entry from ending the scan.
        if (name.rfind(FilePrefix, 0) == 0 && it->path() != target && it->is_regular_file(k))
            others.emplace_back(it->last_write_time(k), it->path());
    }
    // With 10 other files, i runs over 0, 1 and 2, so the three oldest go and 7 remain beside this
    // program's file.
    if (others.size() >= MaxFiles) {
        std::sort(others.begin(), others.end());
        for (size_t i = 0; i + MaxFiles <= others.size(); ++i)
            fs::remove(others[i].second, e);
    }
}
