// AR8600, ARONE and AR5000 receiver drivers.
// Not built yet: does nothing.
#include "radio/drivers/other/aor_receivers.h"

void Ar8600SetFrequency(uint32_t) {}
void Ar8600SetMode(uint32_t) {}
void Ar8600Exit() {}
void Ar8600ParseReply(const uint8_t*, int) {}
void ArOneSetFrequency(uint32_t) {}
void ArOneSetMode(uint32_t) {}
void ArOneExit() {}
void ArOneParseReply(const uint8_t*, int) {}
void Ar5000SetFrequency(uint32_t) {}
void Ar5000SetMode(uint32_t) {}
void Ar5000Init() {}
