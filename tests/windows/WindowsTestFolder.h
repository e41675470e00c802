#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it when the
// object goes; its path has kana in it when asked, so that every call on it must be a wide one.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include <windows.h>

class TWindowsTestFolder final {
public:
    explicit TWindowsTestFolder(const std::wstring& suffix = L"")
    {
        static unsigned counter = 0;
        wchar_t temp[MAX_PATH + 1] = {};
        if (GetTempPathW(MAX_PATH + 1, temp) == 0)
            ADD_FAILURE() << "no temporary folder";
        m_path = std::filesystem::path(temp)
            / (L"pelmora-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter)
                + suffix);
        std::error_code error;
        std::filesystem::create_directories(m_path, error);
        if (error)
            ADD_FAILURE() << "cannot make " << m_path.string() << ": " << error.message();
    }
    ~TWindowsTestFolder()
    {
        std::error_code ignored;
        // Read-only or hidden files must not keep the folder alive.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_path, ignored))
            SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        std::filesystem::remove_all(m_path, ignored);
    }
    TWindowsTestFolder(const TWindowsTestFolder&) = delete;
    TWindowsTestFolder& operator=(const TWindowsTestFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Text as the program's interface takes it (UTF-8), from a wide path.
inline std::string Utf8Of(const std::filesystem::path& path)
{
    const std::wstring wide = path.wstring();
    if (wide.empty())
        return {};
    const int size = WideCharToMultiByte(
        CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(
        CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size, nullptr, nullptr);
    return text;
}

inline std::filesystem::path PathOfUtf8(const std::string& text)
{
    if (text.empty())
        return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}
