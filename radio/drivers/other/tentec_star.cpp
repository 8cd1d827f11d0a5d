// Ten-Tec '*' command drivers.
// Not built yet: does nothing.
#include "radio/drivers/other/tentec_star.h"

void Tt516PttOff() {}
void Tt516PttOn() {}
void Tt516SelectMemory(const ChannelRecord*) {}
void Tt516SetFrequency(uint32_t) {}
void Tt516SetMode(uint32_t) {}
void Tt516Tick() {}
void Tt516WriteMemory(const ChannelRecord*) {}
const char* Tt516RegisterCallback(void (*)(int)) { return "1200,N,8,1"; }
uint8_t Tt516Terminator() { return 0x0D; }
void Tt516WriteMemories(void (*)(const uint8_t*, int)) {}
void Tt516ParseReply(const uint8_t*, int) {}
void Rx350SetFrequency(uint32_t) {}
void Rx350SetMode(uint32_t) {}
void Rx350SetVolume(int32_t) {}
void Rx350ParseReply(const uint8_t*, int) {}
void Tt538PttOff() {}
void Tt538PttOn() {}
void Tt538SetChannel(const ChannelRecord*) {}
void Tt538SetFrequency(uint32_t) {}
void Tt538SetMode(uint32_t) {}
void Tt538SetVolume(int32_t) {}
void Tt538SetFilter(int32_t) {}
void Tt538SetAgc(int32_t) {}
void Tt538SetI(int32_t) {}
void Tt538SetH(int32_t) {}
void Tt538SendJ0() {}
void Tt538SendK000(int32_t) {}
void Tt538ParseReply(const uint8_t*, int) {}
void Tt565PttOff() {}
void Tt565PttOn() {}
void Tt565SetChannel(const ChannelRecord*) {}
void Tt565SetVolume(int32_t) {}
void Tt565ParseReply(const uint8_t*, int) {}
void Tt588RemPttOff() {}
void Tt588RemPttOn() {}
void Tt588RemSendC2B0() {}
void Tt588RemSendC2B1() {}
void Tt588RemSetFrequency(uint32_t) {}
void Tt588RemSetMode(uint32_t) {}
void Tt588RemSetModes(uint32_t, uint32_t) {}
void Tt588RemSetTxFrequency(uint32_t) {}
void Tt588RemSetVolume(int32_t) {}
void Tt588RemSetFilter(int32_t) {}
void Tt588RemSetC1O(int32_t) {}
void Tt588RemParseReply(const uint8_t*, int) {}
void Tt588RadPttOff() {}
void Tt588RadPttOn() {}
void Tt588RadSetChannel(const ChannelRecord*) {}
void Tt588RadSetFrequency(uint32_t) {}
void Tt588RadSetMode(uint32_t) {}
void Tt588RadSetVolume(int32_t) {}
void Tt588RadParseReply(const uint8_t*, int) {}
