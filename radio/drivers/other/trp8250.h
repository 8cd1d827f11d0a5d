// TRP 8250 driver: the command builders, reply parsers and timer handlers
// that radio control calls for these models.
#pragma once
#include <cstdint>

#include "core/database/ale_database.h"

// Trp8250Driver
void Trp8250LinkHook();
void Trp8250Mute();
void Trp8250SelectMemory(int32_t channel);
void Trp8250SetFrequency(const ChannelRecord* rec);
void Trp8250Unmute();
void Trp8250Init();
void Trp8250Shutdown();
void Trp8250OnTimer(uint32_t id);
void Trp8250ParseReply(const uint8_t* line, int length);
