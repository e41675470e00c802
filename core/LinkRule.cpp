/*
 * Decides by ownership whether a symbolic link may be followed, and walks a chain of links to find
 * one that may not.
 */
#include "LinkRule.h"

#include "FileIO.h"

#include <unistd.h>

// The link's own data must come from lstat; stat would describe the file it points to.
bool MayFollowLink(const struct stat& link, const struct stat& folder, uid_t user)
{
    return link.st_uid == user || link.st_uid == folder.st_uid;
}

bool IsOtherUsersLink(const std::string& path)
{
    std::string current = path;
    // As many links as the kernel follows in one path.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat link { };
        if (::lstat(current.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
            return false;
        const std::string folderPath = DirectoryOf(current);
        struct stat folder { };
        // The rule is checked at each hop before the link is read. A folder that cannot be
        // examined counts as a refusal.
        if (::stat(folderPath.c_str(), &folder) != 0 || !MayFollowLink(link, folder, ::geteuid()))
            return true;
        std::string to(4096, '\0');
        const ssize_t n = ::readlink(current.c_str(), to.data(), to.size());
        if (n < 0 || static_cast<std::size_t>(n) == to.size())
            return false;
        to.resize(static_cast<std::size_t>(n));
        // A relative link is relative to the folder that holds it.
        current = !to.empty() && to.front() == '/' ? to : folderPath + to;
    }
    return false;
}

std::u16string OtherUsersLinkText()
{
    return u"ほかのユーザーが置いたシンボリックリンクなので使いません";
}
