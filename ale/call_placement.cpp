// Not built yet: does nothing.
#include "ale/call_placement.h"

void InitiateTwsSounding(int) {}
void InitiateTisSounding(int) {}
void InitiateTwsReport(int) {}
