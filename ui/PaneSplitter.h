#pragma once
// A splitter between a first pane of its own size and a second pane that takes the rest. The
// first pane keeps its size when the window is resized. Dragging the bar shows a hatched line;
// the panes take their new sizes when the button is released. A pane dragged small enough
// collapses to nothing, and the second pane always keeps a small minimum.

#include <QSplitter>

class TPaneSplitter final : public QSplitter {
public:
    TPaneSplitter(Qt::Orientation orientation, int handleWidth, QWidget* parent);

    // Adds the two panes; neither has a minimum size of its own.
    void SetPanes(QWidget* first, QWidget* second);

    // Applied unchanged; before the splitter is on screen the size is kept for its first layout.
    void SetFirstPaneSize(int size);
    int FirstPaneSize() const;

    // The first pane's size for a drag that would give it wanted: the second pane keeps its
    // minimum, and a first pane at or below the minimum collapses.
    int SnappedSize(int wanted) const;

    // The hatched line across the splitter where the first pane would end at firstPaneSize.
    void ShowLine(int firstPaneSize);
    void HideLine();

protected:
    QSplitterHandle* createHandle() override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    int Extent() const;
    void ApplyPending();

    // The hatched line; a sibling of the splitter, made at the first drag.
    QWidget* m_pLine = nullptr;
    int m_nPendingFirst = -1;
};
