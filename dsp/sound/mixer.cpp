// Not built yet: does nothing.
#include "dsp/sound/mixer.h"

void CloseMixers() {}
