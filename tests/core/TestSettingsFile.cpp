/*
 * Checks settings text in INI form from parsing through lookup and change to the saved bytes. The
 * early tests work in memory: they parse text, read or write values, and compare the result or the
 * lines that would be written. The later ones put real files into a temporary folder and compare
 * the bytes after a load or save. The SaveFormSettings tests share one layout and its written
 * lines, and check three things together: the returned flag, the content of the file, and in
 * several cases the names left in the folder.
 */
#include "SettingsFile.h"

#include "Exceptions.h"
#include "FileIO.h"
#include "TempDir.h"
#include "Utf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::u16string>;

// Ends each line with CR LF, the last one too, so a test can list its lines without their ends. An
// empty list gives an empty text.
std::u16string JoinCrLf(const Lines& lines)
{
    std::u16string text;
    for (const auto& line : lines)
        text += line + u"\r\n";
    return text;
}

// ---- Reading and the written form ----

TEST(SettingsFileParse, HoldsSectionsAndLinesInTheWrittenForm)
{
    // The line ends are mixed on purpose: CR LF, a lone LF after the indented comment, a lone CR
    // after Width, and none at all after the last line. Each must still end its line.
    const std::u16string text = u"Top=5\r\n" // before the first section: dropped
                                u"; a comment\r\n"
                                u"[ FORM ]\r\n"
                                u"\ttop = 120 \r\n"
                                u"\r\n"
                                u"   ; indented comment\n"
                                u"Width=0x400\r"
                                u"loose line\r\n"
                                u"a=b=c\r\n"
                                u"=novalue\r\n"
                                u"\u3000Left=1\u3000\r\n" // ideographic spaces are text
                                u"[Highlight]\r\n"
                                u"word=A,B\r\n"
                                u"[]\r\n"
                                u"k=v\r\n"
                                u"[ShortCut]\r\n"
                                u"mnuExit = Ctrl+Q";
    // Spaces and tabs around names and values go, so "\ttop = 120 " becomes "top=120", while a
    // line without "=" or without a name stays. Blank lines and comments of the input vanish; the
    // empty strings here are the one separator written after each section, the last included. "[]"
    // counts as a section with an empty name.
    const Lines expected = {
        u"[FORM]",
        u"top=120",
        u"Width=0x400",
        u"loose line",
        u"a=b=c",
        u"=novalue",
        u"\u3000Left=1\u3000",
        u"",
        u"[Highlight]",
        u"word=A,B",
        u"",
        u"[]",
        u"k=v",
        u"",
        u"[ShortCut]",
        u"mnuExit=Ctrl+Q",
        u"",
    };
    EXPECT_EQ(TSettingsFile::Parse(text).WrittenLines(), expected);
}

TEST(SettingsFileParse, NothingBeforeASectionGivesAnEmptyFile)
{
    // A header needs both brackets in the right order. "[unclosed" and "]odd[" open no section, so
    // they and the "x=1" after the first of them are dropped like other text before a section.
    for (const std::u16string text : { u"", u"\r\n\r\n", u"; only a comment\r\n", u"Top=1\r\nWidth=2",
             u"[unclosed\r\nx=1", u"]odd[\r\n" }) {
        SCOPED_TRACE(ToUtf8(text));
        EXPECT_TRUE(TSettingsFile::Parse(text).Sections().empty());
        EXPECT_TRUE(TSettingsFile::Parse(text).WrittenLines().empty());
    }
}

TEST(SettingsFileRead, IntegerValues)
{
    struct Case {
        std::u16string line;
        std::int32_t width;
    };
    // 800 is the fallback passed to ReadInteger, so a row expecting 800 means the value was
    // missing or refused. The value has to be a number as a whole: "1024px" is not read as 1024.
    // The prefixes 0x, 0X, $ and x mean hexadecimal, 0x400 being 4 * 256 = 1024. One above the
    // largest 32-bit value falls back instead of wrapping. The smallest is spelled -2147483647 - 1
    // because 2147483648 does not fit an int literal.
    const Case cases[] = {
        { u"Width=1024", 1024 },
        { u"Width = 1024", 1024 },
        { u"width=1024", 1024 },
        { u"Width=0x400", 1024 },
        { u"Width=0X400", 1024 },
        { u"Width=$400", 1024 },
        { u"Width=x400", 1024 },
        { u"Width=-5", -5 },
        { u"Width=+7", 7 },
        { u"Width=2147483647", 2147483647 },
        { u"Width=-2147483648", -2147483647 - 1 },
        { u"Width=2147483648", 800 },
        { u"Width=1024px", 800 },
        { u"Width=", 800 },
        { u"Width=10 24", 800 },
        { u"Width=\u30001024", 800 },
        { u"Width=１０２４", 800 },
        { u"Height=1024", 800 },
        { u"Width", 800 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUtf8(c.line));
        const auto ini = TSettingsFile::Parse(JoinCrLf({ u"[Form]", c.line }));
        EXPECT_EQ(ini.ReadInteger(u"Form", u"Width", 800), c.width);
    }
}

