// Mixer control.
#pragma once
#include <cstdint>

void CloseMixers();
// The wave-out volume (the drive into the transmitter).
void SetSpeakerLevel(int32_t level);
