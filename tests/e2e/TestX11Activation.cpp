// What the running copy tells the X11 window manager for a launch: the launch's time, read from
// its startup id, and the message that ends the launch's busy feedback.

#include "X11Activation.h"

#include <gtest/gtest.h>

#include <optional>

TEST(X11ActivationTest, TheLaunchTimeIsTheNumberAfterTheLastTimeMark)
{
    const struct {
        const char* startupId;
        std::optional<std::uint32_t> time;
    } cases[] = {
        { "openbox-1234-host-pelmora-0_TIME5678", 5678u },
        { "a_TIME1-b_TIME42", 42u },
        { "_TIME0", 0u },
        { "x_TIME4294967295", 4294967295u },
        { "x_TIME4294967296", std::nullopt }, // more than 32 bits
        { "x_TIME99999999999999999999", std::nullopt },
        { "x_TIME", std::nullopt },
        { "x_TIME12a", std::nullopt },
        { "x_TIME-1", std::nullopt },
        { "x_TIME 12", std::nullopt },
        { "x_TIME12_rest", std::nullopt }, // the mark that counts is the last one
        { "9f2c7a1e-wayland-token", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(StartupIdTime(c.startupId), c.time) << c.startupId;
}

TEST(X11ActivationTest, TheRemoveMessageQuotesWhatNeedsIt)
{
    const struct {
        const char* startupId;
        const char* message;
    } cases[] = {
        { "host-pelmora-0_TIME5678", "remove: ID=host-pelmora-0_TIME5678" },
        { "with blank", "remove: ID=\"with blank\"" },
        { "a\"b", "remove: ID=\"a\\\"b\"" },
        { "a\\b", "remove: ID=\"a\\\\b\"" },
        { "a=b,c", "remove: ID=a=b,c" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(StartupRemoveMessage(c.startupId), c.message) << c.startupId;
}
