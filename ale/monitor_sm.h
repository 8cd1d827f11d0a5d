// The monitor state machine.
#pragma once

void InitMonitorSm();
