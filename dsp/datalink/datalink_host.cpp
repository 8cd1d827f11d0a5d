// Not built yet: does nothing.
#include "dsp/datalink/datalink_host.h"

void TickDataLink() {}
