#include "LinkRule.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The path of a link's content to, read from the link at path: relative to the link's folder.
std::string LinkedPath(const std::string& path, const std::string& to)
{
    if (to.front() == '/' || path.find('/') == std::string::npos)
        return to;
    return DirectoryOf(path) + to;
}

} // namespace

bool MayFollowLink(const struct stat& link, const struct stat& folder, uid_t user)
{
    return link.st_uid == user || link.st_uid == folder.st_uid;
}

TLinkChainEnd FollowLinkChain(const TFilePath& path)
{
    TLinkChainEnd walk { path };
    TFilePath& current = walk.End;
    // As many links as the kernel follows in one path.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat link { };
        if (::fstatat(current.Folder, current.Name.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0
            || !S_ISLNK(link.st_mode))
            return walk;
        struct stat folder { };
        if (::fstatat(current.Folder, DirectoryOf(current.Name).c_str(), &folder, 0) != 0) {
            walk.Error = errno;
            return walk;
        }
        if (!MayFollowLink(link, folder, ::geteuid())) {
            walk.Refused = true;
            return walk;
        }
        std::string to(4096, '\0');
        const ssize_t n = ::readlinkat(current.Folder, current.Name.c_str(), to.data(), to.size());
        if (n <= 0 || static_cast<std::size_t>(n) == to.size()) {
            walk.Error = n < 0 ? errno : n == 0 ? ENOENT : ENAMETOOLONG;
            return walk;
        }
        to.resize(static_cast<std::size_t>(n));
        if (to.front() == '/')
            current = TFilePath(to);
        else
            current = TFilePath(current.Folder, LinkedPath(current.Name, to), LinkedPath(current.Shown, to));
    }
    walk.Error = ELOOP;
    return walk;
}

bool IsOtherUsersLink(const TFilePath& path)
{
    return FollowLinkChain(path).Refused;
}

std::u16string OtherUsersLinkText()
{
    return u"ほかのユーザーが置いたシンボリックリンクなので使いません";
}
