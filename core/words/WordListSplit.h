#pragma once
// Turns the text of a word list file into the word list's buffer layout, where it stands.

#include "RecordList.h"

// Rewrites text in place into its entries, one after the other, each as Word NUL Extra NUL
// Reading NUL: lines end at CR LF, a lone CR or a lone LF, a line is an entry exactly when it
// splits at "," into three fields (a trailing comma adds no field), and other lines are dropped.
// The text holds no NUL; it may grow by one unit (a last line without a line end), so its storage
// should have room for that. Leaves text sized to the entries.
//
// The three arrays come sized for as many entries as the text is thought to hold, and leave
// sized to the entries found (growing when there are more). readingHeads gets the first unit of
// every entry's Reading that is not empty: the pass that finds the Readings has them at hand,
// where a later pass would fetch them from all over the text.
void SplitWordListText(TUnitBuffer& text, TOffsets& wordStart, TOffsets& extraStart, TOffsets& readingStart,
    TUnitBits& readingHeads);
