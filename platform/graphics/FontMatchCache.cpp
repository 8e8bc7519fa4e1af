/*
 * Keeps the font lookup's answers in a text file of one header line, one stamp line and one line
 * per request key. Loading runs in the constructor and fills the entries only when every line
 * parses. Store records the face file's modification time and size beside each answer and rewrites
 * the whole file. Find returns an answer only while those still match. The stamp lists environment
 * variables and the modification times of configuration and font paths, so any change to them
 * discards the file.
 */
#include "platform/graphics/FontMatchCache.h"

#include "platform/graphics/GlyphCache.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* Header = "pakkorin font matches 1";

// Each byte becomes two lowercase digits after a leading 'x', so "ab" gives "x6162" and "" gives
// "x". Keys, paths and family names with spaces or nothing in them still read back as one word
// with >>.
std::string Hex(const std::string& s)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(s.size() * 2 + 1);
    out += 'x'; // never an empty word
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::optional<std::string> Unhex(const std::string& s)
{
    // The size must be odd, an 'x' plus digit pairs, and uppercase digits are refused. "x6162"
    // (size 5) gives back "ab"; "x616" fails.
    if (s.empty() || s[0] != 'x' || s.size() % 2 != 1)
        return std::nullopt;
    auto value = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    std::string out;
    for (size_t i = 1; i < s.size(); i += 2) {
        int hi = value(s[i]), lo = value(s[i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
    }
    return out;
}

std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

void AddPath(std::string& stamp, const std::string& path)
{
    std::error_code e;
    // A path that cannot be read shows as "-", so a path appearing or vanishing changes the stamp
    // as well as its time changing.
    auto when = fs::last_write_time(path, e);
    stamp += '\n';
    stamp += path;
    stamp += ' ';
    stamp += e ? std::string("-") : std::to_string(static_cast<long long>(when.time_since_epoch().count()));
}

// A folder of fonts and the folders right inside it (where font packages put their own folders).
void AddFontFolder(std::string& stamp, const std::string& path)
{
    AddPath(stamp, path);
    std::error_code e;
    std::vector<std::string> inside;
    // An error ends the listing quietly. Only folders directly inside are taken, and they are
    // sorted below so the listing order cannot change the stamp.
    for (fs::directory_iterator it(path, e), end; !e && it != end; it.increment(e)) {
        std::error_code k;
        if (it->is_directory(k))
            inside.push_back(it->path().string());
    }
    std::sort(inside.begin(), inside.end());
    for (const std::string& p : inside)
        AddPath(stamp, p);
}

} // namespace

TFontMatchCache::TFontMatchCache(std::string path, std::string stamp)
    : FPath(std::move(path))
    , FStamp(std::move(stamp))
{
    Load();
}

std::string TFontMatchCache::DefaultPath()
{
    // XDG_CACHE_HOME counts only when absolute. Without HOME the path is empty, which keeps
    // answers in memory only.
    std::string base = Env("XDG_CACHE_HOME");
    if (base.empty() || base[0] != '/') {
        std::string home = Env("HOME");
        if (home.empty())
            return "";
        base = home + "/.cache";
    }
    return base + "/pakkorin/font-matches";
}

std::string TFontMatchCache::ConfigurationStamp()
{
    std::string stamp = Header;
    // A variable set to "" shows as "NAME=" and an unset one as "NAME unset", so the two give
    // different stamps.
    for (const char* name : { "FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "FC_LANG", "LANG", "LANGUAGE", "LC_ALL",
             "LC_CTYPE", "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" }) {
        stamp += '\n';
        stamp += name;
        const char* v = std::getenv(name);
        stamp += v ? "=" + std::string(v) : std::string(" unset");
    }
    const std::string home = Env("HOME");
    // An empty variable falls back to the folder under HOME, the same as an unset one.
    const std::string config = !Env("XDG_CONFIG_HOME").empty() ? Env("XDG_CONFIG_HOME") : home + "/.config";
    const std::string data = !Env("XDG_DATA_HOME").empty() ? Env("XDG_DATA_HOME") : home + "/.local/share";
    const std::string cache = !Env("XDG_CACHE_HOME").empty() ? Env("XDG_CACHE_HOME") : home + "/.cache";
    if (!Env("FONTCONFIG_FILE").empty())
        AddPath(stamp, Env("FONTCONFIG_FILE"));
    // FONTCONFIG_PATH is split at ':', and empty pieces are skipped.
    std::stringstream folders(Env("FONTCONFIG_PATH"));
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty())
            AddPath(stamp, folder);
    for (const std::string& p : { std::string("/etc/fonts"), std::string("/etc/fonts/fonts.conf"), std::string("/etc/fonts/conf.d"),
             std::string("/etc/fonts/local.conf"), config + "/fontconfig", config + "/fontconfig/fonts.conf",
             config + "/fontconfig/conf.d", home + "/.fonts.conf", home + "/.fonts.conf.d", std::string("/var/cache/fontconfig"),
             cache + "/fontconfig", home + "/.fontconfig" })
        AddPath(stamp, p);
    for (const std::string& p : { std::string("/usr/share/fonts"), std::string("/usr/local/share/fonts"), data + "/fonts", home + "/.fonts" })
        AddFontFolder(stamp, p);
    return stamp;
}

