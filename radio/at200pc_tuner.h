// The AT-200PC antenna tuner.
#pragma once

void InitTuner();
void PollTunerPort();
