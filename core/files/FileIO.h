#pragma once
// The one layer through which the core opens, reads and identifies files: a handle that closes
// itself, whole reads, the byte-order mark, and the rule that only a
// regular file (or a link to one) counts as a file.

#include "SystemFiles.h"
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// No input file larger than this is read: a bigger one is no file of this program, and reading
// it would hold its size in memory for the whole run.
constexpr std::uint64_t kMaxInputBytes = std::uint64_t { 1 } << 30;

// Owns a file's handle and closes it when it goes.
class TFileHandle final {
public:
    explicit TFileHandle(TNativeHandle handle = kNoHandle)
        : m_fd(handle)
    {
    }
    ~TFileHandle();
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;
    TNativeHandle Get() const { return m_fd; }
    bool IsOpen() const { return m_fd != kNoHandle; }
    // Gives up ownership without closing.
    TNativeHandle Release();
    // Takes ownership of handle, closing the one held.
    void Adopt(TNativeHandle handle);
    // Closes now and reports the result, false with errno set: a delayed write error can surface
    // only here.
    bool Close();

private:
    TNativeHandle m_fd;
};

// An input file. Opening never blocks (a FIFO without a writer, a device), and the file is
// judged by what the open handle says of itself, so what was judged is what is
// read. Anything but a regular file, or nothing at the path, leaves the object without a file
// (IsOpen false), quietly.
class TInputFile final {
public:
    // Raises EFOpenError (full path, system error text) when a regular file is there but cannot
    // be opened, or holds more than kMaxInputBytes, and for a link of another user that the
    // program may not follow (LinkRule.h), whatever it points to.
    explicit TInputFile(const TFilePath& path);

    bool IsOpen() const { return m_fd.IsOpen(); }
    // Why there is no file: ENOENT when nothing is there, EISDIR or EINVAL when something else is.
    int MissingReason() const { return m_missingReason; }
    // The file's size and stamp when it was opened.
    std::uint64_t Size() const { return static_cast<std::uint64_t>(m_stamp.Size); }
    const TFileStamp& Stamp() const { return m_stamp; }

    // Reads up to size bytes; fewer only at the end of the file. Raises EFOpenError.
    std::size_t ReadUpTo(void* into, std::size_t size);
    // Reads from the current position to the end of the file. Raises EFOpenError, also when the
    // file has grown past kMaxInputBytes since it was opened.
    std::string ReadRest();

private:
    [[noreturn]] void Fail(int error) const;

    std::string m_path;
    TFileHandle m_fd;
    TFileStamp m_stamp;
    std::uint64_t m_read = 0;
    int m_missingReason = 0;
};

// A whole input file: its bytes and the stamp of the version they were read from.
struct TFileBytes {
    std::string Bytes;
    TFileStamp Stamp;
};

// Reads the whole regular file at path; nothing when there is none (see TInputFile).
std::optional<TFileBytes> ReadFileIfAny(const TFilePath& path);

// True when a regular file, or a link to one, stands at path, or a link of another user that the
// program may not follow (LinkRule.h). Every question whether a file exists is answered by this
// rule.
bool FileExists(const TFilePath& path);
// The stamp of the regular file at path (links followed); nothing when there is none.
std::optional<TFileStamp> StampOf(const TFilePath& path);

// The directory part of path with its trailing separator (kPathSeparators); "./" when path holds
// none.
std::string DirectoryOf(const std::string& path);
// The name after the last separator of path (all of it when there is none).
std::string BaseNameOf(const std::string& path);

// The system's error text for an errno value, as UTF-16.
std::u16string SystemErrorText(int error);

// The byte-order mark a file's bytes start with.
enum class TByteOrderMark { None, Utf16Le, Utf16Be, Utf8 };
TByteOrderMark MarkOf(std::string_view bytes);
// The mark's length in bytes (0 for None).
std::size_t MarkLength(TByteOrderMark mark);
