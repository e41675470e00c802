// The text file convention: how bytes decode into lines, and how lines are written safely.

#include "Exceptions.h"
#include "TempDir.h"
#include "TextFile.h"
#include "Utf.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#endif

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::u16string>;

struct DecodeCase {
    const char* name;
    std::string bytes;
    Lines lines;
};

class ReadLinesTable : public testing::TestWithParam<DecodeCase> { };

TEST_P(ReadLinesTable, DecodesAndCutsIntoLines)
{
    const DecodeCase& c = GetParam();
    TempDir dir;
    dir.Write("f.csv", c.bytes);
    EXPECT_EQ(ReadTextLines(dir.Path("f.csv")), c.lines);
}

std::string Bytes(std::initializer_list<unsigned char> values)
{
    return { values.begin(), values.end() };
}

INSTANTIATE_TEST_SUITE_P(Utf16, ReadLinesTable,
    testing::Values(DecodeCase { "MarkSkipped", MarkedUtf16LeBytes(u"a,b\r\nかな\r\n"), { u"a,b", u"かな" } },
        DecodeCase { "NoMark", Utf16LeBytes(u"a,b\r\nかな"), { u"a,b", u"かな" } },
        DecodeCase { "EveryLineBreak", MarkedUtf16LeBytes(u"a\r\nb\rc\nd"), { u"a", u"b", u"c", u"d" } },
        // LF then CR are two breaks, not one.
        DecodeCase { "LfCrIsTwoBreaks", MarkedUtf16LeBytes(u"a\n\rb"), { u"a", u"", u"b" } },
        DecodeCase { "EmptyLinesKept", MarkedUtf16LeBytes(u"\r\n\r\na\r\n"), { u"", u"", u"a" } },
        DecodeCase { "TrailingBreakAddsNoLine", MarkedUtf16LeBytes(u"a\r\nb\n"), { u"a", u"b" } },
        DecodeCase { "TrailingLoneCr", MarkedUtf16LeBytes(u"a\r"), { u"a" } },
        DecodeCase {
            "NulEndsTheText", MarkedUtf16LeBytes(std::u16string(u"a\r\nb\0c\r\nd", 9)), { u"a", u"b" } },
        DecodeCase { "NulFirst", MarkedUtf16LeBytes(std::u16string(u"\0a", 2)), {} },
        DecodeCase { "MarkAlone", Bytes({ 0xFF, 0xFE }), {} }, DecodeCase { "EmptyFile", "", {} },
        // An odd last byte is half a character and is dropped.
        DecodeCase { "OddLastByte", MarkedUtf16LeBytes(u"ab") + "c", { u"ab" } },
        // Surrogate pairs and lone surrogates are kept code unit by code unit.
        DecodeCase { "Surrogates", MarkedUtf16LeBytes(u"\U0001F600,\xD800"), { u"\U0001F600,\xD800" } },
        // Shift_JIS "あい" plus a break: invalid UTF-8, so UTF-16LE as always, garbage and all.
        DecodeCase { "ShiftJisIsNotUtf8", Bytes({ 0x82, 0xA0, 0x82, 0xA2, 0x0D, 0x0A }),
            { std::u16string { char16_t(0xA082), char16_t(0xA282), char16_t(0x0A0D) } } }),
    [](const testing::TestParamInfo<DecodeCase>& p) { return std::string(p.param.name); });

INSTANTIATE_TEST_SUITE_P(Utf8, ReadLinesTable,
    testing::Values(DecodeCase { "WithMark", "\xEF\xBB\xBF" + ToUtf8(u"かな,カナ,よみ\r\nb"),
                        { u"かな,カナ,よみ", u"b" } },
        DecodeCase { "WithoutMark", ToUtf8(u"かな,カナ,よみ\nb\n"), { u"かな,カナ,よみ", u"b" } },
        DecodeCase { "PlainAscii", "1,A,B,C,\r\n2,D,,F,\r\n", { u"1,A,B,C,", u"2,D,,F," } },
        DecodeCase { "MarkThenNul",
            "\xEF\xBB\xBF"
            "a\nb"
                + std::string(1, '\0') + "c",
            { u"a", u"b" } },
        DecodeCase { "FourByteSequence", ToUtf8(u"\U0001F600"), { u"\U0001F600" } },
        DecodeCase { "MarkAlone", "\xEF\xBB\xBF", {} }),
    [](const testing::TestParamInfo<DecodeCase>& p) { return std::string(p.param.name); });

