// The lock on the program folder: one holder, whatever the user; released with the holder; a
// folder that cannot be opened leaves the program to run without it. No file is made.

#include "FolderLock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <stdlib.h>

namespace {

using TState = TFolderLock::TState;

TEST(FolderLock, OneHolderAtATimeAndNoFileMade)
{
    char pattern[] = "/tmp/pelmora-folder-lock-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    {
        // Each holder opens the folder on its own, as two processes would; flock() conflicts
        // between separate opens even within one process.
        TFolderLock first(folder);
        EXPECT_EQ(first.State(), TState::Held);
        EXPECT_EQ(TFolderLock(folder + "/").State(), TState::Busy);
        first.Release();
        EXPECT_EQ(TFolderLock(folder).State(), TState::Held);
        EXPECT_EQ(TFolderLock(folder + "/missing").State(), TState::Unavailable);
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    std::filesystem::remove(folder);
}

} // namespace
