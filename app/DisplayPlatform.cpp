#include "DisplayPlatform.h"

#include <cstdlib>

namespace {

bool IsSet(const char* value)
{
    return value != nullptr && value[0] != '\0';
}

} // namespace

bool WantsXcbOnWayland(const char* qtPlatform, const char* waylandDisplay, const char* display)
{
    return !IsSet(qtPlatform) && IsSet(waylandDisplay) && IsSet(display);
}

void ChooseDisplayPlatform()
{
    if (WantsXcbOnWayland(
            std::getenv("QT_QPA_PLATFORM"), std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY")))
        setenv("QT_QPA_PLATFORM", "xcb", 1);
}
