// Receiver volume and muting: the scan mute and link unmute of ALE
// operation, the operator's mute, and the volume. By CAT (a volume level or
// the model's mute command) when "Use CAT for Mute" is set and the model has
// a way, else by the RTS and DTR mute lines.
//
// Takes: the radio type, the mute options and levels. Gives: the commands or
// line changes, the receiver-muting and linked flags.
#pragma once
#include <cstdint>

void RadioSetVolume(int32_t level);
int32_t RadioResetVolume();
void RadioScanMute();
void RadioLinkUnmute();
void RadioMute();
void RadioUnmute();
void RadioMuteToggle();
void RadioMuteLinesOn();
void RadioMuteLinesOff();
// 1 from a link unmute until the return to scanning.
int IsRadioLinked();
