// Settings read by the console output, from the station database.
#include "core/display/display_options.h"

#include "core/database/ale_database.h"
#include "core/database/config_block.h"

namespace display_options {

bool FrequencyDisplay() { return IsFreqDisplayEnabled(); }
bool SerialTrace() { return IsTraceSerialEnabled(); }
bool LogToDisk() { return IsLogToDiskEnabled(); }

int32_t ChannelRxFrequency(int n) {
  // Any thread stamps lines while the worker may be storing the channel.
  DatabaseLock lock;
  const ChannelRecord* rec = GetChannelRecord(n);
  return rec != nullptr ? int32_t(rec->rx_frequency) : 0;
}

}  // namespace display_options
