#pragma once
// The memo files (current memo "now.csv", past log "old.csv") and the sheet commands that use
// them. Memo line: number cell, field 1, field 2, field 3, each followed by ","; a row is
// written only when one of its fields 1..3 is not empty.

#include "FileReplacement.h"
#include "MemoSheet.h"

#include <ctime>
#include <optional>
#include <string>
#include <vector>

// The line for a row, or nothing when the row has no field text.
std::optional<std::u16string> BuildMemoLine(const TMemoSheet& sheet, int row);

// The lines the memo file gets for the sheet: those of rows 1..RowCount()-1 with field text.
std::vector<std::u16string> MemoLines(const TMemoSheet& sheet);

// Writes rows 1..RowCount()-1 that have field text, replacing the file safely. A memo file on
// disk that known has not seen as it is now (never read, read by guessing its encoding, or
// changed on disk since it was last read or written) is first kept under a name of its own
// (ReplaceKnownFile); the kept file's full path is returned.
std::optional<std::string> SaveMemo(const TMemoSheet& sheet, const TFilePath& path, TKnownFile& known);

// Writes the memo as SaveMemo would, but to a new side file beside path (now.csv gives
// now-YYYYMMDD-HHMMSS.csv for the local time when, see SideFile.h), leaving path untouched.
// Gives the side file's path; raises EFCreateError naming it when it cannot be written.
TFilePath SaveMemoBeside(const TMemoSheet& sheet, const TFilePath& path, std::time_t when);

// Reads the file into the sheet: line i into row i, the row count grown by one per line, the
// cursor to column 1 of the last row, that row numbered, the view scrolled to the bottom.
// No file (FileExists) changes nothing. Missing fields of a short line give empty cells. known
// learns which version was read, also when the numbering then fails.
void LoadMemo(TMemoSheet& sheet, const TFilePath& path, TKnownFile& known);
// The part of LoadMemo after the reading: the decoded text into the sheet.
void FillSheetFromMemo(TMemoSheet& sheet, const std::u16string& text);

// Appends the lines of the rows above the cursor to the past log, creating it when missing, in
// one replacement of the file. A past log in UTF-16LE with its mark keeps every byte (CR LF is
// added first when its last line has none); one in another known encoding is rewritten as
// UTF-16LE; one whose encoding had to be guessed is kept whole under a name of its own and the
// new past log holds the appended lines. Returns the kept file's full path, if any.
std::optional<std::string> AppendPastLog(const TMemoSheet& sheet, const TFilePath& path);

// The past-log command after the change flag is set: AppendPastLog, then the cursor row and the
// rows below it move up to row 1, the cursor goes to column 1 of the new last row, which is
// numbered, and the view scrolls. A failure of the file work leaves the sheet untouched.
// Returns what AppendPastLog returned.
std::optional<std::string> SendRowsToPastLog(TMemoSheet& sheet, const TFilePath& path);

// The clear command after a Yes: two rows, row 1 numbered "1", cursor at column 1, row 1.
void ClearSheet(TMemoSheet& sheet);
