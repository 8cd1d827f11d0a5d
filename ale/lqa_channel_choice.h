// LQA channel choice: puts the channels to try for a call in order from the
// link quality the station database holds, per other station and channel
// (what this station measured of it, and what it reported of this one).
//
// Candidates are the channels 1..100 in use, in the current scan group, not
// receive-only and without the no-calling flag, taken in channel order. The
// best measured channels come first (stored BER and SINAD codes are better
// when higher); channels without any measurement come last.
#pragma once
#include <cstdint>

struct CallChannelEntry {
  uint32_t channel;
  uint32_t attempts_allowed;
  uint32_t attempts_made;
  uint32_t spare;
};
constexpr int kCallChannelListSize = 101;

// Fills list (room for kCallChannelListSize entries) and *list_count for a
// call to count stations. 0 when a list was made (possibly empty for one
// station with the "LQA only" option), 1 when no channel can be used or a
// named station is not in the database. One address: RankChannelsForStation.
int RankChannelsForStations(const char* const* addresses, int count, CallChannelEntry* list, int* list_count);
int RankChannelsForStation(const char* address, CallChannelEntry* list, int* list_count);
// The candidate with the best link quality summed over all stations (the
// lower channel on a tie); channel 1 when there is no candidate.
int BestChannelOverall();
