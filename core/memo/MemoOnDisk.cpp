#include "MemoOnDisk.h"

#include "Exceptions.h"
#include "MemoFiles.h"
#include "Utf.h"

#include <algorithm>
#include <utility>

namespace {

const std::string kMemoName = "now.csv";
const std::string kPastLogName = "old.csv";

std::u16string Shown(const std::string& path)
{
    return FromUtf8(path);
}

// Why this run's memo stands in a side file, and where: kept and saved say whether that has
// happened or goes on.
std::u16string SideFileText(std::u16string_view kept, std::u16string_view saved, const TFilePath& side)
{
    return u"now.csv は読み込めなかったか、ほかのユーザーが置いたリンクのため、そのまま"
        + std::u16string(kept) + u"。\n今回のメモは次のファイルに" + std::u16string(saved) + u"。\n"
        + Shown(side.Shown);
}

} // namespace

bool TMemoFileLayer::IsGuessed(const TFilePath& path)
{
    const auto file = ReadFileIfAny(path);
    return file && IsGuessedText(file->Bytes);
}

std::optional<std::string> TMemoFileLayer::SendRowsToPastLog(TMemoSheet& sheet, const TFilePath& path)
{
    return ::SendRowsToPastLog(sheet, path);
}

std::u16string KeptFileText(const std::string& path, const std::string& keptPath)
{
    return u"ファイル " + Shown(path)
        + u" は、このプログラムが最後に読み書きしたときから変わっているか、文字コードが分からないため、"
          u"書き換えずに "
        + Shown(keptPath) + u" として残しました。";
}

std::int64_t TMemoOnDisk::RetryDelayMs(int failures)
{
    constexpr std::int64_t kFirst = 2000;
    constexpr std::int64_t kLongest = 60000;
    constexpr int kQuickTries = 3;
    const int doublings = std::min(failures - kQuickTries, 6);
    return doublings <= 0 ? kFirst : std::min(kFirst << doublings, kLongest);
}

TMemoOnDisk::TMemoOnDisk(const TOpenFolder& folder, TMemoFileLayer& files, TMemoListener& listener)
    : m_folder(folder)
    , m_files(files)
    , m_listener(listener)
{
}

TFilePath TMemoOnDisk::MemoPath() const
{
    return m_folder.File(kMemoName);
}

TFilePath TMemoOnDisk::TargetPath() const
{
    return m_sideName.empty() ? MemoPath() : m_folder.File(m_sideName);
}

void TMemoOnDisk::Tell(TMemoNoticeKind kind, std::u16string text, bool answersCommand)
{
    m_listener.MemoNotice(TMemoNotice { kind, std::move(text), answersCommand });
}

void TMemoOnDisk::Load(TMemoSheet& sheet)
{
    const TFilePath path = MemoPath();
    const auto file = m_files.Read(path);
    m_memoKnown.NoteRead(file ? std::optional(file->Stamp) : std::nullopt, file && file->Guessed);
    // From here the sheet holds the file, even when the numbering below fails.
    m_bRead = true;
    if (!file)
        return;
    if (file->Guessed) {
        Tell(TMemoNoticeKind::GuessedMemo,
            u"ファイル " + Shown(path.Shown)
                + u" は文字コードが分からないため、推測して読み込みました。"
                  u"最初に保存するとき、元のファイルは書き換えずに別の名前で残します。");
    }
    FillSheetFromMemo(sheet, file->Text);
}

void TMemoOnDisk::CheckPastLog() noexcept
{
    try {
        const TFilePath path = m_folder.File(kPastLogName);
        if (m_files.IsGuessed(path)) {
            Tell(TMemoNoticeKind::GuessedPastLog,
                u"ファイル " + Shown(path.Shown)
                    + u" は文字コードが分からないため、次に過去ログへ送るとき、"
                      u"元のファイルは書き換えずに別の名前で残します。");
        }
    } catch (...) {
        // An unreadable past log is reported by the command that needs it.
    }
}

void TMemoOnDisk::Changed(std::int64_t nowMs)
{
    m_bUnsaved = true;
    // Not put off by later changes: a steady stream of changes still reaches the disk in time.
    const std::int64_t due = nowMs + kSaveDelayMs;
    if (!m_dueMs || *m_dueMs > due)
        m_dueMs = due;
}

void TMemoOnDisk::RunDue(const TMemoSheet& sheet, std::int64_t nowMs) noexcept
{
    if (!m_dueMs || nowMs < *m_dueMs)
        return;
    m_dueMs.reset();
    TrySave(sheet, nowMs, false);
}

void TMemoOnDisk::SaveForCommand(const TMemoSheet& sheet, std::int64_t nowMs) noexcept
{
    m_dueMs.reset();
    TrySave(sheet, nowMs, true);
}

void TMemoOnDisk::SendToPastLog(TMemoSheet& sheet, std::int64_t nowMs)
{
    const TFilePath path = m_folder.File(kPastLogName);
    const auto kept = m_files.SendRowsToPastLog(sheet, path);
    Changed(nowMs);
    // The moved rows leave now.csv in the same command that put them into old.csv, so that an
    // end at any later moment never finds them in both.
    SaveForCommand(sheet, nowMs);
    if (kept) {
        m_listener.MemoNoticeResolved(TMemoNoticeKind::GuessedPastLog);
        Tell(TMemoNoticeKind::KeptAside, KeptFileText(path.Shown, *kept), true);
    }
}

