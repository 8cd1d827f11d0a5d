// Yaesu ';' drivers (FT-2000, FT-450, FT-950, FTDX5000, FTdx-9000).
// Not built yet: does nothing.
#include "radio/drivers/semicolon/yaesu_semicolon.h"

void Ft2000PttOff(uint8_t*) {}
void Ft2000PttOn(uint8_t*) {}
void Ft2000SetFrequency(uint8_t*, uint32_t) {}
void Ft2000SetMode(uint8_t*, uint32_t) {}
void Ft2000SetVolume(uint8_t*, int32_t) {}
void Ft450PttOff(uint8_t*) {}
void Ft450PttOn(uint8_t*) {}
void Ft450SetFrequency(uint8_t*, uint32_t) {}
void Ft450SetMode(uint8_t*, uint32_t) {}
void Ft450SetVolume(uint8_t*, int32_t) {}
void Ft950PttOff(uint8_t*) {}
void Ft950PttOn(uint8_t*) {}
void Ft950SetFrequency(uint8_t*, uint32_t) {}
void Ft950SetMode(uint8_t*, uint32_t) {}
void Ft950SetVolume(uint8_t*, int32_t) {}
void Ftdx5000PttOff(uint8_t*) {}
void Ftdx5000PttOn(uint8_t*) {}
void Ftdx5000SetFrequency(uint8_t*, uint32_t) {}
void Ftdx5000SetMode(uint8_t*, uint32_t) {}
void Ftdx5000SetVolume(uint8_t*, int32_t) {}
void Ftdx5000ParseReply(const uint8_t*, int) {}
void Ftdx9000PttOff(uint8_t*) {}
void Ftdx9000PttOn(uint8_t*) {}
void Ftdx9000SetFrequency(uint8_t*, uint32_t) {}
void Ftdx9000SetMode(uint8_t*, uint32_t) {}
void Ftdx9000SetVolume(uint8_t*, int32_t) {}
void Ftdx9000ParseReply(const uint8_t*, int) {}
