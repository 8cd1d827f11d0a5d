// AR7030, T-BUS, HF-90M and RF350 drivers.
// Not built yet: does nothing.
#include "radio/drivers/other/ar7030_tbus_rf350.h"

void Ar7030SetChannel(const ChannelRecord*) {}
void TBusSetRx(const ChannelRecord*) {}
void TBusSetTx(const ChannelRecord*) {}
void TBusParseReply(const uint8_t*, int) {}
void Hf90MSelectMemory(const ChannelRecord*) {}
void Hf90MShutdown() {}
void Hf90MParseReply(const uint8_t*, int) {}
void Rf350PttOff() {}
void Rf350PttOn() {}
void Rf350SetChannel(const ChannelRecord*) {}
void Rf350SetFrequency(uint32_t) {}
void Rf350SetMode(uint32_t) {}
void Rf350SetTxFrequency(uint32_t) {}
void Rf350Tick() {}
void Rf350Init() {}
void Rf350ParseReply(const uint8_t*, int) {}
