#include "SystemFiles.h"

#include "SystemBasics.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

const std::string_view kPathSeparators = "\\/";

namespace {

// The flags of a rename that replaces its target the way POSIX does: handles still open on the
// replaced file keep it, and the name changes at once. Windows 10 on NTFS has it; the headers
// declare the flags only for a newer target than this program asks for.
constexpr DWORD kRenameReplaceIfExists = 0x1;
constexpr DWORD kRenamePosixSemantics = 0x2;
constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);

// Every handle this program opens on a file lets others read, write, rename and remove it, as a
// descriptor does on POSIX; so a file it holds open can still be replaced.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE ToHandle(TNativeHandle handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

TNativeHandle FromHandle(HANDLE handle)
{
    return reinterpret_cast<TNativeHandle>(handle);
}

int ErrnoOf(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_DELETE_PENDING:
        return ENOENT;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
        return EINVAL;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_PRIVILEGE_NOT_HELD:
    case ERROR_CANNOT_MAKE:
    // Another program holds the file and lets nobody else in: as good as no permission.
    case ERROR_SHARING_VIOLATION:
        return EACCES;
    case ERROR_LOCK_VIOLATION:
    case ERROR_LOCK_FAILED:
        return EWOULDBLOCK;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_INVALID_HANDLE:
        return EBADF;
    case ERROR_NOT_SAME_DEVICE:
        return EXDEV;
    case ERROR_DIR_NOT_EMPTY:
        return ENOTEMPTY;
    case ERROR_CANT_RESOLVE_FILENAME:
    case ERROR_CANT_ACCESS_FILE:
        return ELOOP;
    default:
        return EIO;
    }
}

// Sets errno from the calling thread's last Windows error.
void SetErrnoFromLastError()
{
    errno = ErrnoOf(::GetLastError());
}

