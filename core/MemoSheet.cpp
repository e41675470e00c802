#include "MemoSheet.h"
