// Where a Windows copy keeps its files: an installed copy (under a Program Files folder the
// environment names) in Pelmora\ of the user's local application data, any other beside itself.

#include "ProgramFolder.h"
#include "WindowsTestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <windows.h>

namespace fs = std::filesystem;

namespace {

// The destructor of TEnvironment pairs these names with the saved values by index. A variable that
// a test changes must be listed here, or the change outlives the test.
const wchar_t* const kVariables[]
    = { L"ProgramFiles", L"ProgramFiles(x86)", L"ProgramW6432", L"LOCALAPPDATA" };

// Sets environment variables for one test and restores the values they had.
class TEnvironment final {
public:
    TEnvironment()
    {
        for (const wchar_t* name : kVariables) {
            wchar_t value[32768];
            // The result is 0 for an unset variable and for an empty one, so both are saved as
            // nullopt and the buffer, not filled in then, is not read. The buffer has room for the
            // longest value Windows allows, 32,767 characters with the terminator.
            const DWORD size = GetEnvironmentVariableW(name, value, 32768);
            m_saved.push_back(size > 0 ? std::optional<std::wstring>(value) : std::nullopt);
        }
    }
    ~TEnvironment()
    {
        // A null value deletes the variable, which is how one that was unset before the test
        // becomes unset again.
        for (std::size_t i = 0; i < std::size(kVariables); ++i)
            SetEnvironmentVariableW(kVariables[i], m_saved[i] ? m_saved[i]->c_str() : nullptr);
    }
    TEnvironment(const TEnvironment&) = delete;
    TEnvironment& operator=(const TEnvironment&) = delete;

