// Not built yet: does nothing.
#include "core/gps/position_table.h"

void ParsePositionReport(const char*, const char*) {}

void ClearPositionTable() {}
