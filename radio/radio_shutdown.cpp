// Not built yet: does nothing.
#include "radio/radio_shutdown.h"

void RadioShutdown() {}
