// The GPS receiver.
// Not built yet: does nothing.
#include "core/gps/gps_receiver.h"

namespace GpsReceiver {

void NmeaFeedChar(char) {}
uint32_t TakeUpdate() { return 0; }
uint32_t HasFix() { return 0; }
void SetReportAddress(const char*) {}
void SetReportText(const char*) {}
const char* GetReport() { return ""; }

}  // namespace GpsReceiver
