// Where the program keeps its files (beside the executable, or the user's data folder for an
// installed copy), where its guard lives, and when it asks for XWayland.

#include "DisplayPlatform.h"
#include "ProgramFolder.h"
#include "SingleInstanceGuard.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Builds small folder trees under a temporary root and checks what the program derives from them:
// the path its files stand beside, the sample vocabulary it copies, and the folder its guard goes
// in. TempRoot gives each test its own root and helpers that write files and read back text and
// modes. ProgramPathTest adds an install prefix and a data home to that root, while GuardPlaceTest
// starts from it bare. Folders and environment values are passed in as arguments, so the tests
// need not change the environment. The two table tests use no files and only compare results for
// set, empty and unset values.
class TempRoot : public ::testing::Test {
protected:
    static void WriteFile(const fs::path& path, const std::string& text)
    {
        fs::create_directories(path.parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the program code called next sees the whole text.
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string ReadFile(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    }
    static unsigned ModeOf(const fs::path& path)
    {
        struct stat st { };
        EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
        // The mask drops the file type bits: a private folder has st_mode 040700 and yields 0700.
        return st.st_mode & 07777;
    }

    // Must stay declared before m_root: members are initialised in declaration order, and m_root
    // asks this one for its path.
    TempDir m_temp;
    const fs::path m_root = m_temp.Dir();
};

class ProgramPathTest : public TempRoot {
protected:
    void SetUp() override
    {
        m_prefix = m_root / "prefix";
        m_exe = m_prefix / "bin" / "pelmora";
        WriteFile(m_exe, "program");
        WriteFile(m_prefix / "share/pelmora/DECO.csv", "sample vocabulary");
        // The prefix as the build knew it is reached through a link: paths compare canonically.
        fs::create_directory_symlink(m_prefix, m_root / "linked-prefix");
        // The bin folder is given through the link while m_exe goes through the real prefix, so
        // comparing the two as plain text would not recognise the installed copy.
        m_layout
            = { (m_root / "linked-prefix/bin").string(), (m_prefix / "share/pelmora/DECO.csv").string() };
        // Only named here, not created, so the tests can see whether ProgramPath makes it and with
        // which modes.
        m_dataHome = m_root / "home/.local/share";
    }

    fs::path m_prefix, m_exe, m_dataHome;
    TInstallLayout m_layout;
};

} // namespace

TEST_F(ProgramPathTest, CopyOutsideThePrefixKeepsItsFilesBesideItself)
{
    // One program outside the prefix, one below its bin folder and one above it: only a program
    // directly in bin counts as installed.
    for (const fs::path& exe :
        { m_root / "portable/pelmora", m_prefix / "bin/sub/pelmora", m_prefix / "pelmora" }) {
        WriteFile(exe, "program");
        EXPECT_FALSE(IsInstalledCopy(exe.string(), m_layout)) << exe;
        EXPECT_EQ(ProgramPath(exe.string(), m_layout, m_dataHome.string()), exe.string());
    }
    EXPECT_FALSE(fs::exists(m_root / "home")) << "a portable copy made the data folder";

    // A prefix that was never installed matches nothing.
    const TInstallLayout absent { (m_root / "absent/bin").string(), "" };
    EXPECT_FALSE(IsInstalledCopy((m_root / "absent/bin/pelmora").string(), absent));
}

TEST_F(ProgramPathTest, InstalledCopyUsesAPrivateDataFolderWithTheSampleVocabulary)
{
    // Under this mask a plain mkdir gives 0755, so the 0700 checks below hold only if the mode is
    // asked for explicitly.
    umask(022);
    const std::string path = ProgramPath(m_exe.string(), m_layout, m_dataHome.string());
    const fs::path folder = m_dataHome / "pelmora";
    EXPECT_EQ(path, (folder / "pelmora").string());
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(ModeOf(m_root / "home/.local"), 0700u) << "missing parents are made private too";
    EXPECT_EQ(ReadFile(folder / "DECO.csv"), "sample vocabulary");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1)
        << "only DECO.csv: no temporary copy left";
}

TEST_F(ProgramPathTest, UsersFilesAndFolderModeAreKept)
{
    const fs::path folder = m_dataHome / "pelmora";
    WriteFile(folder / "DECO.csv", "my own words");
    // 0700 + 0040 + 0010 gives 0750, which differs from the 0700 of a newly made folder, so a
    // reset of the mode would show.
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    ProgramPath(m_exe.string(), m_layout, m_dataHome.string());
    EXPECT_EQ(ReadFile(folder / "DECO.csv"), "my own words");
    EXPECT_EQ(ModeOf(folder), 0750u);

    // A removed vocabulary is given the sample again at the next start.
    fs::remove(folder / "DECO.csv");
    ProgramPath(m_exe.string(), m_layout, m_dataHome.string());
    EXPECT_EQ(ReadFile(folder / "DECO.csv"), "sample vocabulary");
}

