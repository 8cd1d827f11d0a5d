// RF-590, RF-590A and RF-1310 drivers.
// Not built yet: does nothing.
#include "radio/drivers/other/rf590.h"

void Rf590ASetFrequency(uint32_t) {}
void Rf590ASetMode(uint32_t) {}
void Rf590SetFrequency(uint32_t) {}
void Rf590SetMode(uint32_t) {}
void Rf590ASetBandwidth() {}
void Rf590ASendA0() {}
void Rf590ASetM(int32_t) {}
void Rf590AParseReply(const uint8_t*, int) {}
void Rf590ParseReply(const uint8_t*, int) {}
void Rf1310Mute() {}
void Rf1310PttOff() {}
void Rf1310PttOn() {}
void Rf1310SetFrequency(uint32_t) {}
void Rf1310SetMode(uint32_t) {}
void Rf1310SetTxFrequency(uint32_t) {}
void Rf1310SetTxMode(uint32_t) {}
void Rf1310Unmute() {}
void Rf1310ParseReply(const uint8_t*, int) {}
