// Not built yet: does nothing.
#include "dsp/sound/mixer.h"

void CloseMixers() {}
void SetSpeakerLevel(int32_t) {}
