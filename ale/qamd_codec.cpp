// Not built yet: does nothing.
#include "ale/qamd_codec.h"

const char* DecodeQamdText(const uint8_t*, char* out, int) {
  out[0] = '\0';
  return out;
}

void InitQamdDictionaries() {}

int BuildQamdWords(const QamdSectionRecord*, uint32_t*) { return 0; }
