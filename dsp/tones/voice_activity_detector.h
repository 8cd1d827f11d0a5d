// Voice activity detector on the 8000 Hz stream.
#pragma once

namespace VoiceActivityDetector {
void Init();
void Reset();
// 210 samples at 8000 Hz, changed in place.
void ProcessBlock(float* samples, int count);
}  // namespace VoiceActivityDetector
