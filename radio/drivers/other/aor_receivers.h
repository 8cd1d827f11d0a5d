// AR8600, ARONE and AR5000 receiver drivers: the command builders, reply parsers and timer handlers
// that radio control calls for these models.
#pragma once
#include <cstdint>

#include "core/database/ale_database.h"

// Ar8600Driver
void Ar8600SetFrequency(uint32_t hz);
void Ar8600SetMode(uint32_t mode);
void Ar8600Exit();
void Ar8600ParseReply(const uint8_t* line, int length);

// ArOneDriver
void ArOneSetFrequency(uint32_t hz);
void ArOneSetMode(uint32_t mode);
void ArOneExit();
void ArOneParseReply(const uint8_t* line, int length);

// Ar5000Driver
void Ar5000SetFrequency(uint32_t hz);
void Ar5000SetMode(uint32_t mode);
void Ar5000Init();
