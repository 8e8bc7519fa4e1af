// Files on Windows: names cross into the system as UTF-16, devices and folders are never files,
// and a save replaces the old file only once the new one is complete.

#include "platform/base/CodePage.h"
#include "platform/base/Exception.h"
#include "platform/base/FileSystem.h"
#include "platform/base/WideText.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace {

class FileSystemTest : public testing::Test {
protected:
    // Paths are the program's UTF-8 byte strings; the test reaches the files through wide paths,
    // as the system holds them.
    std::string Path(const std::string& name) const { return FFolder.Path + "\\" + name; }
    // The program's bytes are converted to UTF-16 here, so that the library opens exactly the name
    // the program used rather than interpreting the bytes itself.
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
// A character beyond the BMP takes four UTF-8 bytes and two UTF-16 units, so a conversion that
// assumes one unit per character fails on it.
const std::string MixedName = "고양이 \xF0\x9F\x90\x88.jpg";

// The names in a folder given with the verbatim prefix, and the removal of such a tree, through
// the system itself (the C++ library's own walk does not take the prefix).
std::set<std::string> LongFolderEntries(const std::wstring& folder)
{
    std::set<std::string> names;
    WIN32_FIND_DATAW found;
    // An invalid handle, such as for a missing folder, gives an empty set.
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
            names.insert(WideToActive(name));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

// Depth first, because RemoveDirectoryW takes only empty folders; each failure is ignored and the
// walk goes on.
void RemoveLongTree(const std::wstring& folder)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = found.cFileName;
            if (name == L"." || name == L"..")
                continue;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveLongTree(folder + L"\\" + name);
            else
                DeleteFileW((folder + L"\\" + name).c_str());
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(folder.c_str());
}

} // namespace