TEST(SettingsFileRead, NamesMatchWithoutAsciiCaseAndTheFirstWins)
{
    // Two sections and three keys differ only in ASCII case, so each lookup has a later rival that
    // must lose: Top=1 hides TOP=2, and the first form section hides the whole second one, even
    // for Left, which the first lacks.
    const auto ini = TSettingsFile::Parse(JoinCrLf({
        u"[form]",
        u"Top=1",
        u"TOP=2",
        u"ｔｏｐ=3",
        u"[Other]",
        u"Top=4",
        u"[FORM]",
        u"Top=5",
        u"Left=6",
    }));
    struct Case {
        std::u16string_view section;
        std::u16string_view key;
        std::u16string_view value;
    };
    const Case cases[] = {
        { u"Form", u"Top", u"1" },
        { u"FORM", u"top", u"1" },
        { u"Form", u"Left", u"dflt" }, // only in the second "form" section, which does not count
        { u"Form", u"ＴＯＰ", u"dflt" }, // full-width letters are not folded
        { u"Form", u"ｔｏｐ", u"3" },
        { u"other", u"TOP", u"4" },
        { u"Missing", u"Top", u"dflt" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUtf8(c.key));
        EXPECT_EQ(ini.ReadString(c.section, c.key, u"dflt"), c.value);
    }
}

TEST(SettingsFileWrite, ReplacesTheFirstLineOrAppendsAndKeepsEverythingElse)
{
    auto ini = TSettingsFile::Parse(JoinCrLf({
        u"[FORM]",
        u"top=120",
        u"loose",
        u"TOP=7",
        u"[Highlight]",
        u"word=A, B",
        u"[form]",
        u"top=9",
    }));
    // The first matching line is replaced where it stands and takes the caller's spelling, so
    // "top=120" becomes "Top=300" while the later "TOP=7" stays.
    ini.WriteInteger(u"Form", u"Top", 300);
    // Width is not in the first form section, so it goes to the end of that section, not to the
    // end of the file or into the second one.
    ini.WriteInteger(u"Form", u"Width", -1024);
    ini.WriteString(u"New", u"key", u"value");
    // Finds the section just created by the line above in spite of the case: the header keeps its
    // first spelling "New", while the key line is replaced and now reads "KEY".
    ini.WriteString(u"new", u"KEY", u"again");
    const Lines expected = {
        u"[FORM]",
        u"Top=300",
        u"loose",
        u"TOP=7",
        u"Width=-1024",
        u"",
        u"[Highlight]",
        u"word=A, B",
        u"",
        u"[form]",
        u"top=9",
        u"",
        u"[New]",
        u"KEY=again",
        u"",
    };
    EXPECT_EQ(ini.WrittenLines(), expected);
}

