// Mixer control.
#pragma once
#include <cstdint>

namespace platform {
struct WaveIn;
struct WaveOut;
}  // namespace platform

// The mixers of the open capture and playback devices; applies the levels.
void OpenMixers(platform::WaveIn* input, platform::WaveOut* output);
void CloseMixers();
// The wave-out volume (the drive into the transmitter).
void SetSpeakerLevel(int32_t level);
// The wave-in recording level.
void SetRecordLevel(int32_t level);