    static void Set(const wchar_t* name, const std::wstring& value)
    {
        SetEnvironmentVariableW(name, value.c_str());
    }

private:
    std::vector<std::optional<std::wstring>> m_saved;
};

void WriteFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    // Binary mode keeps the bytes as given. The temporary stream closes at the end of the
    // statement, so the file can be read or removed right after the call.
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadFile(const fs::path& path)
{
    // A file that cannot be opened reads as an empty string, so a comparison with the expected
    // text fails without an exception.
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

class WindowsProgramFolder : public ::testing::Test {
protected:
    // Lays out an installed copy with its sample vocabulary on disk. The data home is only named,
    // not created, so a test can tell whether the code under test made it.
    void SetUp() override
    {
        TEnvironment::Set(L"ProgramFiles", (m_root / L"Program Files").wstring());
        TEnvironment::Set(L"ProgramFiles(x86)", (m_root / L"Program Files (x86)").wstring() + L"\\");
        TEnvironment::Set(L"ProgramW6432", (m_root / L"プログラム").wstring());
        m_exe = m_root / L"Program Files" / L"Pelmora" / L"Pelmora.exe";
        WriteFile(m_exe, "program");
        WriteFile(m_exe.parent_path() / L"DECO.csv", "sample vocabulary");
        m_dataHome = m_root / L"ユーザー" / L"AppData" / L"Local";
    }

    bool Installed(const fs::path& exe) const { return IsInstalledCopy(Utf8Of(exe), m_layout); }
    std::string PathFor(const fs::path& exe) const
    {
        return ProgramPath(Utf8Of(exe), m_layout, Utf8Of(m_dataHome));
    }

    // Members are built in this order and destroyed in reverse: the variables are saved before
    // SetUp changes them and restored after the temporary folder has gone. m_root is initialised
    // from m_temp and must stay below it.
    TEnvironment m_environment;
    TWindowsTestFolder m_temp { L"-メモ帳" };
    const fs::path m_root = m_temp.Path();
    // The build's install layout plays no part on Windows.
    const TInstallLayout m_layout { "C:\\nowhere\\bin", "C:\\nowhere\\DECO.csv" };
    fs::path m_exe, m_dataHome;
};

TEST_F(WindowsProgramFolder, InstalledOnlyUnderAProgramFilesFolderOnWholeFolderNames)
{
    const struct {
        std::wstring exe; // below the test's root
        bool installed;
    } cases[] = {
        { L"Program Files\\Pelmora\\Pelmora.exe", true },
        { L"PROGRAM FILES\\pelmora\\Pelmora.exe", true },
        { L"program files\\Pelmora.exe", true },
        { L"Program Files/Pelmora/Pelmora.exe", true },
        { L"Program Files (x86)\\Pelmora\\Pelmora.exe", true }, // its value ends with a separator
        { L"プログラム\\深い\\フォルダ\\Pelmora.exe", true },
        { L"Program Files2\\Pelmora\\Pelmora.exe", false },
        { L"Program Files (x86)2\\Pelmora.exe", false },
        { L"Program FilesPelmora.exe", false },
        { L"Program Files\\..\\Portable\\Pelmora.exe", false },
        { L"Portable\\Pelmora.exe", false },
        { L"Pelmora.exe", false },
    };
    // Each case is appended as text, so forward slashes and ".." reach IsInstalledCopy as written.
    // "Program Files\..\Portable\Pelmora.exe" starts with the right folder name but leads to
    // Portable, so false is expected.
    for (const auto& c : cases)
        EXPECT_EQ(IsInstalledCopy(Utf8Of(m_root) + "\\" + Utf8Of(c.exe), m_layout), c.installed)
            << Utf8Of(c.exe);

    // Unset, empty or relative values name no Program Files folder, whatever the working folder.
    const fs::path previous = fs::current_path();
    // From here the relative value "Program Files" would resolve to the very folder that holds
    // m_exe. The checks below can therefore fail if relative values are accepted, which they could
    // not do from another working folder.
    fs::current_path(m_root);
    TEnvironment::Set(L"ProgramFiles", L"Program Files");
    SetEnvironmentVariableW(L"ProgramFiles(x86)", nullptr);
    TEnvironment::Set(L"ProgramW6432", L"");
    EXPECT_FALSE(Installed(m_exe));
    EXPECT_FALSE(Installed(m_root / L"プログラム" / L"Pelmora.exe"));
    // Windows does not remove a folder that is a process's working folder, so this must come
    // before m_temp is destroyed.
    fs::current_path(previous);
}

TEST_F(WindowsProgramFolder, InstalledCopyKeepsItsFilesInLocalAppDataWithTheSample)
{
    const fs::path folder = m_dataHome / L"Pelmora";
    // The call returns a path and also fills the folder. The returned Pelmora.exe names no
    // existing file, which is why the count below is 1.
    EXPECT_EQ(PathFor(m_exe), Utf8Of(folder / L"Pelmora.exe"));
    EXPECT_EQ(ReadFile(folder / L"DECO.csv"), "sample vocabulary");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1)
        << "only DECO.csv: no temporary copy left";

    // The user's own words stay; a removed vocabulary is given the sample again.
    WriteFile(folder / L"DECO.csv", "my own words");
    // Called only for its effect on the folder; the path it returns was checked above.
    PathFor(m_exe);
    EXPECT_EQ(ReadFile(folder / L"DECO.csv"), "my own words");
    fs::remove(folder / L"DECO.csv");
    PathFor(m_exe);
    EXPECT_EQ(ReadFile(folder / L"DECO.csv"), "sample vocabulary");

    // A data home the system could not tell fills no working folder.
    const fs::path previous = fs::current_path();
    // With an empty data home the result is a relative path. Moving to m_root makes a folder
    // created by mistake show up as m_root\Pelmora, where the check below looks.
    fs::current_path(m_root);
    EXPECT_EQ(ProgramPath(Utf8Of(m_exe), m_layout, ""), "Pelmora\\Pelmora.exe");
    EXPECT_FALSE(fs::exists(m_root / L"Pelmora"));
    fs::current_path(previous);

    // Without a sample the folder is still the one the files go to.
    fs::remove(m_exe.parent_path() / L"DECO.csv");
    // Both the sample and the user's copy are gone now, so the next call has nothing to copy from
    // and nothing to keep.
    fs::remove(folder / L"DECO.csv");
    EXPECT_EQ(PathFor(m_exe), Utf8Of(folder / L"Pelmora.exe"));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_FALSE(fs::exists(folder / L"DECO.csv"));
}

TEST_F(WindowsProgramFolder, OtherCopiesKeepTheirFilesBesideThemselves)
{
    // "Program Files2" begins with the name of a Program Files folder but is a different one, so
    // its copy counts as portable.
    for (const fs::path& exe :
        { m_root / L"Portable" / L"Pelmora.exe", m_root / L"Program Files2" / L"Pelmora.exe" }) {
        WriteFile(exe, "program");
        WriteFile(exe.parent_path() / L"DECO.csv", "words");
        EXPECT_EQ(PathFor(exe), Utf8Of(exe));
    }
    EXPECT_FALSE(fs::exists(m_root / L"ユーザー")) << "a portable copy made the data folder";
}

TEST_F(WindowsProgramFolder, DataHomeFromLocalAppDataElseTheProfile)
{
    // With neither argument given, the answer has to come from elsewhere. It is then the expected
    // value for the last two cases, where the arguments offer no absolute path.
    const std::string known = UserDataHome(nullptr, nullptr);
    EXPECT_TRUE(PathOfUtf8(known).is_absolute()) << known;
    // An absolute dataHome wins; otherwise AppData\Local is added to an absolute home. "\no-drive"
    // has a root but no drive, so Windows counts it as relative and the home is used.
    const struct {
        const char* dataHome;
        const char* home;
        std::string expected;
    } cases[] = {
        { "D:\\データ", "C:\\Users\\u", "D:\\データ" },
        { "relative", "C:\\Users\\u", "C:\\Users\\u\\AppData\\Local" },
        { "\\no-drive", "C:\\Users\\ユーザー", "C:\\Users\\ユーザー\\AppData\\Local" },
        { "", "C:\\Users\\u", "C:\\Users\\u\\AppData\\Local" },
        { nullptr, "relative", known },
        { nullptr, "", known },
    };
    for (const auto& c : cases)
        EXPECT_EQ(UserDataHome(c.dataHome, c.home), c.expected)
            << (c.dataHome ? c.dataHome : "(unset)") << " / " << (c.home ? c.home : "(unset)");

    // The environment is read as UTF-16: a kana value arrives whole, not through the ANSI page.
    TEnvironment::Set(L"LOCALAPPDATA", m_dataHome.wstring());
    EXPECT_EQ(UserDataHomeFromEnvironment(), Utf8Of(m_dataHome));
}

} // namespace
