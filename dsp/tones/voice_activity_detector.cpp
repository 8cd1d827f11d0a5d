// Not built yet: does nothing.
#include "dsp/tones/voice_activity_detector.h"

namespace VoiceActivityDetector {
void Init() {}
void Reset() {}
void ProcessBlock(float*, int) {}
}  // namespace VoiceActivityDetector
