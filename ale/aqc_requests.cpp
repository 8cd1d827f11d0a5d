// AQC-ALE command words and channel noise statistics.
#include "ale/aqc_requests.h"

#include <cmath>
#include <mutex>

#include "ale/ale_timing.h"
#include "ale/aqc_words.h"
#include "ale/call_placement.h"
#include "core/event_ids.h"
#include "ale/frame_composition.h"
#include "ale/link_state_machine.h"
#include "ale/word_coding.h"
#include "core/database/ale_database.h"
#include "core/timer_service.h"

namespace {

struct ChannelNoise {
  bool measured = false;
  float average = 0.0f;
  float peak = 0.0f;
};

ChannelNoise noise[kMaxChannel + 1];

// The dwell in progress (audio thread adds, the link controller closes).
std::mutex accumulation_lock;
double accumulated_sum = 0.0;
uint32_t accumulated_count = 0;

void UpdateChannelNoise(float mean, int channel) {
  ChannelNoise& n = noise[channel];
  if (!n.measured) {
    // The first dwell starts both figures; from zero the average would take
    // hours to mean anything, and its logarithm would be of zero.
    n.measured = true;
    n.average = n.peak = mean;
    return;
  }
  n.peak = mean > n.peak ? mean : n.peak * 0.9999f;
  n.average = n.average * 0.9999f + mean * 0.0001f;
}

}  // namespace

void AccumulateChannelNoise(const float* values, int count) {
  if (values == nullptr || count <= 0) return;
  std::lock_guard<std::mutex> guard(accumulation_lock);
  for (int i = 0; i < count; ++i) accumulated_sum += values[i];
  accumulated_count += static_cast<uint32_t>(count);
}

void AccumulateChannelNoise(float value) { AccumulateChannelNoise(&value, 1); }

uint32_t AqcFrequencyModeField(uint32_t rx_mode, uint32_t tx_mode) {
  return (rx_mode == 0 ? 4u : 0u) | (tx_mode == 0 ? 1u : 0u);
}

int PackAqcFrequencyWords(uint32_t channel, uint32_t mode, uint32_t rx_hz, uint32_t tx_hz, uint32_t out[3]) {
  out[0] = kPreambleCmd << 21 | 1u << 16 | (channel & 0xFF) << 8 | (mode & 0xF) << 4;
  out[1] = kPreambleData << 21 | ((rx_hz / 100) & 0x1FFFFF);
  out[2] = kPreambleRep << 21 | ((tx_hz / 100) & 0x1FFFFF);
  return 3;
}

uint32_t PackAqcSlotWord(uint32_t slot, uint32_t width) {
  return kPreambleCmd << 21 | 2u << 16 | (slot & 0x1F) << 11 | (width & 0x7FF);
}

int BuildAqcFrequencyWords(const AqcFrequencySectionRecord* record, uint32_t* out) {
  if (record == nullptr || out == nullptr) return 0;
  return PackAqcFrequencyWords(record->channel, record->mode, record->rx_frequency, record->tx_frequency, out);
}

int BuildAqcSlotWord(const AqcSlotSectionRecord* record, uint32_t* out) {
  if (record == nullptr || out == nullptr) return 0;
  out[0] = PackAqcSlotWord(record->slot, record->width);
  return 1;
}

void CloseChannelNoise(int channel) {
  double sum = 0.0;
  uint32_t count = 0;
  {
    std::lock_guard<std::mutex> guard(accumulation_lock);
    sum = accumulated_sum;
    count = accumulated_count;
    accumulated_sum = 0.0;
    accumulated_count = 0;
  }
  if (channel < 0 || channel > kMaxChannel || count == 0) return;
  UpdateChannelNoise(static_cast<float>(sum / count), channel);
}

int ChannelNoiseCode(int channel) {
  if (channel < 1 || channel > kMaxChannel) return 0;
  const ChannelNoise& n = noise[channel];
  if (!n.measured || !(n.average > 0.0f)) return 0;
  float quietest = 1e8f;
  for (int c = 1; c <= kMaxChannel; ++c)
    if (noise[c].measured && noise[c].average > 0.0f && IsChannelInCurrentGroup(c) && noise[c].average < quietest)
      quietest = noise[c].average;
  if (quietest > n.average) quietest = n.average;  // the channel itself, outside the group
  const double ratio = 20.0 * std::log10(n.peak / n.average);
  const double level = 20.0 * std::log10(n.average / quietest);
  int code = 0;
  if (level > 100) code = 14;
  else if (level > 80) code = 13;
  else if (level > 60) code = 12;
  else if (level > 40) code = 9;
  else if (level > 15) code = 6;
  else if (level > 6) code = 3;
  if (code >= 12) return code;
  if (ratio >= 12) return code + 2;
  if (ratio >= 6) return code + 1;
  return code;
}

int GetChannelNoiseDe() { return ChannelNoiseCode(GetCurrentChannel()); }

bool GetChannelNoise(int channel, float* average, float* peak) {
  if (channel < 0 || channel > kMaxChannel || !noise[channel].measured) return false;
  if (average) *average = noise[channel].average;
  if (peak) *peak = noise[channel].peak;
  return true;
}

