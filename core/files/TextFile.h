#pragma once
// The text file convention of every file the program reads and writes.
//
// Reading: FF FE -> UTF-16LE, FE FF -> UTF-16BE, EF BB BF -> UTF-8 (each mark skipped); no mark,
// no 0x00 byte anywhere and valid UTF-8 -> UTF-8; anything else UTF-16LE, which is then a guess.
// A NUL character ends the text. Lines end at CR LF, a lone CR or a lone LF; a line break at the
// very end adds no empty line.
//
// Writing: FF FE, then every line followed by CR LF; a file of no lines is the mark alone. The
// file is replaced whole (see FileReplacement.h).

#include "FileIO.h"
#include "FileReplacement.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Decodes a whole file's bytes by the rule above, up to the first NUL character.
std::u16string DecodeText(std::string_view bytes);

// True when the bytes carry no mark and are not UTF-8 either: the reader took them as UTF-16LE
// without knowing. Text in another encoding (Shift_JIS, CP1252) looks like this.
bool IsGuessedText(std::string_view bytes);

// Pairs bytes into UTF-16 units of the given byte order, up to the first NUL unit; an odd last
// byte is no character. The result holds no more room than its text needs.
std::u16string DecodeUtf16(std::string_view bytes, bool bigEndian);

// True when DecodeText stops at a NUL character behind which the bytes hold more than NULs:
// text that a rewrite of the decoded text would lose.
bool TextContinuesAfterNul(std::string_view bytes);

// Calls onLine for each line of an already decoded text, in order.
void ForEachLine(std::u16string_view text, const std::function<void(std::u16string_view)>& onLine);
std::vector<std::u16string> SplitLines(std::u16string_view text);

// Reads the whole file; raises EFOpenError (full path, system error text) when there is no
// regular file or it cannot be opened or read.
std::string ReadFileBytes(const TFilePath& path);
// ReadFileBytes, DecodeText.
std::u16string ReadTextFile(const TFilePath& path);
std::vector<std::u16string> ReadTextLines(const TFilePath& path);

// A decoded text file, with the stamp of the version read and whether its encoding was guessed.
struct TTextFileRead {
    std::u16string Text;
    TFileStamp Stamp;
    bool Guessed = false;
};
// Reads and decodes the regular file at path; nothing when there is none.
std::optional<TTextFileRead> ReadTextFileIfAny(const TFilePath& path);

// Encodes lines as the written form (FF FE, CR LF after every line).
std::string EncodeLines(const std::vector<std::u16string>& lines);
// The lines as UTF-16LE, each followed by CR LF, without a mark: what is appended to a file.
std::string EncodeLinesWithoutMark(const std::vector<std::u16string>& lines);
// ReplaceFile with EncodeLines.
TFileStamp WriteTextLines(const TFilePath& path, const std::vector<std::u16string>& lines);
