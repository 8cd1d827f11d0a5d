// Not built yet: does nothing.
#include "dsp/sound/mixer.h"

void OpenMixers(platform::WaveIn* /*input*/, platform::WaveOut* /*output*/) {}
void CloseMixers() {}
void SetSpeakerLevel(int32_t) {}
void SetRecordLevel(int32_t) {}
