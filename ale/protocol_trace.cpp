// Not built yet: does nothing.
#include "ale/protocol_trace.h"

void TraceLinkState() {}
