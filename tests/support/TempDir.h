#pragma once
// A fresh directory under the system's temporary directory, removed with everything in it when
// the object goes. Tests create their files here, never in the source tree.

// The tests that write files state their content with the UTF-16 encoder.
#include "Utf16Bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

class TempDir final {
public:
    TempDir()
    {
#ifdef _WIN32
        // No mkdtemp: a random name, created only when no other stands there.
        std::random_device random;
        for (int attempt = 0; attempt < 100 && m_path.empty(); ++attempt) {
            const auto candidate
                = std::filesystem::temp_directory_path() / ("pelmora-test-" + std::to_string(random()));
            std::error_code error;
            if (std::filesystem::create_directory(candidate, error))
                m_path = candidate;
        }
        if (m_path.empty())
            ADD_FAILURE() << "cannot create a temporary directory";
#else
        std::string pattern = (std::filesystem::temp_directory_path() / "pelmora-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            ADD_FAILURE() << "mkdtemp failed for " << pattern;
        m_path = pattern;
#endif
    }
    ~TempDir()
    {
        std::error_code ignored;
        // Read-only files inside must not keep the directory alive.
        std::filesystem::permissions(
            m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(m_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Dir() const
    {
        return m_path;
    }
    // The full path of a file in the directory, in UTF-8 as the core takes paths; name in UTF-8.
    std::string Path(std::string_view name) const
    {
        return Utf8Of(m_path / PathOf(name));
    }

    // A UTF-8 path as a path object, and back. Windows would read a plain std::string in its ANSI
    // code page, which holds no kana on most systems.
    static std::filesystem::path PathOf(std::string_view utf8)
    {
        return std::u8string(utf8.begin(), utf8.end());
    }
    static std::string Utf8Of(const std::filesystem::path& path)
    {
        const std::u8string utf8 = path.u8string();
        return { utf8.begin(), utf8.end() };
    }

    // Sets the permission bits of the file at path (UTF-8), as chmod does. Windows keeps only the
    // owner's write bit, as the file's read-only attribute.
    static bool SetMode(const std::string& path, unsigned mode)
    {
        std::error_code error;
        std::filesystem::permissions(PathOf(path), static_cast<std::filesystem::perms>(mode), error);
        return !error;
    }
    // Makes the file at path (UTF-8) bytes long, as truncate does: sparse where the system can.
    static bool Resize(const std::string& path, std::uintmax_t bytes)
    {
        std::error_code error;
        std::filesystem::resize_file(PathOf(path), bytes, error);
        return !error;
    }

    void Write(std::string_view name, std::string_view bytes) const
    {
        std::ofstream out(m_path / PathOf(name), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            ADD_FAILURE() << "cannot write " << Path(name);
    }
    std::string Read(std::string_view name) const
    {
        std::ifstream in(m_path / PathOf(name), std::ios::binary);
        return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    }
    // Names of the entries in the directory, sorted: shows a stray temporary file.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_path))
            names.push_back(Utf8Of(entry.path().filename()));
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path m_path;
};
