// Not built yet: does nothing.
#include "ale/dtm_messages.h"

void AllocDtmBuffers() {}
void ResetMessageText() {}
