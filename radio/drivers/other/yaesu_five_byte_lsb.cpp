// Yaesu five-byte drivers, least significant byte first.
// Not built yet: does nothing.
#include "radio/drivers/other/yaesu_five_byte_lsb.h"

void Ft1000MpPttOff() {}
void Ft1000MpPttOn() {}
void Ft1000MpSendOp83Off() {}
void Ft1000MpSendOp83On() {}
void Ft1000MpSetFrequency(uint32_t) {}
void Ft1000MpSetMode(uint32_t) {}
void Ft1000MpSetVfoBFrequency(uint32_t) {}
void Ft1000MpSetVfoBMode(uint32_t) {}
void Ft1000MpInit() {}
void Ft1000MpParseReply(const uint8_t*, int) {}
void Ft1000MpSplitOff() {}
void Ft1000MpSendOp05() {}
void Ft920PttOff() {}
void Ft920PttOn() {}
void Ft920SetFrequency(uint32_t) {}
void Ft920SetMode(uint32_t) {}
void Ft920SetVfoBFrequency(uint32_t) {}
void Ft920SetVfoBMode(uint32_t) {}
void Ft920SplitOff() {}
void Ft920SplitOn() {}
void Ft920Init() {}
void Ft920ParseReply(const uint8_t*, int) {}
void Ft990PttOff() {}
void Ft990PttOn() {}
void Ft990SendOp85() {}
void Ft990SetFrequency(uint32_t) {}
void Ft990SetMode(uint32_t) {}
void Ft990SplitOff() {}
void Ft990SplitOn() {}
void Ft990ParseReply(const uint8_t*, int) {}
void Ft990SendOp05() {}
void Ft890PttOff() {}
void Ft890PttOn() {}
void Ft890SetFrequency(uint32_t) {}
void Ft890SetMode(uint32_t) {}
void Ft890Init() {}
void Ft890ParseReply(const uint8_t*, int) {}
void Ft600PttOff() {}
void Ft600PttOn() {}
void Ft600SetChannel(const ChannelRecord*) {}
void Ft600SetFrequency(uint32_t) {}
void Ft600SetMode(uint32_t) {}
void Ft600SetVfoBFrequency(uint32_t) {}
void Ft600Init() {}
void Ft600ParseReply(const uint8_t*, int) {}
void Frg100SetFrequency(uint32_t) {}
void Frg100SetMode(uint32_t) {}
void Frg100Init() {}
void Frg100ParseReply(const uint8_t*, int) {}
void Frg8800SetFrequency(uint32_t) {}
void Frg8800SetMode(uint32_t) {}
void Frg8800Init() {}
void Frg8800Wake() {}
void Frg8800Shutdown() {}
void Frg8800ParseReply(const uint8_t*, int) {}
void Ft980SetFrequency(uint32_t) {}
void Ft980SetMode(uint32_t) {}
void Ft980Init() {}
void Ft980ParseReply(const uint8_t*, int) {}
void Ft980Wake() {}
void Ft980Shutdown() {}
void Ft767SetChannel(const ChannelRecord*) {}
void Ft767SetFrequency(uint32_t) {}
void Ft767SetMode(uint32_t) {}
void Ft767ParseReply(const uint8_t*, int) {}
void Ft767Wake() {}
void Ft767Shutdown() {}
void Ft757LinkHook() {}
void Ft757SetChannel(const ChannelRecord*) {}
void Ft757SetFrequency(uint32_t) {}
void Ft757SetMode(uint32_t) {}
void Ft757Init() {}
void Ft757Shutdown() {}
void Ft757ParseReply(const uint8_t*, int) {}
