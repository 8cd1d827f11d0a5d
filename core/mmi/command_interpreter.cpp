// Not built yet: does nothing.
#include "core/mmi/command_interpreter.h"

void ExecuteCommandLine(char* /*line*/) {}
void ResetMmiTextMode() {}