std::optional<TFontMatchRecord> TFontMatchCache::Find(const std::string& key) const
{
    auto it = FEntries.find(key);
    if (it == FEntries.end())
        return std::nullopt;
    const TEntry& entry = it->second;
    // A kept "no face found" answer has no file to check and is returned as it is.
    if (!entry.Record.File.empty()) {
        std::int64_t time = 0, size = 0;
        // A face file that can no longer be looked at counts as changed.
        if (!FaceFileState(entry.Record.File, time, size) || time != entry.FileTime || size != entry.FileSize)
            return std::nullopt;
    }
    return entry.Record;
}

void TFontMatchCache::Store(const std::string& key, const TFontMatchRecord& record)
{
    TEntry entry;
    entry.Record = record;
    // An earlier answer for the key is dropped from memory and the file is not rewritten.
    if (!record.File.empty() && !FaceFileState(record.File, entry.FileTime, entry.FileSize)) {
        // A face file that cannot be looked at now is not worth remembering.
        FEntries.erase(key);
        return;
    }
    FEntries[key] = entry;
    // Every stored answer rewrites the whole file.
    Save();
}

void TFontMatchCache::Load()
{
    // Only a regular file is read: opening a FIFO put in its place would wait for a writer.
    std::error_code e;
    if (FPath.empty() || !fs::is_regular_file(FPath, e))
        return;
    std::ifstream in(FPath, std::ios::binary);
    std::string line;
    // A different header means another format, so nothing is loaded.
    if (!in || !std::getline(in, line) || line != Header)
        return;
    // The stamp line must equal the hex of the current stamp exactly. Otherwise every entry is
    // discarded.
    if (!std::getline(in, line) || line != "stamp " + Hex(FStamp))
        return;
    std::map<std::string, TEntry> entries;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key, file, family, flags;
        TEntry entry;
        // Seven words per line. The flags word must be exactly three characters, where '1' means
        // true and any other character means false.
        if (!(words >> key >> file >> entry.Record.Index >> family >> flags >> entry.FileTime >> entry.FileSize) || flags.size() != 3)
            return; // malformed: nothing of it is trusted
        auto k = Unhex(key), f = Unhex(file), n = Unhex(family);
        if (!k || !f || !n)
            return;
        entry.Record.File = *f;
        entry.Record.Family = *n;
        entry.Record.CoversJapanese = flags[0] == '1';
        entry.Record.SyntheticBold = flags[1] == '1';
        entry.Record.SyntheticItalic = flags[2] == '1';
        entries[*k] = entry;
    }
    // Entries are put in place only after every line has parsed, so a bad line anywhere leaves the
    // cache empty.
    FEntries = std::move(entries);
}

void TFontMatchCache::Save() const
{
    if (FPath.empty())
        return;
    std::error_code e;
    fs::path target(FPath);
    fs::create_directories(target.parent_path(), e);
    // Written aside under a name of this process, then put in place in one step.
    fs::path aside = target;
    // The process id in the name keeps two runs from writing the same aside file.
    aside += ".new." + std::to_string(static_cast<long long>(getpid()));
    {
        std::ofstream out(aside, std::ios::binary | std::ios::trunc);
        if (!out)
            return;
        out << Header << '\n' << "stamp " << Hex(FStamp) << '\n';
        for (const auto& [key, entry] : FEntries) {
            const TFontMatchRecord& r = entry.Record;
            out << Hex(key) << ' ' << Hex(r.File) << ' ' << r.Index << ' ' << Hex(r.Family) << ' ' << (r.CoversJapanese ? '1' : '0')
                << (r.SyntheticBold ? '1' : '0') << (r.SyntheticItalic ? '1' : '0') << ' ' << entry.FileTime << ' ' << entry.FileSize
                << '\n';
        }
        out.flush();
        // After a failed write the partial aside file is removed, and the previous cache file
        // stays as it was.
        if (!out) {
            out.close();
            fs::remove(aside, e);
            return;
        }
    }
    // The rename replaces the target in one step. If it fails, the aside file is removed.
    fs::rename(aside, target, e);
    if (e)
        fs::remove(aside, e);
}
