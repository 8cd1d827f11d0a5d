// Call placement: calls, clears, soundings and the scan toggle from outside
// the link state machine.
#pragma once
#include <cstdint>

void PlaceCall(char** addresses, int32_t count, const char* message);
void ClearLink(char** addresses, int32_t count, const char* message);
void StartCall(char** addresses, int32_t count, const char* message);
void ToggleScanning();
// Drops the link at once: transmissions, queued sections, linked stations.
void KillLink();
// The command LINKED: the stations this station is linked with.
void PrintLinkedStations();

// Soundings started by the channel minute tick (only while scanning).
void InitiateTwsSounding(int channel);
void InitiateTisSounding(int channel);
void InitiateTwsReport(int channel);

// The InLinkDataFrame flag: the pending frame is a data frame.
void SetDataFrameFlag();
void ClearInLinkDataFrame();
uint32_t GetInLinkDataFrame();
// ClearLink of one address.
void ClearLinkWithAddress(const char* address, const char* message);
