// FURUNO, HF2050 and RF5022 drivers: the command builders, reply parsers and timer handlers
// that radio control calls for these models.
#pragma once
#include <cstdint>

#include "core/database/ale_database.h"

// FurunoDriver
void FurunoPttOff();
void FurunoPttOn();
void FurunoSetFrequency(uint32_t hz);
void FurunoSetMode(uint32_t mode);
void FurunoSetTxFrequency(uint32_t hz);
void FurunoSetVolume(int32_t level);
void FurunoParseReply(const uint8_t* line, int length);

// Hf2050Driver
void Hf2050SetFrequency(uint32_t hz);
void Hf2050SetMode(uint32_t mode);
void Hf2050Init();
void Hf2050Shutdown();
void Hf2050ParseReply(const uint8_t* line, int length);

// Rf5022Driver
void Rf5022PttOff();
void Rf5022PttOn();
void Rf5022SetFrequency(uint32_t hz);
void Rf5022SetMode(uint32_t mode);
void Rf5022SetTxFrequency(uint32_t hz);
void Rf5022SetAgc(int32_t value);
void Rf5022ParseReply(const uint8_t* line, int length);
