// The generic radio.
// Not built yet: does nothing.
#include "radio/generic_radio.h"

void LoadGenericRadioFile() {}
void SendGenericStop() {}
void SendGenericChannel(const ChannelRecord*) {}
