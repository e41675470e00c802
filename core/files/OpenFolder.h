#pragma once
// The program folder as an open descriptor, taken once at the start: every file of the folder is
// named relative to it, so that a folder renamed or moved while the program runs keeps receiving
// its files (a save at a termination signal included).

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
    bool IsOpen() const { return m_fd.Get() >= 0; }
    // The descriptor, or AT_FDCWD when the folder could not be opened.
    int Descriptor() const;

private:
    std::string m_path;
    TFileHandle m_fd;
};
