// Preloaded into the program by the fault tests where no small file system can be mounted: makes
// writes to files whose path contains the text of PELMORA_FAULT_ENOSPC fail as on a full disk,
// while the file named by PELMORA_FAULT_SWITCH exists (removing it "makes room"). Like a real
// full disk, the first bytes of a file go through and the write after them fails with ENOSPC.

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// Bytes a matching file may take before the disk counts as full.
constexpr off_t kRoom = 64;

using WriteFn = ssize_t (*)(int, const void*, size_t);

WriteFn RealWrite()
{
    static const auto fn = reinterpret_cast<WriteFn>(::dlsym(RTLD_NEXT, "write"));
    return fn;
}

bool SwitchOn()
{
    const char* name = std::getenv("PELMORA_FAULT_SWITCH");
    struct stat st { };
    return name != nullptr && ::stat(name, &st) == 0;
}

bool PathMatches(int fd)
{
    const char* pattern = std::getenv("PELMORA_FAULT_ENOSPC");
    if (pattern == nullptr || *pattern == '\0')
        return false;
    std::array<char, 4096> target {};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), target.data(), target.size() - 1);
    return n > 0 && std::strstr(target.data(), pattern) != nullptr;
}

} // namespace

extern "C" ssize_t write(int fd, const void* buf, size_t count)
{
    const WriteFn real = RealWrite();
    if (real == nullptr) {
        errno = ENOSYS;
        return -1;
    }
    // Standard streams and sockets never match; only regular files are worth the look-up.
    struct stat st { };
    if (fd <= 2 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !PathMatches(fd) || !SwitchOn())
        return real(fd, buf, count);
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    if (at < 0 || at >= kRoom) {
        errno = ENOSPC;
        return -1;
    }
    return real(fd, buf, std::min(count, static_cast<size_t>(kRoom - at)));
}
