#pragma once
// The text file convention of every file the program reads and writes.
//
// Reading: FF FE -> UTF-16LE (mark skipped); EF BB BF -> UTF-8 (mark skipped); no mark, no 0x00
// byte anywhere and valid UTF-8 -> UTF-8; anything else UTF-16LE. A NUL character ends the text.
// Lines end at CR LF, a lone CR or a lone LF; a line break at the very end adds no empty line.
//
// Writing: FF FE, then every line followed by CR LF; a file of no lines is the mark alone. The
// file is replaced whole through a temporary file in the same directory that is flushed to disk
// and then renamed over the old one, so a failed write leaves the old file byte for byte.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Decodes a whole file's bytes by the rule above, up to the first NUL character.
std::u16string DecodeText(std::string_view bytes);

// True when DecodeText stops at a NUL character behind which the bytes hold more than NULs:
// text that a rewrite of the decoded text would lose.
bool TextContinuesAfterNul(std::string_view bytes);

// Calls onLine for each line of an already decoded text, in order.
void ForEachLine(std::u16string_view text, const std::function<void(std::u16string_view)>& onLine);
std::vector<std::u16string> SplitLines(std::u16string_view text);

bool FileExists(const std::string& path);

// Reads the whole file; raises EFOpenError (full path, system error text) when it exists but
// cannot be opened or read.
std::string ReadFileBytes(const std::string& path);
// ReadFileBytes, DecodeText.
std::u16string ReadTextFile(const std::string& path);
std::vector<std::u16string> ReadTextLines(const std::string& path);

// Encodes lines as the written form (FF FE, CR LF after every line).
std::string EncodeLines(const std::vector<std::u16string>& lines);
// Replaces the file safely with the given bytes; raises EFCreateError (full path, system error
// text) and leaves the old file untouched on any failure.
void ReplaceFile(const std::string& path, std::string_view bytes);
void WriteTextLines(const std::string& path, const std::vector<std::u16string>& lines);
