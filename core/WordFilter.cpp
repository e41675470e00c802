#include "WordFilter.h"
