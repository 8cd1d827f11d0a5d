// Not built yet: does nothing.
#include "radio/radio_dispatch.h"

void RadioStoreChannelHook(ChannelRecord*) {}
void RadioTick() {}
