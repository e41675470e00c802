// The lock on the program folder: one holder, whatever the user; released with the holder; a lock
// file left behind blocks nothing; the lock file may be opened only by those who may write the
// folder; a folder that cannot be opened leaves the program to run without the lock.

#include "FolderLock.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>

namespace {

using TState = TFolderLock::TState;
namespace fs = std::filesystem;

TEST(FolderLock, OneHolderAtATimeAndALeftLockFileBlocksNothing)
{
    const TempDir dir;
    const std::string folder = dir.Dir().string();
    {
        // Each holder opens the lock file on its own, as two processes would; the lock belongs to
        // the open file, so two opens conflict within one process too.
        TFolderLock first(folder);
        EXPECT_EQ(first.State(), TState::Held);
        EXPECT_EQ(TFolderLock(folder + "/").State(), TState::Busy);
        first.Release();
        // The file stays, unlocked: the next start takes it.
        EXPECT_TRUE(fs::is_regular_file(dir.Dir() / TFolderLock::kLockFileName));
        EXPECT_EQ(TFolderLock(folder).State(), TState::Held);
        EXPECT_EQ(TFolderLock(folder + "/missing").State(), TState::Unavailable);
    }
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.Dir()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string> { TFolderLock::kLockFileName });
}

TEST(FolderLock, TheLockFileMayBeOpenedByThoseWhoMayWriteTheFolder)
{
    struct Case {
        mode_t folder;
        mode_t lockFile;
    };
    const Case cases[] = {
        { 0755, 0600 }, // others and the group may read the folder: not the lock file
        { 0700, 0600 },
        { 0775, 0660 }, // a team folder
        { 0777, 0666 },
        { 01777, 0666 }, // sticky, as /tmp
        { 0757, 0606 },
    };
    for (const Case& c : cases) {
        const TempDir dir;
        const fs::path lockFile = dir.Dir() / TFolderLock::kLockFileName;
        ASSERT_EQ(::chmod(dir.Dir().c_str(), c.folder), 0);
        // Also a file left with other bits (an earlier folder mode) is brought in line.
        for (const bool existed : { false, true }) {
            if (existed) {
                ASSERT_EQ(::chmod(lockFile.c_str(), 0644), 0);
            }
            const TFolderLock lock(dir.Dir().string());
            EXPECT_EQ(lock.State(), TState::Held);
            struct stat st { };
            ASSERT_EQ(::lstat(lockFile.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, c.lockFile) << std::oct << c.folder << (existed ? " existed" : "");
        }
        ::chmod(dir.Dir().c_str(), 0700);
    }
}

TEST(FolderLock, AnOddEntryUnderTheNameIsNoLock)
{
    const TempDir dir;
    const fs::path lockFile = dir.Dir() / TFolderLock::kLockFileName;
    const fs::path target = dir.Dir() / "target";
    struct Case {
        const char* what;
        void (*make)(const fs::path& at, const fs::path& target);
    };
    const Case cases[] = {
        { "a link", [](const fs::path& at, const fs::path& to) { fs::create_symlink(to, at); } },
        { "a dangling link", [](const fs::path& at, const fs::path&) { fs::create_symlink("nowhere", at); } },
        { "a FIFO", [](const fs::path& at, const fs::path&) { ::mkfifo(at.c_str(), 0666); } },
        { "a folder", [](const fs::path& at, const fs::path&) { fs::create_directory(at); } },
    };
    for (const Case& c : cases) {
        fs::remove_all(lockFile);
        std::ofstream(target) << "kept";
        c.make(lockFile, target);
        EXPECT_EQ(TFolderLock(dir.Dir().string()).State(), TState::Unavailable) << c.what;
        // Nothing was made where a link points.
        EXPECT_EQ(fs::file_size(target), 4U) << c.what;
        EXPECT_FALSE(fs::exists(dir.Dir() / "nowhere")) << c.what;
    }
}

} // namespace
