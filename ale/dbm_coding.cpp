// Not built yet: does nothing.
#include "ale/dbm_coding.h"

void AllocDbmBuffers() {}

int DecodeDataBlockHeader(RxWordRecord&) { return 0; }
void ReceiveDataBlockRow(const uint8_t*) {}
int SendDbmAck(uint32_t, uint32_t*) { return 0; }
void SendDataBlockMessage(SectionRecord*) {}
void ResetDbmReceiver() {}
