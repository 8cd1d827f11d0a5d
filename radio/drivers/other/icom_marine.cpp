// Icom marine and SEA 235 sentence drivers.
// Not built yet: does nothing.
#include "radio/drivers/other/icom_marine.h"

void IcomMarineMute(uint8_t*) {}
void IcomMarinePttOff(uint8_t*) {}
void IcomMarinePttOn(uint8_t*) {}
void IcomMarineSetFrequency(uint8_t*, uint32_t) {}
void IcomMarineSetMode(uint8_t*, uint32_t) {}
void IcomMarineSetTxFrequency(uint8_t*, uint32_t) {}
void IcomMarineSetVolume(uint8_t*, int32_t) {}
void IcomMarineUnmute(uint8_t*) {}
void IcomMarineRemoteOn(uint8_t*) {}
void IcomMarineRemoteOff(uint8_t*) {}
void Sea235SetChannel(const ChannelRecord*) {}
