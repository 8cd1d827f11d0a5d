// The radio plug-in (radio type 134, DLL-RADIO): a library of the operator's
// choice, loaded at set-up and called through its one entry point.
#pragma once
#include <cstdint>

// Loads the named library and looks up its entry point; a library that cannot
// be loaded leaves no entry point ("Unable to load Radio DLL ").
void LoadRadioDll(const char* file_name);
// Calls the entry point with a command code (0 to 10) and its argument (a
// value or an address); nothing when no library is loaded.
void CallRadioDll(int32_t code, intptr_t argument);
