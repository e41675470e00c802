/*
 * ShowMessage builds a row of widgets and files it in m_rows under its key; RemoveMessage takes it
 * out again, for callers and for the row's own close button alike. The map is the record of what
 * is shown: its order gives the order of the rows and of Messages, and the bar hides itself when
 * the last entry goes.
 */
#include "MessageBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A pale yellow, as a notice stands out from the sheet's white without alarming.
const QColor kBarColour(255, 248, 204);

} // namespace

TMessageBar::TMessageBar(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("messageBar"));
    setFocusPolicy(Qt::NoFocus);
    setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    // Without this the bar would not paint its Window colour. The text colour is fixed too, since
    // a light text from a dark colour scheme would be lost on the pale ground.
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, kBarColour);
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 2, 2);
    layout->setSpacing(2);
    // An explicit hide keeps the empty bar from appearing together with its parent.
    hide();
}

void TMessageBar::ShowMessage(int key, const QString& text, TLevel level)
{
    // The old row must leave the map first, or the assignment to m_rows below would drop the
    // pointer to a row still on screen.
    RemoveMessage(key);
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("message%1").arg(key));
    row->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);

    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    auto* icon = new QLabel(row);
    icon->setPixmap(style()
                        ->standardIcon(level == TLevel::Warning ? QStyle::SP_MessageBoxWarning
                                                                : QStyle::SP_MessageBoxInformation,
                            nullptr, this)
                        .pixmap(iconSize, iconSize));
    icon->setAlignment(Qt::AlignTop);
    layout->addWidget(icon);

    auto* label = new QLabel(text, row);
    label->setObjectName(QStringLiteral("messageText"));
    label->setWordWrap(true);
    // Plain text: a file name is shown as it is, never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(label, 1);

    auto* close = new QToolButton(row);
    close->setObjectName(QStringLiteral("messageClose"));
    close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton, nullptr, this));
    close->setAutoRaise(true);
    close->setFocusPolicy(Qt::NoFocus);
    close->setToolTip(QStringLiteral("閉じる"));
    close->setAccessibleName(QStringLiteral("閉じる"));
    layout->addWidget(close, 0, Qt::AlignTop);
    connect(close, &QToolButton::clicked, this, [this, key] { RemoveMessage(key); });

    // The rows stay in the order of their keys.
    auto* barLayout = static_cast<QVBoxLayout*>(this->layout());
    // With rows under 1 and 5, key 3 finds 5 and goes in at that row's place; key 7 finds none and
    // goes to the end. The place is asked of the layout, not counted in the map, as a removed row
    // may still be in the layout until it is deleted.
    const auto next = m_rows.upper_bound(key);
    const int at = next == m_rows.end() ? barLayout->count() : barLayout->indexOf(next->second);
    barLayout->insertWidget(at, row);
    m_rows[key] = row;
    show();
}

void TMessageBar::RemoveMessage(int key)
{
    const auto found = m_rows.find(key);
    if (found == m_rows.end())
        return;
    // Later: the close button that asked for this is still running its click.
    found->second->hide();
    found->second->deleteLater();
    // The entry goes at once, so Messages no longer lists the text and the key is free before the
    // widget itself is destroyed.
    m_rows.erase(found);
    if (m_rows.empty())
        hide();
}

QStringList TMessageBar::Messages() const
{
    QStringList texts;
    // The object name tells the text label from the icon, which is a QLabel as well.
    for (const auto& [key, row] : m_rows)
        texts << row->findChild<QLabel*>(QStringLiteral("messageText"))->text();
    return texts;
}
