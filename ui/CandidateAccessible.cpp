/*
 * Lets Qt's accessibility layer read and operate a TCandidatePopup as a menu of rows. Qt asks the
 * installed factory for the popup's interface; that menu interface makes row items on request and
 * keeps their ids, while Qt's cache holds the items themselves. Each item carries the RowsVersion
 * it was made under: once the popup's version moves on, the item reports itself invalid, and the
 * menu deletes it at the next request for an item. Row changes are announced through the same menu
 * interface, so a notice and a query lead to the same items.
 */
#include "CandidateAccessible.h"

#include "CandidateModel.h"
#include "CandidatePopup.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

#include <algorithm>

namespace {

// Rows are counted from 1 where people read them.
QString PlaceInList(int row, int count)
{
    // Row 0 of 12 gives "12 件中 1 件目".
    return QStringLiteral("%1 件中 %2 件目").arg(count).arg(row + 1);
}

// One row of the menu. It names no QObject: Qt's accessibility cache holds it under an id of its
// own until the menu's interface deletes it.
class TCandidateItemAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TCandidateItemAccessible(TCandidatePopup* popup, int row, int rowsVersion)
        : m_pPopup(popup)
        , m_row(row)
        , m_rowsVersion(rowsVersion)
    {
    }

    const TCandidatePopup* Popup() const { return m_pPopup.data(); }
    int Row() const { return m_row; }

    // The menu still holds the rows this item was made for.
    bool isValid() const override
    {
        // The pointer tests come first because the later ones go through them. The version test
        // catches a refill that leaves the row number in range but puts another word there.
        return m_pPopup != nullptr && m_pPopup->Model() != nullptr && m_pPopup->RowsVersion() == m_rowsVersion
            && m_row < m_pPopup->Model()->rowCount();
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_pPopup != nullptr ? m_pPopup->windowHandle() : nullptr; }

    QAccessibleInterface* childAt(int /*x*/, int /*y*/) const override { return nullptr; }
    QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_pPopup.data());
    }
    QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface* /*child*/) const override { return -1; }

    QString text(QAccessible::Text type) const override
    {
        if (!isValid())
            return {};
        const TCandidateModel& model = *m_pPopup->Model();
        switch (type) {
        case QAccessible::Name:
            return model.data(model.index(m_row)).toString();
        case QAccessible::Description:
            return PlaceInList(m_row, model.rowCount());
        default:
            return {};
        }
    }
    void setText(QAccessible::Text /*type*/, const QString& /*text*/) override { }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect row = m_pPopup->RowRect(m_row);
        // RowRect is in the popup's own coordinates and is empty for a row off the screen;
        // assistive technology expects screen coordinates.
        return row.isEmpty() ? QRect() : QRect(m_pPopup->mapToGlobal(row.topLeft()), row.size());
    }
    QAccessible::Role role() const override { return QAccessible::MenuItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.focusable = true;
        state.selectable = true;
        // The current row stays selected while the popup is hidden, but has the focus only while
        // it is visible.
        const bool current = m_row == m_pPopup->CurrentRow();
        state.selected = current;
        state.focused = current && m_pPopup->isVisible();
        // A row scrolled away is still valid and keeps its text; it is only marked as not to be
        // seen.
        if (!m_pPopup->isVisible() || m_pPopup->RowRect(m_row).isEmpty()) {
            state.invisible = true;
            state.offscreen = true;
        }
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters: the class has two interface bases at different addresses, and the
        // caller turns this void pointer straight back into a QAccessibleActionInterface.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    QStringList actionNames() const override { return { pressAction() }; }
    void doAction(const QString& actionName) override
    {
        if (actionName != pressAction() || !isValid() || !m_pPopup->isVisible())
            return;
        // Picking closes the menu and places a word; it waits until the caller (a request from
        // the assistive technology) is done with this item.
        QMetaObject::invokeMethod(
            m_pPopup.data(),
            [popup = m_pPopup, row = m_row, version = m_rowsVersion] {
                // By the time this runs the popup may be gone, hidden or refilled, so the tests
                // are made again; after a refill the same row number would pick another word. The
                // lambda holds copies and not this, since the item may have been deleted
                // meanwhile.
                if (popup != nullptr && popup->isVisible() && popup->RowsVersion() == version)
                    popup->Pick(row);
            },
            Qt::QueuedConnection);
    }
    QStringList keyBindingsForAction(const QString& /*actionName*/) const override { return {}; }

private:
    // Becomes null when the popup is destroyed, so an item that outlives it turns invalid instead
    // of reaching a dead object.
    QPointer<TCandidatePopup> m_pPopup;
    int m_row;
    int m_rowsVersion;
};

class TCandidateMenuAccessible final : public QAccessibleWidget {
public:
    explicit TCandidateMenuAccessible(TCandidatePopup* popup)
        : QAccessibleWidget(popup, QAccessible::PopupMenu)
    {
    }
    ~TCandidateMenuAccessible() override
    {
        // Qt's cache would otherwise keep the items after their menu. DropItems reads only
        // m_items, so this does not touch the popup, which may itself be going.
        DropItems([](int) { return true; });
    }

