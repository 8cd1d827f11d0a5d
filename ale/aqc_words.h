// AQC-ALE words.
#pragma once
#include <cstdint>

// An AQC-ALE word: bits 20 and 19 equal.
bool IsAqcWord(uint32_t word);
