#include "CandidatePopup.h"

#include "CandidateAccessible.h"
#include "CandidateModel.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionMenuItem>

#include <algorithm>
#include <array>
#include <utility>

namespace {

// The style draws a menu item's text with access-key marks: "&" must be doubled to show.
QString WithLiteralAmpersands(QString text)
{
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}

} // namespace

TCandidatePopup::TCandidatePopup(QWidget* parent)
    : QWidget(parent, Qt::Popup)
{
    InstallCandidateAccessibility();
    // A menu's own font and colours, not those of the window that opens it.
    setFont(QApplication::font("QMenu"));
    setPalette(QApplication::palette("QMenu"));
    setAttribute(Qt::WA_X11NetWmWindowTypePopupMenu);
    setMouseTracking(true);
    m_pScrollBar = new QScrollBar(Qt::Vertical, this);
    // The keys stay with the menu.
    m_pScrollBar->setFocusPolicy(Qt::NoFocus);
    m_pScrollBar->hide();
    connect(m_pScrollBar, &QScrollBar::valueChanged, this, &TCandidatePopup::ScrollTo);
}

void TCandidatePopup::SetModel(TCandidateModel* model)
{
    if (m_pModel != nullptr)
        disconnect(m_pModel, nullptr, this, nullptr);
    m_pModel = model;
    ++m_rowsVersion;
    if (m_pModel != nullptr) {
        connect(m_pModel, &QAbstractItemModel::modelReset, this, [this] {
            ++m_rowsVersion;
            m_current = -1;
            m_top = 0;
            update();
        });
    }
}

int TCandidatePopup::RowCount() const
{
    return m_pModel == nullptr ? 0 : m_pModel->rowCount();
}

void TCandidatePopup::InitItemOption(QStyleOptionMenuItem& option) const
{
    option.initFrom(this);
    option.palette = palette();
    option.state = isEnabled() ? QStyle::State_Enabled : QStyle::State_None;
    option.font = font();
    option.fontMetrics = fontMetrics();
    option.menuHasCheckableItems = false;
    option.checkType = QStyleOptionMenuItem::NotCheckable;
    option.menuItemType = QStyleOptionMenuItem::Normal;
    option.maxIconWidth = 0;
    option.reservedShortcutWidth = 0;
    option.menuRect = rect();
}

int TCandidatePopup::WidestTextWidth(int limit) const
{
    // Measuring every word would cost far more than the rest of opening the menu (shaping text
    // that falls back to a CJK font is slow, and reading every word's text is a pass over much
    // of the word list), so widths are reckoned first: a word is at most its length times a full
    // width (the width of a kana or kanji) wide, which rules most words out unread; the rest are
    // reckoned from their units, ASCII at its own advance, a tab as the four blanks it shows as,
    // any other unit at a full width; the words reckoned widest are then measured. A word wider
    // than its reckoning (a symbol wider than a full width) and wider than the menu is cut with an
    // ellipsis, as a word wider than the screen is.
    const QFontMetrics metrics = fontMetrics();
    std::array<int, 128> ascii {};
    for (std::size_t unit = 0; unit < ascii.size(); ++unit)
        ascii[unit] = metrics.horizontalAdvance(QLatin1Char(static_cast<char>(unit)));
    ascii['\t'] = 4 * ascii[' '];
    const int full = metrics.horizontalAdvance(QChar(0x3000));

    const TCandidateList& candidates = m_pModel->Candidates();
    const std::vector<std::uint16_t>& lengths = candidates.Lengths();
    // The words reckoned widest, widest first.
    constexpr std::size_t kMeasured = 8;
    std::array<std::pair<int, std::u16string_view>, kMeasured> widest {};
    const auto reckon = [&](std::size_t index) {
        const std::u16string_view word = candidates.Word(index);
        int reckoned = 0;
        for (const char16_t unit : word)
            reckoned += unit < ascii.size() ? ascii[unit] : full;
        if (reckoned <= widest.back().first)
            return;
        const auto at = std::find_if(
            widest.begin(), widest.end(), [reckoned](const auto& entry) { return entry.first < reckoned; });
        std::move_backward(at, widest.end() - 1, widest.end());
        *at = { reckoned, word };
    };
    // The longest words first: they set a width that most shorter words cannot reach.
    const std::uint16_t longest = lengths.empty() ? 0 : *std::max_element(lengths.begin(), lengths.end());
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        if (lengths[i] == longest)
            reckon(i);
    }
    for (std::size_t i = 0; i < lengths.size() && widest.front().first < limit; ++i) {
        if (lengths[i] < longest && lengths[i] * full > widest.back().first)
            reckon(i);
    }
    int width = widest.front().first;
    for (const auto& [reckoned, word] : widest) {
        if (!word.empty() && width < limit)
            width = std::max(width, metrics.horizontalAdvance(CandidateText(word)));
    }
    return std::min(width, limit);
}