TEST_F(FileSystemTest, OnlyRegularFilesExistWhateverTheirName)
{
    // The fixture does not set the code page, so this test needs UTF-8 to be already active for
    // its literal names to be the program's bytes.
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
    // Nine bytes is one below the file's ten, so the limit is exceeded.
    EXPECT_THROW(ReadFileBytes(file, 9), EInvalidGraphic);
    EXPECT_TRUE(ReadFileBytes(MakeFile("empty.jpg", ""), 0).empty());

    std::string big(200000, 'x');
    big[123456] = 'y';
    EXPECT_EQ(ReadFileBytes(MakeFile("big.jpg", big), big.size()), Bytes(big));

    std::filesystem::create_directory(Wide(Path("pics")));
    // A missing file, a folder and the NUL device each raise EFOpenError.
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
    // Replaces a file under a Japanese name and makes a new one under the mixed name; the listing
    // shows that both names round-trip and that no temporary is left.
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
    // The same failures as on POSIX except the FIFO, each of which must raise EFCreateError.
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

TEST_F(FileSystemTest, NamesBeyondTheSystemsOldLengthLimitWork)
{
    // A picture deep enough in folders that its full name is far beyond the system's old limit of
    // 260 characters, one of the folders Japanese, as a person's photo collection may be.
    std::string folder = FFolder.Path;
    // Six folders of 40 letters, 'a' to 'f', add 246 characters before the Japanese folder and the
    // file name.
    for (char c = 'a'; c < 'g'; ++c)
        folder += "\\" + std::string(40, c);
    folder += "\\写真のフォルダ";
    // With the verbatim prefix the library hands the long name to the system unchanged, so the
    // folders can be made before the code under test runs.
    const std::filesystem::path wideFolder(L"\\\\?\\" + ActiveToWide(folder));
    ASSERT_TRUE(std::filesystem::create_directories(wideFolder));
    const std::string picture = folder + "\\cat.jpg";
    const std::string stamp = folder + "\\パッコパンチ ～ cat.jpg";
    // The size counts UTF-8 bytes.
    ASSERT_GT(picture.size(), 300u);

    WriteFileAtomically(picture, Bytes("picture"));
    EXPECT_TRUE(FileExists(picture));
    // The trailing blank is tolerated on a long name too.
    EXPECT_TRUE(FileExists(picture + " "));
    EXPECT_EQ(FileSize(picture), 7);
    EXPECT_EQ(ReadFileBytes(picture, 100), Bytes("picture"));
    std::string slashes = picture;
    // With forward slashes, the separators must be converted for a long name to be opened.
    std::replace(slashes.begin(), slashes.end(), '\\', '/');
    EXPECT_EQ(ReadFileBytes(slashes, 100), Bytes("picture"));
    // The dot and dot-dot components must be resolved to reach the same file.
    EXPECT_EQ(ReadFileBytes(folder + "\\..\\写真のフォルダ\\.\\cat.jpg", 100), Bytes("picture"));

    WriteFileAtomically(stamp, Bytes("stamp"));
    WriteFileAtomically(stamp, Bytes("stamp again"));
    EXPECT_EQ(ReadFileBytes(stamp, 100), Bytes("stamp again"));
    // OpenFile gives null when the file cannot be opened, which the else branch reports.
    if (std::FILE* trace = OpenFile(folder + "\\trace.txt", "wb")) {
        std::fputs("line\n", trace);
        std::fclose(trace);
    } else {
        ADD_FAILURE() << "the trace could not be opened";
    }
    EXPECT_EQ(FileSize(folder + "\\trace.txt"), 5);
    EXPECT_FALSE(FileExists(folder + "\\missing.jpg"));
    EXPECT_THROW(WriteFileAtomically(folder + "\\missing\\out.jpg", Bytes("x")), EFCreateError);

    EXPECT_EQ(LongFolderEntries(wideFolder.wstring()), (std::set<std::string> { "cat.jpg", "パッコパンチ ～ cat.jpg", "trace.txt" }));
    // Removes the whole deep tree from the first of the long folders, through verbatim names.
    RemoveLongTree(L"\\\\?\\" + ActiveToWide(FFolder.Path + "\\" + std::string(40, 'a')));
}

TEST(SystemFileName, LongNamesGoFullAndCleanBehindTheVerbatimPrefix)
{
    // 3 + 120 + 1 + 120 = 244 characters, so deep plus the cat.jpg file name makes 252, and that
    // is already prefixed.
    const std::string deep = "C:\\" + std::string(120, 'a') + "\\" + std::string(120, 'b');
    const std::wstring wideDeep = ActiveToWide(deep);
    const struct {
        std::string Name;
        std::wstring Expected;
    } cases[] = {
        { "C:\\pics\\cat.jpg", L"C:\\pics\\cat.jpg" }, // short names stay as they are
        { "pics/../cat.jpg", L"pics/../cat.jpg" },
        { deep + "\\cat.jpg", L"\\\\?\\" + wideDeep + L"\\cat.jpg" },
        { "C:/" + std::string(120, 'a') + "/" + std::string(120, 'b') + "/x/../cat.jpg", L"\\\\?\\" + wideDeep + L"\\cat.jpg" },
        { deep + "\\.\\写真.jpg", L"\\\\?\\" + wideDeep + L"\\写真.jpg" },
        { "\\\\server\\share\\" + std::string(250, 'c'), L"\\\\?\\UNC\\server\\share\\" + std::wstring(250, L'c') },
        { "\\\\?\\" + deep + "\\..\\cat.jpg", L"\\\\?\\" + wideDeep + L"\\..\\cat.jpg" }, // verbatim already
    };
    for (const auto& c : cases)
        EXPECT_EQ(SystemFileName(c.Name), c.Expected) << c.Name;
    // A long relative name is taken from the current folder.
    std::wstring relative = SystemFileName(std::string(270, 'r'));
    EXPECT_EQ(relative.rfind(L"\\\\?\\", 0), 0u);
    EXPECT_EQ(relative.substr(relative.size() - 271), L"\\" + std::wstring(270, L'r'));
}
