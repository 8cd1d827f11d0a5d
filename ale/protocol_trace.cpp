// Not built yet: does nothing.
#include "ale/protocol_trace.h"

void TraceLinkState() {}
void TraceRxFrameStart(bool, int) {}
void TraceTxWord(uint32_t) {}
