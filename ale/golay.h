// Extended Golay (24,12) code of the ALE word: generator x^11 + x^9 + x^7 +
// x^6 + x^5 + x + 1 (hex AE3) plus an overall parity bit. A codeword is the
// 12 data bits above their 12 check bits; every nonzero codeword has weight
// 8, 12, 16 or 24, so up to three bit errors are corrected and four detected.
#pragma once
#include <array>
#include <cstdint>

// For 12-bit data d: the 12 check bits (remainder of d*x^11 by g, shifted up
// one, with an even-parity bit 0). Entry 1 is 0x5C7.
extern const std::array<uint16_t, 4096> GolayEncodeTable;
// For a 12-bit syndrome: the least-weight error pattern's data part in bits
// 0-11 and its weight (0-4) in bits 12-15. Syndromes of weight-4 patterns
// (six patterns each) hold the smallest data part of the six.
extern const std::array<uint16_t, 4096> GolayDecodeTable;

// The 12 check bits of data & 0xFFF.
uint32_t GolayEncode(uint32_t data);

// Corrects the 12 data bits of a received codeword (data, check: 12 bits
// each). errors: 0-3 bits corrected, 4 = detected but not corrected (corrected
// then holds the best guess of the table). Never fails.
void GolayDecode(uint32_t data, uint32_t check, uint32_t* corrected, int32_t* errors);
