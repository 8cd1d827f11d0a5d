// The command language interpreter.
#pragma once

void ExecuteCommandLine(char* line);
void ResetMmiTextMode();