TEST(ReadTextFile, MissingFileRaisesFileOpenErrorWithPathAndReason)
{
    TempDir dir;
    const std::string path = dir.Path("missing.csv");
    EXPECT_FALSE(FileExists(path));
    try {
        ReadTextLines(path);
        ADD_FAILURE() << "no error";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), u"ファイル " + FromUtf8(path) + u" は開けません。 No such file or directory ");
    }
}

#ifndef _WIN32
// Only a regular file, or a link to one, counts as a file; anything else at the path is no file,
// and opening it neither blocks (a FIFO without a writer) nor reads without end (/dev/zero).
TEST(FileExistsRule, OnlyARegularFileOrALinkToOneIsAFile)
{
    TempDir dir;
    dir.Write("plain.csv", "x");
    std::filesystem::create_directory(dir.Path("dir.csv"));
    ASSERT_EQ(::mkfifo(dir.Path("fifo.csv").c_str(), 0644), 0);
    std::filesystem::create_symlink("plain.csv", dir.Path("link.csv"));
    std::filesystem::create_symlink("/dev/zero", dir.Path("zero.csv"));
    std::filesystem::create_symlink("nowhere.csv", dir.Path("dangling.csv"));
    const struct {
        const char* name;
        bool isFile;
    } cases[] = { { "plain.csv", true }, { "link.csv", true }, { "missing.csv", false }, { "dir.csv", false },
        { "fifo.csv", false }, { "zero.csv", false }, { "dangling.csv", false },
        { "plain.csv/under", false } };
    for (const auto& c : cases) {
        const std::string path = dir.Path(c.name);
        EXPECT_EQ(FileExists(path), c.isFile) << c.name;
        const auto read = ReadFileIfAny(path);
        EXPECT_EQ(read.has_value(), c.isFile) << c.name;
        if (read) {
            EXPECT_EQ(read->Bytes, "x") << c.name;
        } else {
            EXPECT_THROW(ReadTextLines(path), EFOpenError) << c.name;
        }
    }
}

#endif

TEST(ReadTextFile, FileOverOneGibibyteIsRefusedWithTheOpenError)
{
    TempDir dir;
    const std::string path = dir.Path("DECO.csv");
    dir.Write("DECO.csv", MarkedUtf16LeBytes(u"a"));
    ASSERT_TRUE(TempDir::Resize(path, kMaxInputBytes + 1));
    try {
        ReadFileIfAny(path);
        ADD_FAILURE() << "no error";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), u"ファイル " + FromUtf8(path) + u" は開けません。 File too large ");
    }
}

TEST(ReadTextFile, LargeFileReadsWhole)
{
    // Bigger than one read chunk, so the read loop must append every chunk.
    std::u16string text;
    for (int i = 0; i < 50000; ++i)
        text += u"行" + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)) + u"\r\n";
    TempDir dir;
    dir.Write("big.csv", MarkedUtf16LeBytes(text));
    const Lines lines = ReadTextLines(dir.Path("big.csv"));
    ASSERT_EQ(lines.size(), 50000u);
    EXPECT_EQ(lines.front(), u"行0");
    EXPECT_EQ(lines.back(), u"行9");
}

TEST(WriteTextLines, WritesMarkAndCrLfAfterEveryLine)
{
    const struct {
        Lines lines;
        std::string bytes;
    } cases[] = {
        { { u"a,b", u"かな" },
            Bytes({ 0xFF, 0xFE, 'a', 0, ',', 0, 'b', 0, 0x0D, 0, 0x0A, 0, 0x4B, 0x30, 0x6A, 0x30, 0x0D, 0,
                0x0A, 0 }) },
        { {}, Bytes({ 0xFF, 0xFE }) },
        { { u"" }, Bytes({ 0xFF, 0xFE, 0x0D, 0, 0x0A, 0 }) },
        { { u"\U0001F600" }, Bytes({ 0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE, 0x0D, 0, 0x0A, 0 }) },
    };
    for (const auto& c : cases) {
        TempDir dir;
        WriteTextLines(dir.Path("out.csv"), c.lines);
        EXPECT_EQ(dir.Read("out.csv"), c.bytes);
        // Only the file itself: no temporary file is left next to it.
        EXPECT_EQ(dir.Entries(), std::vector<std::string> { "out.csv" });
        EXPECT_EQ(ReadTextLines(dir.Path("out.csv")), c.lines);
    }
}

