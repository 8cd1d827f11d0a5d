// SGC-2000 driver.
// Not built yet: does nothing.
#include "radio/drivers/other/sgc2000.h"

void Sgc2000PttOn() {}
void Sgc2000PttOff() {}
void Sgc2000SetChannel(const ChannelRecord*) {}
void Sgc2000SelectMemory(int32_t) {}
void Sgc2000ParseReply(const uint8_t*, int) {}
