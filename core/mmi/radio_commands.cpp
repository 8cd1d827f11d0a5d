// Not built yet: does nothing.
#include "core/mmi/radio_commands.h"

int RunRadioCommand(uint32_t /*code*/, char** /*tokens*/, int /*count*/) { return 0; }
