#include "FileReplacement.h"

#include "Exceptions.h"
#include "Utf.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TFileStamp ReplaceFile(const std::string& path, std::string_view bytes)
{
    const auto fail = [&path](int error) { throw EFCreateError(FromUtf8(path), SystemErrorText(error)); };

    mode_t mode = 0666;
    struct stat old { };
    if (::stat(path.c_str(), &old) == 0) {
        // A file without its write bit is read-only, also for a user the system would let write.
        if (!S_ISREG(old.st_mode))
            fail(S_ISDIR(old.st_mode) ? EISDIR : EINVAL);
        if ((old.st_mode & S_IWUSR) == 0 || ::access(path.c_str(), W_OK) != 0)
            fail(EACCES);
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }

    std::string temp = path + ".tmp-XXXXXX";
    TFileHandle fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.Get() < 0)
        fail(errno);
    const auto failAndRemove = [&](int error) {
        ::unlink(temp.c_str());
        fail(error);
    };
    struct stat written { };
    if (::fchmod(fd.Get(), mode) != 0 || !WriteAll(fd.Get(), bytes) || ::fsync(fd.Get()) != 0
        || ::fstat(fd.Get(), &written) != 0)
        failAndRemove(errno);
    if (fd.Close() != 0)
        failAndRemove(errno);
    if (::rename(temp.c_str(), path.c_str()) != 0)
        failAndRemove(errno);
    // Make the rename itself durable; a failure here no longer endangers either version.
    TFileHandle dir(::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() >= 0)
        ::fsync(dir.Get());
    return StampOf(written);
}
