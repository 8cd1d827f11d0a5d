// Reply dispatch: every complete line from the CAT port goes to the
// configured model's reply parser. The Kenwood identification answer ("ID"
// and the model number) is handled here: it names the connected model, whose
// own set-up commands are then queued; the MICOM information frames are shown
// on the console.
#pragma once
#include <cstdint>

// line: NUL-terminated after its terminator; length counts the terminator.
// Worker thread.
void DispatchRadioReply(const uint8_t* line, int length);

// The identified Kenwood model (21 until an answer names another); for the
// MICOM 0 after set-up and 1 once its information has been shown.
int32_t GetKenwoodModelId();
void SetKenwoodModelId(int32_t id);
