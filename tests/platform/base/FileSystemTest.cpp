/*
 * Checks on POSIX that only regular files, reached directly or through symbolic links, count as
 * existing, and that one trailing blank in a name is tolerated. It also checks that reads are
 * capped by a byte limit and raise open errors in the active code page, and that atomic writes
 * replace a file while keeping its mode and any links, leaving no temporary behind when they fail.
 * Each test runs with UTF-8 active in its own folder, which SetUp makes and TearDown removes with
 * its contents before restoring the saved code set.
 */
#include "platform/base/CodePage.h"
#include "platform/base/Exception.h"
#include "platform/base/FileSystem.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A fresh folder per test, removed afterwards with whatever the test left in it.
class FileSystemTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The code set is saved before UTF-8 is forced, so TearDown also undoes a test's own
        // switch to Shift JIS.
        FSavedCodeSet = ActiveCodeSet();
        SetActiveCodePage(CodePage::Utf8);
        // mkdtemp overwrites the trailing XXXXXX in place, which is why the string's own buffer is
        // passed and then kept as the folder's name.
        std::string pattern = (std::filesystem::temp_directory_path() / "pk-fs-XXXXXX").string();
        // A failed assertion in SetUp ends the test before any case can run against an unset
        // folder.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        FDir = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        // Owner permissions come back first so that remove_all can enter a folder a test made
        // 0555; the error codes are ignored so teardown cannot throw.
        std::filesystem::permissions(FDir, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(FDir, ignored);
        SetActiveCodeSet(FSavedCodeSet);
    }

    std::string Path(const std::string& name) const { return FDir + "/" + name; }
    std::string MakeFile(const std::string& name, const std::string& content) const
    {
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete when its path is returned.
        std::ofstream(Path(name), std::ios::binary) << content;
        return Path(name);
    }
    std::string MakeFifo(const std::string& name) const
    {
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_EQ(mkfifo(Path(name).c_str(), 0600), 0);
        return Path(name);
    }
    static std::string Content(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        // Reads the bytes unchanged in binary mode; a file that cannot be opened gives an empty
        // string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Bare names, so a test can show that nothing but the expected files, such as a leftover
    // temporary, remains in the folder.
    std::set<std::string> Entries() const
    {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(FDir))
            names.insert(e.path().filename().string());
        return names;
    }
    // Turns text into the byte vector that ReadFileBytes returns and WriteFileAtomically takes.
    static std::vector<std::uint8_t> Bytes(const std::string& s) { return { s.begin(), s.end() }; }

    std::string FDir;

private:
    AnsiString FSavedCodeSet;
};

// A FIFO without a writer makes a plain open wait for ever; the alarm turns that into a
// failure within seconds.
struct HangGuard {
    // If the alarm is not cancelled within ten seconds, SIGALRM's default action ends the process,
    // so a blocked open fails the run instead of hanging it; the destructor cancels the alarm.
    HangGuard() { alarm(10); }
    ~HangGuard() { alarm(0); }
};

} // namespace

TEST_F(FileSystemTest, OnlyRegularFilesExist)
{
    std::string file = MakeFile("cat.jpg", "12345");
    // A file really named with a trailing blank, so the blank is shown to be dropped only when no
    // such file exists.
    std::string blankNamed = MakeFile("dog.jpg ", "1");
    std::filesystem::create_directory(Path("pics"));
    std::filesystem::create_directory(Path("bird.jpg"));
    MakeFifo("pipe.jpg");
    std::filesystem::create_symlink(file, Path("link.jpg"));
    std::filesystem::create_symlink(Path("gone"), Path("dangling.jpg"));
    // A size of -1 goes with every name that is not a regular file; two trailing blanks are not
    // tolerated, while a link counts with its target's size.
    struct Case {
        std::string name;
        bool exists;
        std::int64_t size;
    } cases[] = {
        { file, true, 5 },
        { file + " ", true, 5 }, // the command line's trailing blank
        { file + "  ", false, -1 },
        { blankNamed, true, 1 },
        { Path("pics"), false, -1 },
        { Path("pics") + " ", false, -1 },
        { Path("bird.jpg") + " ", false, -1 },
        { Path("pipe.jpg"), false, -1 },
        { Path("pipe.jpg") + " ", false, -1 },
        { Path("link.jpg"), true, 5 },
        { Path("dangling.jpg"), false, -1 },
        { Path("missing.jpg"), false, -1 },
        { "/dev/null", false, -1 },
        { "", false, -1 },
    };
    for (const Case& c : cases) {
        // The name is printed in quotes so that trailing blanks show in a failure.
        EXPECT_EQ(FileExists(c.name), c.exists) << '"' << c.name << '"';
        EXPECT_EQ(FileSize(c.name), c.size) << '"' << c.name << '"';
    }
}

