// Not built yet: does nothing.
#include "ale/dtm_messages.h"

void AllocDtmBuffers() {}
void ResetMessageText() {}
void PutMessageChar(char) {}
void FlushMessageText() {}

void ReceiveDtmDbmWord(RxWordRecord&) {}
void OnDtmDataWord(RxWordRecord&) {}
void OnDtmCrcWord(RxWordRecord&) {}
void ClearDtmBuffer() {}
int SendDtmAck(uint32_t, uint32_t*) { return 0; }
int SendDtmDbmBlock(SectionRecord*, uint32_t*) { return 0; }
void ResetDtmReceiver() {}
