// Not built yet: does nothing.
#include "core/database/config_block.h"

uint32_t GetScanDwellMs() { return 500; }
