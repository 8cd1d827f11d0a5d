// Kachina 505DSP driver: the command builders, reply parsers and timer handlers
// that radio control calls for these models.
#pragma once
#include <cstdint>

#include "core/database/ale_database.h"

// K505DspDriver
void K505DspPttOff();
void K505DspPttOn();
void K505DspSetFrequency(uint32_t hz);
void K505DspSetMode(uint32_t mode);
void K505DspSetTxFrequency(uint32_t hz);
void K505DspSetVolume(int32_t level);
void K505DspTick();
void K505DspInit();
void K505DspOnTimer(uint32_t id);
void K505DspParseReply(const uint8_t* line, int length);