#ifndef _WIN32
// Windows keeps no permission bits but the read-only attribute (ReadOnlyFileIsLeftByteForByte).
TEST(WriteTextLines, ReplacesALongerFileWholeAndKeepsItsMode)
{
    TempDir dir;
    dir.Write("now.csv", MarkedUtf16LeBytes(u"a long line that is longer than the new content\r\nmore\r\n"));
    ASSERT_EQ(::chmod(dir.Path("now.csv").c_str(), 0640), 0);
    WriteTextLines(dir.Path("now.csv"), { u"x" });
    EXPECT_EQ(dir.Read("now.csv"), MarkedUtf16LeBytes(u"x\r\n"));
    struct stat st { };
    ASSERT_EQ(::stat(dir.Path("now.csv").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(dir.Entries(), std::vector<std::string> { "now.csv" });
}

#endif

TEST(WriteTextLines, ReadOnlyFileIsLeftByteForByte)
{
    TempDir dir;
    const std::string old = MarkedUtf16LeBytes(u"1,A,B,C,\r\n");
    dir.Write("now.csv", old);
    const std::string path = dir.Path("now.csv");
    // Without its owner's write bit the file is read-only, also for root.
    ASSERT_TRUE(TempDir::SetMode(path, 0444));
    try {
        WriteTextLines(path, { u"2,D,E,F," });
        ADD_FAILURE() << "no error";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.Message(), u"ファイル \"" + FromUtf8(path) + u"\" を作成できません。Permission denied");
    }
    EXPECT_EQ(dir.Read("now.csv"), old);
    EXPECT_EQ(dir.Entries(), std::vector<std::string> { "now.csv" });
}

#ifndef _WIN32
// Caps the size of files this process writes, so that a write fails part way as on a full disk.
class FileSizeCap final {
public:
    explicit FileSizeCap(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit cap = m_old;
        cap.rlim_cur = bytes;
        m_ok = ::setrlimit(RLIMIT_FSIZE, &cap) == 0;
    }
    ~FileSizeCap()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeCap(const FileSizeCap&) = delete;
    FileSizeCap& operator=(const FileSizeCap&) = delete;
    bool Ok() const { return m_ok; }

private:
    rlimit m_old {};
    void (*m_oldHandler)(int) = nullptr;
    bool m_ok = false;
};

TEST(WriteTextLines, WriteFailingPartWayLeavesTheOldFileByteForByte)
{
    TempDir dir;
    const std::string old = MarkedUtf16LeBytes(u"1,A,B,C,\r\n2,D,E,F,\r\n");
    dir.Write("now.csv", old);
    const std::string path = dir.Path("now.csv");
    {
        FileSizeCap cap(16);
        ASSERT_TRUE(cap.Ok());
        try {
            WriteTextLines(path, { u"3,a much longer line than sixteen bytes,,," });
            ADD_FAILURE() << "no error";
        } catch (const EFCreateError& e) {
            EXPECT_EQ(e.Message(), u"ファイル \"" + FromUtf8(path) + u"\" を作成できません。File too large");
        }
    }
    EXPECT_EQ(dir.Read("now.csv"), old);
    EXPECT_EQ(dir.Entries(), std::vector<std::string> { "now.csv" });
}

#endif

TEST(WriteTextLines, UnwritablePlacesRaiseFileCreateErrorAndLeaveNothing)
{
    TempDir dir;
    std::filesystem::create_directory(dir.Path("sub"));
    const std::string targets[] = {
        dir.Path("missing-dir/now.csv"), // no such directory
        dir.Path("sub"), // a directory stands at the path
    };
    for (const auto& path : targets) {
        try {
            WriteTextLines(path, { u"a" });
            ADD_FAILURE() << "no error for " << path;
        } catch (const EFCreateError& e) {
            EXPECT_NE(e.Message().find(u"\"" + FromUtf8(path) + u"\""), std::u16string::npos) << e.what();
        }
    }
    EXPECT_EQ(dir.Entries(), std::vector<std::string> { "sub" });
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path("sub")));
}

