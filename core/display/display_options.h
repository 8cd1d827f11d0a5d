// The settings the console output reads at every print (frequency display,
// serial trace, log to disk, bells...), gathered in one place so the display
// modules read the station database through one seam.
#pragma once
#include <cstdint>

namespace display_options {

bool FrequencyDisplay();
bool SerialTrace();
bool LogToDisk();
// Receive frequency in Hz of channel n, 0 when the channel has no record.
int32_t ChannelRxFrequency(int n);

}  // namespace display_options
