// Ten-Tec tuning-word and keypad drivers: the command builders, reply parsers and timer handlers
// that radio control calls for these models.
#pragma once
#include <cstdint>

#include "core/database/ale_database.h"

// Tt550Driver
void Tt550MaPttOff();
void Tt550MaPttOn();
void Tt550PttOff();
void Tt550PttOn();
void Tt550SetChannel(const ChannelRecord* rec);
void Tt550SetFrequency(uint32_t hz);
void Tt550SetMode(uint32_t mode);
void Tt550SetVolume(int32_t level);
void Tt550Init();
void Tt550ParseReply(const uint8_t* line, int length);
void Tt550OnTimer(uint32_t id);

// Rx320Driver
void Rx320Mute();
void Rx320SetChannel(const ChannelRecord* rec);
void Rx320SetVolume(int32_t level);
void Rx320Unmute();
void Rx320Init();
void Rx320ParseReply(const uint8_t* line, int length);
void Rx320OnTimer(uint32_t id);

// Tt585Driver
void Tt585PttOff();
void Tt585PttOn();
void Tt585SetChannel(const ChannelRecord* rec);
void Tt585SetFrequency(uint32_t hz);
void Tt585SetMode(uint32_t mode);
void Tt585ParseReply(const uint8_t* line, int length);
