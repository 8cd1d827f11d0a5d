// Not built yet: does nothing.
#include "core/mmi/command_files.h"

void RunCommandFile(const char* /*path*/) {}