TEST_F(FileSystemTest, ReadsWholeFilesWithinTheLimit)
{
    std::string file = MakeFile("cat.jpg", "0123456789");
    // A limit equal to the size is accepted; one byte less, 9 for these 10 bytes, raises
    // EInvalidGraphic.
    EXPECT_EQ(ReadFileBytes(file, 10), Bytes("0123456789"));
    EXPECT_EQ(ReadFileBytes(file + " ", 10), Bytes("0123456789"));
    EXPECT_THROW(ReadFileBytes(file, 9), EInvalidGraphic);
    EXPECT_TRUE(ReadFileBytes(MakeFile("empty.jpg", ""), 0).empty());

    // One marker byte deep inside 200000 bytes makes any lost, repeated or reordered chunk fail
    // the comparison.
    std::string big(200000, 'x');
    big[123456] = 'y';
    EXPECT_EQ(ReadFileBytes(MakeFile("big.jpg", big), big.size()), Bytes(big));
}

TEST_F(FileSystemTest, UnopenableFilesRaiseTheOpenErrorInTheActiveCodePage)
{
    HangGuard guard;
    std::filesystem::create_directory(Path("pics"));
    // A FIFO, a missing file, a folder and a character device, each of which must raise
    // EFOpenError rather than be read.
    const std::string names[] = { MakeFifo("pipe.jpg"), Path("missing.jpg"), Path("pics"), "/dev/zero" };
    for (const std::string& name : names) {
        try {
            ReadFileBytes(name, 1 << 20);
            ADD_FAILURE() << name << " was read";
        } catch (const EFOpenError& e) {
            // The path goes into the message as given, between fixed words in the active code
            // page.
            EXPECT_EQ(e.Message(), "ファイル " + name + " は開けません");
        }
    }
    // Only the fixed words change with the code page; the path bytes stay as passed.
    SetActiveCodePage(CodePage::ShiftJis);
    try {
        ReadFileBytes(names[0], 1 << 20);
        ADD_FAILURE() << "the FIFO was read";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), "\x83\x74\x83\x40\x83\x43\x83\x8B " + names[0] + " \x82\xCD\x8A\x4A\x82\xAF\x82\xDC\x82\xB9\x82\xF1");
    }
}

