/*
 * Decides from the three values passed in, with null and empty both counting as unset.
 */
#include "DisplayPlatform.h"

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
