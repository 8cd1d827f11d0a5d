// JRC NRD, JST-245 and JSB-176 drivers.
// Not built yet: does nothing.
#include "radio/drivers/other/jrc_nrd.h"

void Nrd545Mute() {}
void Nrd545SetFrequency(uint32_t) {}
void Nrd545SetMode(uint32_t) {}
void Nrd545SetVolume(int32_t) {}
void Nrd545Unmute() {}
void Nrd545Init() {}
void Nrd545Shutdown() {}
void Nrd545ParseReply(const uint8_t*, int) {}
void Nrd535DSetFrequency(uint32_t) {}
void Nrd535DSetMode(uint32_t) {}
void Nrd535DRemoteOff() {}
void Nrd535DParseReply(const uint8_t*, int) {}
void Nrd535SetFrequency(uint32_t) {}
void Nrd535SetMode(uint32_t) {}
void Nrd535RemoteOff() {}
void Nrd535Init() {}
void Nrd535ParseReply(const uint8_t*, int) {}
void Nrd525SetFrequency(uint32_t) {}
void Nrd525SetMode(uint32_t) {}
void Nrd525RemoteOff() {}
void Nrd525Init() {}
void Nrd525ParseReply(const uint8_t*, int) {}
void Nrd345SetFrequency(uint32_t) {}
void Nrd345SetMode(uint32_t) {}
void Nrd345Init() {}
void Nrd345Shutdown() {}
void Nrd345ParseReply(const uint8_t*, int) {}
void Jst245PttOff() {}
void Jst245PttOn() {}
void Jst245SetFrequency(uint32_t) {}
void Jst245SetMode(uint32_t) {}
void Jst245SetVolume(int32_t) {}
void Jst245RemoteOn() {}
void Jst245RemoteOff() {}
void Jsb176PttOff() {}
void Jsb176PttOn() {}
void Jsb176SelectMemory(int32_t) {}
void Jsb176SetFrequency(uint32_t) {}
void Jsb176SetMode(uint32_t) {}
void Jsb176SetTxFrequency(uint32_t) {}
void Jsb176SetVolume(int32_t) {}
void Jsb176RemoteOff() {}
void Jsb176ParseReply(const uint8_t*, int) {}
