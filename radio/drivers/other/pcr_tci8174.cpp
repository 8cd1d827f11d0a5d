// PCR-1000/PCR-1500 and TCI 8174 drivers.
// Not built yet: does nothing.
#include "radio/drivers/other/pcr_tci8174.h"

void PcrMute() {}
void PcrSetFrequencyAndMode(uint32_t, uint32_t) {}
void PcrSetVolume(int32_t) {}
void PcrUnmute() {}
void PcrSendJ4701() {}
void PcrSendJ4700() {}
void PcrSendJ4501() {}
void PcrInit1000() {}
void PcrInit1500() {}
void PcrSendJ4380() {}
void PcrShutdown() {}
void PcrParseReply(const uint8_t*, int) {}
void Tci8174SetFrequency(uint32_t) {}
void Tci8174SetMode(uint32_t) {}
void Tci8174SetVolume(int32_t) {}
void Tci8174SetBandwidth(int32_t) {}
void Tci8174SetT(int32_t) {}
void Tci8174SendBa0() {}
void Tci8174SetA(int32_t) {}
void Tci8174ParseReply(const uint8_t*, int) {}
