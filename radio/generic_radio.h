// The generic radio (radio type 133, GENERIC): the commands of a radio read
// from GENERIC.TXT.
#pragma once
#include "core/database/ale_database.h"

// Reads GENERIC.TXT; its CPARAMS line sets the CAT port's settings.
void LoadGenericRadioFile();
// Queues the file's STOP command (shutdown).
void SendGenericStop();
// Queues the file's command for the record's channel number.
void SendGenericChannel(const ChannelRecord* rec);