TEST(SettingsFileHighlight, WordsAreCutAtCommasAndKeptAsTheyStand)
{
    struct Case {
        std::u16string_view line;
        Lines words;
    };
    // A comma ends a word, so "A," gives one word and no empty second one, but ",A" gives an empty
    // word first. Duplicates stay, and so does the space in "A, B". Only ASCII space at the ends
    // of the whole value is cut, by the parser, which is why the ideographic spaces survive.
    const Case cases[] = {
        { u"word=A,B", { u"A", u"B" } },
        { u"word=A, B", { u"A", u" B" } },
        { u"word=A,", { u"A" } },
        { u"word=,A", { u"", u"A" } },
        { u"word=A,A", { u"A", u"A" } },
        { u"WORD = 漢字,\u3000かな\u3000", { u"漢字", u"\u3000かな\u3000" } },
        { u"word=", {} },
        { u"other=A", {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUtf8(c.line));
        const auto ini = TSettingsFile::Parse(JoinCrLf({ u"[Highlight]", std::u16string(c.line) }));
        EXPECT_EQ(ReadHighlightWords(ini), c.words);
    }
    EXPECT_TRUE(ReadHighlightWords(TSettingsFile()).empty());
}

TEST(SettingsFileLayout, KeysWithTheirDefaults)
{
    // Settings without any section must give a full layout, as on a first run.
    const TFormLayout defaults = ReadFormLayout(TSettingsFile(), u"Form");
    EXPECT_EQ(defaults.Top, 0);
    EXPECT_EQ(defaults.Left, 0);
    EXPECT_EQ(defaults.Height, 600);
    EXPECT_EQ(defaults.Width, 800);
    EXPECT_EQ(defaults.PnlLeftW, 220);
    EXPECT_EQ(defaults.PnlSelectB, 300);

    // Key names match in any case. "bad" is no number, so Width falls back to 800, whereas
    // PNLLEFTW=0 is a real value and must not be taken for a missing one. $10 is hexadecimal,
    // hence 16.
    const auto ini = TSettingsFile::Parse(JoinCrLf({
        u"[FORM]",
        u"top=120",
        u"Left=-40",
        u"Height=700",
        u"Width=bad",
        u"PNLLEFTW=0",
        u"pnlSelectB=$10",
    }));
    const TFormLayout read = ReadFormLayout(ini, u"Form");
    EXPECT_EQ(read.Top, 120);
    EXPECT_EQ(read.Left, -40);
    EXPECT_EQ(read.Height, 700);
    EXPECT_EQ(read.Width, 800);
    EXPECT_EQ(read.PnlLeftW, 0);
    EXPECT_EQ(read.PnlSelectB, 16);
}

TEST(SettingsFileLayout, NumbersBeyondAWindowAreClampedNeverWrapped)
{
    // These all fit 32 bits, so they pass the integer reader and only the layout reader can limit
    // them. 16777215 reads as the limit, and 16777216, one more, gives the same. The limit holds
    // for both signs.
    const auto ini = TSettingsFile::Parse(JoinCrLf({
        u"[Form]",
        u"Top=-2147483648",
        u"Left=0x7fffffff",
        u"Height=16777216",
        u"Width=-16777216",
        u"pnlLeftW=$7FFFFFFF",
        u"pnlSelectB=16777215",
    }));
    const TFormLayout read = ReadFormLayout(ini, u"Form");
    EXPECT_EQ(read.Top, -kMaxLayoutNumber);
    EXPECT_EQ(read.Left, kMaxLayoutNumber);
    EXPECT_EQ(read.Height, kMaxLayoutNumber);
    EXPECT_EQ(read.Width, -kMaxLayoutNumber);
    EXPECT_EQ(read.PnlLeftW, kMaxLayoutNumber);
    EXPECT_EQ(read.PnlSelectB, kMaxLayoutNumber);
}

TEST(SettingsFilePath, ExtensionOfTheFileNameIsReplaced)
{
    // Only a dot in the last path part starts an extension, and the last such dot counts: "a.b.c"
    // becomes "a.b.ini", but the dot in "my.app" is left alone. A closing dot is an empty
    // extension and is replaced. A leading dot counts too, so ".hidden" becomes just ".ini".
    const std::pair<std::string, std::string> cases[] = {
        { "/opt/pelmora/pelmora", "/opt/pelmora/pelmora.ini" },
        { "/opt/pelmora/tool.exe", "/opt/pelmora/tool.ini" },
        { "/opt/pelmora/a.b.c", "/opt/pelmora/a.b.ini" },
        { "/opt/my.app/pelmora", "/opt/my.app/pelmora.ini" },
        { "/opt/my.app/pelmora.", "/opt/my.app/pelmora.ini" },
        { "./pelmora", "./pelmora.ini" },
        { "pelmora", "pelmora.ini" },
        { "/opt/.hidden", "/opt/.ini" },
    };
    for (const auto& [exe, ini] : cases)
        EXPECT_EQ(SettingsPathFor(exe), ini) << exe;
#ifdef _WIN32
    // A backslash ends a folder too: a dot before it is no extension.
    EXPECT_EQ(SettingsPathFor("C:\\my.app\\pelmora"), "C:\\my.app\\pelmora.ini");
    EXPECT_EQ(SettingsPathFor("C:\\my.app\\pelmora.exe"), "C:\\my.app\\pelmora.ini");
#endif
}

// ---- Loading and saving ----

TEST(SettingsFileLoad, MissingUtf16Utf8AndUnreadable)
{
    TempDir dir;
    // A missing file, or a missing folder on the way to it, is an ordinary first run: it gives
    // empty settings and does not throw.
    EXPECT_TRUE(TSettingsFile::Load(dir.Path("missing.ini")).Sections().empty());
    EXPECT_TRUE(TSettingsFile::Load(dir.Path("no-such-dir/missing.ini")).Sections().empty());

    dir.Write("utf16.ini", MarkedUtf16LeBytes(u"[Highlight]\r\nword=漢字\r\n"));
    EXPECT_EQ(ReadHighlightWords(TSettingsFile::Load(dir.Path("utf16.ini"))), Lines { u"漢字" });

    // The same two kanji as above, now as UTF-8 bytes without a mark and with bare LF line ends.
    dir.Write("utf8.ini", "[Highlight]\nword=\xE6\xBC\xA2\xE5\xAD\x97\n");
    EXPECT_EQ(ReadHighlightWords(TSettingsFile::Load(dir.Path("utf8.ini"))), Lines { u"漢字" });

    // A directory under the name is no file.
    std::filesystem::create_directory(dir.Path("dir.ini"));
    EXPECT_TRUE(TSettingsFile::Load(dir.Path("dir.ini")).Sections().empty());
    // Too large to be a settings file: refused for every user, root included.
    dir.Write("big.ini", MarkedUtf16LeBytes(u"[Form]\r\n"));
    // Grows the file to two bytes, one UTF-16 unit, past the limit. If this failed, the small file
    // would load normally and the check below would mean nothing, hence ASSERT.
    ASSERT_TRUE(TempDir::Resize(dir.Path("big.ini"), kMaxInputBytes + 2));
    EXPECT_THROW(TSettingsFile::Load(dir.Path("big.ini")), EFOpenError);
}

TEST(SettingsFileSave, WritesMarkCrLfAndATrailingEmptyLine)
{
    TempDir dir;
    auto ini = TSettingsFile::Parse(u"[A]\nk = v\n[B]\n");
    ini.Save(dir.Path("out.ini"));
    EXPECT_EQ(dir.Read("out.ini"), MarkedUtf16LeBytes(u"[A]\r\nk=v\r\n\r\n[B]\r\n\r\n"));

    // Without sections there is no separator line either: only the two bytes of the UTF-16
    // little-endian mark are written.
    TSettingsFile().Save(dir.Path("empty.ini"));
    EXPECT_EQ(dir.Read("empty.ini"), "\xFF\xFE");
}

// Filled in the order Top, Left, Height, Width, PnlLeftW, PnlSelectB. The six numbers all differ
// from each other and from the defaults, so a swapped or skipped field shows up.
constexpr TFormLayout kPlace { 120, -30, 650, 900, 250, 310 };

// Must match kPlace number for number, in the order in which the save appends keys that the
// section lacks.
const std::u16string kPlaceLines = u"Top=120\r\nLeft=-30\r\nHeight=650\r\nWidth=900\r\n"
                                   u"pnlLeftW=250\r\npnlSelectB=310\r\n";

TEST(SaveFormSettings, FirstRunWritesTheLayoutSectionAlone)
{
    struct Case {
        TWindowState state;
        std::u16string expected;
    };
    // A maximized or minimized window saves its state alone, because kPlace is passed in these
    // cases too and must not reach the file.
    const Case cases[] = {
        { TWindowState::Normal, u"[Form]\r\nWindowState=0\r\n" + kPlaceLines + u"\r\n" },
        { TWindowState::Maximized, u"[Form]\r\nWindowState=2\r\n\r\n" },
        { TWindowState::Minimized, u"[Form]\r\nWindowState=1\r\n\r\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        TempDir dir;
        EXPECT_TRUE(SaveFormSettings(dir.Path("p.ini"), u"Form", c.state, kPlace));
        EXPECT_EQ(dir.Read("p.ini"), MarkedUtf16LeBytes(c.expected));
        // Nothing but the settings file may remain in the folder, no helper file either.
        EXPECT_EQ(dir.Entries(), std::vector<std::string> { "p.ini" });
    }
}

TEST(SaveFormSettings, CarriesOtherSectionsOverAndWritesTheSixKeysOnlyWhenNormal)
{
    // Holds one trap for each rule: keys in other spellings, spaces around "=", a key the program
    // does not write, foreign sections, and a second form section that must not be touched.
    const std::u16string before = u"; my settings\r\n"
                                  u"[FORM]\r\n"
                                  u"top=5\r\n"
                                  u"WindowState=2\r\n"
                                  u"Width = 1024\r\n"
                                  u"Custom=keep\r\n"
                                  u"\r\n"
                                  u"[Highlight]\r\n"
                                  u"word=A, B\r\n"
                                  u"[ShortCut]\r\n"
                                  u"mnuExit=Ctrl+Q\r\n"
                                  u"mnuCslNext=無変換\r\n"
                                  u"[form]\r\n"
                                  u"Top=77\r\n";
    struct Case {
        TWindowState state;
        std::u16string form;
    };
    // In the normal state, keys already there are replaced in place, so Top, WindowState and Width
    // keep their positions and the four missing ones follow Custom. In the other states the
    // earlier top=5 and Width=1024 survive. Width loses its spaces even when its value is not
    // changed, since the whole file is written anew.
    const Case cases[] = {
        { TWindowState::Normal,
            u"[FORM]\r\nTop=120\r\nWindowState=0\r\nWidth=900\r\nCustom=keep\r\n"
            u"Left=-30\r\nHeight=650\r\npnlLeftW=250\r\npnlSelectB=310\r\n\r\n" },
        { TWindowState::Maximized, u"[FORM]\r\ntop=5\r\nWindowState=2\r\nWidth=1024\r\nCustom=keep\r\n\r\n" },
        { TWindowState::Minimized, u"[FORM]\r\ntop=5\r\nWindowState=1\r\nWidth=1024\r\nCustom=keep\r\n\r\n" },
    };
    // The same for all three states: outside the first form section only the separator lines are
    // added.
    const std::u16string rest = u"[Highlight]\r\nword=A, B\r\n\r\n"
                                u"[ShortCut]\r\nmnuExit=Ctrl+Q\r\nmnuCslNext=無変換\r\n\r\n"
                                u"[form]\r\nTop=77\r\n\r\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        TempDir dir;
        dir.Write("p.ini", MarkedUtf16LeBytes(before));
        EXPECT_TRUE(SaveFormSettings(dir.Path("p.ini"), u"Form", c.state, kPlace));
        EXPECT_EQ(dir.Read("p.ini"), MarkedUtf16LeBytes(c.form + rest));
    }
}

TEST(SaveFormSettings, Utf8FileIsRewrittenAsUtf16WithItsSections)
{
    TempDir dir;
    dir.Write("p.ini", "[Highlight]\nword=\xE6\xBC\xA2\xE5\xAD\x97\n[ShortCut]\nmnuExit=Ctrl+Q\n");
    EXPECT_TRUE(SaveFormSettings(dir.Path("p.ini"), u"Form", TWindowState::Maximized, kPlace));
    EXPECT_EQ(dir.Read("p.ini"),
        MarkedUtf16LeBytes(u"[Highlight]\r\nword=漢字\r\n\r\n[ShortCut]\r\nmnuExit=Ctrl+Q\r\n\r\n"
                           u"[Form]\r\nWindowState=2\r\n\r\n"));
}

// A save is refused only if two things meet: no section was found and the encoding had to be
// guessed. Then the text may have been misread, and rewriting it would destroy the user's file.
// With a mark, or as valid UTF-8, the reading is certain and the save goes ahead.
TEST(SaveFormSettings, FileWithoutAnySectionIsKeptOnlyWhenItsEncodingWasGuessed)
{
    // "[Highlight]\r\nword=漢字\r\n" in Shift_JIS: not UTF-8, and as UTF-16 it holds no section.
    const std::string shiftJis = "[Highlight]\r\nword=\x8A\xBF\x8E\x9A\r\n";
    struct Case {
        const char* name;
        std::string bytes;
        bool written;
    };
    const Case cases[] = {
        { "Shift_JIS with kanji", shiftJis, false },
        { "UTF-16 without a mark, keys without a section", Utf16LeBytes(u"Top=5\r\nWidth=9\r\n"), false },
        // Text read with certainty is rewritten: comments and lines before any section go.
        { "comment only, UTF-16", MarkedUtf16LeBytes(u"; 設定\r\n"), true },
        { "comment only, UTF-8", ToUtf8(u"; 設定\n"), true },
        { "keys without a section, UTF-16", MarkedUtf16LeBytes(u"Top=5\r\nWidth=9\r\n"), true },
        { "keys without a section, UTF-8", "Top=5\nWidth=9\n", true },
        { "zero bytes", "", true },
        { "mark alone", "\xFF\xFE", true },
        { "blank lines", MarkedUtf16LeBytes(u"\r\n \t\r\n"), true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.Write("p.ini", c.bytes);
        EXPECT_EQ(SaveFormSettings(dir.Path("p.ini"), u"Form", TWindowState::Maximized, kPlace), c.written);
        // A refused save leaves the bytes exactly as they were; an accepted one leaves the new
        // section alone, as there was no other to carry over.
        EXPECT_EQ(
            dir.Read("p.ini"), c.written ? MarkedUtf16LeBytes(u"[Form]\r\nWindowState=2\r\n\r\n") : c.bytes);
        EXPECT_EQ(dir.Entries(), std::vector<std::string> { "p.ini" });
    }
}

// Text after a NUL would be lost by a rewrite, here the whole ShortCut section, so such a file is
// refused. NULs with nothing behind them are mere padding and do not stop the save.
TEST(SaveFormSettings, TextBehindANulIsNotDropped)
{
    const std::u16string head = u"[Form]\r\nTop=1\r\n";
    const std::u16string tail = u"[ShortCut]\r\nmnuExit=Ctrl+Q\r\n";
    struct Case {
        const char* name;
        std::string bytes;
        bool written;
    };
    // The NUL is added as a single character because a string literal converted to a string would
    // end at it, and the tail would then follow the head directly.
    const Case cases[] = {
        { "UTF-16 with text behind a NUL", MarkedUtf16LeBytes(head + u'\0' + tail), false },
        { "UTF-8 with text behind a NUL", "\xEF\xBB\xBF" + ToUtf8(head) + '\0' + ToUtf8(tail), false },
        { "UTF-16 padded with NULs", MarkedUtf16LeBytes(head + std::u16string(4, u'\0')), true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.Write("p.ini", c.bytes);
        EXPECT_EQ(SaveFormSettings(dir.Path("p.ini"), u"Form", TWindowState::Maximized, kPlace), c.written);
        // In the padded file the old Top=1 is carried over, the new state is added after it and
        // the padding is gone.
        EXPECT_EQ(dir.Read("p.ini"),
            c.written ? MarkedUtf16LeBytes(u"[Form]\r\nTop=1\r\nWindowState=2\r\n\r\n") : c.bytes);
    }
}

TEST(SaveFormSettings, FailuresAreSwallowedAndTheOldFileStays)
{
    TempDir dir;
    const std::string old = MarkedUtf16LeBytes(u"[Form]\r\nTop=1\r\n\r\n");
    dir.Write("ro.ini", old);
    // The mode has to take hold first, or the save below would meet a writable file and succeed.
    ASSERT_TRUE(TempDir::SetMode(dir.Path("ro.ini"), 0444));
    EXPECT_FALSE(SaveFormSettings(dir.Path("ro.ini"), u"Form", TWindowState::Normal, kPlace));
    EXPECT_EQ(dir.Read("ro.ini"), old);

    // A load failure means nothing is written.
    std::filesystem::create_directory(dir.Path("dir.ini"));
    EXPECT_FALSE(SaveFormSettings(dir.Path("dir.ini"), u"Form", TWindowState::Normal, kPlace));
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path("dir.ini")));

    // The save does not create a missing folder; the listing below proves this, and also that the
    // failed attempts left no extra files.
    EXPECT_FALSE(SaveFormSettings(dir.Path("no-such-dir/p.ini"), u"Form", TWindowState::Normal, kPlace));
    EXPECT_EQ(dir.Entries(), (std::vector<std::string> { "dir.ini", "ro.ini" }));
}

} // namespace
