#pragma once
// A new file beside another one, under a dated name, for content that must not replace that
// file but must not be lost either: "dir/now.csv" at 2026-01-02 03:04:05 local time becomes
// "dir/now-20260102-030405.csv", then "now-20260102-030405-2.csv", "-3" … when a name is taken.

#include "FileIO.h"

#include <ctime>
#include <string>
#include <string_view>

// The side name of path for the local time when; copy 1 has no number, copy n > 1 ends in "-n".
std::string SideFileName(const std::string& path, std::time_t when, int copy);

// Creates a file under the first free side name of path and writes bytes to it, flushed to disk.
// Never replaces anything: an entry of any kind under a name makes it taken. Gives the created
// file's path, in path's folder. Raises EFCreateError (that path, the system's error text) when the file
// cannot be made or written; a file it made is removed again then.
TFilePath CreateSideFile(const TFilePath& path, std::string_view bytes, std::time_t when);