std::wstring Widen(std::string_view text)
{
    if (text.empty())
        return {};
    const int size
        = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

std::string Narrow(std::wstring_view wide)
{
    if (wide.empty())
        return {};
    const int size = ::WideCharToMultiByte(
        CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(
        CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size, nullptr, nullptr);
    return text;
}

// The path as the wide-character calls take it. A long one is made absolute and given the prefix
// that lifts the old limit of MAX_PATH characters; a short one stays as it is, relative or not.
std::wstring WidePath(const std::string& path)
{
    std::wstring wide = Widen(path);
    // Room for the 8.3 name a folder's own calls append to it.
    if (wide.size() < MAX_PATH - 12 || wide.starts_with(L"\\\\?\\"))
        return wide;
    const DWORD size = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return wide;
    std::wstring full(size, L'\0');
    const DWORD length = ::GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size)
        return wide;
    full.resize(length);
    if (full.starts_with(L"\\\\.\\"))
        return full;
    if (full.starts_with(L"\\\\"))
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

// Names stay full paths on Windows: the open folder is never a reference (FolderReference).
std::wstring WidePath(const TFilePath& path)
{
    return WidePath(path.Name);
}

// A handle closed when it goes.
class TScopedHandle final {
public:
    explicit TScopedHandle(HANDLE handle)
        : m_handle(handle)
    {
    }
    ~TScopedHandle()
    {
        if (m_handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(m_handle);
    }
    TScopedHandle(const TScopedHandle&) = delete;
    TScopedHandle& operator=(const TScopedHandle&) = delete;

    HANDLE Get() const { return m_handle; }

private:
    HANDLE m_handle;
};

// The version of a file as its last write time tells, in nanoseconds since 1970.
std::int64_t NanosecondsOf(const FILETIME& time)
{
    // FILETIME counts 100 ns steps from 1601; moved to 1970 first, so the product fits.
    constexpr std::int64_t kStepsFrom1601To1970 = 116444736000000000;
    const auto steps = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
    return (steps - kStepsFrom1601To1970) * 100;
}

std::uint32_t ModeOf(DWORD attributes)
{
    return (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0666;
}

// Whether the entry is a link to elsewhere (a symbolic link or a junction) rather than a file
// with some other reparse data (a deduplicated or cloud file, which reads as a file).
bool IsNameSurrogate(HANDLE file, DWORD attributes)
{
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        return false;
    FILE_ATTRIBUTE_TAG_INFO tag {};
    if (!::GetFileInformationByHandleEx(file, FileAttributeTagInfo, &tag, sizeof tag))
        return true;
    return IsReparseTagNameSurrogate(tag.ReparseTag);
}

// CreateFileW with this program's sharing; the handle is not inherited (no security attributes).
// Folders open too, as open() opens them on POSIX, so that the caller finds what stands there.
HANDLE OpenShared(const std::wstring& path, DWORD access, DWORD disposition, DWORD flags)
{
    return ::CreateFileW(
        path.c_str(), access, kShareAll, nullptr, disposition, flags | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Refuses a link at the path itself, opened with FILE_FLAG_OPEN_REPARSE_POINT (ELOOP, as
// O_NOFOLLOW gives on POSIX), and a folder where a file is asked for (EISDIR).
TNativeHandle RefuseLinkOrFolder(HANDLE file, bool refuseFolder)
{
    if (file == INVALID_HANDLE_VALUE) {
        SetErrnoFromLastError();
        return kNoHandle;
    }
    BY_HANDLE_FILE_INFORMATION info {};
    if (!::GetFileInformationByHandle(file, &info)) {
        SetErrnoFromLastError();
        ::CloseHandle(file);
        return kNoHandle;
    }
    int error = 0;
    if (IsNameSurrogate(file, info.dwFileAttributes))
        error = ELOOP;
    else if (refuseFolder && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        error = EISDIR;
    if (error != 0) {
        ::CloseHandle(file);
        errno = error;
        return kNoHandle;
    }
    return FromHandle(file);
}

bool SetReadOnly(HANDLE file, bool readOnly)
{
    FILE_BASIC_INFO basic {};
    if (!::GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic)) {
        SetErrnoFromLastError();
        return false;
    }
    DWORD attributes = basic.FileAttributes;
    attributes = readOnly ? (attributes | FILE_ATTRIBUTE_READONLY)
                          : (attributes & ~DWORD { FILE_ATTRIBUTE_READONLY });
    if (attributes == basic.FileAttributes)
        return true;
    // Zero times leave the times as they are; zero attributes would mean the same, hence NORMAL.
    FILE_BASIC_INFO change {};
    change.FileAttributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
    if (!::SetFileInformationByHandle(file, FileBasicInfo, &change, sizeof change)) {
        SetErrnoFromLastError();
        return false;
    }
    return true;
}

// The POSIX rename: the name changes even while the replaced file is held open by another
// handle, which keeps reading the replaced content. Classic Windows semantics refuse to replace
// a file that is open; this is the way past that where the system has it.
bool RenamePosix(const std::wstring& from, const std::wstring& to)
{
    const TScopedHandle file(::CreateFileW(from.c_str(), DELETE | SYNCHRONIZE, kShareAll, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (file.Get() == INVALID_HANDLE_VALUE)
        return false;
    const std::size_t bytes = offsetof(FILE_RENAME_INFO, FileName) + (to.size() + 1) * sizeof(wchar_t);
    std::vector<std::byte> buffer(bytes);
    auto* const info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    // The flags share their place with the older call's one-byte switch; the headers name them
    // only for newer targets.
    const DWORD flags = kRenameReplaceIfExists | kRenamePosixSemantics;
    std::memcpy(buffer.data(), &flags, sizeof flags);
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(to.size() * sizeof(wchar_t));
    std::memcpy(info->FileName, to.c_str(), (to.size() + 1) * sizeof(wchar_t));
    if (!::SetFileInformationByHandle(file.Get(), kFileRenameInfoEx, info, static_cast<DWORD>(bytes)))
        return false;
    // What MOVEFILE_WRITE_THROUGH does: the rename is on disk before this returns.
    const TScopedHandle written(::CreateFileW(
        to.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (written.Get() != INVALID_HANDLE_VALUE)
        ::FlushFileBuffers(written.Get());
    return true;
}

// The last way to replace a file that another handle holds open, where the system has no POSIX
// rename (older systems, FAT, network shares, Wine): the old file moves aside and is removed once
// its last holder closes it, the new one takes the name. Between the two renames the name is
// missing for a moment, and a crash there leaves the old version under the side name; so this
// serves only where the atomic renames above refuse.
bool RenameAsideAndIn(const std::wstring& from, const std::wstring& to)
{
    static constexpr wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::wstring aside;
    for (int attempt = 0;; ++attempt) {
        aside = to + L".replaced-";
        for (int i = 0; i < 6; ++i)
            aside += kLetters[RandomBelow(sizeof kLetters / sizeof kLetters[0] - 1)];
        if (::MoveFileExW(to.c_str(), aside.c_str(), 0))
            break;
        const DWORD error = ::GetLastError();
        if (attempt == 100 || (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS))
            return false;
    }
    if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = ::GetLastError();
        ::MoveFileExW(aside.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH);
        ::SetLastError(error);
        return false;
    }
    ::DeleteFileW(aside.c_str());
    return true;
}

} // namespace

std::string ExecutablePath()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        // Cut short: the buffer was too small.
        path.resize(path.size() * 2);
    }
    if (path.starts_with(L"\\\\?\\UNC\\"))
        path = L"\\\\" + path.substr(8);
    else if (path.starts_with(L"\\\\?\\"))
        path = path.substr(4);
    return Narrow(path);
}

bool StatOpenFile(TNativeHandle file, TEntryInfo& info)
{
    const HANDLE handle = ToHandle(file);
    BY_HANDLE_FILE_INFORMATION found {};
    if (!::GetFileInformationByHandle(handle, &found)) {
        SetErrnoFromLastError();
        return false;
    }
    info = TEntryInfo {};
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        info.Kind = TEntryKind::Directory;
    else if (::GetFileType(handle) == FILE_TYPE_DISK)
        info.Kind = TEntryKind::Regular;
    else
        info.Kind = TEntryKind::Other;
    if (info.Kind == TEntryKind::Regular) {
        info.Stamp.Device = found.dwVolumeSerialNumber;
        info.Stamp.Inode = (std::uint64_t { found.nFileIndexHigh } << 32) | found.nFileIndexLow;
        info.Stamp.Size
            = static_cast<std::int64_t>((std::uint64_t { found.nFileSizeHigh } << 32) | found.nFileSizeLow);
        info.Stamp.ModifiedNs = NanosecondsOf(found.ftLastWriteTime);
    }
    info.Mode = ModeOf(found.dwFileAttributes);
    info.Owner = CurrentUser();
    return true;
}

bool StatEntry(const TFilePath& path, bool /*followLinks*/, TEntryInfo& info)
{
    // Only the attributes asked for: such a handle takes no part in sharing, so it opens whatever
    // others hold the file with.
    const TScopedHandle file(OpenShared(WidePath(path), FILE_READ_ATTRIBUTES, OPEN_EXISTING, 0));
    if (file.Get() == INVALID_HANDLE_VALUE) {
        SetErrnoFromLastError();
        return false;
    }
    return StatOpenFile(FromHandle(file.Get()), info);
}

std::uint64_t CurrentUser()
{
    // Windows gives no number for a user; every file counts as this user's (Owner).
    return 0;
}

bool ReadLinkContent(const TFilePath& /*path*/, std::string& /*content*/)
{
    // Links are followed by the system itself and never seen as links here (StatEntry).
    errno = EINVAL;
    return false;
}

TNativeHandle OpenForReading(const TFilePath& path)
{
    const HANDLE file = OpenShared(WidePath(path), GENERIC_READ, OPEN_EXISTING, 0);
    if (file == INVALID_HANDLE_VALUE) {
        SetErrnoFromLastError();
        return kNoHandle;
    }
    return FromHandle(file);
}

TNativeHandle OpenForReadingNoLink(const TFilePath& path)
{
    return RefuseLinkOrFolder(
        OpenShared(WidePath(path), GENERIC_READ, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT), false);
}

TNativeHandle CreateNewFile(const TFilePath& path, std::uint32_t mode)
{
    const DWORD attributes = (mode & 0200) == 0 ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
    const HANDLE file = ::CreateFileW(WidePath(path).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll,
        nullptr, CREATE_NEW, attributes, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        SetErrnoFromLastError();
        return kNoHandle;
    }
    return FromHandle(file);
}

TNativeHandle OpenOrCreateForWriting(const TFilePath& path, std::uint32_t mode)
{
    const DWORD attributes = (mode & 0200) == 0 ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
    const std::wstring wide = WidePath(path);
    HANDLE file = ::CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, OPEN_ALWAYS,
        attributes | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_ACCESS_DENIED) {
        // A folder cannot be opened for writing; say so as POSIX does.
        const DWORD found = ::GetFileAttributesW(wide.c_str());
        if (found != INVALID_FILE_ATTRIBUTES && (found & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            errno = EISDIR;
            return kNoHandle;
        }
        ::SetLastError(ERROR_ACCESS_DENIED);
    }
    return RefuseLinkOrFolder(file, true);
}

TNativeHandle OpenFolderHandle(const std::string& path)
{
    // Without FILE_SHARE_DELETE, and with an access that takes part in sharing (listing): nobody
    // can rename or remove the folder while it is held.
    const HANDLE folder = ::CreateFileW(WidePath(path).c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE) {
        SetErrnoFromLastError();
        return kNoHandle;
    }
    BY_HANDLE_FILE_INFORMATION info {};
    if (!::GetFileInformationByHandle(folder, &info)
        || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        ::CloseHandle(folder);
        errno = ENOTDIR;
        return kNoHandle;
    }
    return FromHandle(folder);
}

int FolderReference(TNativeHandle /*folder*/)
{
    return kWorkingFolder;
}

std::optional<std::string> PresentFolderPath(TNativeHandle folder)
{
    const HANDLE handle = ToHandle(folder);
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetFinalPathNameByHandleW(
            handle, path.data(), static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0)
            return std::nullopt;
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        // Too small: length is the size needed, its terminating zero included.
        path.resize(length);
    }
    if (path.starts_with(L"\\\\?\\UNC\\"))
        path = L"\\\\" + path.substr(8);
    else if (path.starts_with(L"\\\\?\\"))
        path = path.substr(4);
    if (path.empty())
        return std::nullopt;
    if (path.back() != L'\\' && path.back() != L'/')
        path += L'\\';
    return Narrow(path);
}

bool CloseNative(TNativeHandle handle)
{
    if (!::CloseHandle(ToHandle(handle))) {
        SetErrnoFromLastError();
        return false;
    }
    return true;
}

TNativeHandle DuplicateNative(TNativeHandle handle)
{
    HANDLE copy = INVALID_HANDLE_VALUE;
    if (!::DuplicateHandle(::GetCurrentProcess(), ToHandle(handle), ::GetCurrentProcess(), &copy, 0, FALSE,
            DUPLICATE_SAME_ACCESS)) {
        SetErrnoFromLastError();
        return kNoHandle;
    }
    return FromHandle(copy);
}

std::ptrdiff_t ReadSome(TNativeHandle file, void* into, std::size_t size)
{
    const HANDLE handle = ToHandle(file);
    constexpr std::size_t kMostAtOnce = 1 << 30;
    DWORD read = 0;
    if (::ReadFile(handle, into, static_cast<DWORD>(std::min(size, kMostAtOnce)), &read, nullptr))
        return static_cast<std::ptrdiff_t>(read);
    const DWORD error = ::GetLastError();
    if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE)
        return 0;
    BY_HANDLE_FILE_INFORMATION info {};
    if (::GetFileInformationByHandle(handle, &info)
        && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        errno = EISDIR;
    else
        errno = ErrnoOf(error);
    return -1;
}

bool WriteAll(TNativeHandle file, std::string_view bytes)
{
    constexpr std::size_t kMostAtOnce = 1 << 30;
    while (!bytes.empty()) {
        DWORD written = 0;
        if (!::WriteFile(ToHandle(file), bytes.data(),
                static_cast<DWORD>(std::min(bytes.size(), kMostAtOnce)), &written, nullptr)) {
            SetErrnoFromLastError();
            return false;
        }
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

bool FlushToDisk(TNativeHandle file)
{
    if (!::FlushFileBuffers(ToHandle(file))) {
        SetErrnoFromLastError();
        return false;
    }
    return true;
}

bool SetPermissions(TNativeHandle file, std::uint32_t mode)
{
    return SetReadOnly(ToHandle(file), (mode & 0200) == 0);
}

std::uint32_t NewFileMode()
{
    return 0666;
}

bool MayWrite(const TFilePath& path)
{
    const std::wstring wide = WidePath(path);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        SetErrnoFromLastError();
        return false;
    }
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0 && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        errno = EACCES;
        return false;
    }
    // The system's own verdict on the file's access list: an open for writing that writes nothing.
    const HANDLE file = OpenShared(wide, FILE_WRITE_DATA, OPEN_EXISTING, 0);
    if (file == INVALID_HANDLE_VALUE) {
        // Held by another program that lets nobody write: busy, not forbidden.
        if (::GetLastError() == ERROR_SHARING_VIOLATION)
            return true;
        SetErrnoFromLastError();
        return false;
    }
    ::CloseHandle(file);
    return true;
}

bool RenameReplacing(const TFilePath& from, const TFilePath& to)
{
    // MoveFileExW rather than ReplaceFileW: one rename, which the file system makes atomic, that
    // also works where no file stands yet, and after which the new file keeps its own identity
    // (ReplaceFileW gives it the old file's attributes and times, so a reader could take the new
    // version for the old one; and it is no single rename either).
    const std::wstring source = WidePath(from);
    const std::wstring target = WidePath(to);
    if (::MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    const DWORD error = ::GetLastError();
    // The replaced file is open somewhere (another program reading it, say) and the classic rename
    // refuses to replace it.
    if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) {
        if (RenamePosix(source, target) || RenameAsideAndIn(source, target))
            return true;
    }
    errno = ErrnoOf(error);
    return false;
}

bool RenameNoReplace(const TFilePath& from, const TFilePath& to)
{
    if (!::MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(), MOVEFILE_WRITE_THROUGH)) {
        SetErrnoFromLastError();
        return false;
    }
    return true;
}

bool RemoveFile(const TFilePath& path)
{
    const std::wstring wide = WidePath(path);
    if (::DeleteFileW(wide.c_str()))
        return true;
    const DWORD error = ::GetLastError();
    // POSIX removes a read-only file: only the folder's permission counts.
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES
        && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) == FILE_ATTRIBUTE_READONLY
        && ::SetFileAttributesW(wide.c_str(), attributes & ~DWORD { FILE_ATTRIBUTE_READONLY })) {
        if (::DeleteFileW(wide.c_str()))
            return true;
        const DWORD again = ::GetLastError();
        ::SetFileAttributesW(wide.c_str(), attributes);
        errno = ErrnoOf(again);
        return false;
    }
    if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES
        && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        errno = EISDIR;
    else
        errno = ErrnoOf(error);
    return false;
}

void FlushFolderOf(const TFilePath& /*path*/)
{
    // Every rename here is written through (MOVEFILE_WRITE_THROUGH); a folder has no flush.
}

bool ListFolder(const TFilePath& folder, std::vector<std::string>& names)
{
    std::wstring pattern = WidePath(folder.Name.empty() ? std::string(".") : folder.Name);
    if (!pattern.ends_with(L'\\') && !pattern.ends_with(L'/'))
        pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW found {};
    const HANDLE search = ::FindFirstFileExW(
        pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    names.clear();
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // A drive's root can be empty, with not even "." in it.
        const DWORD attributes = ::GetFileAttributesW(WidePath(folder).c_str());
        if (error == ERROR_FILE_NOT_FOUND && attributes != INVALID_FILE_ATTRIBUTES
            && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            return true;
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            errno = ENOTDIR;
        else
            errno = ErrnoOf(error);
        return false;
    }
    do {
        const std::wstring_view name = found.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(Narrow(name));
    } while (::FindNextFileW(search, &found));
    const DWORD error = ::GetLastError();
    ::FindClose(search);
    if (error != ERROR_NO_MORE_FILES) {
        errno = ErrnoOf(error);
        return false;
    }
    return true;
}

namespace {

bool Lock(TNativeHandle file, DWORD flags)
{
    // The whole of any file, however long it grows: both halves of the length at their largest.
    OVERLAPPED from {};
    if (::LockFileEx(ToHandle(file), LOCKFILE_EXCLUSIVE_LOCK | flags, 0, MAXDWORD, MAXDWORD, &from))
        return true;
    const DWORD error = ::GetLastError();
    errno = error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? EWOULDBLOCK : ErrnoOf(error);
    return false;
}

} // namespace

bool LockExclusive(TNativeHandle file)
{
    return Lock(file, 0);
}

bool TryLockExclusive(TNativeHandle file)
{
    return Lock(file, LOCKFILE_FAIL_IMMEDIATELY);
}

std::string SystemErrorMessage(int error)
{
    // The C runtime's texts, as on POSIX, so that a message reads alike on both; it knows no text
    // for the few values it took from POSIX later.
    switch (error) {
    case EWOULDBLOCK:
        return "Resource temporarily unavailable";
    case ELOOP:
        return "Too many levels of symbolic links";
    case ENOTSUP:
        return "Operation not supported";
    default:
        return std::strerror(error);
    }
}
