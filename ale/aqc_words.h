// AQC-ALE words.
#pragma once
#include <cstdint>

// An AQC-ALE word: bits 20 and 19 equal.
bool IsAqcWord(uint32_t word);

// The three characters (out: 4 bytes with NUL) and the data element of a word.
void UnpackAqcWord(uint32_t word, char* chars, int* de);

// Data-element state of the next transmitted frame.
void SetAqcMessageType(int type);
int GetAqcMessageType();
void SetAqcInlinkFlag(int flag);
void SetAqcAckThisFlag(int flag);
void SetAqcCommandCount(int count);

// AQC frames; each sends its words with SendAleWord.
void SendAqcTwsSounding(const char* own_address);
void SendAqcTisSounding(const char* own_address);
void SendAqcCall(const char* called, const char* own_address, int channels);
void SendAqcResponse(const char* caller, const char* own_address);
void SendAqcAck(const char* own_address);
void SendAqcCallList(const char* const* addresses, int count, const char* own_address);
void SendAqcTisOnly(const char* own_address);
void SendAqcInlinkList(const char* const* addresses, int count, const char* own_address);
