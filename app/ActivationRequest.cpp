// The activation request's text: what a refused start tells the running copy, on any system.
#include "ActivationChannel.h"

#include <algorithm>

namespace {

// The first line of a message must equal this exactly, so changing it makes copies built with
// different values refuse each other's requests.
constexpr std::string_view kHeader = "pelmora-activate";
constexpr std::string_view kStartupIdKey = "DESKTOP_STARTUP_ID";
constexpr std::string_view kActivationTokenKey = "XDG_ACTIVATION_TOKEN";

} // namespace

bool IsValidActivationToken(std::string_view text)
{
    // The range leaves out the line feed, so a valid token can never break the line form of the
    // message. Bytes above 0x7e fail whether char is signed or not.
    return !text.empty() && text.size() <= kMaxActivationTokenBytes
        && std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7e; });
}

TActivationRequest ActivationRequestFromEnvironment(const char* startupId, const char* activationToken)
{
    TActivationRequest request;
    // Each value is judged on its own, after the null check that building a string_view needs; a
    // bad one leaves its field empty and does not affect the other.
    if (startupId != nullptr && IsValidActivationToken(startupId))
        request.startupId = startupId;
    if (activationToken != nullptr && IsValidActivationToken(activationToken))
        request.activationToken = activationToken;
    return request;
}

std::string EncodeActivationRequest(const TActivationRequest& request)
{
    std::string message(kHeader);
    message += '\n';
    // An empty value gets no line, because the decoder refuses an empty token. With two tokens of
    // 512 bytes the message takes 17 + 532 + 534 = 1083 bytes, within the limit of 1200.
    const auto addLine = [&message](std::string_view key, const std::string& value) {
        if (value.empty())
            return;
        message.append(key);
        message += '=';
        message += value;
        message += '\n';
    };
    addLine(kStartupIdKey, request.startupId);
    addLine(kActivationTokenKey, request.activationToken);
    return message;
}

std::optional<TActivationRequest> DecodeActivationRequest(std::string_view message)
{
    // The required final line feed also means that find() in the loop always succeeds. Without it,
    // end could be npos, end + 1 would wrap to 0, and the loop would never advance.
    if (message.size() > kMaxActivationRequestBytes || message.empty() || message.back() != '\n')
        return std::nullopt;
    TActivationRequest request;
    bool headerSeen = false;
    bool startupIdSeen = false;
    bool activationTokenSeen = false;
    while (!message.empty()) {
        const std::size_t end = message.find('\n');
        const std::string_view line = message.substr(0, end);
        message.remove_prefix(end + 1);
        if (!headerSeen) {
            if (line != kHeader)
                return std::nullopt;
            headerSeen = true;
            continue;
        }
        // Splitting at the first equals sign lets the token itself contain more of them:
        // "DESKTOP_STARTUP_ID=a=b" gives "a=b".
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return std::nullopt;
        const std::string_view key = line.substr(0, equals);
        const std::string_view value = line.substr(equals + 1);
        if (!IsValidActivationToken(value))
            return std::nullopt;
        // The keys may come in either order; a repeated key fails its test here and ends in the
        // refusing branch.
        if (key == kStartupIdKey && !startupIdSeen) {
            startupIdSeen = true;
            request.startupId = value;
        } else if (key == kActivationTokenKey && !activationTokenSeen) {
            activationTokenSeen = true;
            request.activationToken = value;
        } else {
            return std::nullopt;
        }
    }
    // A message of the header alone gets here with both tokens empty and is a valid request.
    return request;
}
