// FLEX 3000, FLEX 5000 and SDR-1000 drivers.
// Not built yet: does nothing.
#include "radio/drivers/semicolon/flex_sdr.h"

void Flex3000PttOff(uint8_t*) {}
void Flex3000PttOn(uint8_t*) {}
void Flex3000SelectRxVfo(uint8_t*, int32_t) {}
void Flex3000SelectTxVfo(uint8_t*, int32_t) {}
void Flex3000SetFrequency(uint8_t*, uint32_t) {}
void Flex3000SetMode(uint8_t*, uint32_t) {}
void Flex3000SetVfoBFrequency(uint8_t*, uint32_t) {}
void Flex3000SetVolume(uint8_t*, int32_t) {}
void Flex3000QueryId(uint8_t*) {}
void Flex3000ParseReply(const uint8_t*, int) {}
void Flex5000Mute(uint8_t*) {}
void Flex5000PttOff(uint8_t*) {}
void Flex5000PttOn(uint8_t*) {}
void Flex5000SelectRxVfo(uint8_t*, int32_t) {}
void Flex5000SelectTxVfo(uint8_t*, int32_t) {}
void Flex5000SetAfGain(uint8_t*, int32_t) {}
void Flex5000SetFrequency(uint8_t*, uint32_t) {}
void Flex5000SetMode(uint8_t*, uint32_t) {}
void Flex5000SetVfoBFrequency(uint8_t*, uint32_t) {}
void Flex5000SetVolume(uint8_t*, int32_t) {}
void Flex5000Unmute(uint8_t*) {}
void Flex5000QueryId(uint8_t*) {}
void Flex5000ParseReply(const uint8_t*, int) {}
void Sdr1000Mute(uint8_t*) {}
void Sdr1000PttOff(uint8_t*) {}
void Sdr1000PttOn(uint8_t*) {}
void Sdr1000SetAfGain(uint8_t*, int32_t) {}
void Sdr1000SetFrequency(uint8_t*, uint32_t) {}
void Sdr1000SetMode(uint8_t*, uint32_t) {}
void Sdr1000SetVolume(uint8_t*, int32_t) {}
void Sdr1000Unmute(uint8_t*) {}
void Sdr1000ParseReply(const uint8_t*, int) {}
