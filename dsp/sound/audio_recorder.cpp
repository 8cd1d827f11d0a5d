// Not built yet: does nothing.
#include "dsp/sound/audio_recorder.h"

namespace AudioRecorder {
void Append(const int16_t* /*samples*/, int32_t /*count*/) {}
}  // namespace AudioRecorder
