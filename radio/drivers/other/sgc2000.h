// SGC-2000 driver: the command builders, reply parsers and timer handlers
// that radio control calls for these models.
#pragma once
#include <cstdint>

#include "core/database/ale_database.h"

// Sgc2000Driver
void Sgc2000PttOn();
void Sgc2000PttOff();
void Sgc2000SetChannel(const ChannelRecord* rec);
void Sgc2000SelectMemory(int32_t channel);
void Sgc2000ParseReply(const uint8_t* line, int length);
