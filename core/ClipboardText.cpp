#include "ClipboardText.h"
