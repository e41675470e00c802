#include "SideFile.h"

#include "Exceptions.h"
#include "FileIO.h"
#include "Utf.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A bound on the numbered copies tried in one second; a folder that holds them all is treated
// like a full one.
constexpr int kMaxCopies = 1000;

[[noreturn]] void Fail(const std::string& path, int error)
{
    throw EFCreateError(FromUtf8(path), SystemErrorText(error));
}

} // namespace

std::string SideFileName(const std::string& path, std::time_t when, int copy)
{
    const auto slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    auto dot = path.rfind('.');
    // A dot that starts the name ("dir/.csv") or lies in the folder part is no extension mark.
    if (dot == std::string::npos || dot <= nameStart)
        dot = path.size();

    std::tm local {};
    ::localtime_r(&when, &local);
    char stamp[64];
    std::strftime(stamp, sizeof stamp, "-%Y%m%d-%H%M%S", &local);
    std::string name = path.substr(0, dot) + stamp;
    if (copy > 1)
        name += "-" + std::to_string(copy);
    return name + path.substr(dot);
}

TFilePath CreateSideFile(const TFilePath& path, std::string_view bytes, std::time_t when)
{
    for (int copy = 1;; ++copy) {
        const TFilePath sidePath(
            path.Folder, SideFileName(path.Name, when, copy), SideFileName(path.Shown, when, copy));
        const char* const name = sidePath.Name.c_str();
        // O_EXCL takes the name atomically: a file that appears meanwhile is never replaced.
        TFileHandle fd(::openat(path.Folder, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (fd.Get() < 0) {
            if (errno == EEXIST && copy < kMaxCopies)
                continue;
            Fail(sidePath.Shown, errno);
        }
        if (!WriteAll(fd.Get(), bytes) || ::fsync(fd.Get()) != 0 || fd.Close() != 0) {
            const int error = errno;
            ::unlinkat(path.Folder, name, 0);
            Fail(sidePath.Shown, error);
        }
        // The new name itself reaches the disk with its folder.
        const TFileHandle dir(
            ::openat(path.Folder, DirectoryOf(sidePath.Name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (dir.Get() >= 0)
            ::fsync(dir.Get());
        return sidePath;
    }
}
