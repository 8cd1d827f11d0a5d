// Not built yet: does nothing.
#include "dsp/sound/audio_recorder.h"

namespace AudioRecorder {
void Append(const int16_t* /*samples*/, int32_t /*count*/) {}
void Start(const char*, const char*) {}
void Stop() {}
void Enable() {}
void Disable() {}
bool IsEnabled() { return false; }
void SetFolder(const char*) {}
void SetMaxSeconds(int) {}
}  // namespace AudioRecorder
