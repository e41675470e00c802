#pragma once
// The window system the program runs on in a Wayland session.
//
// Restoring the window's place from the settings and opening the candidate menu at the pointer
// need X11 semantics, which a Wayland client does not have; XWayland gives them. This is a
// platform matter: the program's own behaviour reads no environment variable.

// True when the program should ask Qt for the xcb platform: the user chose no platform
// (qtPlatform, the value of QT_QPA_PLATFORM, null or empty), the session is Wayland
// (waylandDisplay non-empty) and an X display is available (display non-empty). Null means unset.
bool WantsXcbOnWayland(const char* qtPlatform, const char* waylandDisplay, const char* display);

// Applies the rule above to this process's environment; must run before QApplication exists.
void ChooseDisplayPlatform();