TEST_F(ProgramPathTest, MissingSampleOrUnwritableHomeStillGivesTheDataFolder)
{
    fs::remove(m_prefix / "share/pelmora/DECO.csv");
    const fs::path folder = m_dataHome / "pelmora";
    EXPECT_EQ(ProgramPath(m_exe.string(), m_layout, m_dataHome.string()), (folder / "pelmora").string());
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_FALSE(fs::exists(folder / "DECO.csv"));

    // A data home that cannot be made: the path is still the data folder's, never the prefix.
    WriteFile(m_root / "file", "");
    // A regular file stands where a parent folder is needed, so creation fails even for root, whom
    // permission bits would not stop.
    EXPECT_EQ(ProgramPath(m_exe.string(), m_layout, (m_root / "file/share").string()),
        (m_root / "file/share/pelmora/pelmora").string());
}

TEST(UserDataHome, XdgDataHomeWhenAbsoluteElseHome)
{
    const passwd* entry = getpwuid(geteuid());
    ASSERT_NE(entry, nullptr);
    // The expected fallback comes from the password database, as the last three rows have no
    // usable home: unset, empty or relative.
    const std::string passwdHome = std::string(entry->pw_dir) + "/.local/share";
    const struct {
        const char* xdg;
        const char* home;
        std::string expected;
    } cases[] = {
        { "/data", "/home/u", "/data" },
        { "relative/data", "/home/u", "/home/u/.local/share" },
        { "", "/home/u", "/home/u/.local/share" },
        { nullptr, "/home/u", "/home/u/.local/share" },
        { nullptr, nullptr, passwdHome },
        { nullptr, "", passwdHome },
        { nullptr, "relative", passwdHome },
    };
    for (const auto& c : cases)
        EXPECT_EQ(UserDataHome(c.xdg, c.home), c.expected)
            << (c.xdg ? c.xdg : "(unset)") << " / " << (c.home ? c.home : "(unset)");
}

TEST(DisplayPlatform, XcbOnlyInAWaylandSessionWithAnXDisplayAndNoChoiceMade)
{
    // Empty counts as unset in all three columns, and an explicit "xcb" gives false too, because
    // the choice is already made.
    const struct {
        const char* qtPlatform;
        const char* wayland;
        const char* display;
        bool expected;
    } cases[] = {
        { nullptr, "wayland-0", ":0", true },
        { "", "wayland-0", ":0", true },
        { "wayland", "wayland-0", ":0", false },
        { "xcb", "wayland-0", ":0", false },
        { nullptr, "wayland-0", nullptr, false },
        { nullptr, "wayland-0", "", false },
        { nullptr, nullptr, ":0", false },
        { nullptr, "", ":0", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(WantsXcbOnWayland(c.qtPlatform, c.wayland, c.display), c.expected)
            << (c.qtPlatform ? c.qtPlatform : "(unset)") << " / " << (c.wayland ? c.wayland : "(unset)")
            << " / " << (c.display ? c.display : "(unset)");
}

class GuardPlaceTest : public TempRoot { };

TEST_F(GuardPlaceTest, RuntimeFolderOnlyWhenPrivateToThisUser)
{
    const fs::path good = m_root / "good", open = m_root / "open", file = m_root / "file",
                   missing = m_root / "missing";
    fs::create_directory(good);
    fs::permissions(good, fs::perms::owner_all);
    fs::create_directory(open);
    // Set after creation because the umask would strip bits from the mode given to mkdir.
    fs::permissions(open, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all);
    WriteFile(file, "");
    // With mode 0700 and the right owner, only its not being a directory can rule this one out.
    fs::permissions(file, fs::perms::owner_all);

    EXPECT_EQ(GuardBaseDirectory(good.c_str()), good.string());
    for (const char* unsafe :
        { static_cast<const char*>(nullptr), "", "relative", open.c_str(), file.c_str(), missing.c_str() })
        EXPECT_EQ(GuardBaseDirectory(unsafe), "/tmp") << (unsafe ? unsafe : "(unset)");

    if (geteuid() == 0) {
        // Root can hand the folder to someone else: then it is not ours.
        ASSERT_EQ(chown(good.c_str(), 65534, 65534), 0);
        // The mode is still 0700, so the owner alone decides here.
        EXPECT_EQ(GuardBaseDirectory(good.c_str()), "/tmp");
    }
}

TEST_F(GuardPlaceTest, CopiesOfOneUserShareTheGuardInTheRuntimeFolder)
{
    // Without private permissions the base could fall back to /tmp, and the last check looks under
    // m_root.
    fs::permissions(m_root, fs::perms::owner_all);
    const std::string base = GuardBaseDirectory(m_root.c_str());
    // A named object, so the guard stays held until the test ends; the second one below is tried
    // while it lives.
    TSingleInstanceGuard first("Pelmora.exe", base);
    ASSERT_EQ(first.State(), TSingleInstanceGuard::TState::Held);
    EXPECT_EQ(TSingleInstanceGuard("Pelmora.exe", GuardBaseDirectory(m_root.c_str())).State(),
        TSingleInstanceGuard::TState::AlreadyRunning);
    // The guard sits in a subfolder per user: for user id 1000 it is pelmora-1000/Pelmora.exe.
    EXPECT_TRUE(fs::exists(m_root / ("pelmora-" + std::to_string(geteuid())) / "Pelmora.exe"));
}
