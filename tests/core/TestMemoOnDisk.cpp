// The memo's owner on disk: the write schedule and its tries again after failures (on a clock the
// test moves, with a file layer the test makes fail), no version of now.csv dropped, the folder
// followed through a rename, and the clean-up of temporary files a cut-short save left.

#include "Exceptions.h"
#include "FileReplacement.h"
#include "MemoOnDisk.h"
#include "SheetRows.h"
#include "TempDir.h"
#include "Utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The real file work, except that replacing fails while failing is set.
class TFailingFiles final : public TMemoFileLayer {
public:
    bool failing = false;
    // Counts tries, not successes: a call made while failing is set counts too.
    int replaceCalls = 0;
    std::optional<std::string> Replace(
        const TFilePath& path, std::string_view bytes, TKnownFile& known) override
    {
        ++replaceCalls;
        // The throw comes before the real file work, so a failed try in these tests leaves now.csv
        // and the folder as they were.
        if (failing)
            throw EFCreateError(FromUtf8(path.Shown), u"No space left on device");
        return TMemoFileLayer::Replace(path, bytes, known);
    }
};

// Holds its own UTF-8 copy of the text, so a test can search it for paths and error messages after
// the callback has returned.
struct TToldNotice {
    TMemoNoticeKind kind;
    std::string text;
    bool answersCommand;
};

class TRecordingListener final : public TMemoListener {
public:
    std::vector<TToldNotice> told;
    std::vector<TMemoNoticeKind> resolved;
    void MemoNotice(const TMemoNotice& notice) override
    {
        told.push_back({ notice.Kind, ToUtf8(notice.Text), notice.AnswersCommand });
    }
    void MemoNoticeResolved(TMemoNoticeKind kind) override { resolved.push_back(kind); }
};

// The members are declared in the order they depend on each other: memo is built from folder,
// files and listener, and folder from dir. Moving memo above them would hand it objects that are
// not yet constructed.
class MemoOnDiskTest : public testing::Test {
protected:
    // This body runs after all members are built, so memo already exists when now.csv is written.
    // Its contents reach the sheet only through a test's call of Load.
    MemoOnDiskTest() { dir.Write("now.csv", MarkedUtf16LeBytes(u"1,A,,,\r\n")); }

    // A word placed in a new row, as the window does it.
    void Place(std::u16string_view word)
    {
        // The row count includes the header, so the old count is the index of the new row: with 2
        // rows the word goes to row 2. The number cell stays empty, which is why the saved line
        // reads ",B,,,".
        const int row = sheet.RowCount();
        sheet.SetRowCount(row + 1);
        sheet.SetCell(1, row, word);
    }
    std::vector<std::string> KeptFiles() const
    {
        std::vector<std::string> kept;
        for (const std::string& name : dir.Entries()) {
            // The dash separates the copies kept aside from now.csv itself, which does not match
            // this prefix.
            if (name.starts_with("now-"))
                kept.push_back(name);
        }
        return kept;
    }

    TempDir dir;
    TOpenFolder folder { dir.Path("") };
    TFailingFiles files;
    TRecordingListener listener;
    TMemoOnDisk memo { folder, files, listener };
    TMemoSheet sheet;
};

// The first three failures wait 2000 ms each, then the delay doubles: 4000, 8000 and so on. The
// eighth would reach 64000 and is held at 60000. The count of 1000 shows that the delay stays at
// that limit however long the failures last.
TEST(MemoRetryDelay, StartsAtTwoSecondsAndSlowsToAMinute)
{
    const struct {
        int failures;
        std::int64_t delayMs;
    } cases[] = { { 1, 2000 }, { 3, 2000 }, { 4, 4000 }, { 5, 8000 }, { 8, 60000 }, { 1000, 60000 } };
    for (const auto& c : cases)
        EXPECT_EQ(TMemoOnDisk::RetryDelayMs(c.failures), c.delayMs) << c.failures;
}

