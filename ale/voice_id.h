// Voice identification.
#pragma once

void SetVoiceIdDue();

// Plays voice_id.wav when the Voice ID option is on (blocking the caller for
// the recording) and restarts the 10 minute timer; clears the due flag.
void PlayVoiceId();
// PlayVoiceId when the identification is due.
void PlayVoiceIdIfDue();
