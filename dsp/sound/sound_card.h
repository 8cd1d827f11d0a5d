// The sound card engine and its threads.
#pragma once

void OpenSoundCard();
void CloseSoundCard();
