// Not built yet: does nothing.
#include "radio/at200pc_tuner.h"

void InitTuner() {}
void PollTunerPort() {}
void TunerOnChannelChange() {}
void TunerOnLink() {}
void RestartTwaTimer() {}
void TunerReturnToScan() {}
