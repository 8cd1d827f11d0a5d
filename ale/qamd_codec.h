// QAMD codec: the quick-AMD code strings and their dictionaries.
#pragma once
#include <cstdint>

// Room a decoded text needs for any received code string (90 codes of at
// most 79 characters each, separators and NUL).
constexpr int kQamdDecodedMax = 90 * 80 + 1;

// Decodes count codes into out (at least kQamdDecodedMax bytes); returns out.
const char* DecodeQamdText(const uint8_t* codes, char* out, int count);

void InitQamdDictionaries();

struct QamdSectionRecord;
// The words of a QAMD section into out; their count.
int BuildQamdWords(const QamdSectionRecord* section, uint32_t* out);
