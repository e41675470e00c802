// The platform layer's file calls on the system they were built for: whole-file replacement,
// paths beyond ASCII, renames that must not replace, and locks between processes.
#include "ChildProcess.h"
#include "SystemFiles.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

// Exit codes of the second process (RunChild).
constexpr int kChildLockRefused = 0;
constexpr int kChildLockTaken = 1;
constexpr int kChildFailed = 2;

// Writes a new file through the layer and makes it durable; false on any failure.
bool WriteNew(const TFilePath& path, std::string_view bytes)
{
    const TNativeHandle file = CreateNewFile(path, 0666);
    if (file == kNoHandle)
        return false;
    const bool written = WriteAll(file, bytes) && FlushToDisk(file);
    return CloseNative(file) && written;
}

std::optional<std::string> ReadRest(TNativeHandle file)
{
    std::string bytes;
    char buffer[4096];
    for (;;) {
        const std::ptrdiff_t n = ReadSome(file, buffer, sizeof buffer);
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            return bytes;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

std::optional<std::string> ReadWhole(const TFilePath& path)
{
    const TNativeHandle file = OpenForReading(path);
    if (file == kNoHandle)
        return std::nullopt;
    std::optional<std::string> bytes = ReadRest(file);
    CloseNative(file);
    return bytes;
}

// Replaces the file the way the program saves one: a new file beside it, then one rename.
bool ReplaceWith(const std::string& path, std::string_view bytes)
{
    const std::string temporary = path + ".new";
    return WriteNew(temporary, bytes) && RenameReplacing(temporary, path);
}

std::vector<std::string> Listed(const std::string& folder)
{
    std::vector<std::string> names;
    EXPECT_TRUE(ListFolder(folder, names)) << "errno " << errno;
    std::sort(names.begin(), names.end());
    return names;
}

TFileStamp StampAt(const std::string& path)
{
    TEntryInfo info;
    EXPECT_TRUE(StatEntry(path, true, info)) << path << ": errno " << errno;
    EXPECT_EQ(info.Kind, TEntryKind::Regular);
    return info.Stamp;
}

// Whether the child process blocks on the lock of the file named name in dir.
int ChildTriesLock(const TempDir& dir, const std::string& name)
{
    TChildProcess child({ "--try-lock", name }, dir.Path(""));
    EXPECT_TRUE(child.Started());
    return child.Wait();
}

// What a reader found, short enough for a failure message.
std::string Described(const std::optional<std::string>& bytes)
{
    return bytes ? bytes->substr(0, 12) + "… (" + std::to_string(bytes->size()) + " bytes)" : "no file";
}

TEST(SystemFiles, AReaderMidwayThroughAReplacedFileReadsTheOldOneWhole)
{
    const TempDir dir;
    const std::string target = dir.Path("now.csv");
    const std::string original = "original," + std::string(50000, 'o');
    const std::string replacement = "replacement," + std::string(70000, 'r');
    ASSERT_TRUE(WriteNew(target, original));
    const TNativeHandle held = OpenForReading(target);
    ASSERT_NE(held, kNoHandle);
    std::string heldBytes(100, '\0');
    ASSERT_EQ(ReadSome(held, heldBytes.data(), heldBytes.size()), 100);

    ASSERT_TRUE(ReplaceWith(target, replacement)) << "errno " << errno;
    EXPECT_EQ(Described(ReadWhole(target)), Described(replacement));
    // And once more while the first reader still holds the oldest version.
    ASSERT_TRUE(ReplaceWith(target, original)) << "errno " << errno;
    EXPECT_EQ(Described(ReadWhole(target)), Described(original));

    const std::optional<std::string> rest = ReadRest(held);
    ASSERT_TRUE(rest.has_value());
    heldBytes += *rest;
    EXPECT_EQ(Described(heldBytes), Described(original));
    EXPECT_TRUE(heldBytes == original);
    EXPECT_TRUE(CloseNative(held));
    // Nothing is left beside the file once the old versions' last reader has gone.
    EXPECT_EQ(Listed(dir.Path("")), std::vector<std::string> { "now.csv" });
}

TEST(SystemFiles, AReaderBesideReplacementsFindsEveryVersionWhole)
{
    const TempDir dir;
    const std::string target = dir.Path("now.csv");
    const std::string first = "first," + std::string(70000, 'f');
    const std::string second = "second," + std::string(30000, 's');
    ASSERT_TRUE(WriteNew(target, first));

    constexpr int kReplacements = 60;
    int replaced = 0;
    int writerError = 0;
    std::thread writer([&] {
        for (int i = 1; i <= kReplacements; ++i) {
            if (!ReplaceWith(target, i % 2 == 0 ? first : second)) {
                writerError = errno;
                return;
            }
            ++replaced;
        }
    });
    std::vector<std::string> torn;
    for (int reads = 0; reads < 2 * kReplacements; ++reads) {
        const std::optional<std::string> seen = ReadWhole(target);
#ifdef _WIN32
        // Where the system cannot replace a file that a reader holds open (Wine, FAT), the old one
        // moves aside first and the name is missing for a moment; what is read is still whole.
        if (!seen && errno == ENOENT)
            continue;
#endif
        if (seen != first && seen != second)
            torn.push_back(Described(seen));
    }
    writer.join();
    EXPECT_EQ(replaced, kReplacements) << "errno " << writerError;
    EXPECT_EQ(torn, std::vector<std::string> {});
    EXPECT_EQ(Described(ReadWhole(target)), Described(first));
    EXPECT_EQ(Listed(dir.Path("")), std::vector<std::string> { "now.csv" });
}

TEST(SystemFiles, KanaPathsAreWrittenReadListedAndStamped)
{
    const TempDir dir;
    const std::string folder = dir.Path("メモ");
    ASSERT_TRUE(std::filesystem::create_directory(TempDir::PathOf(folder)));
    const std::string file = dir.Path("メモ/今.csv");
    const std::string text = "単語,読み\r\n";

    ASSERT_TRUE(WriteNew(file, text)) << "errno " << errno;
    EXPECT_EQ(ReadWhole(file), text);
    EXPECT_EQ(Listed(folder), std::vector<std::string> { "今.csv" });
    EXPECT_EQ(dir.Read("メモ/今.csv"), text) << "the name on disk is the kana one";

    // A stamp taken by name and one taken from an open handle agree on one version.
    const TFileStamp before = StampAt(file);
    EXPECT_EQ(before.Size, static_cast<std::int64_t>(text.size()));
    const TNativeHandle open = OpenForReading(file);
    ASSERT_NE(open, kNoHandle);
    TEntryInfo openInfo;
    EXPECT_TRUE(StatOpenFile(open, openInfo));
    EXPECT_EQ(openInfo.Stamp, before);
    EXPECT_TRUE(CloseNative(open));

    // Rewritten with as many bytes: only the file's identity or time tells the new version.
    const std::string rewritten = "読み,単語\r\n";
    ASSERT_EQ(rewritten.size(), text.size());
    ASSERT_TRUE(ReplaceWith(file, rewritten)) << "errno " << errno;
    EXPECT_EQ(ReadWhole(file), rewritten);
    EXPECT_NE(StampAt(file), before);

    // The folder held open tells where it stands, kana and trailing separator included.
    const TNativeHandle held = OpenFolderHandle(folder);
    ASSERT_NE(held, kNoHandle) << "errno " << errno;
    const std::optional<std::string> present = PresentFolderPath(held);
    ASSERT_TRUE(present.has_value());
    EXPECT_NE(kPathSeparators.find(present->back()), std::string_view::npos) << *present;
    EXPECT_EQ(StampAt(*present + "今.csv"), StampAt(file)) << *present;
    EXPECT_TRUE(CloseNative(held));
}

// A folder held open is where files are named: POSIX names them relative to it, so it may move
// and its files follow; Windows names them by full paths, so it must stay where it is.
TEST(SystemFiles, AFolderHeldOpenIsFollowedOrKeptInPlace)
{
    const TempDir dir;
    const std::string folder = dir.Path("held");
    const std::string moved = dir.Path("moved");
    ASSERT_TRUE(std::filesystem::create_directory(TempDir::PathOf(folder)));
    const TNativeHandle held = OpenFolderHandle(folder);
    ASSERT_NE(held, kNoHandle) << "errno " << errno;

    std::error_code renamed;
    std::filesystem::rename(TempDir::PathOf(folder), TempDir::PathOf(moved), renamed);
#ifdef _WIN32
    EXPECT_TRUE(renamed) << "the folder held open was renamed";
    EXPECT_EQ(FolderReference(held), kWorkingFolder);
#else
    ASSERT_FALSE(renamed) << renamed.message();
    EXPECT_EQ(PresentFolderPath(held), moved + "/");
    const TFilePath inside(FolderReference(held), "now.csv", moved + "/now.csv");
    ASSERT_TRUE(WriteNew(inside, "followed"));
    EXPECT_EQ(dir.Read("moved/now.csv"), "followed");
#endif
    EXPECT_TRUE(CloseNative(held));
#ifdef _WIN32
    // Let go, it moves freely.
    std::filesystem::rename(TempDir::PathOf(folder), TempDir::PathOf(moved), renamed);
    EXPECT_FALSE(renamed) << renamed.message();
#endif
}

TEST(SystemFiles, RenameNoReplaceRefusesATakenName)
{
    const TempDir dir;
    const std::string from = dir.Path("now.csv");
    const std::string taken = dir.Path("kept.csv");
    ASSERT_TRUE(WriteNew(from, "new"));
    ASSERT_TRUE(WriteNew(taken, "kept"));

    errno = 0;
    EXPECT_FALSE(RenameNoReplace(from, taken));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(ReadWhole(from), "new");
    EXPECT_EQ(ReadWhole(taken), "kept");

    const std::string free = dir.Path("free.csv");
    EXPECT_TRUE(RenameNoReplace(from, free)) << "errno " << errno;
    EXPECT_EQ(ReadWhole(free), "new");
    EXPECT_EQ(Listed(dir.Path("")), (std::vector<std::string> { "free.csv", "kept.csv" }));
}

TEST(SystemFiles, AnotherProcessFindsTheLockTakenUntilItIsClosed)
{
    const TempDir dir;
    const TNativeHandle lock = OpenOrCreateForWriting(dir.Path("lock"), 0666);
    ASSERT_NE(lock, kNoHandle) << "errno " << errno;
    ASSERT_TRUE(LockExclusive(lock)) << "errno " << errno;
    EXPECT_EQ(ChildTriesLock(dir, "lock"), kChildLockRefused);

    // A second handle of the same open file holds the lock on; only the last close drops it.
    const TNativeHandle copy = DuplicateNative(lock);
    ASSERT_NE(copy, kNoHandle);
    EXPECT_TRUE(CloseNative(lock));
    EXPECT_EQ(ChildTriesLock(dir, "lock"), kChildLockRefused);
    EXPECT_TRUE(CloseNative(copy));
    EXPECT_EQ(ChildTriesLock(dir, "lock"), kChildLockTaken);
}

TEST(SystemFiles, ALockGoesWithTheProcessThatHeldIt)
{
    const TempDir dir;
    TChildProcess holder({ "--hold-lock", "lock", "held" }, dir.Path(""));
    ASSERT_TRUE(holder.Started());
    // Waits for the holder to say that it has the lock, however slowly it starts.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    TEntryInfo info;
    while (!StatEntry(dir.Path("held"), true, info) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(StatEntry(dir.Path("held"), true, info)) << "the holder never took the lock";

    const TNativeHandle lock = OpenOrCreateForWriting(dir.Path("lock"), 0666);
    ASSERT_NE(lock, kNoHandle) << "errno " << errno;
    errno = 0;
    EXPECT_FALSE(TryLockExclusive(lock));
    EXPECT_EQ(errno, EWOULDBLOCK);

    // Killed, with no chance to let go itself.
    holder.Kill();
    EXPECT_TRUE(TryLockExclusive(lock)) << "errno " << errno;
    EXPECT_TRUE(CloseNative(lock));
}

// The second process: tries the lock of the file named (exit code kChildLockRefused or
// kChildLockTaken), or takes it, says so by creating the marker file and holds it until killed.
int RunChild(std::string_view mode, const std::string& name, const std::string& marker)
{
    const TNativeHandle lock = OpenOrCreateForWriting(name, 0666);
    if (lock == kNoHandle)
        return kChildFailed;
    if (mode == "--try-lock") {
        if (TryLockExclusive(lock))
            return kChildLockTaken;
        return errno == EWOULDBLOCK ? kChildLockRefused : kChildFailed;
    }
    if (!LockExclusive(lock) || !WriteNew(marker, ""))
        return kChildFailed;
    // Held until killed; a test that died meanwhile leaves no process behind for long.
    std::this_thread::sleep_for(std::chrono::minutes(5));
    return kChildFailed;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv, argv + argc);
    if (args.size() >= 3 && (args[1] == "--try-lock" || args[1] == "--hold-lock"))
        return RunChild(args[1], args[2], args.size() >= 4 ? args[3] : std::string());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
