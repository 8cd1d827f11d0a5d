// ALE timing.
// Not built yet: does nothing.
#include "ale/ale_timing.h"

void StartTwaTimer() {}
