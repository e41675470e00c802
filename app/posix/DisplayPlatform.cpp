/*
 * Sets QT_QPA_PLATFORM to xcb when WantsXcbOnWayland agrees; Qt reads it at application
 * construction.
 */
#include "DisplayPlatform.h"

#include <cstdlib>

void ChooseDisplayPlatform()
{
    if (WantsXcbOnWayland(
            std::getenv("QT_QPA_PLATFORM"), std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY")))
        setenv("QT_QPA_PLATFORM", "xcb", 1);
}
