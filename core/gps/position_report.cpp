// Not built yet: does nothing.
#include "core/gps/position_report.h"

void ParsePositionReport(const char*, const char*) {}
