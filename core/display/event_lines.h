// Event lines and console messages: one small routine per line so that every
// part uses the same wording.
#pragma once
#include "core/database/ale_database.h"

// "[ L ... ]" link-quality record line, in AUTO display mode only.
void ShowLqaRecord(int station, int channel, const LqaEntry* entry);
// A received (or stored) AMD message on the console and the data pane.
void ShowReceivedAmd(const AmdRecord* record);
