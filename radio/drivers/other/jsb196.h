// JSB-196 and JSB-196GM drivers: the command builders, reply parsers and timer handlers
// that radio control calls for these models.
#pragma once
#include <cstdint>

#include "core/database/ale_database.h"

// Jsb196Driver
void Jsb196Mute();
void Jsb196PttOff();
void Jsb196PttOn();
void Jsb196SelectMemory(int32_t channel);
void Jsb196SetFrequency(uint32_t hz);
void Jsb196SetMode(uint32_t mode);
void Jsb196SetTxFrequency(uint32_t hz);
void Jsb196Unmute();
void Jsb196ParseReply(const uint8_t* line, int length);

// Jsb196GmDriver
void Jsb196GmMute();
void Jsb196GmPttOff();
void Jsb196GmPttOn();
void Jsb196GmSelectMemory(int32_t channel);
void Jsb196GmSetFrequency(uint32_t hz);
void Jsb196GmSetMode(uint32_t mode);
void Jsb196GmSetTxFrequency(uint32_t hz);
void Jsb196GmUnmute();
void Jsb196GmParseReply(const uint8_t* line, int length);
