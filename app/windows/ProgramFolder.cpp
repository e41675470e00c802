#include "ProgramFolder.h"

#include "WideText.h"

#include <filesystem>
#include <string>
#include <system_error>

#include <windows.h>

#include <shlobj.h>

namespace fs = std::filesystem;

namespace {

// The environment's names of the Program Files folders: the native one, the one of 32-bit
// programs, and the native one as a 32-bit program sees it.
constexpr const wchar_t* kProgramFilesVariables[]
    = { L"ProgramFiles", L"ProgramFiles(x86)", L"ProgramW6432" };

// path made full ("/" read as "\", "." and ".." taken out), in its long form where it exists (a
// short 8.3 name is another spelling of the same folder), without trailing separators but for a
// drive's root. Empty when the system cannot make it full.
std::wstring ComparablePath(const std::wstring& path)
{
    std::wstring full(MAX_PATH, L'\0');
    DWORD size = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (size >= full.size()) {
        full.resize(size);
        size = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    }
    if (size == 0 || size >= full.size())
        return {};
    full.resize(size);
    std::wstring longForm(full.size() + MAX_PATH, L'\0');
    size = GetLongPathNameW(full.c_str(), longForm.data(), static_cast<DWORD>(longForm.size()));
    if (size > 0 && size < longForm.size()) {
        longForm.resize(size);
        full = longForm;
    }
    while (full.size() > 3 && full.back() == L'\\')
        full.pop_back();
    return full;
}

// True when path is folder or lies under it; both comparable paths. Names are compared as the
// file system does, without regard to case, and only whole folder names match.
bool LiesUnder(const std::wstring& path, const std::wstring& folder)
{
    if (folder.empty() || path.size() < folder.size())
        return false;
    if (CompareStringOrdinal(path.c_str(), static_cast<int>(folder.size()), folder.c_str(),
            static_cast<int>(folder.size()), TRUE)
        != CSTR_EQUAL)
        return false;
    return path.size() == folder.size() || folder.back() == L'\\' || path[folder.size()] == L'\\';
}

bool IsAbsolute(const std::wstring& path)
{
    return !path.empty() && fs::path(path).is_absolute();
}

// The system's own local application data folder of this user; empty when it does not tell.
std::wstring KnownLocalAppData()
{
    PWSTR path = nullptr;
    std::wstring folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &path)))
        folder = path;
    CoTaskMemFree(path);
    return folder;
}

} // namespace

bool IsInstalledCopy(const std::string& executablePath, const TInstallLayout& /*layout*/)
{
    const std::wstring exe = WideFromUtf8(executablePath);
    if (exe.empty())
        return false;
    const std::wstring exeFolder = ComparablePath(fs::path(exe).parent_path().wstring());
    if (exeFolder.empty())
        return false;
    for (const wchar_t* variable : kProgramFilesVariables) {
        const std::wstring folder = EnvironmentValue(variable);
        // A relative value would name a folder under whatever the working folder is.
        if (IsAbsolute(folder) && LiesUnder(exeFolder, ComparablePath(folder)))
            return true;
    }
    return false;
}

std::string UserDataHome(const char* dataHome, const char* home)
{
    const std::wstring data = WideFromUtf8(dataHome != nullptr ? dataHome : "");
    if (IsAbsolute(data))
        return Utf8FromWide(data);
    const std::wstring profile = WideFromUtf8(home != nullptr ? home : "");
    if (IsAbsolute(profile))
        return Utf8FromWide((fs::path(profile) / L"AppData" / L"Local").wstring());
    return Utf8FromWide(KnownLocalAppData());
}

std::string UserDataHomeFromEnvironment()
{
    return UserDataHome(Utf8FromWide(EnvironmentValue(L"LOCALAPPDATA")).c_str(),
        Utf8FromWide(EnvironmentValue(L"USERPROFILE")).c_str());
}

// The data folder inherits the profile's permissions, which are the user's alone already.
std::string ProgramPath(
    const std::string& executablePath, const TInstallLayout& layout, const std::string& userDataHome)
{
    if (!IsInstalledCopy(executablePath, layout))
        return executablePath;

    const fs::path exe(WideFromUtf8(executablePath));
    const fs::path folder = fs::path(WideFromUtf8(userDataHome)) / L"Pelmora";
    const std::string path = Utf8FromWide((folder / exe.filename()).wstring());
    // A data home the system could not tell is no reason to fill the working folder.
    if (!folder.is_absolute())
        return path;
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    if (!fs::exists(folder / L"DECO.csv", ignored)) {
        // Copied under another name and renamed: an interrupted copy leaves no cut vocabulary
        // that a later start would take for the user's own.
        const fs::path partial = folder / (L".DECO.csv.tmp-" + std::to_wstring(GetCurrentProcessId()));
        if (fs::copy_file(
                exe.parent_path() / L"DECO.csv", partial, fs::copy_options::overwrite_existing, ignored))
            fs::rename(partial, folder / L"DECO.csv", ignored);
        fs::remove(partial, ignored);
    }
    return path;
}
