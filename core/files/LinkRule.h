#pragma once
// Which symbolic links the program follows. In a folder that others may write, another user can
// plant one of the program's file names as a link to a private file of the user running the
// program; following it would read that file, keep a copy of it, or replace it. So a link is
// followed only when it belongs to the user running the program or to the owner of the folder it
// lies in (the rule the kernel applies in sticky, world-writable folders when
// fs.protected_symlinks is 1, here applied in every folder). Any other link counts as a file the
// program may not use: it is not read, not written through and not renamed.

#include "FileIO.h"

#include <cstdint>
#include <string>

// The rule for one link: linkOwner owns the link, folderOwner the folder it lies in, user is the
// effective user of the program (CurrentUser()).
bool MayFollowLink(std::uint64_t linkOwner, std::uint64_t folderOwner, std::uint64_t user);

// Where the chain of symbolic links that starts at path ends: the first name that is no link
// (path itself when it is none; a relative link stays relative to its own folder). Error is the
// error (an errno value) that stopped the walk (a link that cannot be read, a loop), and Refused is set when
// a link of the chain is one the rule refuses; End is then the last name reached.
struct TLinkChainEnd {
    TFilePath End;
    int Error = 0;
    bool Refused = false;
};
TLinkChainEnd FollowLinkChain(const TFilePath& path);

// True when path is a symbolic link, or starts a chain of them, one of which the rule refuses for
// this process. A path that is no link, or that cannot be examined, gives false: what is there
// is then judged as any file is.
bool IsOtherUsersLink(const TFilePath& path);

// Why such a link is not used, as the error box's system text.
std::u16string OtherUsersLinkText();
