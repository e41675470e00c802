#include "FileReplacement.h"

#include "Exceptions.h"
#include "LinkRule.h"
#include "SideFile.h"
#include "SystemBasics.h"
#include "Utf.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

[[noreturn]] void FailCreate(const TFilePath& path, int error)
{
    throw EFCreateError(FromUtf8(path.Shown), SystemErrorText(error));
}

// A name beside target, in the same folder.
TFilePath Beside(const TFilePath& target, const std::string& name)
{
    return TFilePath(target.Folder, name, name);
}

// Renames target to its side name (SideFileName) beside it, never over another file. Gives the
// kept file's path as messages show it.
std::string KeepAside(const TFilePath& path, const TFilePath& target)
{
    const std::time_t now = std::time(nullptr);
    for (int n = 1; n < 10000; ++n) {
        if (RenameNoReplace(target, Beside(target, SideFileName(target.Name, now, n))))
            return SideFileName(target.Shown, now, n);
        if (errno != EEXIST)
            FailCreate(path, errno);
    }
    FailCreate(path, EEXIST);
}

constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr std::size_t kTemporaryLetters = 6;

// Creates a new temporary file beside target, for reading and writing, locked so that no
// clean-up takes it while it is written. Sets temp to it. Gives its handle, or kNoHandle with
// errno set.
TNativeHandle CreateTemporary(const TFilePath& target, TFilePath& temp)
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = target.Name + std::string(kTemporaryMark);
        for (std::size_t i = 0; i < kTemporaryLetters; ++i)
            name += kLetters[RandomBelow(sizeof kLetters - 1)];
        temp = Beside(target, name);
        const TNativeHandle file = CreateNewFile(temp, 0600);
        if (file == kNoHandle && errno == EEXIST)
            continue;
        if (file != kNoHandle)
            LockExclusive(file);
        return file;
    }
    errno = EEXIST;
    return kNoHandle;
}

struct TReplaced {
    std::optional<std::string> Kept;
    TFileStamp Stamp;
};

TReplaced Replace(const TFilePath& path, std::string_view bytes, TKnownFile* known)
{
    const TFilePath target = ReplacementTarget(path);
    std::uint32_t mode = 0666;
    TEntryInfo old;
    if (StatEntry(target, true, old)) {
        // A file without its write bit is read-only, also for a user the system would let write.
        if (old.Kind != TEntryKind::Regular)
            FailCreate(path, old.Kind == TEntryKind::Directory ? EISDIR : EINVAL);
        if ((old.Mode & 0200) == 0 || !MayWrite(target))
            FailCreate(path, EACCES);
        mode = old.Mode;
    } else {
        mode = NewFileMode();
    }

    // In the target's own directory, so that the rename stays within one file system.
    TFilePath temp = target;
    TFileHandle fd(CreateTemporary(target, temp));
    if (!fd.IsOpen())
        FailCreate(path, errno);
    // Holds the temporary file's lock until it has been renamed, past the close below.
    const TFileHandle lockHolder(DuplicateNative(fd.Get()));
    const auto failAndRemove = [&](int error) {
        RemoveFile(temp);
        FailCreate(path, error);
    };
    TEntryInfo written;
    if (!SetPermissions(fd.Get(), mode) || !WriteAll(fd.Get(), bytes) || !FlushToDisk(fd.Get())
        || !StatOpenFile(fd.Get(), written))
        failAndRemove(errno);
    if (!fd.Close())
        failAndRemove(errno);

    TReplaced replaced { std::nullopt, written.Stamp };
    if (known != nullptr && known->MustKeep(StampOf(target))) {
        try {
            replaced.Kept = KeepAside(path, target);
        } catch (...) {
            RemoveFile(temp);
            throw;
        }
    }
    if (!RenameReplacing(temp, target))
        failAndRemove(errno);
    // Make the rename itself durable; a failure here no longer endangers either version.
    FlushFolderOf(target);
    if (known != nullptr)
        known->NoteWritten(replaced.Stamp);
    return replaced;
}

} // namespace

TFilePath ReplacementTarget(const TFilePath& path)
{
    const TLinkChainEnd walk = FollowLinkChain(path);
    if (walk.Refused)
        throw EFCreateError(FromUtf8(path.Shown), OtherUsersLinkText());
    if (walk.Error != 0)
        FailCreate(path, walk.Error);
    return walk.End;
}

bool IsReplacementTemporary(std::string_view name, std::string_view target)
{
    if (name.size() != target.size() + kTemporaryMark.size() + kTemporaryLetters
        || name.substr(0, target.size()) != target
        || name.substr(target.size(), kTemporaryMark.size()) != kTemporaryMark)
        return false;
    for (const char c : name.substr(target.size() + kTemporaryMark.size())) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

std::vector<std::string> RemoveStaleTemporaries(
    const TOpenFolder& folder, const std::vector<std::string>& targets)
{
    std::vector<std::string> removed;
    std::vector<std::string> names;
    if (!ListFolder(folder.Itself(), names))
        return removed;
    for (const std::string& name : names) {
        if (std::none_of(targets.begin(), targets.end(),
                [&name](const std::string& target) { return IsReplacementTemporary(name, target); }))
            continue;
        const TFilePath file = folder.File(name);
        const TFileHandle fd(OpenForReadingNoLink(file));
        TEntryInfo opened;
        TEntryInfo named;
        // A lock that cannot be taken at once means that a replacement is writing the file now.
        if (!fd.IsOpen() || !StatOpenFile(fd.Get(), opened) || opened.Kind != TEntryKind::Regular
            || opened.Owner != CurrentUser() || !TryLockExclusive(fd.Get()))
            continue;
        // Still the file judged above under that name.
        if (!StatEntry(file, false, named) || named.Stamp.Inode != opened.Stamp.Inode
            || named.Stamp.Device != opened.Stamp.Device)
            continue;
        if (RemoveFile(file))
            removed.push_back(name);
    }
    return removed;
}

TFileStamp ReplaceFile(const TFilePath& path, std::string_view bytes)
{
    return Replace(path, bytes, nullptr).Stamp;
}

void TKnownFile::NoteRead(const std::optional<TFileStamp>& stamp, bool guessed)
{
    m_bSeen = true;
    m_stamp = stamp;
    m_bGuessed = stamp.has_value() && guessed;
}

void TKnownFile::NoteWritten(const TFileStamp& stamp)
{
    m_bSeen = true;
    m_stamp = stamp;
    m_bGuessed = false;
}

bool TKnownFile::MustKeep(const std::optional<TFileStamp>& onDisk) const
{
    if (!onDisk)
        return false; // nothing there to lose
    return !m_bSeen || m_bGuessed || m_stamp != onDisk;
}

bool TKnownFile::IsLastSeen(const std::optional<TFileStamp>& onDisk) const
{
    return m_bSeen && m_stamp == onDisk;
}

std::optional<std::string> ReplaceKnownFile(const TFilePath& path, std::string_view bytes, TKnownFile& known)
{
    return Replace(path, bytes, &known).Kept;
}