void TMemoOnDisk::SaveAtClose(const TMemoSheet& sheet)
{
    if (m_bUnsaved || DiskDiffers(sheet)) {
        const auto kept = Write(sheet);
        Succeeded(kept, true);
    }
    if (!m_sideName.empty() && !m_bSideNamedAtClose) {
        m_bSideNamedAtClose = true;
        Tell(TMemoNoticeKind::SideFile, SideFileText(u"残しました", u"保存しました", TargetPath()), true);
    }
}

void TMemoOnDisk::SaveAtSignal(const TMemoSheet& sheet) noexcept
{
    try {
        if (!m_bUnsaved && !DiskDiffers(sheet))
            return;
        Write(sheet);
        return;
    } catch (...) {
    }
    // Nobody can be told and the process ends: the memo goes where nothing can stop it.
    try {
        m_files.CreateSide(MemoPath(), EncodeLines(MemoLines(sheet)), std::time(nullptr));
    } catch (...) {
    }
}

std::optional<std::string> TMemoOnDisk::Write(const TMemoSheet& sheet)
{
    const std::string bytes = EncodeLines(MemoLines(sheet));
    std::optional<std::string> kept;
    if (!m_sideName.empty()) {
        kept = m_files.Replace(m_folder.File(m_sideName), bytes, m_sideKnown);
    } else if ((!m_bRead && m_files.Stamp(MemoPath())) || m_files.IsOtherUsersLink(MemoPath())) {
        // After a failed start the sheet does not hold the memo on disk: writing it would replace
        // the user's memo with whatever was placed since. That file stays as it is, and this
        // run's memo goes beside it; so it does when another user has put a link there.
        const TFilePath side = m_files.CreateSide(MemoPath(), bytes, std::time(nullptr));
        m_sideName = BaseNameOf(side.Name);
        if (const auto stamp = m_files.Stamp(TargetPath()))
            m_sideKnown.NoteWritten(*stamp);
        Tell(TMemoNoticeKind::SideFile, SideFileText(u"残しています", u"保存しています", side));
    } else {
        kept = m_files.Replace(MemoPath(), bytes, m_memoKnown);
        m_bRead = true;
    }
    m_bUnsaved = false;
    return kept;
}

bool TMemoOnDisk::DiskDiffers(const TMemoSheet& sheet)
{
    if (m_sideName.empty() && !m_bRead)
        return false; // an unread now.csv is never replaced, and the sheet never held it
    const TFilePath path = TargetPath();
    TKnownFile& known = m_sideName.empty() ? m_memoKnown : m_sideKnown;
    if (known.IsLastSeen(m_files.Stamp(path)))
        return false;
    const std::vector<std::u16string> lines = MemoLines(sheet);
    std::optional<TTextFileRead> file;
    try {
        file = m_files.Read(path);
    } catch (const EFOpenError&) {
        return true; // what cannot be read cannot be shown to hold the sheet's lines
    }
    if (!file)
        return !lines.empty();
    if (file->Guessed || SplitLines(file->Text) != lines)
        return true;
    // Another version with the same lines: nothing is lost when it stays, and it is now the one
    // seen.
    known.NoteRead(file->Stamp, false);
    return false;
}

void TMemoOnDisk::TrySave(const TMemoSheet& sheet, std::int64_t nowMs, bool answersCommand) noexcept
{
    try {
        if (!m_bUnsaved && !DiskDiffers(sheet))
            return;
        const auto kept = Write(sheet);
        Succeeded(kept, answersCommand);
    } catch (const Exception& e) {
        Failed(nowMs, e.Message());
    } catch (...) {
        Failed(nowMs, u"");
    }
}

void TMemoOnDisk::Succeeded(const std::optional<std::string>& kept, bool answersCommand)
{
    m_failures = 0;
    m_dueMs.reset();
    if (m_bFailingTold) {
        m_bFailingTold = false;
        m_listener.MemoNoticeResolved(TMemoNoticeKind::SaveFailing);
    }
    if (!kept)
        return;
    m_listener.MemoNoticeResolved(TMemoNoticeKind::GuessedMemo);
    const std::string target = TargetPath().Shown;
    Tell(TMemoNoticeKind::KeptAside,
        KeptFileText(target, *kept) + u"\n" + Shown(target) + u" には、このウィンドウのメモを保存しました。",
        answersCommand);
}

void TMemoOnDisk::Failed(std::int64_t nowMs, std::u16string_view message)
{
    // Unsaved still; tried again later, at the next change and at the close.
    ++m_failures;
    m_dueMs = nowMs + RetryDelayMs(m_failures);
    if (m_bFailingTold)
        return;
    m_bFailingTold = true;
    std::u16string text = u"メモを保存できません。保存できるまで、間をおいて保存し直します。";
    if (!message.empty())
        text += u"\n" + std::u16string(message);
    Tell(TMemoNoticeKind::SaveFailing, std::move(text));
}
