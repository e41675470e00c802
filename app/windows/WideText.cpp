/*
 * Converts text between UTF-8 and UTF-16 and reads environment variables as wide text. Both
 * conversions ask for the size first, then fill a string of that length; invalid input gives an
 * empty string, just as empty input does.
 */
#include "WideText.h"

#include <windows.h>

std::wstring WideFromUtf8(std::string_view text)
{
    if (text.empty())
        return {};
    const int size = MultiByteToWideChar(
        CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (size <= 0)
        return {};
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(
        CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

std::string Utf8FromWide(std::wstring_view text)
{
    if (text.empty())
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(),
        static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return {};
    std::string narrow(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
        narrow.data(), size, nullptr, nullptr);
    return narrow;
}

std::wstring EnvironmentValue(const wchar_t* name)
{
    // The value may change between the two calls: ask again until it fits.
    std::wstring value;
    DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    // A buffer that is too small returns the size with the terminating null, a large enough one
    // the length without it: for "abc" 4, then 3, which ends the loop. An unset variable gives 0
    // and an empty string.
    while (size > value.size()) {
        value.resize(size);
        size = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
    }
    value.resize(size);
    return value;
}
