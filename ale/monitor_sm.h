// The monitor state machine.
#pragma once

void InitMonitorSm();

#include "ale/event_ids.h"
// One step of the monitor with an event.
void StepMonitorSm(EventId event);
