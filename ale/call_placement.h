// Call placement: starting calls, soundings and polls from outside the link
// state machine.
#pragma once

// Soundings started by the channel minute tick (only while scanning).
void InitiateTwsSounding(int channel);
void InitiateTisSounding(int channel);
void InitiateTwsReport(int channel);
