// The activation channel has no Windows side yet: bringing the running window forward there
// needs the window's handle from the framework, which the start-up pieces do not have. The
// listener never opens and a refused start sends nothing, so a second start on Windows simply
// ends, as a refused start does when the running copy does not listen.
#include "ActivationChannel.h"

std::string ActivationChannelPath(const std::string& /*directory*/)
{
    return {};
}

TActivationListener::TActivationListener(const std::string& /*directory*/) { }

TActivationListener::~TActivationListener()
{
    Close();
}

void TActivationListener::Close()
{
    m_fd = -1;
}

std::optional<TActivationRequest> TActivationListener::TakeRequest(std::chrono::milliseconds /*readTimeout*/)
{
    return std::nullopt;
}

bool SendActivationRequest(const std::string& /*directory*/, const TActivationRequest& /*request*/,
    std::chrono::milliseconds /*timeout*/)
{
    return false;
}
