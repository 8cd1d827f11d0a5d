// ADAT and DX77T drivers.
// Not built yet: does nothing.
#include "radio/drivers/other/adat_dx77t.h"

void AdatBypassOff() {}
void AdatBypassOn() {}
void AdatPttOff() {}
void AdatPttOn() {}
void AdatSetFrequency(uint32_t) {}
void AdatSetMode(uint32_t) {}
void AdatVruOn() {}
void AdatVruOff() {}
void AdatParseReply(const uint8_t*, int) {}
void Dx77tSetFrequency(uint32_t) {}
void Dx77tSetMode(uint32_t) {}
