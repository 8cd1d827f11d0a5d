// The radio plug-in.
// Not built yet: does nothing.
#include "radio/radio_plugin.h"

void LoadRadioDll(const char*) {}
void CallRadioDll(int32_t, intptr_t) {}
