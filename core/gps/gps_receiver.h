// The GPS receiver: NMEA sentences from the GPS port, the fix, the station
// clock's GPS time and the position report text.
#pragma once
#include <cstdint>

namespace GpsReceiver {

// Every byte received on the GPS port, in order.
void NmeaFeedChar(char c);
// The new-data flag, cleared by reading it.
uint32_t TakeUpdate();
uint32_t HasFix();
void SetReportAddress(const char* text);
void SetReportText(const char* text);
// The position report text the report frames send as their AMD text.
const char* GetReport();

}  // namespace GpsReceiver
