#include "SideFile.h"

#include "Exceptions.h"
#include "FileIO.h"
#include "SystemBasics.h"
#include "Utf.h"

#include <cerrno>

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
    const auto separator = path.find_last_of(kPathSeparators);
    const std::size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
    auto dot = path.rfind('.');
    // A dot that starts the name ("dir/.csv") or lies in the folder part is no extension mark.
    if (dot == std::string::npos || dot <= nameStart)
        dot = path.size();

    const std::tm local = LocalTimeOf(when);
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
        // An exclusive creation takes the name atomically: a file that appears meanwhile is never
        // replaced.
        TFileHandle fd(CreateNewFile(sidePath, 0666));
        if (!fd.IsOpen()) {
            if (errno == EEXIST && copy < kMaxCopies)
                continue;
            Fail(sidePath.Shown, errno);
        }
        if (!WriteAll(fd.Get(), bytes) || !FlushToDisk(fd.Get()) || !fd.Close()) {
            const int error = errno;
            RemoveFile(sidePath);
            Fail(sidePath.Shown, error);
        }
        // The new name itself reaches the disk with its folder.
        FlushFolderOf(sidePath);
        return sidePath;
    }
}
