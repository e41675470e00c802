#include "MenuShortCuts.h"
