#pragma once
// The candidate menu: a pop-up list over a TCandidateModel that looks and acts like a desktop
// pop-up menu, at any number of candidates. It lays out and paints only the rows on screen, with
// the style's own menu drawing (the menu panel, menu items and the menu frame).
//
// Behaviour:
// - Opens with its top-left corner at a given screen point; where the list does not fit right of
//   or below that point it opens left of or above it, and it always stays on that screen.
// - No row is current at first. The pointer makes the row under it current; Down, Up (both wrap
//   around), Home, End, PageDown and PageUp move the current row and scroll it into view.
// - Enter, Space or a left click on a row closes the menu and emits picked(row). Escape or a
//   click outside closes it with nothing picked.
// - A list taller than the screen shows as many rows as fit and scrolls: with the keys above, the
//   wheel and a scroll bar.
// - A row wider than the screen is cut to the screen's width with an ellipsis; the model's word
//   is untouched, so a pick still gives the whole word.
// - While open it has the keyboard, as a menu has; on closing the focus goes back where it was.
// - Assistive technology sees a pop-up menu of the rows on screen (CandidateAccessible.h): the
//   current row is reported as the focused item as the keys or the pointer move it, and a pick as
//   that item's selection.

#include <QWidget>

class QScrollBar;
class QStyleOptionMenuItem;
class TCandidateModel;

class TCandidatePopup final : public QWidget {
    Q_OBJECT

public:
    explicit TCandidatePopup(QWidget* parent = nullptr);

    // The model is not owned; it must outlive the popup or be replaced first.
    void SetModel(TCandidateModel* model);
    TCandidateModel* Model() const { return m_pModel; }

    // Sizes the menu for the model's rows and the screen at globalPos, and shows it there.
    void PopUp(const QPoint& globalPos);

    // The current row, -1 when none.
    int CurrentRow() const { return m_current; }
    // The first row shown and how many rows fit.
    int TopRow() const { return m_top; }
    int PageRowCount() const { return m_pageRows; }
    // Where row is drawn, in the menu's coordinates; an empty rectangle when it is not on screen.
    QRect RowRect(int row) const;
    // The text row shows, after the cut to the screen's width.
    QString ShownText(int row) const;
    // Changes whenever the rows may hold other words (the model was reset or replaced).
    int RowsVersion() const { return m_rowsVersion; }

    // Closes the menu and emits picked(row), as Enter on it or a click does.
    void Pick(int row);

signals:
    void picked(int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int RowCount() const;
    int RowAt(const QPoint& pos) const;
    void SetCurrentRow(int row);
    void ScrollTo(int top);
    void InitItemOption(QStyleOptionMenuItem& option) const;
    // The widest row's text width, up to limit.
    int WidestTextWidth(int limit) const;
    // The menu's size for the model's rows on a screen area; sets the row metrics.
    QSize LayOut(const QRect& area);

    TCandidateModel* m_pModel = nullptr;
    QScrollBar* m_pScrollBar = nullptr;
    int m_current = -1;
    int m_top = 0;
    int m_pageRows = 0;
    int m_rowsVersion = 0;
    int m_rowHeight = 1;
    int m_rowWidth = 0;
    // The widest text a row may show before it is cut.
    int m_textLimit = 0;
    // No unit shows wider than this but a rare symbol: a tab shows as four blanks, anything else
    // at most a full width.
    int m_unitWidth = 1;
    // The rows' origin inside the frame and margins.
    QPoint m_origin;
    // Where the pointer stood when the menu opened, and whether it has moved since.
    QPoint m_openedAt;
    bool m_bPointerMoved = false;
};
