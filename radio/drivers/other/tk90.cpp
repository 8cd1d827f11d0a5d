// TK-90 driver.
// Not built yet: does nothing.
#include "radio/drivers/other/tk90.h"

void Tk90PttOff(uint8_t*) {}
void Tk90PttOn(uint8_t*) {}
void Tk90SelectMemory(uint8_t*, int32_t) {}
void Tk90SetFrequency(uint8_t*, uint32_t) {}
void Tk90SetMode(uint8_t*, uint32_t) {}
void Tk90SetVolume(uint8_t*, int32_t) {}
void Tk90SelectVfo(uint8_t*, int32_t) {}
void Tk90ParseReply(const uint8_t*, int) {}
