#pragma once
// The program folder held open, taken once at the start: every file of the folder is named
// relative to it, so that a folder renamed or moved while the program runs keeps receiving its
// files (a save at a termination signal included). Where the system cannot name files relative
// to an open folder, holding it open keeps it from being renamed or moved instead.

#include "FileIO.h"

#include <string>

class TOpenFolder final {
public:
    // path: the folder with its trailing "/". A folder that cannot be opened leaves its files
    // named by their full paths, as ordinary paths.
    explicit TOpenFolder(const std::string& path);

    TOpenFolder(const TOpenFolder&) = delete;
    TOpenFolder& operator=(const TOpenFolder&) = delete;

    // The file name in the folder; messages show it under the folder's present path.
    TFilePath File(const std::string& name) const;
    // The folder's present path with its trailing "/": where it stands now, which after a rename
    // is no longer the path it was opened by. That path when the present one is unknown.
    std::string Path() const;
    bool IsOpen() const { return m_fd.IsOpen(); }
    // The folder itself, to list it.
    TFilePath Itself() const;

private:
    std::string m_path;
    TFileHandle m_fd;
};
