#include "ProgramFolder.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The user's own folders start private; mkdir's mode keeps that even with a lax umask, and a
// folder that exists already is left as the user has it.
void MakePrivateFolders(const fs::path& folder)
{
    fs::path partial;
    for (const fs::path& part : folder) {
        partial /= part;
        mkdir(partial.c_str(), 0700);
    }
}

bool IsAbsolute(const char* path)
{
    return path != nullptr && path[0] == '/';
}

} // namespace

bool IsInstalledCopy(const std::string& executablePath, const TInstallLayout& layout)
{
    std::error_code error;
    const fs::path exeDir = fs::canonical(fs::path(executablePath).parent_path(), error);
    if (error)
        return false;
    const fs::path binDir = fs::canonical(layout.binDir, error);
    return !error && exeDir == binDir;
}

std::string UserDataHome(const char* dataHome, const char* home)
{
    if (IsAbsolute(dataHome))
        return dataHome;
    std::string homeFolder;
    if (IsAbsolute(home)) {
        homeFolder = home;
    } else if (const passwd* entry = getpwuid(geteuid()); entry != nullptr && IsAbsolute(entry->pw_dir)) {
        homeFolder = entry->pw_dir;
    }
    return homeFolder + "/.local/share";
}

std::string UserDataHomeFromEnvironment()
{
    return UserDataHome(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

std::string ProgramPath(
    const std::string& executablePath, const TInstallLayout& layout, const std::string& userDataHome)
{
    if (!IsInstalledCopy(executablePath, layout))
        return executablePath;

    const fs::path folder = fs::path(userDataHome) / "pelmora";
    MakePrivateFolders(folder);
    std::error_code ignored;
    if (!fs::exists(folder / "DECO.csv", ignored)) {
        // Copied under another name and renamed: an interrupted copy leaves no cut vocabulary
        // that a later start would take for the user's own.
        const fs::path partial = folder / (".DECO.csv.tmp-" + std::to_string(getpid()));
        if (fs::copy_file(layout.sampleVocabulary, partial, fs::copy_options::overwrite_existing, ignored))
            fs::rename(partial, folder / "DECO.csv", ignored);
        fs::remove(partial, ignored);
    }
    return (folder / "pelmora").string();
}
