/*
 * Tells the X server and window manager about a launch through one property and a series of client
 * messages sent to the root window. ActivateForLaunch drives the rest: it looks up the atoms and
 * the root first and gives up before sending any of these if either fails. The startup id then
 * serves three ends: it is stored on the window, its time goes into the activation request, and
 * its text goes into the message that ends the launch feedback.
 */
#include "X11Activation.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace {

// The values index both kAtomNames and the atoms array, so the order here must match the names
// below; AtomCount stays last.
enum TAtom {
    StartupIdAtom,
    Utf8StringAtom,
    ActiveWindowAtom,
    StartupInfoBeginAtom,
    StartupInfoAtom,
    AtomCount
};

constexpr std::array<std::string_view, AtomCount> kAtomNames { "_NET_STARTUP_ID", "UTF8_STRING",
    "_NET_ACTIVE_WINDOW", "_NET_STARTUP_INFO_BEGIN", "_NET_STARTUP_INFO" };

// All atoms in one round trip; false when any is missing.
bool InternAtoms(xcb_connection_t* connection, std::array<xcb_atom_t, AtomCount>& atoms)
{
    std::array<xcb_intern_atom_cookie_t, AtomCount> cookies;
    // The requests all go out before the first reply is awaited, which is what keeps this to one
    // round trip.
    for (std::size_t i = 0; i < AtomCount; ++i)
        cookies[i] = xcb_intern_atom(
            connection, 0, static_cast<std::uint16_t>(kAtomNames[i].size()), kAtomNames[i].data());
    bool complete = true;
    // The loop goes on after a missing atom so that each reply is still collected and freed.
    for (std::size_t i = 0; i < AtomCount; ++i) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookies[i], nullptr);
        atoms[i] = reply != nullptr ? reply->atom : xcb_atom_t { XCB_ATOM_NONE };
        complete = complete && atoms[i] != XCB_ATOM_NONE;
        std::free(reply);
    }
    return complete;
}

// The root window of window's screen; XCB_WINDOW_NONE when the window is gone.
xcb_window_t RootOf(xcb_connection_t* connection, xcb_window_t window)
{
    xcb_get_geometry_reply_t* reply
        = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    const xcb_window_t root = reply != nullptr ? reply->root : xcb_window_t { XCB_WINDOW_NONE };
    std::free(reply);
    return root;
}

void SendToRoot(xcb_connection_t* connection, xcb_window_t root, std::uint32_t mask,
    const xcb_client_message_event_t& event)
{
    // xcb_send_event copies a 32-byte event.
    static_assert(sizeof(xcb_client_message_event_t) == 32);
    xcb_send_event(connection, 0, root, mask, reinterpret_cast<const char*>(&event));
}

} // namespace

std::optional<std::uint32_t> StartupIdTime(std::string_view startupId)
{
    constexpr std::string_view kMark = "_TIME";
    // The search runs from the end, so "a_TIME1_TIME25" gives 25, and an earlier mark inside the
    // id does no harm.
    const std::size_t mark = startupId.rfind(kMark);
    if (mark == std::string_view::npos)
        return std::nullopt;
    const std::string_view digits = startupId.substr(mark + kMark.size());
    if (digits.empty()
        || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::uint32_t time = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), time);
    // A number too large for 32 bits is refused, not cut short: 4294967295 passes, 4294967296
    // gives nothing.
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return time;
}

std::string StartupRemoveMessage(std::string_view startupId)
{
    std::string message = "remove: ID=";
    // An id without these characters goes out bare. Otherwise a"b becomes remove: ID="a\"b", with
    // the outer quotes added around the escaped text.
    if (startupId.find_first_of(" \"\\") == std::string_view::npos)
        return message.append(startupId);
    message += '"';
    for (const char c : startupId) {
        if (c == '"' || c == '\\')
            message += '\\';
        message += c;
    }
    message += '"';
    return message;
}

bool ActivateForLaunch(xcb_connection_t* connection, std::uint32_t window, std::string_view startupId)
{
    std::array<xcb_atom_t, AtomCount> atoms {};
    if (connection == nullptr || !InternAtoms(connection, atoms))
        return false;
    const xcb_window_t root = RootOf(connection, window);
    if (root == XCB_WINDOW_NONE)
        return false;

    // The property holds bytes (format 8) with an explicit length, so no ending NUL is stored.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atoms[StartupIdAtom],
        atoms[Utf8StringAtom], 8, static_cast<std::uint32_t>(startupId.size()), startupId.data());

    const std::optional<std::uint32_t> time = StartupIdTime(startupId);
    // Without a launch time no activation is requested, but the property above and the message
    // below are still sent.
    if (time) {
        xcb_client_message_event_t event {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atoms[ActiveWindowAtom];
        event.data.data32[0] = 1; // the request comes from an application
        event.data.data32[1] = *time;
        // The window manager listens on the root window with these masks, so the request is sent
        // there and names its target in event.window.
        SendToRoot(connection, root,
            XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, event);
    }

    // The message goes out in pieces of 20 bytes, its ending NUL included: the first piece as
    // _NET_STARTUP_INFO_BEGIN, the others as _NET_STARTUP_INFO.
    const std::string message = StartupRemoveMessage(startupId);
    // Counting the NUL matters when the text fills its last piece: 20 characters make a length of
    // 21, so a second piece carries the NUL alone. A text of 30 goes out as 20 and 11 bytes, and
    // the zeroed event pads the rest.
    const std::size_t length = message.size() + 1;
    for (std::size_t sent = 0; sent < length; sent += 20) {
        xcb_client_message_event_t event {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = window;
        event.type = atoms[sent == 0 ? StartupInfoBeginAtom : StartupInfoAtom];
        std::memcpy(event.data.data8, message.c_str() + sent, std::min<std::size_t>(20, length - sent));
        SendToRoot(connection, root, XCB_EVENT_MASK_PROPERTY_CHANGE, event);
    }
    // xcb buffers requests, so without the flush they could stay unsent after the return.
    xcb_flush(connection);
    return time.has_value();
}
