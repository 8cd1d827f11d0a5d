// Not built yet: does nothing.
#include "ale/aqc_requests.h"

void AccumulateChannelNoise(float) {}
