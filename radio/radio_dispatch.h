// Radio operation dispatchers: one per operation, a switch on the radio type.
#pragma once
#include "core/database/ale_database.h"

// After a channel slot was added or stored: models that keep channels in
// their own memory get it written there.
void RadioStoreChannelHook(ChannelRecord* rec);
// The per-model tick of EV_RADIO_TX_POLL_TIMER.
void RadioTick();
