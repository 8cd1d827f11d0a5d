// MICOM driver.
// Not built yet: does nothing.
#include "radio/drivers/other/micom.h"

void MicomPttOff() {}
void MicomPttOn() {}
void MicomSelectMemory(int32_t) {}
void MicomSetChannel(const ChannelRecord*) {}
void MicomSetFrequency(uint32_t) {}
void MicomSetMode(uint32_t) {}
void MicomSetSideband(uint32_t) {}
void MicomSetVolume(int32_t) {}
void MicomInit() {}
void MicomParseReply(const uint8_t*, int) {}
