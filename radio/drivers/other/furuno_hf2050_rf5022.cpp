// FURUNO, HF2050 and RF5022 drivers.
// Not built yet: does nothing.
#include "radio/drivers/other/furuno_hf2050_rf5022.h"

void FurunoPttOff() {}
void FurunoPttOn() {}
void FurunoSetFrequency(uint32_t) {}
void FurunoSetMode(uint32_t) {}
void FurunoSetTxFrequency(uint32_t) {}
void FurunoSetVolume(int32_t) {}
void FurunoParseReply(const uint8_t*, int) {}
void Hf2050SetFrequency(uint32_t) {}
void Hf2050SetMode(uint32_t) {}
void Hf2050Init() {}
void Hf2050Shutdown() {}
void Hf2050ParseReply(const uint8_t*, int) {}
void Rf5022PttOff() {}
void Rf5022PttOn() {}
void Rf5022SetFrequency(uint32_t) {}
void Rf5022SetMode(uint32_t) {}
void Rf5022SetTxFrequency(uint32_t) {}
void Rf5022SetAgc(int32_t) {}
void Rf5022ParseReply(const uint8_t*, int) {}
