// Frame word builders: turn addresses, message texts, link-quality values and
// the running CRC of a message section into 24-bit ALE words. Address and
// ending words go straight to SendAleWord; message words (LQA, AMD, CRC,
// prepared sections) are written into the caller's array for the section
// emitter, which sends them.
//
// Every word carries its TxWordFlag kind in bits 24-26 (its place in the
// frame: 1/2 scanning part, 3 first call word, 4 further call words and the
// ending, 5 command words, 0 other message words), which linking protection
// reads and the word coder strips. The running CRC-16 covers exactly the
// message section: it is reset when the call words end and after each CRC
// word.
#pragma once
#include <cstdint>

#include "ale/word_coding.h"

// Word kinds (TxWordFlag, bits 24-26).
constexpr uint32_t kKindMessage = 0;
constexpr uint32_t kKindScanA = 1;
constexpr uint32_t kKindScanB = 2;
constexpr uint32_t kKindFirstCall = 3;
constexpr uint32_t kKindCall = 4;
constexpr uint32_t kKindCommand = 5;

constexpr uint32_t kLqaWordBase = 0xD84000;  // CMD preamble, first character 'a'
constexpr uint32_t kCrcWordBase = 0xDE0000;  // CMD preamble, bits 20-16 of 'x'
constexpr int kMaxAmdText = 90;              // longest AMD text a frame carries

inline uint32_t WordPreamble(uint32_t w) { return (w >> 21) & 7; }
inline uint32_t WordKind(uint32_t w) { return (w >> 24) & 7; }
// Three 7-bit characters: first in bits 20-14, second 13-7, third 6-0.
uint32_t PackChars(int c1, int c2, int c3);
inline uint32_t MakeWord(uint32_t preamble, int c1, int c2, int c3) {
  return (preamble << 21) | PackChars(c1, c2, c3);
}
inline uint32_t WithKind(uint32_t w, uint32_t kind) { return (w & 0xFFFFFF) | ((kind & 7) << 24); }

// The kind the next address word gets; see SendAddressWord.
void SetTxWordKind(uint32_t kind);
uint32_t GetTxWordKind();
// Packs n (0..3) characters, '@' in the remaining places, with the preamble,
// stamps the kind (1 -> 1 then 2; 2 -> 2 then 1; 3 -> 3 then 4; 4 and 5 stay)
// and sends the word.
void SendAddressWord(uint32_t preamble, const char* chars, int n);
// An address of 1..15 characters as 1..5 words: the first with the preamble,
// the next DATA, REP, DATA, REP; the last padded with '@'. An address that is
// not valid prints "INVALID ADDRESS" and is still sent.
void PutAddressWords(uint32_t preamble, const char* address);
// The call part: the address list twice (consecutive one-word addresses
// alternate TO and REP), then the CRC is reset.
void PutCallWords(int count, const char* const* addresses);
// The scanning part of a call sized for `channels` scan channels.
void PutScanningCallWords(int count, const char* const* addresses, int channels);
// Word count of the scanning part for `channels` channels (dwell and the
// "Limit Length" option applied).
int ScanningCallLength(int channels);
void PutTisEnding(const char* own_address);
void PutTwsEnding(const char* own_address);
void PutTisSoundWords(const char* own_address);
void PutTwsSoundWords(const char* own_address);

// Message words written into out; each returns the number of words written.
// out must hold room for kMaxSectionWords words (the longest DTM block).
constexpr int kMaxSectionWords = 2048;
int PutLqaWord(uint32_t ka1, uint32_t* out);
// The LQA word of link quality codes as stored in the database (BER code,
// SINAD, multipath); the conversion PutLqaWord applies.
uint32_t LqaCommandWord(uint32_t ka1, uint32_t stored_ber, uint32_t stored_sinad, uint32_t multipath);
int PutAmdText(const char* text, uint32_t* out);
int PutPreparedWords(const uint32_t* words, int count, uint32_t* out);
int PutCrcWord(uint32_t* out);
void SendCrcWord();

// The running CRC of the message section.
void CrcAddWord(uint32_t word);
void CrcReset();
uint32_t GetTxCrc();

// Whole report frames.
void PutTwsReportFrame(const char* own_address);
void PutAllcallReportFrame(const char* address, const char* own_address);
