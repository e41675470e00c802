#include "FilterComposition.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QLineEdit>

TFilterComposition::TFilterComposition(QLineEdit* box)
    : QObject(box)
    , m_pBox(box)
{
    box->installEventFilter(this);
}

namespace {

// How long after a commit made here the input method's repeat of it is looked for. The repeat
// comes over the input method's bus as soon as it has handled the request to drop its
// composition; the time allows for a loaded machine.
constexpr qint64 kRepeatWindowMs = 3000;

} // namespace

bool TFilterComposition::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_pBox || event->type() != QEvent::InputMethod)
        return QObject::eventFilter(watched, event);
    const auto& input = *static_cast<QInputMethodEvent*>(event);
    if (!m_committed.isEmpty()) {
        const bool repeat = m_preedit.isEmpty() && input.preeditString().isEmpty()
            && input.commitString() == m_committed && input.replacementLength() == 0
            && m_sinceCommit.elapsed() < kRepeatWindowMs;
        // Anything else the input method sends shows it has moved on.
        if (repeat || !input.commitString().isEmpty() || !input.preeditString().isEmpty())
            m_committed.clear();
        if (repeat)
            return true;
    }
    // Every input method event replaces the composition with its preedit (empty: none is open);
    // the box itself handles the event as usual.
    m_preedit = input.preeditString();
    return false;
}

void TFilterComposition::Commit()
{
    if (m_preedit.isEmpty())
        return;
    const QString composed = m_preedit;
    // The input method commits into the focus object only.
    const bool focused = QGuiApplication::focusObject() == m_pBox;
    if (focused)
        QGuiApplication::inputMethod()->commit();
    if (!m_preedit.isEmpty()) {
        QInputMethodEvent commit;
        commit.setCommitString(m_preedit);
        QCoreApplication::sendEvent(m_pBox, &commit);
        m_preedit.clear();
        if (focused)
            QGuiApplication::inputMethod()->reset();
    }
    m_committed = composed;
    m_sinceCommit.start();
}
