// CODAN, RF-350ALK, Drake R8, WJ-8711 and RF3200 drivers.
// Not built yet: does nothing.
#include "radio/drivers/other/codan_rf350alk_drake.h"

void CodanMute() {}
void CodanPttOff() {}
void CodanPttOn() {}
void CodanSetFrequency(uint32_t) {}
void CodanSetMode(uint32_t) {}
void CodanUnmute() {}
void CodanParseReply(const uint8_t*, int) {}
void Rf350AlkBypassOff() {}
void Rf350AlkBypassOn() {}
void Rf350AlkKeepKeyed() {}
void Rf350AlkKeepUnkeyed() {}
void Rf350AlkMute() {}
void Rf350AlkPttOff() {}
void Rf350AlkPttOn() {}
void Rf350AlkSelectMemory(int32_t) {}
void Rf350AlkSendApos1() {}
void Rf350AlkSendQuote0() {}
void Rf350AlkSendQuote1() {}
void Rf350AlkSetFrequency(uint32_t) {}
void Rf350AlkSetMode(uint32_t) {}
void Rf350AlkUnmute() {}
void Rf350AlkInit() {}
void Rf350AlkSendApos0() {}
void Rf350AlkOnTimer(uint32_t) {}
void Rf350AlkParseReply(const uint8_t*, int) {}
void DrakeR8SetChannel(const ChannelRecord*) {}
void DrakeR8SetFrequency(uint32_t) {}
void DrakeR8SetMode(uint32_t) {}
void DrakeR8ParseReply(const uint8_t*, int) {}
void Wj8711SetFrequency(uint32_t) {}
void Wj8711SetMode(uint32_t) {}
void Wj8711Init() {}
void Wj8711ParseReply(const uint8_t*, int) {}
void Rf3200SelectMemory(int32_t) {}
void Rf3200ParseReply(const uint8_t*, int) {}
