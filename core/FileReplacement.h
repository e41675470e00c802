#pragma once
// Replacing a file whole and safely: the new content goes to a temporary file in the same
// directory, is flushed to disk, and is then renamed over the old file, so a failed write leaves
// the old file byte for byte and a reader sees either version whole.

#include "FileIO.h"

#include <string>
#include <string_view>

// Replaces the file at path with bytes, keeping its permission bits (a new file gets those the
// umask allows). Raises EFCreateError (full path, system error text) and leaves the old file
// untouched on any failure, a read-only file or something other than a regular file included.
// Returns the stamp of the new file.
TFileStamp ReplaceFile(const std::string& path, std::string_view bytes);
