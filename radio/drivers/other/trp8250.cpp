// TRP 8250 driver.
// Not built yet: does nothing.
#include "radio/drivers/other/trp8250.h"

void Trp8250LinkHook() {}
void Trp8250Mute() {}
void Trp8250SelectMemory(int32_t) {}
void Trp8250SetFrequency(const ChannelRecord*) {}
void Trp8250Unmute() {}
void Trp8250Init() {}
void Trp8250Shutdown() {}
void Trp8250OnTimer(uint32_t) {}
void Trp8250ParseReply(const uint8_t*, int) {}
