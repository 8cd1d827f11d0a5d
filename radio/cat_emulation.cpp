// CAT emulation.
// Not built yet: does nothing.
#include "radio/cat_emulation.h"

void HandleEmulationLine(uint8_t*, int) {}
