#pragma once
// Replacing a file whole and safely: the new content goes to a temporary file in the same
// directory as the file, is flushed to disk, and is then renamed over the old file, so a failed
// write leaves the old file byte for byte and a reader sees either version whole.
//
// A symbolic link that the program may follow (LinkRule.h) is followed to the file it names
// (which need not exist yet): that file is
// replaced in its own directory and the link stays a link. A hard link still splits: the name
// replaced gets the new file, the other names keep the old one.

#include "FileIO.h"
#include "OpenFolder.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The file that replacing path replaces: path itself, or what the chain of symbolic links that
// starts there names (a relative link stays relative to path's folder). Raises EFCreateError
// (path, system error text) for a loop of links, and for a link in the chain that the program may
// not follow (LinkRule.h): nothing is then written through it or renamed.
TFilePath ReplacementTarget(const TFilePath& path);

// The name pattern of the temporary file a replacement writes beside its target: the target's
// name, ".tmp-" and six letters or digits.
bool IsReplacementTemporary(std::string_view name, std::string_view target);

// Removes from folder the temporary files that a replacement of one of targets (bare names) left
// behind when it was cut short: only regular files of the exact pattern, owned by this user, that
// no process is writing (a replacement holds a lock on its temporary file while it writes).
// Gives the names removed. Never throws.
std::vector<std::string> RemoveStaleTemporaries(
    const TOpenFolder& folder, const std::vector<std::string>& targets);

// Replaces the file at path with bytes, keeping its permission bits (a new file gets those the
// umask allows). Raises EFCreateError (full path, system error text) and leaves the old file
// untouched on any failure, a read-only file or something other than a regular file included.
// Returns the stamp of the new file.
TFileStamp ReplaceFile(const TFilePath& path, std::string_view bytes);

// What the program last saw of a file it replaces, so that no version it never saw is lost.
class TKnownFile final {
public:
    // After reading the file: the stamp of the version read (nothing when there was no file) and
    // whether its text was guessed (IsGuessedText).
    void NoteRead(const std::optional<TFileStamp>& stamp, bool guessed);
    void NoteWritten(const TFileStamp& stamp);
    // Whether the file now on disk (its stamp; nothing when there is none) must be kept before it
    // is replaced: one never read, one whose text was guessed, or one that changed on disk since
    // it was last read or written.
    bool MustKeep(const std::optional<TFileStamp>& onDisk) const;
    // Whether the file now on disk (nothing when there is none) is the version last read or
    // written, guessed or not.
    bool IsLastSeen(const std::optional<TFileStamp>& onDisk) const;

private:
    bool m_bSeen = false;
    std::optional<TFileStamp> m_stamp;
    bool m_bGuessed = false;
};

// ReplaceFile, except that when known says the version on disk must be kept, that version is
// first renamed to "<name>-YYYYMMDD-HHMMSS<ext>" in its own directory ("-2", "-3" … added when
// the name is taken), once the new content is safely on disk. Returns the kept file's full path
// when one was kept (as Shown names it). known then describes the new file.
std::optional<std::string> ReplaceKnownFile(const TFilePath& path, std::string_view bytes, TKnownFile& known);
