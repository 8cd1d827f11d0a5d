// JSB-196 and JSB-196GM drivers.
// Not built yet: does nothing.
#include "radio/drivers/other/jsb196.h"

void Jsb196Mute() {}
void Jsb196PttOff() {}
void Jsb196PttOn() {}
void Jsb196SelectMemory(int32_t) {}
void Jsb196SetFrequency(uint32_t) {}
void Jsb196SetMode(uint32_t) {}
void Jsb196SetTxFrequency(uint32_t) {}
void Jsb196Unmute() {}
void Jsb196ParseReply(const uint8_t*, int) {}
void Jsb196GmMute() {}
void Jsb196GmPttOff() {}
void Jsb196GmPttOn() {}
void Jsb196GmSelectMemory(int32_t) {}
void Jsb196GmSetFrequency(uint32_t) {}
void Jsb196GmSetMode(uint32_t) {}
void Jsb196GmSetTxFrequency(uint32_t) {}
void Jsb196GmUnmute() {}
void Jsb196GmParseReply(const uint8_t*, int) {}
