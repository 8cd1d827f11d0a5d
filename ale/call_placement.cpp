// Not built yet: does nothing.
#include "ale/call_placement.h"

void PlaceCall(char** /*addresses*/, int32_t /*count*/, const char* /*message*/) {}
void ClearLink(char** /*addresses*/, int32_t /*count*/, const char* /*message*/) {}
void StartCall(char** /*addresses*/, int32_t /*count*/, const char* /*message*/) {}
void ToggleScanning() {}
void KillLink() {}
void PrintLinkedStations() {}
void InitiateTwsSounding(int) {}
void InitiateTisSounding(int) {}
void InitiateTwsReport(int) {}

void SetDataFrameFlag() {}
void ClearInLinkDataFrame() {}
uint32_t GetInLinkDataFrame() { return 0; }
void ClearLinkWithAddress(const char*, const char*) {}
