// Received-frame event handler: between the receivers and the link state
// machine.
#pragma once
#include "ale/event_ids.h"

void HandleRxFrameEvent(EventId event);
