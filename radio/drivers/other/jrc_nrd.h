// JRC NRD, JST-245 and JSB-176 drivers: the command builders, reply parsers and timer handlers
// that radio control calls for these models.
#pragma once
#include <cstdint>

#include "core/database/ale_database.h"

// Nrd545Driver
void Nrd545Mute();
void Nrd545SetFrequency(uint32_t hz);
void Nrd545SetMode(uint32_t mode);
void Nrd545SetVolume(int32_t level);
void Nrd545Unmute();
void Nrd545Init();
void Nrd545Shutdown();
void Nrd545ParseReply(const uint8_t* line, int length);

// Nrd535DDriver
void Nrd535DSetFrequency(uint32_t hz);
void Nrd535DSetMode(uint32_t mode);
void Nrd535DRemoteOff();
void Nrd535DParseReply(const uint8_t* line, int length);

// Nrd535Driver
void Nrd535SetFrequency(uint32_t hz);
void Nrd535SetMode(uint32_t mode);
void Nrd535RemoteOff();
void Nrd535Init();
void Nrd535ParseReply(const uint8_t* line, int length);

// Nrd525Driver
void Nrd525SetFrequency(uint32_t hz);
void Nrd525SetMode(uint32_t mode);
void Nrd525RemoteOff();
void Nrd525Init();
void Nrd525ParseReply(const uint8_t* line, int length);

// Nrd345Driver
void Nrd345SetFrequency(uint32_t hz);
void Nrd345SetMode(uint32_t mode);
void Nrd345Init();
void Nrd345Shutdown();
void Nrd345ParseReply(const uint8_t* line, int length);

// Jst245Driver
void Jst245PttOff();
void Jst245PttOn();
void Jst245SetFrequency(uint32_t hz);
void Jst245SetMode(uint32_t mode);
void Jst245SetVolume(int32_t level);
void Jst245RemoteOn();
void Jst245RemoteOff();

// Jsb176Driver
void Jsb176PttOff();
void Jsb176PttOn();
void Jsb176SelectMemory(int32_t channel);
void Jsb176SetFrequency(uint32_t hz);
void Jsb176SetMode(uint32_t mode);
void Jsb176SetTxFrequency(uint32_t hz);
void Jsb176SetVolume(int32_t level);
void Jsb176RemoteOff();
void Jsb176ParseReply(const uint8_t* line, int length);
