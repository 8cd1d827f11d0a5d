// TK-80 driver.
// Not built yet: does nothing.
#include "radio/drivers/semicolon/tk80.h"

void Tk80PttOff(uint8_t*) {}
void Tk80PttOn(uint8_t*) {}
void Tk80SelectMemory(uint8_t*, int32_t) {}
void Tk80SetFrequency(uint8_t*, uint32_t) {}
void Tk80SetMode(uint8_t*, uint32_t) {}
void Tk80SetVolume(uint8_t*, int32_t) {}
void Tk80ParseReply(const uint8_t*, int) {}
