// Side files: the dated name beside a file, numbered when taken, created without replacing
// anything.

#include "Exceptions.h"
#include "MemoFiles.h"
#include "SheetRows.h"
#include "SideFile.h"
#include "TempDir.h"
#include "Utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

// 2026-01-02 03:04:05 UTC.
constexpr std::time_t kWhen = 1767323045;

class SideFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The name carries local time; pin the zone so that the expected names hold anywhere.
        const char* zone = std::getenv("TZ");
        m_savedZone = zone ? std::optional<std::string>(zone) : std::nullopt;
        SetZone("UTC");
    }
    void TearDown() override { SetZone(m_savedZone); }

    // Sets TZ, or unsets it for nothing, and has the C library read it again.
    static void SetZone(const std::optional<std::string>& zone)
    {
#ifdef _WIN32
        // An empty value removes the variable.
        ::_putenv_s("TZ", zone.value_or("").c_str());
        ::_tzset();
#else
        if (zone)
            ::setenv("TZ", zone->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
#endif
    }

    TempDir dir;

private:
    std::optional<std::string> m_savedZone;
};

TEST_F(SideFileTest, NameCarriesTheLocalTimeAndTheCopyNumber)
{
    EXPECT_EQ(SideFileName("/d/now.csv", kWhen, 1), "/d/now-20260102-030405.csv");
    EXPECT_EQ(SideFileName("/d/now.csv", kWhen, 2), "/d/now-20260102-030405-2.csv");
    // Only the last dot of the name marks the extension; one in the folder or at the name's
    // start does not.
    EXPECT_EQ(SideFileName("/d.x/a.b.csv", kWhen, 3), "/d.x/a.b-20260102-030405-3.csv");
    EXPECT_EQ(SideFileName("/d.x/memo", kWhen, 1), "/d.x/memo-20260102-030405");
    EXPECT_EQ(SideFileName("/d/.csv", kWhen, 1), "/d/.csv-20260102-030405");
}

TEST_F(SideFileTest, FirstFreeNameIsTakenAndNothingIsReplaced)
{
    const struct {
        const char* what;
        std::vector<std::string> taken; // entries present before, each a file unless it ends in "/"
        std::string expected;
    } cases[] = {
        { "all free", {}, "now-20260102-030405.csv" },
        { "first taken", { "now-20260102-030405.csv" }, "now-20260102-030405-2.csv" },
        { "first two taken", { "now-20260102-030405.csv", "now-20260102-030405-2.csv" },
            "now-20260102-030405-3.csv" },
        { "a folder takes the name", { "now-20260102-030405.csv/" }, "now-20260102-030405-2.csv" },
        { "a dangling link takes the name", { "now-20260102-030405.csv@" }, "now-20260102-030405-2.csv" },
    };
    for (const auto& c : cases) {
#ifdef _WIN32
        // Making a symbolic link on Windows needs a privilege a user seldom has.
        if (std::any_of(c.taken.begin(), c.taken.end(),
                [](const std::string& entry) { return entry.ends_with('@'); }))
            continue;
#endif
        SCOPED_TRACE(c.what);
        TempDir caseDir;
        caseDir.Write("now.csv", "on disk");
        for (const std::string& entry : c.taken) {
            const std::string name = entry.substr(0, entry.find_first_of("/@"));
            if (entry.back() == '/')
                std::filesystem::create_directory(caseDir.Path(name));
            else if (entry.back() == '@')
                std::filesystem::create_symlink(caseDir.Path("nowhere"), caseDir.Path(name));
            else
                caseDir.Write(name, "older side file");
        }
        const std::string created = CreateSideFile(caseDir.Path("now.csv"), "new memo", kWhen).Shown;
        EXPECT_EQ(created, caseDir.Path(c.expected));
        EXPECT_EQ(caseDir.Read(c.expected), "new memo");
        EXPECT_EQ(caseDir.Read("now.csv"), "on disk");
        for (const std::string& entry : c.taken) {
            if (entry.back() != '/' && entry.back() != '@') {
                EXPECT_EQ(caseDir.Read(entry), "older side file");
            }
        }
        EXPECT_FALSE(std::filesystem::exists(caseDir.Path("nowhere")));
    }
}

TEST_F(SideFileTest, FailureNamesTheSideFileAndLeavesNothing)
{
    const std::string missingFolder = dir.Path("gone/now.csv");
    try {
        CreateSideFile(missingFolder, "memo", kWhen);
        FAIL() << "no failure";
    } catch (const EFCreateError& e) {
        EXPECT_NE(ToUtf8(e.Message()).find(dir.Path("gone/now-20260102-030405.csv")), std::string::npos)
            << e.what();
    }
    EXPECT_TRUE(dir.Entries().empty());
}

TEST_F(SideFileTest, MemoBesideHoldsTheMemoLinesAndKeepsTheMemoFile)
{
    dir.Write("now.csv", "unread bytes");
    TMemoSheet sheet;
    FillSheet(sheet, { { u"1", u"A", u"", u"C" }, { u"2", u"", u"", u"" } });
    const std::string side = SaveMemoBeside(sheet, dir.Path("now.csv"), kWhen).Shown;
    EXPECT_EQ(side, dir.Path("now-20260102-030405.csv"));
    EXPECT_EQ(dir.Read("now-20260102-030405.csv"), MarkedUtf16LeBytes(u"1,A,,C,\r\n"));
    EXPECT_EQ(dir.Read("now.csv"), "unread bytes");
}

} // namespace
