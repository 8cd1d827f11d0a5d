// Settings of the station (the ConfigBlock of ALE.DAT) and their accessors.
#pragma once
#include <cstdint>

// Scan dwell per channel: 1000, 500 or 200 ms.
uint32_t GetScanDwellMs();