QSize TCandidatePopup::LayOut(const QRect& area)
{
    const int frame = style()->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, this);
    const int hMargin = style()->pixelMetric(QStyle::PM_MenuHMargin, nullptr, this);
    const int vMargin = style()->pixelMetric(QStyle::PM_MenuVMargin, nullptr, this);
    QStyleOptionMenuItem option;
    InitItemOption(option);
    const int textHeight = fontMetrics().height();
    // What the style puts around a row's text.
    const QSize bare = style()->sizeFromContents(QStyle::CT_MenuItem, &option, QSize(0, textHeight), this);
    m_rowHeight = std::max(1, bare.height());

    const int rows = RowCount();
    const int endsHeight = 2 * (frame + vMargin);
    const int fitting = std::max(1, (area.height() - endsHeight) / m_rowHeight);
    m_pageRows = std::min(rows, fitting);
    const bool scrolls = rows > fitting;
    const int barWidth = scrolls ? m_pScrollBar->sizeHint().width() : 0;
    const int sidesWidth = 2 * (frame + hMargin) + barWidth;

    m_textLimit = std::max(0, area.width() - sidesWidth - bare.width());
    m_unitWidth = std::max(fontMetrics().horizontalAdvance(QChar(0x3000)),
        4 * fontMetrics().horizontalAdvance(QLatin1Char(' ')));
    const int textWidth = WidestTextWidth(m_textLimit);
    m_rowWidth = std::min(
        style()->sizeFromContents(QStyle::CT_MenuItem, &option, QSize(textWidth, textHeight), this).width(),
        area.width() - sidesWidth);
    m_origin = QPoint(frame + hMargin, frame + vMargin);
    const QSize size(m_rowWidth + sidesWidth, m_pageRows * m_rowHeight + endsHeight);

    m_top = 0;
    m_current = -1;
    {
        const QSignalBlocker quiet(m_pScrollBar);
        m_pScrollBar->setRange(0, rows - m_pageRows);
        m_pScrollBar->setPageStep(m_pageRows);
        m_pScrollBar->setSingleStep(1);
        m_pScrollBar->setValue(0);
    }
    m_pScrollBar->setGeometry(size.width() - frame - barWidth, frame, barWidth, size.height() - 2 * frame);
    m_pScrollBar->setVisible(scrolls);
    return size;
}

void TCandidatePopup::PopUp(const QPoint& globalPos)
{
    if (m_pModel == nullptr)
        return;
    QScreen* screen = QGuiApplication::screenAt(globalPos);
    if (screen == nullptr)
        screen = parentWidget() != nullptr ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen->availableGeometry();
    const QSize size = LayOut(area);
    // As a pop-up menu does: left of or above the point where it does not fit right of or below
    // it, and never off the screen.
    QPoint pos = globalPos;
    if (pos.x() + size.width() > area.x() + area.width())
        pos.setX(globalPos.x() - size.width());
    if (pos.y() + size.height() > area.y() + area.height())
        pos.setY(globalPos.y() - size.height());
    pos.setX(std::max(area.x(), std::min(pos.x(), area.x() + area.width() - size.width())));
    pos.setY(std::max(area.y(), std::min(pos.y(), area.y() + area.height() - size.height())));
    setGeometry(QRect(pos, size));
    m_openedAt = QCursor::pos();
    m_bPointerMoved = false;
    show();
    // As a menu announces itself; with no row current yet, the menu itself has the focus.
    if (QAccessible::isActive()) {
        QAccessibleEvent start(this, QAccessible::PopupMenuStart);
        QAccessible::updateAccessibility(&start);
        QAccessibleEvent focus(this, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
}

QRect TCandidatePopup::RowRect(int row) const
{
    if (row < m_top || row >= m_top + m_pageRows || row >= RowCount())
        return {};
    return { m_origin.x(), m_origin.y() + (row - m_top) * m_rowHeight, m_rowWidth, m_rowHeight };
}

QString TCandidatePopup::ShownText(int row) const
{
    if (m_pModel == nullptr || row < 0 || row >= RowCount())
        return {};
    const QString text = CandidateText(m_pModel->Word(row));
    // A word whose length rules out that it is too wide needs no measuring.
    if (m_pModel->Candidates().Lengths()[static_cast<std::size_t>(row)] * m_unitWidth <= m_textLimit)
        return text;
    return fontMetrics().elidedText(text, Qt::ElideRight, m_textLimit);
}

int TCandidatePopup::RowAt(const QPoint& pos) const
{
    const QRect rows(m_origin, QSize(m_rowWidth, m_pageRows * m_rowHeight));
    if (!rows.contains(pos))
        return -1;
    const int row = m_top + (pos.y() - m_origin.y()) / m_rowHeight;
    return row < RowCount() ? row : -1;
}

void TCandidatePopup::SetCurrentRow(int row)
{
    const int rows = RowCount();
    if (rows == 0)
        return;
    row = std::clamp(row, 0, rows - 1);
    if (row < m_top)
        ScrollTo(row);
    else if (row >= m_top + m_pageRows)
        ScrollTo(row - m_pageRows + 1);
    if (row == m_current)
        return;
    update(RowRect(m_current));
    m_current = row;
    update(RowRect(m_current));
    NotifyCandidateRow(*this, QAccessible::Focus, m_current);
}

void TCandidatePopup::ScrollTo(int top)
{
    top = std::clamp(top, 0, std::max(0, RowCount() - m_pageRows));
    if (top == m_top)
        return;
    m_top = top;
    m_pScrollBar->setValue(top);
    update();
}

void TCandidatePopup::Pick(int row)
{
    NotifyCandidateRow(*this, QAccessible::Selection, row);
    close();
    emit picked(row);
}

void TCandidatePopup::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    QStyleOptionMenuItem option;
    InitItemOption(option);
    const QStyle::State enabled = option.state;
    option.state = QStyle::State_None;
    style()->drawPrimitive(QStyle::PE_PanelMenu, &option, &painter, this);

    const int end = std::min(RowCount(), m_top + m_pageRows);
    for (int row = m_top; row < end; ++row) {
        option.rect = RowRect(row);
        if (!option.rect.intersects(event->rect()))
            continue;
        option.state = enabled | (row == m_current ? QStyle::State_Selected : QStyle::State_None);
        option.text = WithLiteralAmpersands(ShownText(row));
        style()->drawControl(QStyle::CE_MenuItem, &option, &painter, this);
    }

    QStyleOptionFrame frame;
    frame.rect = rect();
    frame.palette = palette();
    frame.state = QStyle::State_None;
    frame.lineWidth = style()->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, this);
    frame.midLineWidth = 0;
    style()->drawPrimitive(QStyle::PE_FrameMenu, &frame, &painter, this);
}

