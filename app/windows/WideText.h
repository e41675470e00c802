#pragma once
// UTF-8 text, as the program keeps paths and names, to the UTF-16 the wide-character system
// calls take, and back. Never from or to the ANSI code page, which cannot hold every path.

#include <string>
#include <string_view>

// Text that is not valid UTF-8 (or UTF-16) gives empty text: a path that cannot be converted
// names nothing the program can use.
std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

// The value of the environment variable name, read with the wide call; empty when unset.
std::wstring EnvironmentValue(const wchar_t* name);
