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

bool TFilterComposition::eventFilter(QObject* watched, QEvent* event)
{
    // Every input method event replaces the composition with its preedit (empty: none is open);
    // the box itself handles the event as usual.
    if (watched == m_pBox && event->type() == QEvent::InputMethod)
        m_preedit = static_cast<QInputMethodEvent*>(event)->preeditString();
    return QObject::eventFilter(watched, event);
}

void TFilterComposition::Commit()
{
    if (m_preedit.isEmpty())
        return;
    // The input method commits into the focus object only.
    const bool focused = QGuiApplication::focusObject() == m_pBox;
    if (focused)
        QGuiApplication::inputMethod()->commit();
    if (m_preedit.isEmpty())
        return;
    QInputMethodEvent commit;
    commit.setCommitString(m_preedit);
    QCoreApplication::sendEvent(m_pBox, &commit);
    m_preedit.clear();
    if (focused)
        QGuiApplication::inputMethod()->reset();
}