TEST(WriteTextLines, CreatesAMissingFile)
{
    TempDir dir;
    WriteTextLines(dir.Path("old.csv"), {});
    EXPECT_EQ(dir.Read("old.csv"), Bytes({ 0xFF, 0xFE }));
}

} // namespace

namespace {

// Symbolic links: Windows lets few users make them, and its side follows them itself.
#ifndef _WIN32
// A symbolic link is replaced through: the file it names gets the new content in its own
// directory, keeps its permission bits, and the link stays a link. A dangling link gets a new
// file at the place it names.
TEST(ReplaceFile, FollowsSymbolicLinksToTheFileTheyName)
{
    const struct {
        const char* name;
        const char* link; // as it stands in the link, relative to the link's directory or absolute
        bool targetExists;
    } cases[] = {
        { "relative link", "synced/memo.csv", true },
        { "absolute link", "", true },
        { "chain of links", "hop.csv", true },
        { "dangling link", "synced/memo.csv", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::filesystem::create_directory(dir.Path("synced"));
        const std::string target = dir.Path("synced/memo.csv");
        if (c.targetExists) {
            dir.Write("synced/memo.csv", MarkedUtf16LeBytes(u"old\r\n"));
            ASSERT_EQ(::chmod(target.c_str(), 0604), 0);
        }
        const std::string link = *c.link == '\0' ? target : std::string(c.link);
        if (link == "hop.csv")
            std::filesystem::create_symlink("synced/memo.csv", dir.Path("hop.csv"));
        std::filesystem::create_symlink(link, dir.Path("now.csv"));

        WriteTextLines(dir.Path("now.csv"), { u"new" });
        EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("now.csv")));
        EXPECT_EQ(dir.Read("synced/memo.csv"), MarkedUtf16LeBytes(u"new\r\n"));
        struct stat st { };
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        if (c.targetExists) {
            EXPECT_EQ(st.st_mode & 07777, 0604u);
        }
        // No temporary file is left on either side.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path("synced")),
                      std::filesystem::directory_iterator()),
            1);
    }
}

TEST(ReplaceFile, ALoopOfLinksRaisesTheCreationError)
{
    TempDir dir;
    std::filesystem::create_symlink("b.csv", dir.Path("a.csv"));
    std::filesystem::create_symlink("a.csv", dir.Path("b.csv"));
    EXPECT_THROW(WriteTextLines(dir.Path("a.csv"), { u"x" }), EFCreateError);
    EXPECT_EQ(dir.Entries(), (std::vector<std::string> { "a.csv", "b.csv" }));
}

#endif

TEST(DecodeText, Utf16BigEndianMarkIsReadAsWhatItSays)
{
    const std::string bytes = MarkedUtf16BeBytes(u"1,犬,,,\r\n2,猫");
    EXPECT_EQ(SplitLines(DecodeText(bytes)), (Lines { u"1,犬,,,", u"2,猫" }));
    EXPECT_FALSE(IsGuessedText(bytes));
}

TEST(IsGuessedText, OnlyTextWithoutAMarkThatIsNotUtf8)
{
    const struct {
        std::string bytes;
        bool guessed;
    } cases[] = {
        { MarkedUtf16LeBytes(u"a"), false }, { "\xFE\xFF", false },
        { "\xEF\xBB\xBF\x82\xA0", false }, // a mark says what it is, whatever follows
        { "plain ascii", false }, { ToUtf8(u"かな"), false }, { "", false },
        { Utf16LeBytes(u"a,b"), true }, // UTF-16 without its mark
        { "\x82\xA0\x82\xA2", true }, // Shift_JIS
        { "caf\xE9", true }, // CP1252
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsGuessedText(c.bytes), c.guessed) << testing::PrintToString(c.bytes);
    }
}

} // namespace
