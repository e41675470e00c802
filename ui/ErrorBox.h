#pragma once
// The error box and the confirmation box, with hooks through which tests answer or observe them
// instead of a person.

#include "Exceptions.h"

#include <QString>

#include <exception>
#include <functional>
#include <string>
#include <string_view>

class QWidget;

// Shows the standard error box: the message with a full stop added when its last character's
// code is above that of "."; an error icon; OK.
void ShowErrorBox(QWidget* parent, std::u16string_view message);

// Tells the user something that needs no answer: an information icon and OK.
void ShowNoticeBox(QWidget* parent, const QString& text);

// Asks text with Yes and No; true for Yes.
bool AskYesNo(QWidget* parent, const QString& text);

// Test hooks: while set, the boxes are not shown; the error and notice hooks receive the shown
// text, the confirmation hook gives the answer.
void SetErrorBoxHook(std::function<void(const QString&)> hook);
void SetNoticeBoxHook(std::function<void(const QString&)> hook);
void SetConfirmationHook(std::function<bool(const QString&)> hook);

// Runs a handler; any failure that leaves it is shown in the error box and goes no further, so
// no exception crosses a Qt frame.
template <typename Handler> void RunGuarded(QWidget* parent, Handler&& handler) noexcept
{
    try {
        handler();
    } catch (const Exception& e) {
        ShowErrorBox(parent, e.Message());
    } catch (const std::exception& e) {
        ShowErrorBox(parent, QString::fromUtf8(e.what()).toStdU16String());
    } catch (...) {
        ShowErrorBox(parent, u"Unknown error");
    }
}
