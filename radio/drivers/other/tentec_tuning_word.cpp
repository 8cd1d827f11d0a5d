// Ten-Tec tuning-word and keypad drivers.
// Not built yet: does nothing.
#include "radio/drivers/other/tentec_tuning_word.h"

void Tt550MaPttOff() {}
void Tt550MaPttOn() {}
void Tt550PttOff() {}
void Tt550PttOn() {}
void Tt550SetChannel(const ChannelRecord*) {}
void Tt550SetFrequency(uint32_t) {}
void Tt550SetMode(uint32_t) {}
void Tt550SetVolume(int32_t) {}
void Tt550Init() {}
void Tt550ParseReply(const uint8_t*, int) {}
void Tt550OnTimer(uint32_t) {}
void Rx320Mute() {}
void Rx320SetChannel(const ChannelRecord*) {}
void Rx320SetVolume(int32_t) {}
void Rx320Unmute() {}
void Rx320Init() {}
void Rx320ParseReply(const uint8_t*, int) {}
void Rx320OnTimer(uint32_t) {}
void Tt585PttOff() {}
void Tt585PttOn() {}
void Tt585SetChannel(const ChannelRecord*) {}
void Tt585SetFrequency(uint32_t) {}
void Tt585SetMode(uint32_t) {}
void Tt585ParseReply(const uint8_t*, int) {}
