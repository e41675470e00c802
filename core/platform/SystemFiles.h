#pragma once
// The operating system's file calls that the program needs, behind one interface with a POSIX
// side and a Windows side, chosen at build time: nothing above this layer names either system.
//
// Failures report an errno value (ENOENT, EEXIST, EACCES, EISDIR …) in errno on both sides, so
// that the callers judge them alike; the Windows side translates its own error codes. Paths are
// UTF-8; the Windows side hands them to the wide-character (UTF-16) calls.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The characters that end a folder in a path: "/" on POSIX, "\\" and "/" on Windows. The first
// is the one the program writes.
extern const std::string_view kPathSeparators;

// The full path of the running program's executable; empty when the system does not tell.
std::string ExecutablePath();

// A file, folder or lock as the system holds it: a descriptor on POSIX, a HANDLE on Windows.
using TNativeHandle = std::intptr_t;
constexpr TNativeHandle kNoHandle = -1;

// The folder that names relative to no open folder are taken in: a path is then an ordinary one,
// absolute or relative to the working folder.
constexpr int kWorkingFolder = -100;

// What identifies one version of a file on disk: its volume and its number there (the inode; the
// file index on Windows), size and modification time. Two equal stamps are taken as the same
// content; an outside rewrite changes at least one field.
struct TFileStamp {
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::int64_t Size = 0;
    std::int64_t ModifiedNs = 0;

    bool operator==(const TFileStamp&) const = default;
};

// Where a file is: Name relative to the open folder Folder (FolderReference of a folder someone
// else keeps open), so that the file follows the folder when it is renamed or moved; or, with
// kWorkingFolder, an ordinary path. Shown is the full path that messages name.
struct TFilePath {
    // An ordinary path, shown as it is.
    TFilePath(const std::string& path)
        : Name(path)
        , Shown(path)
    {
    }
    TFilePath(const char* path)
        : TFilePath(std::string(path))
    {
    }
    TFilePath(int folder, std::string name, std::string shown)
        : Folder(folder)
        , Name(std::move(name))
        , Shown(std::move(shown))
    {
    }

    int Folder = kWorkingFolder;
    std::string Name;
    std::string Shown;
};

// What stands at a path.
enum class TEntryKind { Regular, Directory, Link, Other };

struct TEntryInfo {
    TEntryKind Kind = TEntryKind::Other;
    // For a regular file: the version on disk.
    TFileStamp Stamp;
    // The permission bits (07777). Windows knows only its read-only attribute: 0444 with it,
    // 0666 without.
    std::uint32_t Mode = 0;
    // The owning user's id; on Windows always CurrentUser().
    std::uint64_t Owner = 0;
};

// What stands at path; with followLinks false a symbolic link describes itself (Kind Link).
// False, with errno set, when nothing can be examined there. The Windows side follows every link
// itself and never reports Link.
bool StatEntry(const TFilePath& path, bool followLinks, TEntryInfo& info);
bool StatOpenFile(TNativeHandle file, TEntryInfo& info);
// The effective user of this process, as Owner gives it.
std::uint64_t CurrentUser();
// The content of the symbolic link at path; false with errno set when it is none or cannot be
// read.
bool ReadLinkContent(const TFilePath& path, std::string& content);

// Opening. Each gives kNoHandle with errno set on failure. No handle is inherited by a program
// this one starts.
//
// For reading, never waiting (a FIFO without a writer, a device) and never making a terminal the
// controlling one. Another program may still read, write, rename and remove the file.
TNativeHandle OpenForReading(const TFilePath& path);
// The same, but a symbolic link at path itself is not followed: opening it fails.
TNativeHandle OpenForReadingNoLink(const TFilePath& path);
// A new file, which must not exist yet, for reading and writing, with the permission bits mode
// less the umask. While it is open it can be renamed and removed.
TNativeHandle CreateNewFile(const TFilePath& path, std::uint32_t mode);
// An existing regular file, or a new one, for reading and writing: the lock file of a folder.
// Never through a symbolic link. mode as for CreateNewFile, for a new file.
TNativeHandle OpenOrCreateForWriting(const TFilePath& path, std::uint32_t mode);

// The folder at path (an ordinary path), held open. Names can then be given relative to it
// (FolderReference). On Windows names stay full paths, and the folder held open can be neither
// renamed nor removed while the program runs.
TNativeHandle OpenFolderHandle(const std::string& path);
// The TFilePath::Folder that names files relative to the folder held open.
int FolderReference(TNativeHandle folder);
// Where the folder held open stands now, with its trailing separator; nothing when that is
// unknown or the folder has been removed.
std::optional<std::string> PresentFolderPath(TNativeHandle folder);

// Closes; false with errno set for a failure it reports (a delayed write error can surface only
// here). The handle is gone either way.
bool CloseNative(TNativeHandle handle);
// A second handle on the same open file; kNoHandle with errno set on failure.
TNativeHandle DuplicateNative(TNativeHandle handle);
// Reads up to size bytes, retrying interruptions; the count read (0 at the end), or -1 with errno
// set.
std::ptrdiff_t ReadSome(TNativeHandle file, void* into, std::size_t size);
// Writes all bytes; false with errno set on failure (ENOSPC for a disk that takes no more).
bool WriteAll(TNativeHandle file, std::string_view bytes);
// Makes what was written durable: it survives a crash of the system.
bool FlushToDisk(TNativeHandle file);
// Sets the permission bits of the open file (on Windows only the read-only attribute follows
// the owner's write bit).
bool SetPermissions(TNativeHandle file, std::uint32_t mode);
// The permission bits of a new file made with mode 0666 under the user's umask.
std::uint32_t NewFileMode();
// Whether this process may write the file at path, as its permission bits and the system say.
bool MayWrite(const TFilePath& path);

// Names. from and to lie in one folder (the same Folder).
//
// Renames from to to, replacing the file to names, so that a reader sees either file whole, and
// so that the rename survives a crash of the system once it has returned (see FlushFolderOf).
bool RenameReplacing(const TFilePath& from, const TFilePath& to);
// Renames from to to unless something is there (errno EEXIST then).
bool RenameNoReplace(const TFilePath& from, const TFilePath& to);
bool RemoveFile(const TFilePath& path);
// Makes the names made and changed in the folder that holds path durable; nothing where the
// rename itself is already written through.
void FlushFolderOf(const TFilePath& path);
// The names in folder, without "." and ".."; false with errno set when it cannot be listed.
bool ListFolder(const TFilePath& folder, std::vector<std::string>& names);

// A lock on a whole open file for this process alone. Another process's lock conflicts, and the
// system drops the lock when the file is closed (the last handle of it) or the process ends in
// any way.
//
// Waits for it.
bool LockExclusive(TNativeHandle file);
// Never waits: false with errno EWOULDBLOCK when another holds it.
bool TryLockExclusive(TNativeHandle file);

// The system's error text for an errno value, in UTF-8.
std::string SystemErrorMessage(int error);
