#pragma once
// Bringing an X11 window forward for a launch, with plain xcb: the framework activates a window
// with the time of its own last event, which a window manager that prevents focus stealing may
// refuse; the launch's startup id carries the time of the user's click, which it accepts.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct xcb_connection_t;

// The X server time at which the launch began: the decimal number after the last "_TIME" that
// ends startupId. Nothing when there is none or it does not fit 32 bits.
std::optional<std::uint32_t> StartupIdTime(std::string_view startupId);

// The startup-notification message that ends the launch's busy feedback: remove: ID=<id>, the id
// in double quotes (with a backslash before each quote and backslash) when it holds a blank, a
// quote or a backslash.
std::string StartupRemoveMessage(std::string_view startupId);

// Names the launch on the top-level window (_NET_STARTUP_ID, which some window managers act on
// by themselves), asks the window manager to activate the window at the launch's time when the
// id carries one, and ends the launch's busy feedback. True when the activation was asked for;
// false leaves it to the caller. startupId: a valid activation token (ActivationChannel.h).
bool ActivateForLaunch(xcb_connection_t* connection, std::uint32_t window, std::string_view startupId);
