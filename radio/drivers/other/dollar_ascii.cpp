// Dollar-addressed radio drivers.
// Not built yet: does nothing.
#include "radio/drivers/other/dollar_ascii.h"

void Rx340SetFrequency(uint32_t) {}
void Rx340SetMode(uint32_t) {}
void Rx340SetBandwidth() {}
void Rx340SetPassbandShift() {}
void Rx340SetN(int32_t) {}
void Rx340SendQ0() {}
void Rx340SendK3() {}
void Rx340SetM(int32_t) {}
void Rx340Init() {}
void Rx340Shutdown() {}
void Rx340ParseReply(const uint8_t*, int) {}
void Rx331SetFrequency(uint32_t) {}
void Rx331SetMode(uint32_t) {}
void Rx331SetBandwidth() {}
void Rx331SetPassbandShift() {}
void Rx331SetN(int32_t) {}
void Rx331SendQ0() {}
void Rx331SendK3() {}
void Rx331SetM(int32_t) {}
void Rx331Init() {}
void Rx331Shutdown() {}
void Rx331ParseReply(const uint8_t*, int) {}
void Rx330SetFrequency(uint32_t) {}
void Rx330SetMode(uint32_t) {}
void Rx330SetBandwidth() {}
void Rx330SetPassbandShift() {}
void Rx330SetN(int32_t) {}
void Rx330SendQ0() {}
void Rx330SendK3() {}
void Rx330SetM(int32_t) {}
void Rx330Init() {}
void Rx330Shutdown() {}
void Rx330ParseReply(const uint8_t*, int) {}
void Ra6790SetFrequency(uint32_t) {}
void Ra6790SetMode(uint32_t) {}
void Ra6790SetBandwidth() {}
void Ra6790Init() {}
void Ra6790Shutdown() {}
void Ra6790ParseReply(const uint8_t*, int) {}
void Ra6830SetFrequency(uint32_t) {}
void Ra6830SetMode(uint32_t) {}
void Ra6830SetBandwidth() {}
void Ra6830Init() {}
void Ra6830Shutdown() {}
void Ra6830ParseReply(const uint8_t*, int) {}
void Rf350KwtPttOff() {}
void Rf350KwtPttOn() {}
void Rf350KwtSetFrequency(uint32_t) {}
void Rf350KwtSetMode(uint32_t) {}
void Rf350KwtInit() {}
void Rf350KwtSendQ1() {}
void Rf350KwtOnTimer(uint32_t) {}
void Rf350KwtParseReply(const uint8_t*, int) {}
