// ADAT and DX77T drivers: the command builders, reply parsers and timer handlers
// that radio control calls for these models.
#pragma once
#include <cstdint>

#include "core/database/ale_database.h"

// AdatDriver
void AdatBypassOff();
void AdatBypassOn();
void AdatPttOff();
void AdatPttOn();
void AdatSetFrequency(uint32_t hz);
void AdatSetMode(uint32_t mode);
void AdatVruOn();
void AdatVruOff();
void AdatParseReply(const uint8_t* line, int length);

// Dx77tDriver
void Dx77tSetFrequency(uint32_t hz);
void Dx77tSetMode(uint32_t mode);
