#pragma once
// Where the program keeps its files (DECO.csv, now.csv, old.csv and the settings file).
//
// A copy run from anywhere keeps them beside its executable. An installed copy cannot: the folder
// of an installed program belongs to root and is shared by every user, so the close could never
// write the memo. A copy counts as installed when its executable stands in the bin folder of the
// prefix it was built for; it then keeps its files in the user's data folder, pelmora/ under
// $XDG_DATA_HOME (by default ~/.local/share).
//
// On Windows an installed copy is one whose executable lies under one of the Program Files
// folders that the environment names (ProgramFiles, ProgramFiles(x86), ProgramW6432); it keeps
// its files in Pelmora\ under %LOCALAPPDATA%, and its sample DECO.csv stands beside its
// executable. The install layout the build knows is not used there: an installer chooses the
// folder.

#include <string>

struct TInstallLayout {
    std::string binDir; // the bin folder of the configured install prefix (not used on Windows)
    std::string sampleVocabulary; // the installed sample DECO.csv (not used on Windows)
};

// The path that the window takes as the running program's: its directory is the program
// directory, and its name with ".ini" the settings file. For a copy that is not installed this
// is executablePath itself. For an installed copy it is <dataFolder>/pelmora (on Windows
// <dataFolder>\<the executable's name>); the data folder is created with mode 0700 (missing
// parents too) and given the sample vocabulary when it has no DECO.csv. Never throws: a folder
// that cannot be made or filled is left so, and the window's own file errors then name the path.
std::string ProgramPath(
    const std::string& executablePath, const TInstallLayout& layout, const std::string& userDataHome);

// True when the executable's folder is layout.binDir, both resolved to canonical paths (so a
// prefix given through a symbolic link still matches). A folder that does not exist matches
// nothing. On Windows: when the executable lies under a Program Files folder, compared without
// regard to case and on whole folder names ("Program Files2" is not under "Program Files").
bool IsInstalledCopy(const std::string& executablePath, const TInstallLayout& layout);

// The user's data folder: dataHome when it is an absolute path (a relative one is ignored, as
// the base directory rules say), otherwise <home>/.local/share; home is the given one when
// absolute, else the home folder of the password database. Either argument may be null.
// dataHome and home are the values of XDG_DATA_HOME and HOME; on Windows those of LOCALAPPDATA
// and USERPROFILE, the fallback then <home>\AppData\Local, else the system's own local
// application data folder.
std::string UserDataHome(const char* dataHome, const char* home);

// UserDataHome of the variables of this process's environment.
std::string UserDataHomeFromEnvironment();
