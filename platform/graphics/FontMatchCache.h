#pragma once
// TFontMatchCache: the font engine's answers to font requests kept on disk between runs (internal
// to the graphics layer; FontEngine.cpp and the tests use it).
//
// Reading the system's font configuration costs more than everything else a short run does before
// its first window, and its answers rarely change. The cache keeps, per request key, the face file
// and what was found out about it, with the file's size and modification time. An entry is used
// only while its face file is unchanged, and the whole file only while the configuration stamp it
// was written under is the current one: the stamp names what the configuration is read from
// (environment, configuration files and folders, font folders and the configuration's own caches,
// with their modification times), so that installing or removing fonts or changing the
// configuration starts over. A missing, unreadable or malformed cache file is an empty cache. The
// file is replaced whole (written aside, then renamed), so runs side by side never read half of it.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

struct TFontMatchRecord {
    std::string File; // empty when no face could be found at all
    int Index = 0;
    std::string Family;
    bool CoversJapanese = false;
    bool SyntheticBold = false;
    bool SyntheticItalic = false;
};

class TFontMatchCache {
public:
    // An empty path keeps answers in memory only.
    TFontMatchCache(std::string path, std::string stamp);

    // The kept answer for a request key, when its face file is still what it was.
    std::optional<TFontMatchRecord> Find(const std::string& key) const;
    // Keeps an answer and writes the cache file anew (failures to write are ignored: the cache
    // only saves time).
    void Store(const std::string& key, const TFontMatchRecord& record);

    // The cache file of this user: $XDG_CACHE_HOME/pakkorin/font-matches, else under
    // $HOME/.cache; empty when neither is known.
    static std::string DefaultPath();
    // The current configuration stamp (see the class comment).
    static std::string ConfigurationStamp();

private:
    struct TEntry {
        TFontMatchRecord Record;
        std::int64_t FileTime = 0;
        std::int64_t FileSize = -1;
    };
    void Load();
    void Save() const;

    std::string FPath;
    std::string FStamp;
    std::map<std::string, TEntry> FEntries;
};
