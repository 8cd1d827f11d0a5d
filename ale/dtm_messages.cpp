// Not built yet: does nothing.
#include "ale/dtm_messages.h"

void AllocDtmBuffers() {}
void ResetMessageText() {}
void PutMessageChar(char) {}
void FlushMessageText() {}
