#include "ShortCut.h"
