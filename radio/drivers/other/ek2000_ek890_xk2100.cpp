// EK2000, EK890 and XK2100 drivers.
// Not built yet: does nothing.
#include "radio/drivers/other/ek2000_ek890_xk2100.h"

void Ek2000Mute() {}
void Ek2000SetFrequency(uint32_t) {}
void Ek2000SetMode(uint32_t) {}
void Ek2000Unmute() {}
void Ek2000Init() {}
void Ek2000Shutdown() {}
void Ek2000ParseReply(const uint8_t*, int) {}
void Ek890SetChannel(const ChannelRecord*) {}
void Ek890Init() {}
void Ek890Shutdown() {}
void Ek890ParseReply(const uint8_t*, int) {}
const char* Xk2100ModeText(uint32_t) { return ""; }
void Xk2100PttOff() {}
void Xk2100PttOn() {}
void Xk2100SelectMemory(int32_t) {}
void Xk2100SetChannel(const ChannelRecord*) {}
void Xk2100SetFrequency(uint32_t) {}
void Xk2100ParseReply(const uint8_t*, int) {}
