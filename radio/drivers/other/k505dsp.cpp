// Kachina 505DSP driver.
// Not built yet: does nothing.
#include "radio/drivers/other/k505dsp.h"

void K505DspPttOff() {}
void K505DspPttOn() {}
void K505DspSetFrequency(uint32_t) {}
void K505DspSetMode(uint32_t) {}
void K505DspSetTxFrequency(uint32_t) {}
void K505DspSetVolume(int32_t) {}
void K505DspTick() {}
void K505DspInit() {}
void K505DspOnTimer(uint32_t) {}
void K505DspParseReply(const uint8_t*, int) {}
