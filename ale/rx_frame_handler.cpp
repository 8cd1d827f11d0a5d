// Not built yet: does nothing.
#include "ale/rx_frame_handler.h"

void HandleRxFrameEvent(EventId) {}
