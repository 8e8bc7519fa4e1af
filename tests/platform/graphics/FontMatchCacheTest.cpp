#include "platform/graphics/FontEngine.h"
#include "platform/graphics/FontMatchCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A private folder with a stand-in face file and a cache path in it.
class FontMatchCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FFolder = fs::temp_directory_path() / ("font-match-cache-" + std::to_string(getpid()) + "-"
            + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(FFolder);
        fs::create_directories(FFolder);
        FFace = (FFolder / "face.ttf").string();
        WriteFile(FFace, "face bytes");
        FCache = (FFolder / "cache" / "font-matches").string();
    }
    void TearDown() override { fs::remove_all(FFolder); }

    static void WriteFile(const std::string& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    TFontMatchRecord Record() const
    {
        TFontMatchRecord r;
        r.File = FFace;
        r.Index = 2;
        r.Family = "IPAPGothic";
        r.CoversJapanese = true;
        r.SyntheticBold = true;
        return r;
    }

    fs::path FFolder;
    std::string FFace;
    std::string FCache;
};

TEST_F(FontMatchCacheTest, AnswersComeBackInTheNextRunUnderTheSameStamp)
{
    // Keys and names carry any bytes: separators, blanks, Japanese.
    const std::string key = "\xef\xbc\xad\xef\xbc\xb3 P\x1f-12b-128\n";
    TFontMatchCache(FCache, "stamp").Store(key, Record());
    TFontMatchRecord none; // a request no face answers is remembered too
    TFontMatchCache(FCache, "stamp").Store("nothing", none);

    TFontMatchCache next(FCache, "stamp");
    std::optional<TFontMatchRecord> kept = next.Find(key);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->File, FFace);
    EXPECT_EQ(kept->Index, 2);
    EXPECT_EQ(kept->Family, "IPAPGothic");
    EXPECT_TRUE(kept->CoversJapanese);
    EXPECT_TRUE(kept->SyntheticBold);
    EXPECT_FALSE(kept->SyntheticItalic);
    ASSERT_TRUE(next.Find("nothing"));
    EXPECT_TRUE(next.Find("nothing")->File.empty());
    EXPECT_FALSE(next.Find("other"));
}

TEST_F(FontMatchCacheTest, ChangedFontsOrConfigurationStartOver)
{
    TFontMatchCache(FCache, "stamp").Store("key", Record());
    // Another configuration: nothing of the file is used.
    EXPECT_FALSE(TFontMatchCache(FCache, "other stamp").Find("key"));
    // The face file changed or went: its answer is not used.
    WriteFile(FFace, "other, longer face bytes");
    EXPECT_FALSE(TFontMatchCache(FCache, "stamp").Find("key"));
    fs::remove(FFace);
    EXPECT_FALSE(TFontMatchCache(FCache, "stamp").Find("key"));
}

TEST_F(FontMatchCacheTest, DamagedOrMissingFilesAreAnEmptyCache)
{
    EXPECT_FALSE(TFontMatchCache(FCache, "stamp").Find("key"));
    TFontMatchCache(FCache, "stamp").Store("key", Record());
    std::string whole;
    {
        std::ifstream in(FCache, std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    for (size_t cut : { size_t { 5 }, whole.size() / 2, whole.size() - 4 }) {
        WriteFile(FCache, whole.substr(0, cut));
        EXPECT_FALSE(TFontMatchCache(FCache, "stamp").Find("key")) << "cut at " << cut;
    }
    // Something other than a file in its place (a FIFO would block a plain open) is no cache.
    fs::remove(FCache);
    ASSERT_EQ(mkfifo(FCache.c_str(), 0600), 0);
    EXPECT_FALSE(TFontMatchCache(FCache, "stamp").Find("key"));
    fs::remove(FCache);
    // A cache that cannot be written still answers within the run.
    WriteFile((FFolder / "file").string(), "");
    TFontMatchCache unwritable((FFolder / "file" / "font-matches").string(), "stamp");
    unwritable.Store("key", Record());
    EXPECT_TRUE(unwritable.Find("key"));
}

TEST(FontMatchStampTest, NamesTheFontEnvironment)
{
    std::string before = TFontMatchCache::ConfigurationStamp();
    EXPECT_EQ(TFontMatchCache::ConfigurationStamp(), before);
    const char* old = std::getenv("FONTCONFIG_FILE");
    std::string saved = old ? old : "";
    setenv("FONTCONFIG_FILE", "/nonexistent/fonts.conf", 1);
    EXPECT_NE(TFontMatchCache::ConfigurationStamp(), before);
    if (old)
        setenv("FONTCONFIG_FILE", saved.c_str(), 1);
    else
        unsetenv("FONTCONFIG_FILE");
    EXPECT_EQ(TFontMatchCache::ConfigurationStamp(), before);
}

} // namespace
