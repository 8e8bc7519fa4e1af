// Files on Windows: names cross into the system as UTF-16, devices and folders are never files,
// and a save replaces the old file only once the new one is complete.

#include "platform/base/CodePage.h"
#include "platform/base/Exception.h"
#include "platform/base/FileSystem.h"
#include "platform/base/WideText.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace {

class FileSystemTest : public testing::Test {
protected:
    // Paths are the program's UTF-8 byte strings; the test reaches the files through wide paths,
    // as the system holds them.
    std::string Path(const std::string& name) const { return FFolder.Path + "\\" + name; }
    static std::filesystem::path Wide(const std::string& path) { return std::filesystem::path(ActiveToWide(path)); }
    std::string MakeFile(const std::string& name, const std::string& content) const
    {
        std::ofstream(Wide(Path(name)), std::ios::binary) << content;
        return Path(name);
    }
    static std::string Content(const std::string& path)
    {
        std::ifstream in(Wide(path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::set<std::string> Entries() const
    {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(Wide(FFolder.Path)))
            names.insert(WideToActive(e.path().filename().wstring()));
        return names;
    }
    static std::vector<std::uint8_t> Bytes(const std::string& s) { return { s.begin(), s.end() }; }

    TTempFolder FFolder { "pk-fs" };
};

// Names no ANSI code page holds all of: Japanese, Korean and a character beyond the BMP.
const std::string JapaneseName = "ねこの写真 ～ 表.jpg";
const std::string MixedName = "고양이 \xF0\x9F\x90\x88.jpg";

} // namespace

TEST_F(FileSystemTest, OnlyRegularFilesExistWhateverTheirName)
{
    ASSERT_EQ(ActiveCodePage(), CodePage::Utf8);
    std::string file = MakeFile("cat.jpg", "12345");
    std::string japanese = MakeFile(JapaneseName, "123");
    std::string mixed = MakeFile(MixedName, "1");
    std::filesystem::create_directory(Wide(Path("pics")));
    struct Case {
        std::string name;
        bool exists;
        std::int64_t size;
    } cases[] = {
        { file, true, 5 },
        { file + " ", true, 5 }, // the command line's trailing blank
        { japanese, true, 3 },
        { japanese + " ", true, 3 },
        { mixed, true, 1 },
        { Path("pics"), false, -1 },
        { Path("pics") + " ", false, -1 },
        { Path("missing.jpg"), false, -1 },
        { "NUL", false, -1 },
        { "CON", false, -1 },
        { "", false, -1 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileExists(c.name), c.exists) << '"' << c.name << '"';
        EXPECT_EQ(FileSize(c.name), c.size) << '"' << c.name << '"';
    }
}

TEST_F(FileSystemTest, ReadsWholeFilesWithinTheLimit)
{
    std::string file = MakeFile(JapaneseName, "0123456789");
    EXPECT_EQ(ReadFileBytes(file, 10), Bytes("0123456789"));
    EXPECT_EQ(ReadFileBytes(file + " ", 10), Bytes("0123456789"));
    EXPECT_THROW(ReadFileBytes(file, 9), EInvalidGraphic);
    EXPECT_TRUE(ReadFileBytes(MakeFile("empty.jpg", ""), 0).empty());

    std::string big(200000, 'x');
    big[123456] = 'y';
    EXPECT_EQ(ReadFileBytes(MakeFile("big.jpg", big), big.size()), Bytes(big));

    std::filesystem::create_directory(Wide(Path("pics")));
    for (const std::string& name : { Path("missing.jpg"), Path("pics"), std::string("NUL") }) {
        try {
            ReadFileBytes(name, 1 << 20);
            ADD_FAILURE() << name << " was read";
        } catch (const EFOpenError& e) {
            EXPECT_EQ(e.Message(), "ファイル " + name + " は開けません");
        }
    }
}

TEST_F(FileSystemTest, WriteReplacesAFileAndLeavesNoTemporary)
{
    std::string out = MakeFile(JapaneseName, "old content that is longer");
    WriteFileAtomically(out, Bytes("new"));
    EXPECT_EQ(Content(out), "new");
    WriteFileAtomically(Path(MixedName), Bytes("made"));
    EXPECT_EQ(Content(Path(MixedName)), "made");
    EXPECT_EQ(Entries(), (std::set<std::string> { JapaneseName, MixedName }));
}

TEST_F(FileSystemTest, FailedWriteLeavesTheOldFileAndNoTemporary)
{
    std::string old = MakeFile("out.jpg", "old");
    std::string plainFile = MakeFile("notafolder", "x");
    std::filesystem::create_directory(Wide(Path("folder.jpg")));
    const std::string targets[] = {
        Path("missing\\out.jpg"),
        plainFile + "\\out.jpg",
        Path("folder.jpg"),
        Path("folder.jpg\\"),
    };
    for (const std::string& target : targets) {
        try {
            WriteFileAtomically(target, Bytes("new"));
            ADD_FAILURE() << target << " was written";
        } catch (const EFCreateError& e) {
            EXPECT_EQ(e.Message(), "ファイル " + target + " を作成できません");
        }
    }
    EXPECT_EQ(Content(old), "old");
    EXPECT_EQ(Content(plainFile), "x");
    EXPECT_TRUE(std::filesystem::is_directory(Wide(Path("folder.jpg"))));
    EXPECT_EQ(Entries(), (std::set<std::string> { "out.jpg", "notafolder", "folder.jpg" }));
}
