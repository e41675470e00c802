#include "OpenFolder.h"

#include <fcntl.h>
#include <unistd.h>

TOpenFolder::TOpenFolder(const std::string& path)
    : m_path(path)
    , m_fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
}

int TOpenFolder::Descriptor() const
{
    return m_fd.Get() >= 0 ? m_fd.Get() : AT_FDCWD;
}

std::string TOpenFolder::Path() const
{
    if (m_fd.Get() < 0)
        return m_path;
    // The kernel knows where the open folder stands now; a removed one has no path to show.
    const std::string link = "/proc/self/fd/" + std::to_string(m_fd.Get());
    std::string now(4096, '\0');
    const ssize_t n = ::readlink(link.c_str(), now.data(), now.size());
    constexpr std::string_view kRemoved = " (deleted)";
    if (n <= 0 || static_cast<std::size_t>(n) >= now.size() || now.front() != '/')
        return m_path;
    now.resize(static_cast<std::size_t>(n));
    if (now.ends_with(kRemoved))
        return m_path;
    return now == "/" ? now : now + "/";
}

TFilePath TOpenFolder::File(const std::string& name) const
{
    if (m_fd.Get() < 0)
        return TFilePath(m_path + name);
    return TFilePath(m_fd.Get(), name, Path() + name);
}