void TCandidatePopup::keyPressEvent(QKeyEvent* event)
{
    const int rows = RowCount();
    const int last = rows - 1;
    switch (event->key()) {
    case Qt::Key_Down:
        SetCurrentRow(m_current < 0 || m_current >= last ? 0 : m_current + 1);
        break;
    case Qt::Key_Up:
        SetCurrentRow(m_current <= 0 ? last : m_current - 1);
        break;
    case Qt::Key_Home:
        SetCurrentRow(0);
        break;
    case Qt::Key_End:
        SetCurrentRow(last);
        break;
    case Qt::Key_PageDown:
        // The view and the current row move by a page together.
        {
            const int from = m_current < 0 ? m_top : m_current;
            ScrollTo(m_top + m_pageRows);
            SetCurrentRow(from + m_pageRows);
        }
        break;
    case Qt::Key_PageUp: {
        const int from = m_current < 0 ? m_top : m_current;
        ScrollTo(m_top - m_pageRows);
        SetCurrentRow(from - m_pageRows);
    } break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (m_current >= 0)
            Pick(m_current);
        break;
    case Qt::Key_Escape:
        close();
        break;
    default:
        break;
    }
    // A menu has the keyboard while it is open: no key goes on to the window.
    event->accept();
}

void TCandidatePopup::mouseMoveEvent(QMouseEvent* event)
{
    // The pointer has to move first: the moves that the opening itself brings (the pointer did not
    // move, but the menu appeared under it, or its rows scrolled) highlight nothing.
    const QPoint pointer = event->globalPosition().toPoint();
    if (!m_bPointerMoved && pointer == m_openedAt)
        return;
    m_bPointerMoved = true;
    const int row = RowAt(event->position().toPoint());
    if (row >= 0)
        SetCurrentRow(row);
    event->accept();
}

void TCandidatePopup::mousePressEvent(QMouseEvent* event)
{
    // A press outside closes the pop-up (the base class does it); inside, picking waits for the
    // release, as in a menu.
    if (!rect().contains(event->position().toPoint())) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
}

void TCandidatePopup::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const int row = RowAt(event->position().toPoint());
    if (row >= 0)
        Pick(row);
}

void TCandidatePopup::wheelEvent(QWheelEvent* event)
{
    if (m_pScrollBar->isVisible())
        QCoreApplication::sendEvent(m_pScrollBar, event);
    event->accept();
}

void TCandidatePopup::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (QAccessible::isActive()) {
        QAccessibleEvent end(this, QAccessible::PopupMenuEnd);
        QAccessible::updateAccessibility(&end);
    }
}
