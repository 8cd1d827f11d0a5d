// Word acquisition and voting.
#pragma once
#include <cstdint>

// One received ALE word.
struct RxWordRecord {
  uint32_t word;           // 24-bit ALE word
  int32_t disagreements;   // 0..48
  int32_t golay_errors;    // 0..4
  double quality;
  int32_t bad;
  uint8_t raw_bits[147];
};
