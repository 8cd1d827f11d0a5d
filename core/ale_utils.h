// ALE utilities shared by every ALE part: character classes of addresses and
// texts, address and word checks, the two-character texts of link-quality
// values, SINAD clamping and the call-frame length used by the slot timing.
#pragma once
#include <cstdint>

// Class of each 7-bit code: 2 basic set ('0'-'9', 'A'-'Z', '?', '@'), 1 the
// rest of the 64-character set (0x20..0x5F), 0 anything else.
extern const uint8_t AleCharClass[128];

bool IsAleChar(int c);       // class 1 or 2
bool IsBasicAleChar(int c);  // class 2
bool IsNulChar(int c);
// 1 to 15 characters, all of the basic set.
bool IsValidAddress(const char* s);
// ALE words for a text: length / 3 rounded up.
int WordsForText(const char* s);
// Same length, same characters, not empty.
bool IsSameAddress(const char* a, const char* b);
// Not beginning with '@', first character basic, and holding a '?'.
bool IsWildcardAddress(const char* s);
// In place.
void MakeUpperCase(char* s);

// Stands in a received text for each character of a word that was lost or
// too unsure to show (outside the 64-character set, so never a character
// heard). A text holding it is incomplete.
constexpr char kRxTextGapChar = static_cast<char>(149);
// A stored text of QAMD codes (its first byte 128), where 149 is a code.
inline bool IsQamdText(const char* text) { return static_cast<unsigned char>(text[0]) == 128; }

// Preamble DATA, CMD or REP and three characters of the 64-character set.
bool IsValidTextWord(uint32_t word);
// CMD word whose first character is 120..123 ('x' with the top two CRC bits).
bool IsCrcWord(uint32_t word);
// Whether a received word is accepted; may switch the receiver between
// normal and AQC receive mode while scanning or listening.
bool IsValidReceivedWord(uint32_t word);

// Two characters: 49 " -", 50 " F", else two digits, blank for a leading zero.
const char* FormatLqaCode(int v);
// The same without the 50 case.
const char* FormatLqaScore(int v);
// A measured SINAD as 0..30 (truncated toward zero).
int ClampSinad(double x);
// 30 - v below 30, else 0.
int ComplementTo30(int v);

// Length of a call frame in Tw (130.67 ms): 3 * (2 * words(a) + words(b)) + 5,
// plus 3 when flag is not 0.
int FrameLengthTw(const char* a, const char* b, int flag);