TEST_F(MemoOnDiskTest, FailedWriteIsToldOnceAndTriedAgainUntilItSucceeds)
{
    memo.Load(sheet);
    Place(u"B");
    memo.Changed(1000);
    memo.Changed(1200); // a later change does not put the write off
    // The 500 ms run from the first unsaved change: 1000 + 500, not 1200 + 500.
    EXPECT_EQ(memo.DueAt(), 1500);
    memo.RunDue(sheet, 1499);
    EXPECT_EQ(files.replaceCalls, 0);

    files.failing = true;
    std::int64_t now = 1500;
    for (int failure = 1; failure <= 6; ++failure) {
        // Each round moves the clock exactly to the next due time, so the tries fall at 1500,
        // 3500, 5500, 7500, 11500 and 19500.
        memo.RunDue(sheet, now);
        EXPECT_EQ(files.replaceCalls, failure);
        ASSERT_TRUE(memo.DueAt().has_value());
        // Never due at once again: no busy loop.
        EXPECT_EQ(*memo.DueAt() - now, TMemoOnDisk::RetryDelayMs(failure));
        now = *memo.DueAt();
    }
    // Six failures make one notice. A notice for each try would repeat the same message for as
    // long as the disk is full.
    ASSERT_EQ(listener.told.size(), 1u);
    EXPECT_EQ(listener.told[0].kind, TMemoNoticeKind::SaveFailing);
    // The write came from the schedule and not from a command of the user, so the notice is not
    // marked as an answer.
    EXPECT_FALSE(listener.told[0].answersCommand);
    EXPECT_NE(listener.told[0].text.find("No space left on device"), std::string::npos);
    EXPECT_EQ(dir.Read("now.csv"), MarkedUtf16LeBytes(u"1,A,,,\r\n"));
    EXPECT_TRUE(memo.IsUnsaved());

    // Room again: the next try writes without any further change.
    files.failing = false;
    // After the loop, now is the due time of the seventh try, so this call needs no new Changed.
    memo.RunDue(sheet, now);
    EXPECT_EQ(dir.Read("now.csv"), MarkedUtf16LeBytes(u"1,A,,,\r\n,B,,,\r\n"));
    EXPECT_FALSE(memo.DueAt().has_value());
    EXPECT_FALSE(memo.IsUnsaved());
    EXPECT_EQ(listener.resolved, std::vector { TMemoNoticeKind::SaveFailing });
    EXPECT_EQ(listener.told.size(), 1u);
}

TEST_F(MemoOnDiskTest, ChangeBringsAFarRetryForward)
{
    memo.Load(sheet);
    files.failing = true;
    memo.Changed(0);
    std::int64_t now = TMemoOnDisk::kSaveDelayMs;
    for (int failure = 0; failure < 8; ++failure) {
        memo.RunDue(sheet, now);
        now = *memo.DueAt();
    }
    // After the loop, now is the due time of the ninth try; taking off the eighth delay gives back
    // the moment of the last failure.
    const std::int64_t lastTry = now - TMemoOnDisk::RetryDelayMs(8);
    EXPECT_EQ(*memo.DueAt() - lastTry, 60000);
    memo.Changed(lastTry + 1000);
    // The change comes 1 s after the last try, so the write is due 1.5 s after that try instead of
    // 60 s.
    EXPECT_EQ(memo.DueAt(), lastTry + 1000 + TMemoOnDisk::kSaveDelayMs);
}

