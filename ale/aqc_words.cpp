// Not built yet: does nothing.
#include "ale/aqc_words.h"

bool IsAqcWord(uint32_t) { return false; }
