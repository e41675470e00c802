#include "Exceptions.h"
#include "FileIO.h"
#include "FileReplacement.h"
#include "LinkRule.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

TEST(LinkRule, FollowsLinksOfTheUserOrOfTheFolderOwnerOnly)
{
    struct Case {
        std::uint64_t link;
        std::uint64_t folder;
        bool follow;
    };
    const std::uint64_t me = 1000;
    const Case cases[] = {
        { me, me, true }, // the user's own link in the user's folder
        { me, 0, true }, // the user's own link in a shared folder
        { 0, 0, true }, // the folder owner's link (as /tmp's root links)
        { 2000, 2000, true }, // the owner of a folder the user works in
        { 2000, me, false }, // another user's link in the user's world-writable folder
        { 2000, 0, false }, // another user's link in a shared folder
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MayFollowLink(c.link, c.folder, me), c.follow) << c.link << " in " << c.folder;
    }
}

#ifndef _WIN32
// Another user's links need root to make (lchown); elsewhere the rule table above stands alone.
// Windows has no owners of links to tell apart (the system follows every link itself).
class OtherUsersLinks : public testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root to give a link to another user";
        ASSERT_EQ(::chmod(m_shared.Dir().c_str(), 01777), 0);
        m_private.Write("secret", "private bytes");
    }

    // A link to the private file, planted in the shared folder by user uid.
    std::string Plant(const char* name, uid_t uid, const fs::path& to) const
    {
        const std::string at = m_shared.Path(name);
        fs::create_symlink(to, at);
        EXPECT_EQ(::lchown(at.c_str(), uid, uid), 0);
        return at;
    }

    static constexpr uid_t kOther = 65534;
    const TempDir m_shared;
    const TempDir m_private;
};

TEST_F(OtherUsersLinks, AreNotReadNorWrittenThroughNorFollowedInAChain)
{
    const fs::path secret = m_private.Path("secret");
    const fs::path missing = m_private.Path("missing");
    struct Case {
        const char* what;
        fs::path to;
    };
    const Case cases[] = { { "to a private file", secret }, { "to a missing file", missing } };
    for (const Case& c : cases) {
        const std::string direct = Plant("now.csv", kOther, c.to);
        // A chain: the user's own link to the other user's link.
        const std::string chained = m_shared.Path("chained");
        fs::create_symlink(direct, chained);
        for (const std::string& path : { direct, chained }) {
            EXPECT_TRUE(IsOtherUsersLink(path)) << c.what;
            EXPECT_TRUE(FileExists(path)) << c.what << ": it is there, not to be used";
            try {
                TInputFile file(path);
                ADD_FAILURE() << c.what << ": read";
            } catch (const EFOpenError& e) {
                EXPECT_NE(e.Message().find(OtherUsersLinkText()), std::u16string::npos);
            }
            EXPECT_THROW(ReplaceFile(path, "new"), EFCreateError) << c.what;
            TKnownFile known;
            EXPECT_THROW(ReplaceKnownFile(path, "new", known), EFCreateError) << c.what;
        }
        EXPECT_EQ(m_private.Entries(), std::vector<std::string> { "secret" }) << c.what;
        EXPECT_EQ(m_private.Read("secret"), "private bytes") << c.what;
        EXPECT_TRUE(fs::is_symlink(direct)) << c.what;
        fs::remove(direct);
        fs::remove(chained);
    }
}

TEST_F(OtherUsersLinks, OfTheUserOrTheFolderOwnerAreFollowed)
{
    // The folder belongs to root here, the runner of the test: both links pass the rule.
    for (const uid_t owner : { ::geteuid(), uid_t { 0 } }) {
        const std::string link = Plant("now.csv", owner, m_private.Path("secret"));
        EXPECT_FALSE(IsOtherUsersLink(link));
        EXPECT_EQ(ReadFileIfAny(link)->Bytes, "private bytes");
        ReplaceFile(link, "new");
        EXPECT_EQ(m_private.Read("secret"), "new");
        m_private.Write("secret", "private bytes");
        fs::remove(link);
    }
    // A plain file is no link at all.
    m_shared.Write("plain", "x");
    EXPECT_FALSE(IsOtherUsersLink(m_shared.Path("plain")));
    EXPECT_FALSE(IsOtherUsersLink(m_shared.Path("none")));
}

#endif

} // namespace
