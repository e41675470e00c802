#include "DisplayPlatform.h"

// Windows has one window system: there is nothing to choose.
void ChooseDisplayPlatform() { }
