// Not built yet: does nothing.
#include "dsp/sound/sound_card.h"

void OpenSoundCard() {}
void CloseSoundCard() {}
