/*
 * Decides which symbolic links may be followed and walks a chain of them one link at a time.
 * FollowLinkChain checks each link's owner against its folder's owner and the current user before
 * reading its content, so a refused link is never resolved further. IsOtherUsersLink reduces that
 * walk to its Refused flag.
 */
#include "LinkRule.h"

#include <cerrno>

namespace {

// The path of a link's content to, read from the link at path: relative to the link's folder.
std::string LinkedPath(const std::string& path, const std::string& to)
{
    if (kPathSeparators.find(to.front()) != std::string_view::npos
        || path.find_first_of(kPathSeparators) == std::string::npos)
        return to;
    // A link "a/b" holding "c" leads to "a/c".
    return DirectoryOf(path) + to;
}

} // namespace

bool MayFollowLink(std::uint64_t linkOwner, std::uint64_t folderOwner, std::uint64_t user)
{
    return linkOwner == user || linkOwner == folderOwner;
}

TLinkChainEnd FollowLinkChain(const TFilePath& path)
{
    TLinkChainEnd walk { path };
    TFilePath& current = walk.End;
    // As many links as the kernel follows in one path.
    for (int hop = 0; hop < 40; ++hop) {
        TEntryInfo link;
        // A name that cannot be examined also ends the walk here, without an Error, so a link may
        // lead to a file that does not exist yet.
        if (!StatEntry(current, false, link) || link.Kind != TEntryKind::Link)
            return walk;
        TEntryInfo folder;
        if (!StatEntry(TFilePath(current.Folder, DirectoryOf(current.Name), DirectoryOf(current.Shown)), true,
                folder)) {
            walk.Error = errno;
            return walk;
        }
        if (!MayFollowLink(link.Owner, folder.Owner, CurrentUser())) {
            walk.Refused = true;
            return walk;
        }
        std::string to;
        if (!ReadLinkContent(current, to)) {
            walk.Error = errno;
            return walk;
        }
        // An absolute target no longer depends on the folder the walk started from, so that
        // reference is dropped.
        if (kPathSeparators.find(to.front()) != std::string_view::npos)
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
