#pragma once
// The sheet as clipboard text: rows 1..RowCount()-1, each of its four cells followed by the
// separator, every line followed by CR LF. No row filter, no quoting.

#include "MemoSheet.h"

#include <string>

std::u16string SheetToClipboardText(const TMemoSheet& sheet, char16_t separator);
