#pragma once
// The memo's life on disk, in one place: which version of now.csv this run read or last wrote
// and whether the file on disk is still that one; the write soon after each change and, after a
// failed write, the tries again on a slowing schedule; the side file this run's memo goes to when
// now.csv could not be read; the versions kept aside; and what the user must be told, reported
// to a listener. Time comes in from the caller (milliseconds of a steady clock), so that the
// schedule runs on any clock.
//
// No version is dropped: whenever now.csv on disk is no longer the version this run last read or
// wrote and its lines differ from the sheet's, this run's memo is written there at the next save
// and at the close (also when nothing is unsaved), and the version found there is first kept
// aside under a dated name (now-YYYYMMDD-HHMMSS.csv); the notice names both files.

#include "FileReplacement.h"
#include "LinkRule.h"
#include "MemoSheet.h"
#include "OpenFolder.h"
#include "SideFile.h"
#include "TextFile.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

enum class TMemoNoticeKind {
    GuessedMemo, // now.csv was read by guessing its encoding; it is kept aside at the first write
    GuessedPastLog, // so was old.csv; it is kept aside when the past log is next written
    KeptAside, // a file was not replaced but kept under another name
    SaveFailing, // the memo cannot be written and is tried again
    SideFile, // this run's memo goes to a side file, now.csv being unread
};

struct TMemoNotice {
    TMemoNoticeKind Kind;
    std::u16string Text;
    // It reports on the user's own command (the past log, the clear, the close), not on work the
    // program did in the background.
    bool AnswersCommand = false;
};

class TMemoListener {
public:
    virtual void MemoNotice(const TMemoNotice& notice) = 0;
    // What the notices of kind reported holds no longer (a failing save has succeeded).
    virtual void MemoNoticeResolved(TMemoNoticeKind kind) = 0;

protected:
    ~TMemoListener() = default;
};

// The file work of the memo, each step an overridable call so that tests can make one fail.
class TMemoFileLayer {
public:
    virtual ~TMemoFileLayer() = default;
    virtual std::optional<TTextFileRead> Read(const TFilePath& path) { return ReadTextFileIfAny(path); }
    virtual bool IsGuessed(const TFilePath& path);
    virtual std::optional<TFileStamp> Stamp(const TFilePath& path) { return StampOf(path); }
    virtual bool IsOtherUsersLink(const TFilePath& path) { return ::IsOtherUsersLink(path); }
    virtual std::optional<std::string> Replace(
        const TFilePath& path, std::string_view bytes, TKnownFile& known)
    {
        return ReplaceKnownFile(path, bytes, known);
    }
    virtual TFilePath CreateSide(const TFilePath& path, std::string_view bytes, std::time_t when)
    {
        return CreateSideFile(path, bytes, when);
    }
    virtual std::optional<std::string> SendRowsToPastLog(TMemoSheet& sheet, const TFilePath& path);
};

// The text that says the file at path was not replaced but kept, whole, as keptPath.
std::u16string KeptFileText(const std::string& path, const std::string& keptPath);

class TMemoOnDisk final {
public:
    // How long a change may wait for its write; the changes made meanwhile share it.
    static constexpr std::int64_t kSaveDelayMs = 500;

    // The wait before the next try after failures failed writes in a row: 2 s for the first
    // three, then doubling up to a minute.
    static std::int64_t RetryDelayMs(int failures);

    TMemoOnDisk(const TOpenFolder& folder, TMemoFileLayer& files, TMemoListener& listener);

    // The start: reads now.csv into the sheet (LoadMemo's rules and errors). A memo whose
    // encoding had to be guessed is reported at once.
    void Load(TMemoSheet& sheet);
    // The start: reports an old.csv whose encoding had to be guessed. Never throws.
    void CheckPastLog() noexcept;

    // The memo changed: it is written kSaveDelayMs later, or sooner when a write is due sooner.
    void Changed(std::int64_t nowMs);
    // When the next write is due; nothing when none is.
    std::optional<std::int64_t> DueAt() const { return m_dueMs; }
    // The background write, when due: a failure is reported and tried again later, a kept file
    // reported; never throws.
    void RunDue(const TMemoSheet& sheet, std::int64_t nowMs) noexcept;
    // The write that ends a command of the user (the clear), at once; as RunDue otherwise.
    void SaveForCommand(const TMemoSheet& sheet, std::int64_t nowMs) noexcept;
    // The past-log command (SendRowsToPastLog on old.csv, which raises its failure), then the
    // memo written at once, so that no moved row is ever in both files after an end.
    void SendToPastLog(TMemoSheet& sheet, std::int64_t nowMs);
    // The close: writes the memo when it is unsaved or now.csv on disk is another version whose
    // lines differ from the sheet's; raises the failure. Then, once, names the side file.
    void SaveAtClose(const TMemoSheet& sheet);
    // An end nobody watches: as the close but silent; a memo that cannot be written where it
    // belongs goes to a new side file beside now.csv. Never throws.
    void SaveAtSignal(const TMemoSheet& sheet) noexcept;

    bool IsUnsaved() const { return m_bUnsaved; }

private:
    TFilePath MemoPath() const;
    TFilePath TargetPath() const;
    // Writes where this run's memo belongs; raises the failure. Gives the kept version's path.
    std::optional<std::string> Write(const TMemoSheet& sheet);
    // Whether the file this run's memo goes to is another version than the one last read or
    // written, with other lines than the sheet's.
    bool DiskDiffers(const TMemoSheet& sheet);
    void TrySave(const TMemoSheet& sheet, std::int64_t nowMs, bool answersCommand) noexcept;
    void Succeeded(const std::optional<std::string>& kept, bool answersCommand);
    void Failed(std::int64_t nowMs, std::u16string_view message);
    void Tell(TMemoNoticeKind kind, std::u16string text, bool answersCommand = false);

    const TOpenFolder& m_folder;
    TMemoFileLayer& m_files;
    TMemoListener& m_listener;
    // now.csv was read at start (or there was none), or this run has written it since: only then
    // may it be replaced.
    bool m_bRead = false;
    // The version of now.csv last read or written: any other is kept, not replaced.
    TKnownFile m_memoKnown;
    // The side file's name in the folder, once this run's memo goes there; empty while not.
    std::string m_sideName;
    TKnownFile m_sideKnown;
    bool m_bSideNamedAtClose = false;
    bool m_bUnsaved = false;
    std::optional<std::int64_t> m_dueMs;
    int m_failures = 0;
    bool m_bFailingTold = false;
};
