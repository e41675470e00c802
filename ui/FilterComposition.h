#pragma once
// The filter box's open composition: the text an input method is composing in the box (its
// preedit), shown in the box but not yet part of its text. The palette follows the committed text
// only, so whatever acts on the palette from outside the box (a kana button, a click in the
// palette, the candidate menu) commits the composition first: the box then holds what the user
// saw in it, the palette is filtered on that, and a pick takes a word of what is shown.

#include <QElapsedTimer>
#include <QObject>
#include <QString>

class QLineEdit;

class TFilterComposition final : public QObject {
public:
    // Watches box's input method events; owned by box.
    explicit TFilterComposition(QLineEdit* box);

    // The text being composed; empty when no composition is open.
    const QString& Text() const { return m_preedit; }

    // Commits an open composition into the box, which runs the box's change handler. The input
    // method is asked first; where it leaves the composition open (there is none, or the box
    // does not have the focus), the text shown is committed here and the input method told to
    // drop its composition. Does nothing when no composition is open.
    //
    // Some input methods (Mozc through ibus) commit their composition once more when they are
    // told to drop it, after the commit has been made: that repeat, the same text committed with
    // no composition open in between, shortly after, is dropped.
    void Commit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_pBox;
    QString m_preedit;
    // The text of the last commit made here, while its repeat may still come.
    QString m_committed;
    QElapsedTimer m_sinceCommit;
};
