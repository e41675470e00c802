// The memo's owner on disk (TMemoOnDisk) wired to the window: each change of the memo goes to it,
// a timer runs its writes when they are due, the save for an end that nobody watches (a
// termination signal) goes through it, and its notices show in the message bar, or in a box when
// they answer the user's own command.

#include "ErrorBox.h"
#include "MessageBar.h"
#include "TfrmMain.h"

#include <QTimer>

#include <algorithm>
#include <chrono>

std::int64_t TfrmMain::MemoClockMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void TfrmMain::MemoChanged()
{
    m_bIsChange = true;
    m_memo.Changed(MemoClockMs());
    ArmMemoTimer();
}

void TfrmMain::RunDueMemoSave()
{
    m_memo.RunDue(m_sheet, MemoClockMs());
    ArmMemoTimer();
}

void TfrmMain::ArmMemoTimer()
{
    const auto due = m_memo.DueAt();
    if (!due) {
        m_pMemoTimer->stop();
        return;
    }
    m_pMemoTimer->start(static_cast<int>(std::max<std::int64_t>(0, *due - MemoClockMs())));
}

void TfrmMain::MemoNotice(const TMemoNotice& notice)
{
    const QString text = QString::fromStdU16String(notice.Text);
    if (notice.AnswersCommand) {
        ShowNoticeBox(this, text);
        return;
    }
    const bool warning = notice.Kind == TMemoNoticeKind::SaveFailing;
    m_pMessageBar->ShowMessage(static_cast<int>(notice.Kind), text,
        warning ? TMessageBar::TLevel::Warning : TMessageBar::TLevel::Information);
}

void TfrmMain::MemoNoticeResolved(TMemoNoticeKind kind)
{
    m_pMessageBar->RemoveMessage(static_cast<int>(kind));
}

void TfrmMain::SaveWithoutBox() noexcept
{
    try {
        SaveFormSettings(u"Form");
    } catch (...) {
        // The layout never stops an end.
    }
    m_memo.SaveAtSignal(m_sheet);
}
