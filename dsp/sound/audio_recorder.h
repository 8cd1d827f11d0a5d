// The audio recorder and its WAV writer.
#pragma once
#include <cstdint>

namespace AudioRecorder {
// Samples of the 8000 Hz stream, on the audio worker.
void Append(const int16_t* samples, int32_t count);
// A recording to the folder's file name, with its title; only while enabled.
void Start(const char* file_name, const char* title);
void Stop();
void Enable();
void Disable();
bool IsEnabled();
void SetFolder(const char* folder);
void SetMaxSeconds(int seconds);
}  // namespace AudioRecorder
