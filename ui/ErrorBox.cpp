/*
 * Shows the error, notice and yes/no boxes, each of them modal. Every call first looks at its own
 * process-wide hook: when one is set it gets the text instead, and no window opens. The setters
 * replace a hook for all later calls, and an empty function brings the real box back.
 */
#include "ErrorBox.h"

#include <QApplication>
#include <QMessageBox>

#include <utility>

namespace {

// A local static is built on the first call, so a hook can be set even while other statics are
// being initialised.
std::function<void(const QString&)>& ErrorHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

std::function<void(const QString&)>& NoticeHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

std::function<bool(const QString&)>& ConfirmationHook()
{
    static std::function<bool(const QString&)> hook;
    return hook;
}

} // namespace

void ShowErrorBox(QWidget* parent, std::u16string_view message)
{
    const QString text = QString::fromStdU16String(std::u16string(ErrorBoxText(message)));
    if (ErrorHook()) {
        ErrorHook()(text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Pelmora"), text, QMessageBox::Ok, parent);
    box.exec();
}

void ShowNoticeBox(QWidget* parent, const QString& text)
{
    if (NoticeHook()) {
        NoticeHook()(text);
        return;
    }
    QMessageBox box(QMessageBox::Information, QStringLiteral("Pelmora"), text, QMessageBox::Ok, parent);
    box.exec();
}

bool AskYesNo(QWidget* parent, const QString& text)
{
    if (ConfirmationHook())
        return ConfirmationHook()(text);
    QMessageBox box(
        QMessageBox::Question, QStringLiteral("確認"), text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::Yes);
    // Closing the box with Escape counts as No, while Enter takes the default Yes.
    return box.exec() == QMessageBox::Yes;
}

void SetErrorBoxHook(std::function<void(const QString&)> hook)
{
    ErrorHook() = std::move(hook);
}

void SetNoticeBoxHook(std::function<void(const QString&)> hook)
{
    NoticeHook() = std::move(hook);
}

void SetConfirmationHook(std::function<bool(const QString&)> hook)
{
    ConfirmationHook() = std::move(hook);
}
