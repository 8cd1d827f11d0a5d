// MICOM driver: the command builders, reply parsers and timer handlers
// that radio control calls for these models.
#pragma once
#include <cstdint>

#include "core/database/ale_database.h"

// MicomDriver
void MicomPttOff();
void MicomPttOn();
void MicomSelectMemory(int32_t channel);
void MicomSetChannel(const ChannelRecord* rec);
void MicomSetFrequency(uint32_t hz);
void MicomSetMode(uint32_t mode);
void MicomSetSideband(uint32_t mode);
void MicomSetVolume(int32_t level);
void MicomInit();
void MicomParseReply(const uint8_t* line, int length);