TEST_F(FileSystemTest, WriteReplacesAFileWithTheUsualMode)
{
    std::string out = MakeFile("out.jpg", "old content that is longer");
    // A shorter content fully replaces a longer one, with no tail of the old bytes left.
    WriteFileAtomically(out, Bytes("new"));
    EXPECT_EQ(Content(out), "new");
    EXPECT_EQ(Entries(), std::set<std::string> { "out.jpg" });

    // With umask 027 a new file should get 0666 & ~027 = 0640, the mode a plain creation would
    // give.
    mode_t saved = umask(027);
    WriteFileAtomically(Path("fresh.jpg"), Bytes(""));
    umask(saved);
    struct stat st;
    ASSERT_EQ(stat(Path("fresh.jpg").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(st.st_size, 0);
}

// Replacing a stamp through a temporary file used to give it the default mode and turn a
// symbolic link at the output name into a plain file.
TEST_F(FileSystemTest, ReplacingKeepsTheModeAndWritesThroughLinks)
{
    std::string out = MakeFile("out.jpg", "old");
    // An uncommon mode, so a replacement that fell back to the default would be seen; the 07777
    // mask also checks the special bits.
    ASSERT_EQ(chmod(out.c_str(), 0604), 0);
    WriteFileAtomically(out, Bytes("new"));
    struct stat st;
    ASSERT_EQ(stat(out.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_EQ(st.st_uid, geteuid());

    // Relative and absolute links, a link to a link, and a dangling link that names the file to make.
    std::filesystem::create_directory(Path("real"));
    std::string target = MakeFile("real/stamp.jpg", "old");
    ASSERT_EQ(chmod(target.c_str(), 0600), 0);
    // A relative link is resolved from the link's own folder, not from the current one.
    std::filesystem::create_symlink("real/stamp.jpg", Path("relative.jpg"));
    std::filesystem::create_symlink(target, Path("absolute.jpg"));
    std::filesystem::create_symlink("relative.jpg", Path("chained.jpg"));
    std::filesystem::create_symlink("real/later.jpg", Path("dangling.jpg"));
    for (const char* link : { "relative.jpg", "absolute.jpg", "chained.jpg" }) {
        SCOPED_TRACE(link);
        WriteFileAtomically(Path(link), Bytes(link));
        EXPECT_TRUE(std::filesystem::is_symlink(Path(link)));
        EXPECT_EQ(Content(target), link);
        ASSERT_EQ(stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
    }
    // A dangling link makes the file at the name it points to, and the link itself stays.
    WriteFileAtomically(Path("dangling.jpg"), Bytes("made"));
    EXPECT_TRUE(std::filesystem::is_symlink(Path("dangling.jpg")));
    EXPECT_EQ(Content(Path("real/later.jpg")), "made");
    EXPECT_EQ(Entries(), (std::set<std::string> { "out.jpg", "real", "relative.jpg", "absolute.jpg", "chained.jpg", "dangling.jpg" }));

    // A loop of links is refused without touching anything.
    std::filesystem::create_symlink("loop-b", Path("loop-a"));
    std::filesystem::create_symlink("loop-a", Path("loop-b"));
    // The loop raises EFCreateError, and the link is neither replaced nor removed.
    EXPECT_THROW(WriteFileAtomically(Path("loop-a"), Bytes("x")), EFCreateError);
    EXPECT_TRUE(std::filesystem::is_symlink(Path("loop-a")));
}

TEST_F(FileSystemTest, FailedWriteLeavesTheOldFileAndNoTemporary)
{
    std::string old = MakeFile("out.jpg", "old");
    std::string plainFile = MakeFile("notafolder", "x");
    std::filesystem::create_directory(Path("folder.jpg"));
    std::string fifo = MakeFifo("pipe.jpg");
    // A missing parent, a parent that is a file, a folder, a FIFO and a name ending in a slash
    // must each raise EFCreateError with the target's name in its message.
    const std::string targets[] = {
        Path("missing/out.jpg"),
        plainFile + "/out.jpg", // unwritable for root too
        Path("folder.jpg"),
        fifo,
        Path("folder.jpg/"),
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
    EXPECT_TRUE(std::filesystem::is_directory(Path("folder.jpg")));
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    // No temporary is left beside the untouched entries after any of the failures.
    EXPECT_EQ(Entries(), (std::set<std::string> { "out.jpg", "notafolder", "folder.jpg", "pipe.jpg" }));
}

TEST_F(FileSystemTest, WriteIntoAReadOnlyFolderFailsCleanly)
{
    // Root ignores the permission bits, so the write would succeed and the test would prove
    // nothing.
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    std::string old = MakeFile("out.jpg", "old");
    // 0555 keeps a temporary from being made beside the target, so the failure comes before
    // anything is written.
    ASSERT_EQ(chmod(FDir.c_str(), 0555), 0);
    EXPECT_THROW(WriteFileAtomically(old, Bytes("new")), EFCreateError);
    // Write permission is given back at once, ahead of the checks.
    chmod(FDir.c_str(), 0755);
    EXPECT_EQ(Content(old), "old");
    EXPECT_EQ(Entries(), std::set<std::string> { "out.jpg" });
}

// A write that fails halfway, after the temporary exists, must still remove it.
TEST_F(FileSystemTest, WriteFailingHalfwayRemovesTheTemporary)
{
    std::string old = MakeFile("out.jpg", "old");
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // SIGXFSZ would otherwise end the process when the limit is passed; ignored, it makes the
    // write fail with an error instead.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // 4096 bytes is far below the 100000 written, so the temporary is created and partly written
    // before the failure.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool threw = false;
    try {
        WriteFileAtomically(old, std::vector<std::uint8_t>(100000, 1));
    } catch (const EFCreateError&) {
        threw = true;
    }
    // The limit and the signal are restored before the checks, so neither a later test nor the
    // reading of the results is affected.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_TRUE(threw);
    EXPECT_EQ(Content(old), "old");
    EXPECT_EQ(Entries(), std::set<std::string> { "out.jpg" });
}