TEST(MemoOnDiskClose, OutsideVersionWithOtherLinesIsKeptAndTheSheetWritten)
{
    enum class TOutside { Untouched, OtherLines, SameLinesInUtf8, Removed };
    // In this table, written says whether now.csv must end up with the sheet's bytes, and kept
    // whether the outside version must survive under another name. The UTF-8 case needs neither,
    // because the lines are compared and not the bytes.
    const struct {
        const char* name;
        TOutside outside;
        bool written;
        bool kept;
    } cases[] = {
        { "untouched", TOutside::Untouched, false, false },
        { "other lines", TOutside::OtherLines, true, true },
        { "the sheet's lines in UTF-8", TOutside::SameLinesInUtf8, false, false },
        { "removed", TOutside::Removed, true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.Write("now.csv", MarkedUtf16LeBytes(u"1,A,,,\r\n"));
        const TOpenFolder folder(dir.Path(""));
        TMemoFileLayer files;
        TRecordingListener listener;
        TMemoOnDisk memo(folder, files, listener);
        TMemoSheet sheet;
        memo.Load(sheet);
        if (c.outside != TOutside::Untouched)
            std::filesystem::remove(dir.Path("now.csv"));
        if (c.outside == TOutside::OtherLines)
            dir.Write("now.csv", MarkedUtf16LeBytes(u"1,外,,,\r\n"));
        if (c.outside == TOutside::SameLinesInUtf8)
            dir.Write("now.csv", "1,A,,,\n");
        // For the removed file this value is never compared, since that case has written true and
        // kept false.
        const std::string before = dir.Read("now.csv");

        // Nothing is unsaved: the close writes only what would otherwise be on disk nowhere.
        memo.SaveAtClose(sheet);
        EXPECT_EQ(dir.Read("now.csv"), c.written ? MarkedUtf16LeBytes(u"1,A,,,\r\n") : before);
        const std::vector<std::string> entries = dir.Entries();
        ASSERT_EQ(entries.size(), c.kept ? 2u : 1u);
        ASSERT_EQ(listener.told.size(), c.kept ? 1u : 0u);
        if (!c.kept)
            continue;
        // One of the two entries is now.csv, so the other is the copy, whichever way the entries
        // are ordered.
        const std::string& keptName = entries.front() == "now.csv" ? entries.back() : entries.front();
        EXPECT_EQ(dir.Read(keptName), before);
        const TToldNotice& notice = listener.told.front();
        EXPECT_EQ(notice.kind, TMemoNoticeKind::KeptAside);
        // Here the notice is raised within SaveAtClose, so it counts as an answer, unlike the same
        // kind raised by a scheduled write.
        EXPECT_TRUE(notice.answersCommand);
        EXPECT_NE(notice.text.find(dir.Path(keptName)), std::string::npos) << notice.text;
        EXPECT_NE(notice.text.find(dir.Path("now.csv") + " には"), std::string::npos) << notice.text;
        // Written and seen now: a second close has nothing to do.
        memo.SaveAtClose(sheet);
        EXPECT_EQ(dir.Entries().size(), 2u);
    }
}

TEST_F(MemoOnDiskTest, GuessedMemoIsToldAtTheStartAndKeptAtTheFirstWrite)
{
    std::filesystem::remove(dir.Path("now.csv"));
    // Cuts off the two-byte byte order mark, so the encoding has to be guessed from the content.
    const std::string unmarked = MarkedUtf16LeBytes(u"1,A,,,\r\n").substr(2);
    dir.Write("now.csv", unmarked);
    memo.Load(sheet);
    ASSERT_EQ(listener.told.size(), 1u);
    EXPECT_EQ(listener.told[0].kind, TMemoNoticeKind::GuessedMemo);
    EXPECT_NE(listener.told[0].text.find(dir.Path("now.csv")), std::string::npos);
    EXPECT_EQ(KeptFiles().size(), 0u);
    // Nothing changed: the close leaves the file as it is.
    memo.SaveAtClose(sheet);
    EXPECT_EQ(dir.Read("now.csv"), unmarked);

    Place(u"B");
    memo.Changed(0);
    memo.RunDue(sheet, 500);
    ASSERT_EQ(KeptFiles().size(), 1u);
    // The copy must hold the original bytes, so that nothing is lost if the encoding was guessed
    // wrongly.
    EXPECT_EQ(dir.Read(KeptFiles().front()), unmarked);
    EXPECT_EQ(listener.resolved, std::vector { TMemoNoticeKind::GuessedMemo });
    ASSERT_EQ(listener.told.size(), 2u);
    EXPECT_EQ(listener.told[1].kind, TMemoNoticeKind::KeptAside);
    EXPECT_FALSE(listener.told[1].answersCommand);
}

TEST_F(MemoOnDiskTest, GuessedPastLogIsToldAtTheStart)
{
    // The byte 0x92 cannot begin a UTF-8 character and there is no byte order mark, so the
    // encoding of this line can only be guessed.
    dir.Write("old.csv", "1,\x92\xA9,,,\r\n");
    memo.CheckPastLog();
    ASSERT_EQ(listener.told.size(), 1u);
    EXPECT_EQ(listener.told[0].kind, TMemoNoticeKind::GuessedPastLog);
    EXPECT_NE(listener.told[0].text.find(dir.Path("old.csv")), std::string::npos);
    dir.Write("old.csv", MarkedUtf16LeBytes(u"1,A,,,\r\n"));
    memo.CheckPastLog();
    // The count stays at one: a file with its mark gives no notice.
    EXPECT_EQ(listener.told.size(), 1u);
}

#ifndef _WIN32
// Windows keeps the folder from being renamed while the program holds it instead.
TEST_F(MemoOnDiskTest, RenamedFolderKeepsReceivingTheMemo)
{
    memo.Load(sheet);
    const std::filesystem::path moved = dir.Dir().string() + "-moved";
    std::filesystem::rename(dir.Dir(), moved);
    Place(u"B");
    memo.Changed(0);
    memo.RunDue(sheet, 500);
    // The folder gets its old name back because dir reads through the original path.
    std::filesystem::rename(moved, dir.Dir());
    EXPECT_EQ(dir.Read("now.csv"), MarkedUtf16LeBytes(u"1,A,,,\r\n,B,,,\r\n"));
    EXPECT_TRUE(listener.told.empty());

    // The signal save lands there too, and a message names the folder where it stands now.
    std::filesystem::rename(dir.Dir(), moved);
    EXPECT_EQ(folder.File("now.csv").Shown, (moved / "now.csv").string());
    Place(u"C");
    memo.Changed(600);
    // This is called without waiting for the scheduled time, 600 + 500 = 1100, and must still
    // write the change.
    memo.SaveAtSignal(sheet);
    std::filesystem::rename(moved, dir.Dir());
    EXPECT_EQ(dir.Read("now.csv"), MarkedUtf16LeBytes(u"1,A,,,\r\n,B,,,\r\n,C,,,\r\n"));
    EXPECT_EQ(dir.Entries(), std::vector<std::string> { "now.csv" });
}
#endif

TEST(StaleTemporaries, OnlyTheProgramsOwnUnlockedOnesAreRemoved)
{
    TempDir dir;
    const std::vector<std::string> stale = { "now.csv.tmp-a1B2c3", "old.csv.tmp-ZZZZZZ", "p.ini.tmp-000000" };
    // The first three miss the pattern of six letters or digits: five characters, seven, and a
    // dash among them. The fourth belongs to a name that is not passed in. The directory, the
    // locked file and the link do fit the pattern, so only what they are, or the lock, keeps them.
    std::vector<std::string> others = { "now.csv.tmp-a1B2c", "now.csv.tmp-a1B2c3d", "now.csv.tmp-a1-2c3",
        "x.csv.tmp-a1B2c3", "now.csv", "now.csv.tmp-dir123", "now.csv.tmp-locked" };
#ifndef _WIN32
    // Making a symbolic link on Windows needs a privilege a user seldom has.
    others.push_back("now.csv.tmp-link12");
#endif
    for (const std::string& name : stale)
        dir.Write(name, "cut short");
    for (const std::string& name : others) {
        if (name == "now.csv.tmp-dir123")
            std::filesystem::create_directory(dir.Path(name));
        else if (name == "now.csv.tmp-link12")
            std::filesystem::create_symlink(dir.Path("now.csv"), dir.Path(name));
        else
            dir.Write(name, "keep");
    }
    // A replacement still writing holds the lock on its temporary file.
    TFileHandle writer(OpenForReading(dir.Path("now.csv.tmp-locked")));
    ASSERT_TRUE(writer.IsOpen());
    ASSERT_TRUE(LockExclusive(writer.Get()));

    const TOpenFolder folder(dir.Path(""));
    std::vector<std::string> removed = RemoveStaleTemporaries(folder, { "now.csv", "old.csv", "p.ini" });
    // Closing gives up the lock, so it must come after the clean-up; earlier, the locked file
    // would be removed as stale.
    writer.Close();
    std::sort(removed.begin(), removed.end());
    std::vector<std::string> expected = stale;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(removed, expected);
    std::vector<std::string> left = others;
    std::sort(left.begin(), left.end());
    EXPECT_EQ(dir.Entries(), left);
    // The link points to now.csv, so this also shows that the clean-up did not reach through it.
    EXPECT_EQ(dir.Read("now.csv"), "keep");
}

} // namespace
