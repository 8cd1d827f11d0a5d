// Not built yet: does nothing.
#include "ale/voice_id.h"

void SetVoiceIdDue() {}
void PlayVoiceId() {}
void PlayVoiceIdIfDue() {}
