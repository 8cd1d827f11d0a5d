// Kenwood driver (KENWOOD, KENWOOD_HS).
// Not built yet: does nothing.
#include "radio/drivers/semicolon/kenwood.h"

void KenwoodPttOff(uint8_t*) {}
void KenwoodPttOn(uint8_t*) {}
void KenwoodPttOnTx0(uint8_t*) {}
void KenwoodPttOnTx1(uint8_t*) {}
void KenwoodSelectRxVfo(uint8_t*, int32_t) {}
void KenwoodSelectTxVfo(uint8_t*, int32_t) {}
void KenwoodSetFrequency(uint8_t*, uint32_t) {}
void KenwoodSetMode(uint8_t*, uint32_t, int32_t) {}
void KenwoodSetVfoBFrequency(uint8_t*, uint32_t) {}
void KenwoodSetVolume(uint8_t*, int32_t) {}
void KenwoodSendGt001(uint8_t*) {}
void KenwoodSendGt002(uint8_t*) {}
void KenwoodSendGt062(uint8_t*) {}
void KenwoodSendAi0(uint8_t*) {}
void KenwoodSendRa00(uint8_t*) {}
void KenwoodSendEq0(uint8_t*) {}
void KenwoodSetFl(uint8_t*, int32_t, int32_t) {}
void KenwoodSendDl000(uint8_t*) {}
void KenwoodQueryId(uint8_t*) {}
void KenwoodSendNr0(uint8_t*) {}
void KenwoodSendAm0(uint8_t*) {}
void KenwoodSendNt0(uint8_t*) {}
void KenwoodSendMx0(uint8_t*) {}
void KenwoodSendBc0(uint8_t*) {}
void KenwoodSetSh(uint8_t*, int32_t) {}
void KenwoodSetSl(uint8_t*, int32_t) {}
void KenwoodSendAl000(uint8_t*) {}
void KenwoodSendRt0(uint8_t*) {}
void KenwoodSendSc0(uint8_t*) {}
void KenwoodSendAn1(uint8_t*) {}
void KenwoodSendSh00(uint8_t*) {}
void KenwoodSendSl00(uint8_t*) {}
void KenwoodSendSb0(uint8_t*) {}
void KenwoodSendPr0(uint8_t*) {}
void KenwoodSendXt0(uint8_t*) {}
void KenwoodParseReply(const uint8_t*, int) {}
