#include "MemoFiles.h"
