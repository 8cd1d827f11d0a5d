// The AT-200PC antenna tuner.
#pragma once

void InitTuner();
void PollTunerPort();
// After every tune by the link state machine: the tuner follows the channel.
void TunerOnChannelChange();
// A link came up: the tuner keeps its setting for the link.
void TunerOnLink();
// Restarts the link's inactivity timer after a manual transmission.
void RestartTwaTimer();
// The station returned to scanning: scan antenna, then bypass.
void TunerReturnToScan();
