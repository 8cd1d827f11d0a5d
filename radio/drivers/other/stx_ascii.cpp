// STX-addressed ASCII radio drivers.
// Not built yet: does nothing.
#include "radio/drivers/other/stx_ascii.h"

void T4150PaPttOff() {}
void T4150PaPttOn() {}
void T4150PttOff() {}
void T4150PttOn() {}
void T4150SetFrequency(uint32_t) {}
void T4150SetMode(uint32_t) {}
void T4150SetPaFrequency(uint32_t) {}
void T4150SetRxGain(int32_t) {}
void T4150SetTxFrequency(uint32_t) {}
void T4150SetTxMode(uint32_t) {}
void T4150RxRemoteOff() {}
void T4150Init() {}
void T4150SendBs0() {}
void T4150TxRemoteOff() {}
void T4150SetPap(int32_t) {}
void T4150SetPwr(int32_t) {}
void T4150ParseReply(const uint8_t*, int) {}
void Lcr2000SetFrequency(uint32_t) {}
void Lcr2000SetMode(uint32_t) {}
void Lcr2000SetVolume(int32_t) {}
void Lcr2000Init() {}
void Lcr2000Shutdown() {}
void Lcr2000ParseReply(const uint8_t*, int) {}
void R3030Stx1SetFrequency(uint32_t) {}
void R3030Stx1SetMode(uint32_t) {}
void R3030Stx1SetBandwidth() {}
void R3030Stx1SendG000() {}
void R3030Stx1SendA1(int32_t) {}
void R3030Stx1Init() {}
void R3030Stx1Shutdown() {}
void R3030Stx1ParseReply(const uint8_t*, int) {}
void R3030Stx2SetFrequency(uint32_t) {}
void R3030Stx2SetMode(uint32_t) {}
void R3030Stx2SetBandwidth() {}
void R3030Stx2SendG000() {}
void R3030Stx2SendA1(int32_t) {}
void R3030Stx2Init() {}
void R3030Stx2Shutdown() {}
void R3030Stx2ParseReply(const uint8_t*, int) {}
void R3030Stx3SetFrequency(uint32_t) {}
void R3030Stx3SetMode(uint32_t) {}
void R3030Stx3RemoteOff() {}
void R3030Stx3SetBandwidth() {}
void R3030Stx3SendG000() {}
void R3030Stx3SendA1(int32_t) {}
void R3030Stx3Init() {}
void R3030Stx3ParseReply(const uint8_t*, int) {}
void R2411SetFrequency(uint32_t) {}
void R2411SetMode(uint32_t) {}
void R2411Init() {}
void R2411Shutdown() {}
void R2411ParseReply(const uint8_t*, int) {}
