#pragma once
// Shared pieces of the fuzz targets: turning fuzz bytes into UTF-16 text, a scratch file for the
// readers that take a path, and a check that stops the run with a message libFuzzer keeps.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <unistd.h>

namespace fuzz {

// Fails the run (libFuzzer saves the input) when a property does not hold.
inline void Require(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "property violated: %s\n", what);
        std::abort();
    }
}

inline std::string_view AsBytes(const std::uint8_t* data, std::size_t size)
{
    return { reinterpret_cast<const char*>(data), size };
}

// Every two bytes one code unit, little-endian; an odd last byte is dropped. Any unit may come
// out, lone surrogates and NUL included.
inline std::u16string UnitsOf(std::string_view bytes)
{
    std::u16string text;
    text.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto lo = static_cast<unsigned char>(bytes[i]);
        const auto hi = static_cast<unsigned char>(bytes[i + 1]);
        text += static_cast<char16_t>(lo | (hi << 8));
    }
    return text;
}

// A file that lives as long as the process: each input is written over it, so the readers that
// take a path see exactly the fuzz bytes. Put TMPDIR on a memory file system for speed.
class ScratchFile final {
public:
    explicit ScratchFile(const char* stem)
    {
        const char* dir = std::getenv("TMPDIR");
        m_sDir = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/" + stem + "-XXXXXX";
        if (::mkdtemp(m_sDir.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
    }
    ~ScratchFile()
    {
        for (const auto* name : { "in", "out", "out2" })
            ::unlink((m_sDir + "/" + name).c_str());
        ::rmdir(m_sDir.c_str());
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // Path of a file named name in the scratch directory (only "in", "out" and "out2" are cleaned).
    std::string Path(const char* name) const { return m_sDir + "/" + name; }

    // Writes bytes as the file "in" and returns its path.
    std::string Put(std::string_view bytes) const
    {
        const std::string path = Path("in");
        std::FILE* f = std::fopen(path.c_str(), "wb");
        Require(f != nullptr, "scratch file opens");
        const std::size_t written = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), f);
        Require(written == bytes.size() && std::fclose(f) == 0, "scratch file written");
        return path;
    }

private:
    std::string m_sDir;
};

} // namespace fuzz