    // The rows on screen, from the top one.
    int childCount() const override
    {
        TCandidatePopup& popup = Popup();
        const int rows = popup.Model() != nullptr ? popup.Model()->rowCount() : 0;
        // With 12 rows and a page of 9, top row 0 gives 9 children and top row 10 gives 2. The
        // clamp needs a page count that is not negative.
        return std::clamp(rows - popup.TopRow(), 0, popup.PageRowCount());
    }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // Child indexes count from the top row on screen: with top row 5, child 2 is row 7.
        return Item(Popup().TopRow() + index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // The reverse of child(). A null or foreign interface, an item of another popup, a stale
        // item and a row off the screen all give -1.
        const auto* item = dynamic_cast<const TCandidateItemAccessible*>(child);
        if (item == nullptr || item->Popup() != &Popup() || !item->isValid())
            return -1;
        const int index = item->Row() - Popup().TopRow();
        return index >= 0 && index < childCount() ? index : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        TCandidatePopup& popup = Popup();
        const QPoint pos = popup.mapFromGlobal(QPoint(x, y));
        for (int index = 0; index < childCount(); ++index) {
            if (popup.RowRect(popup.TopRow() + index).contains(pos))
                return child(index);
        }
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        const int current = Popup().CurrentRow();
        // Goes by row and not through child(), because the current row may be scrolled off the
        // screen and then has no child index.
        return current >= 0 && Popup().isVisible() ? Item(current) : nullptr;
    }

    QString text(QAccessible::Text type) const override
    {
        TCandidatePopup& popup = Popup();
        switch (type) {
        case QAccessible::Name:
            return popup.accessibleName().isEmpty() ? QStringLiteral("候補") : popup.accessibleName();
        case QAccessible::Description:
            return QStringLiteral("%1 件").arg(popup.Model() != nullptr ? popup.Model()->rowCount() : 0);
        default:
            return QAccessibleWidget::text(type);
        }
    }

    // The item of any row, made when first asked for.
    QAccessibleInterface* Item(int row) const
    {
        TCandidatePopup& popup = Popup();
        if (popup.Model() == nullptr || row < 0 || row >= popup.Model()->rowCount())
            return nullptr;
        // This has to precede the lookup, or a row number would find the item made for the old
        // rows.
        if (m_rowsVersion != popup.RowsVersion()) {
            DropItems([](int) { return true; });
            m_rowsVersion = popup.RowsVersion();
        }
        // Asking again for a row returns the same item, so assistive technology sees one lasting
        // object per row.
        if (const auto found = m_items.constFind(row); found != m_items.constEnd())
            return QAccessible::accessibleInterface(*found);
        // Paging through a long list leaves items behind; beyond a few pages of them, those off
        // the screen go.
        if (m_items.size() >= std::max(kMinKeptItems, kKeptPages * popup.PageRowCount())) {
            DropItems(
                [&popup](int kept) { return kept != popup.CurrentRow() && popup.RowRect(kept).isEmpty(); });
        }
        auto* item = new TCandidateItemAccessible(&popup, row, m_rowsVersion);
        // Registering gives the item to Qt's cache, which then owns it; only the id is kept here.
        m_items.insert(row, QAccessible::registerAccessibleInterface(item));
        return item;
    }

private:
    static constexpr int kMinKeptItems = 64;
    static constexpr int kKeptPages = 4;

    TCandidatePopup& Popup() const { return *static_cast<TCandidatePopup*>(widget()); }

    template <typename Predicate> void DropItems(Predicate drop) const
    {
        for (auto it = m_items.begin(); it != m_items.end();) {
            if (drop(it.key())) {
                // The id is read before erase makes the iterator invalid; erase then returns the
                // next entry, so the loop steps forward itself only for kept items.
                QAccessible::deleteAccessibleInterface(it.value());
                it = m_items.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Row -> id of its item in Qt's accessibility cache.
    mutable QHash<int, QAccessible::Id> m_items;
    mutable int m_rowsVersion = -1;
};

// Returning null for other objects leaves them to Qt's remaining factories.
QAccessibleInterface* CandidateAccessibleFactory(const QString& /*className*/, QObject* object)
{
    if (auto* popup = qobject_cast<TCandidatePopup*>(object))
        return new TCandidateMenuAccessible(popup);
    return nullptr;
}

} // namespace

void InstallCandidateAccessibility()
{
    // A local static is initialised once, so repeated calls do not install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(&CandidateAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void NotifyCandidateRow(TCandidatePopup& popup, QAccessible::Event event, int row)
{
    // Leaving early avoids building interfaces that nobody will read.
    if (!QAccessible::isActive() || row < 0)
        return;
    // Null if Qt answers with some other interface, as it would for a popup first queried before
    // the factory was installed.
    auto* menu = dynamic_cast<TCandidateMenuAccessible*>(QAccessible::queryAccessibleInterface(&popup));
    if (menu == nullptr)
        return;
    // As a menu reports its items: the menu and the child's index, while the row is on screen.
    const int index = row - popup.TopRow();
    if (index >= 0 && index < menu->childCount()) {
        QAccessibleEvent notice(&popup, event);
        notice.setChild(index);
        QAccessible::updateAccessibility(&notice);
    } else if (QAccessibleInterface* item = menu->Item(row)) {
        // A row off the screen has no child index, so the event names the item itself. Item gives
        // null for a row past the end, and then nothing is sent.
        QAccessibleEvent notice(item, event);
        QAccessible::updateAccessibility(&notice);
    }
}
