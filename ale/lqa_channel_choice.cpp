// LQA channel choice for calls.
#include "ale/lqa_channel_choice.h"

#include <algorithm>
#include <vector>

#include "core/database/ale_database.h"
#include "core/database/config_block.h"

namespace {

struct Candidate {
  int channel;
  int score;
  bool measured;
};

bool IsCandidate(const ChannelRecord* c) {
  return c != nullptr && c->used == 1 && IsChannelInCurrentGroup(c->number) && c->permission != 0 &&
         (c->flags & kChannelNoCalling) == 0;
}

std::vector<Candidate> Candidates() {
  std::vector<Candidate> out;
  for (int n = 1; n <= kMaxChannel; ++n)
    if (IsCandidate(GetChannelRecord(n))) out.push_back({n, 0, false});
  return out;
}

uint32_t BestChannelAttempts() {
  const ConfigBlock* config = GetConfig();
  const uint32_t n = config != nullptr ? config->best_channel_call_attempts : 1;
  return n >= 1 ? n : 1;
}

bool LqaOnly() {
  const ConfigBlock* config = GetConfig();
  return config != nullptr && config->call_lqa_channels_only != 0;
}

void Fill(const std::vector<Candidate>& order, size_t n, CallChannelEntry* list, int* list_count) {
  n = std::min<size_t>(n, kCallChannelListSize);
  for (size_t i = 0; i < n; ++i) list[i] = {static_cast<uint32_t>(order[i].channel), 1, 0, 0};
  if (n > 0) list[0].attempts_allowed = BestChannelAttempts();
  *list_count = static_cast<int>(n);
}

// A stored BER code of 0..30 is a value (higher is better); 49 is none and 50
// a call that got no response, which tells nothing of the channel's quality.
bool AddBer(uint32_t code, Candidate& c) {
  if (code > 30) return false;
  c.score += static_cast<int>(code);
  c.measured = true;
  return true;
}

void AddStation(const OtherAddressRecord* station, Candidate& c) {
  const LqaEntry& e = station->lqa[c.channel];
  AddBer(LqaBer(e.measured), c);
  AddBer(LqaBer(e.reported), c);
}

// Best first, channels without any value last; ties keep channel order.
void SortBestFirst(std::vector<Candidate>& c) {
  std::stable_sort(c.begin(), c.end(), [](const Candidate& a, const Candidate& b) {
    if (a.measured != b.measured) return a.measured;
    return a.score > b.score;
  });
}

}  // namespace

int RankChannelsForStations(const char* const* addresses, int count, CallChannelEntry* list, int* list_count) {
  if (count <= 1) return RankChannelsForStation(count == 1 ? addresses[0] : "", list, list_count);
  std::vector<Candidate> candidates = Candidates();
  *list_count = 0;
  if (candidates.empty()) return 1;
  if (candidates.size() == 1) {
    Fill(candidates, 1, list, list_count);
    return 0;
  }
  for (int i = 0; i < count; ++i) {
    const OtherAddressRecord* station = FindOtherAddress(addresses[i]);
    if (station == nullptr) return 1;
    for (Candidate& c : candidates) AddStation(station, c);
  }
  SortBestFirst(candidates);
  Fill(candidates, candidates.size(), list, list_count);
  return 0;
}

int RankChannelsForStation(const char* address, CallChannelEntry* list, int* list_count) {
  std::vector<Candidate> candidates = Candidates();
  *list_count = 0;
  if (candidates.empty()) return 1;
  if (candidates.size() == 1) {
    Fill(candidates, 1, list, list_count);
    return 0;
  }
  const OtherAddressRecord* station = FindOtherAddress(address);
  if (station == nullptr) return 1;
  auto sinad_of = [station](uint32_t channel) -> int {
    if (channel < 1 || channel > static_cast<uint32_t>(kMaxChannel)) return -1;
    const uint32_t s = LqaSinad(station->lqa[channel].measured);
    return s <= 30 ? static_cast<int>(s) : -1;
  };
  for (Candidate& c : candidates) {
    int s = sinad_of(static_cast<uint32_t>(c.channel));
    if (s < 0) {
      const ChannelRecord* record = GetChannelRecord(c.channel);
      if (record != nullptr && record->associated_channel != 0) s = sinad_of(record->associated_channel);
    }
    c.score = s >= 0 ? s + 1 : 0;
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
  // The unmeasured tail: highest receive frequency first.
  auto tail = std::find_if(candidates.begin(), candidates.end(), [](const Candidate& c) { return c.score == 0; });
  if (std::distance(tail, candidates.end()) >= 2) {
    std::stable_sort(tail, candidates.end(), [](const Candidate& a, const Candidate& b) {
      return GetChannelRecord(a.channel)->rx_frequency > GetChannelRecord(b.channel)->rx_frequency;
    });
  }
  const size_t n = LqaOnly() ? static_cast<size_t>(std::distance(candidates.begin(), tail)) : candidates.size();
  Fill(candidates, n, list, list_count);
  return 0;
}

int BestChannelOverall() {
  std::vector<Candidate> candidates = Candidates();
  if (candidates.empty()) return 1;
  for (int i = 0; i < kOtherAddressSlots; ++i) {
    const OtherAddressRecord* station = GetOtherAddressRecord(i);
    if (station == nullptr || station->used != 1) continue;
    for (Candidate& c : candidates) AddStation(station, c);
  }
  SortBestFirst(candidates);
  return candidates.front().channel;
}
