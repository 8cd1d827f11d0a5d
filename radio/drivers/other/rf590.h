// RF-590, RF-590A and RF-1310 drivers: the command builders, reply parsers and timer handlers
// that radio control calls for these models.
#pragma once
#include <cstdint>

#include "core/database/ale_database.h"

// Rf590Driver
void Rf590ASetFrequency(uint32_t hz);
void Rf590ASetMode(uint32_t mode);
void Rf590SetFrequency(uint32_t hz);
void Rf590SetMode(uint32_t mode);
void Rf590ASetBandwidth();
void Rf590ASendA0();
void Rf590ASetM(int32_t value);
void Rf590AParseReply(const uint8_t* line, int length);
void Rf590ParseReply(const uint8_t* line, int length);

// Rf1310Driver
void Rf1310Mute();
void Rf1310PttOff();
void Rf1310PttOn();
void Rf1310SetFrequency(uint32_t hz);
void Rf1310SetMode(uint32_t mode);
void Rf1310SetTxFrequency(uint32_t hz);
void Rf1310SetTxMode(uint32_t mode);
void Rf1310Unmute();
void Rf1310ParseReply(const uint8_t* line, int length);
