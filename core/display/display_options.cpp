// Settings read by the console output; defaults until the station database
// is loaded.
#include "core/display/display_options.h"

namespace display_options {

bool FrequencyDisplay() { return false; }
bool SerialTrace() { return false; }
bool LogToDisk() { return false; }
int32_t ChannelRxFrequency(int) { return 0; }

}  // namespace display_options
