// The audio recorder and its WAV writer.
#pragma once
#include <cstdint>

namespace AudioRecorder {
// Samples of the 8000 Hz stream, on the audio worker.
void Append(const int16_t* samples, int32_t count);
}  // namespace AudioRecorder
