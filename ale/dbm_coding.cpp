// Not built yet: does nothing.
#include "ale/dbm_coding.h"

void AllocDbmBuffers() {}
