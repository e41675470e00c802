// The memo on disk soon after each change, so that an end without a close loses at most the
// last moment's words, and the save for an end that nobody watches (a termination signal).

#include "ErrorBox.h"
#include "FileIO.h"
#include "LinkRule.h"
#include "MemoFiles.h"
#include "TfrmMain.h"

#include <QTimer>

#include <ctime>

void TfrmMain::MemoChanged()
{
    m_bIsChange = true;
    m_bMemoUnsaved = true;
    // Not restarted by later changes: a steady stream of changes still reaches the disk in time.
    if (!m_pAutoSave->isActive())
        m_pAutoSave->start();
}

std::optional<std::string> TfrmMain::WriteMemo()
{
    const std::string memoPath = m_sAppDir + "now.csv";
    std::optional<std::string> kept;
    if (!m_sSideMemoPath.empty()) {
        kept = ::SaveMemo(m_sheet, m_sSideMemoPath, m_sideMemoFile);
    } else if ((!m_bMemoRead && FileExists(memoPath)) || IsOtherUsersLink(memoPath)) {
        // After a failed start the sheet does not hold the memo on disk: writing it would replace
        // the user's memo with whatever was placed since. That file stays as it is, and this
        // run's memo goes beside it; so it does when another user has put a link there since.
        m_sSideMemoPath = ::SaveMemoBeside(m_sheet, memoPath, std::time(nullptr));
        if (const auto stamp = StampOf(m_sSideMemoPath))
            m_sideMemoFile.NoteWritten(*stamp);
    } else {
        kept = ::SaveMemo(m_sheet, memoPath, m_memoFile);
        m_bMemoRead = true;
    }
    m_bMemoUnsaved = false;
    return kept;
}

void TfrmMain::SaveMemoQuietly() noexcept
{
    if (!m_bMemoUnsaved)
        return;
    std::optional<std::string> kept;
    try {
        kept = WriteMemo();
    } catch (...) {
        // Unsaved still: the next change and the close write again, and the close reports.
        return;
    }
    if (kept)
        NameKeptMemo(*kept);
}

void TfrmMain::NameKeptMemo(const std::string& keptPath)
{
    ShowKeptFileBox(this, m_sSideMemoPath.empty() ? m_sAppDir + "now.csv" : m_sSideMemoPath, keptPath);
}

void TfrmMain::NameSideMemo()
{
    if (m_sSideMemoPath.empty() || m_bSideMemoNamed)
        return;
    m_bSideMemoNamed = true;
    const QString text = QStringLiteral("now.csv は読み込めなかったか、ほかのユーザーが置いたリンクのため、"
                                        "そのまま残しました。\n"
                                        "今回のメモは次のファイルに保存しました。\n%1");
    ShowNoticeBox(this, text.arg(QString::fromStdString(m_sSideMemoPath)));
}

void TfrmMain::SaveWithoutBox() noexcept
{
    try {
        SaveFormSettings(u"Form");
    } catch (...) {
        // The layout never stops an end.
    }
    if (!m_bMemoUnsaved)
        return;
    try {
        WriteMemo();
        return;
    } catch (...) {
    }
    // Nobody can be told and the process ends: the memo goes where nothing can stop it.
    try {
        ::SaveMemoBeside(m_sheet, m_sAppDir + "now.csv", std::time(nullptr));
    } catch (...) {
    }
}