void ResetChannelNoise() {
  for (auto& n : noise) n = ChannelNoise{};
  std::lock_guard<std::mutex> guard(accumulation_lock);
  accumulated_sum = 0.0;
  accumulated_count = 0;
}

// ---- Operator requests ----

namespace {

constexpr uint32_t kRequestDelayMs = 100;

// The in-link frame's data elements and the composer's flags for it.
void PrepareInlinkFrame(int type, bool ack_this, bool no_reply) {
  SetAqcInlinkFlag(1);
  SetAqcMessageType(type);
  SetAqcAckThisFlag(ack_this ? 1 : 0);
  SetNoReplyAwaited(no_reply ? 1 : 0);
}

void OperatorText(const char* text) {
  PrepareInlinkFrame(5, false, true);
  SetReturnToScanAfterSend(0);
  PushTrafficAmd(text);
  TimerService::StartOneShot(EV_INITIATE_INDIVIDUAL_CALL, kRequestDelayMs);
}

// The list becomes the call addresses; one address makes an individual
// call, more a group call with its reply wait. False for an unusable list.
bool StartListCall(const char* const* addresses, int count) {
  if (!SetCallAddressList(addresses, count)) return false;
  if (count == 1) {
    TimerService::StartOneShot(EV_INITIATE_INDIVIDUAL_CALL, kRequestDelayMs);
  } else {
    SetGroupSlotWidth(GetFrameOwnAddress(), addresses, count);
    TimerService::StartOneShot(EV_INITIATE_GROUP_CALL, kRequestDelayMs);
  }
  return true;
}

void PushPreparedWords(const uint32_t* words, int n) {
  SectionRecord* r = NewPreparedSection(words, n);
  if (r != nullptr && PushTrafficSection(r) == 0) FreeSectionRecord(r);
}

}  // namespace

void SendOperatorAck() {
  LinkStepGuard guard;
  TimerService::Stop(EV_TWACK_TIMER);
  OperatorText("ACK");
}

void SendOperatorNak() {
  LinkStepGuard guard;
  OperatorText("NAK");
}

void SendOperatorAckRequest(const char* address) {
  if (address == nullptr || address[0] == '\0') return;
  LinkStepGuard guard;
  SetCallAddress(address);
  PrepareInlinkFrame(5, true, true);
  PushTrafficAmd("REQ");
  TimerService::StartOneShot(EV_INITIATE_INDIVIDUAL_CALL, kRequestDelayMs);
  TimerService::StartOneShot(EV_TWACK_RESP_TIMER, 25000);
}

void SendDirectedLinkTerminate(const char* address) {
  if (address == nullptr || address[0] == '\0') return;
  LinkStepGuard guard;
  SetCallAddress(address);
  PrepareInlinkFrame(4, false, true);
  TimerService::StartOneShot(EV_INITIATE_INDIVIDUAL_CALL, kRequestDelayMs);
}

void SendInlinkTerminate() {
  LinkStepGuard guard;
  SetCallAddress("?@?");
  PrepareInlinkFrame(4, false, false);
  SetAqcInlinkFlag(0);
  SetReturnToScanAfterSend(1);
  ClearWithPreparedFrame(kRequestDelayMs);
}

bool UsableList(int count) { return count >= 1 && count <= kMaxAqcRequestAddresses; }

bool SendQuickAmd(const char* const* addresses, int count, const uint8_t* codes, int length, bool ack) {
  if (!UsableList(count)) return false;
  LinkStepGuard guard;
  SetQamdMode(0);
  PrepareInlinkFrame(6, ack, !ack);
  SetReturnToScanAfterSend(0);
  if (!PushTrafficQamd(codes, length)) return false;
  return StartListCall(addresses, count);
}

bool SendAqcFrequencyCommand(const AqcFrequencyRequest& request) {
  if (!UsableList(request.count)) return false;
  LinkStepGuard guard;
  uint32_t words[3];
  PackAqcFrequencyWords(request.channel, AqcFrequencyModeField(request.rx_mode, request.tx_mode),
                        request.rx_frequency, request.tx_frequency, words);
  if (request.channel == 0) {
    // The temporary channel: this station moves there too once the call is done.
    ChannelRecord rec{};
    rec.number = 0;
    rec.used = 1;
    rec.permission = 3;
    rec.rx_mode = request.rx_mode;
    rec.tx_mode = request.tx_mode;
    rec.rx_frequency = request.rx_frequency;
    rec.tx_frequency = request.tx_frequency;
    StoreChannelRecord(&rec);
    MarkQsyPending();
  }
  PrepareInlinkFrame(6, request.ack, !request.ack);
  PushPreparedWords(words, 3);
  return StartListCall(request.addresses, request.count);
}

bool SendAqcSlotAssignment(const AqcSlotRequest& request) {
  if (!UsableList(request.count)) return false;
  LinkStepGuard guard;
  const uint32_t word = PackAqcSlotWord(request.slot, request.width);
  PrepareInlinkFrame(6, request.ack, !request.ack);
  PushPreparedWords(&word, 1);
  return StartListCall(request.addresses, request.count);
}
