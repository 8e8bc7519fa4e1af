#include "platform/base/CodePage.h"
#include "platform/base/CommandLine.h"
#include "platform/base/FileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#ifndef _WIN32
#include <unistd.h>
#endif

TEST(CommandLineTest, ArgumentsAsTheShellSplitThem)
{
    char program[] = "./relative-name";
    char first[] = "C:\\my pics\\cat.jpg";
    char second[] = "";
    char third[] = "\x95\x5C";
    char* argv[] = { program, first, second, third, nullptr };
    SetCommandLine(4, argv);

    EXPECT_EQ(ParamCount(), 3);
    EXPECT_EQ(ParamStr(1), first);
    EXPECT_EQ(ParamStr(2), "");
    EXPECT_EQ(ParamStr(3), third);
    EXPECT_EQ(ParamStr(4), "");
    EXPECT_EQ(ParamStr(-1), "");

    // Argument 0 names the running program file, not what argv[0] claims.
    AnsiString self = ParamStr(0);
    ASSERT_FALSE(self.empty());
    EXPECT_TRUE(std::filesystem::path(self).is_absolute()) << self;
    EXPECT_TRUE(FileExists(self));
#ifndef _WIN32
    EXPECT_EQ(access(self.c_str(), X_OK), 0);
#endif
    EXPECT_NE(self, program);

    char* onlyProgram[] = { program, nullptr };
    SetCommandLine(1, onlyProgram);
    EXPECT_EQ(ParamCount(), 0);
    EXPECT_EQ(ParamStr(1), "");
}

// The command line as the system hands it to a program (one line, the program's name first) is
// split by the system's rules; the program joins arguments 1 to n again with single blanks.
TEST(CommandLineTest, SplitsAWholeCommandLineByTheSystemsRules)
{
    const AnsiString saved = ActiveCodeSet();
    SetActiveCodePage(CodePage::Utf8);
    using Args = std::vector<AnsiString>;
    struct Case {
        const char* line;
        Args args;
    } cases[] = {
        { R"(pakkorin.exe C:\My Pictures\cat.jpg)", { "pakkorin.exe", R"(C:\My)", R"(Pictures\cat.jpg)" } },
        { R"(pakkorin.exe "C:\My Pictures\cat.jpg")", { "pakkorin.exe", R"(C:\My Pictures\cat.jpg)" } },
        { R"("C:\Program Files\pakkorin.exe" C:\pics\cat.JPG)", { R"(C:\Program Files\pakkorin.exe)", R"(C:\pics\cat.JPG)" } },
        // Runs of blanks and control characters split and are lost; quoted, they stay.
        { "p  C:\\My  Pictures\\cat.jpg\t\x01x\r\n", { "p", "C:\\My", "Pictures\\cat.jpg", "x" } },
        { "p \"C:\\My  Pictures\\cat.jpg\"", { "p", "C:\\My  Pictures\\cat.jpg" } },
        // A quoted stretch inside an argument; an unterminated one runs to the end.
        { R"(p C:\"My Pictures"\cat.jpg)", { "p", R"(C:\My Pictures\cat.jpg)" } },
        { R"(p a""b "open end)", { "p", "ab", "open end" } },
        // Pairs of quotes at an argument's start are skipped, blanks after them too; an argument
        // that comes out empty ends the list.
        { R"(p "" x ""y """z w" "")", { "p", "x", "y", "z w" } },
        { R"(p " " x)", { "p", " ", "x" } },
        { "", {} },
        { "  \t ", {} },
        // Multi-byte characters pass whole: Japanese names, and code page 932's 0x5C trail byte.
        { "p C:\\写真\\ねこ.jpg", { "p", "C:\\写真\\ねこ.jpg" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitCommandLine(c.line), c.args) << c.line;

    SetActiveCodePage(CodePage::ShiftJis);
    EXPECT_EQ(SplitCommandLine("p \"C:\\\x95\x5C \x8E\xA6.jpg\""), (Args { "p", "C:\\\x95\x5C \x8E\xA6.jpg" }));
    SetActiveCodeSet(saved);
}
