#include "RecordList.h"
