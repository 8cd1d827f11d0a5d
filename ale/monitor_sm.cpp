// Not built yet: does nothing.
#include "ale/monitor_sm.h"

void InitMonitorSm() {}

void StepMonitorSm(EventId) {}
