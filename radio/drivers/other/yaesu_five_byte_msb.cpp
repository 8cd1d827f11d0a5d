// Yaesu five-byte drivers, most significant byte first.
// Not built yet: does nothing.
#include "radio/drivers/other/yaesu_five_byte_msb.h"

void Vx1700J2bSetChannel(const ChannelRecord*) {}
void Vx1700PttOff() {}
void Vx1700PttOn() {}
void Vx1700SetChannel(const ChannelRecord*) {}
void Vx1700SetFrequency(uint32_t) {}
void Vx1700SetMode(uint32_t) {}
void Vx1700Init() {}
void Vx1700ParseReply(const uint8_t*, int) {}
void Ft817DigSetChannel(const ChannelRecord*) {}
void Ft817PttOff() {}
void Ft817PttOn() {}
void Ft817SetChannel(const ChannelRecord*) {}
void Ft817SetFrequency(uint32_t) {}
void Ft817SetMode(uint32_t) {}
void Ft817Init() {}
void Ft817Shutdown() {}
void Ft817ParseReply(const uint8_t*, int) {}
void Ft847PttOff() {}
void Ft847PttOn() {}
void Ft847SetFrequency(uint32_t) {}
void Ft847SetMode(uint32_t) {}
void Ft847Init() {}
void Ft847Shutdown() {}
void Ft650PttOff() {}
void Ft650PttOn() {}
void Ft650SetFrequency(uint32_t) {}
void Ft650SetMode(uint32_t) {}
void Ft650Init() {}
void Ft650Shutdown() {}
void Vr5000SetChannel(const ChannelRecord*) {}
void Vr5000SetFrequency(uint32_t) {}
void Vr5000SetMode(uint32_t) {}
void Vr5000Init() {}
void Vr5000Wake() {}
void Vr5000Shutdown() {}
void Vr5000ParseReply(const uint8_t*, int) {}
