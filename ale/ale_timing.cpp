// ALE timing: wait periods, slotted-response times and slot widths.
#include "ale/ale_timing.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <random>

#include "core/event_ids.h"
#include "ale/call_placement.h"
#include "ale/protocol_trace.h"
#include "ale/rx_frame_handler.h"
#include "core/ale_utils.h"
#include "core/database/ale_database.h"
#include "core/database/config_block.h"
#include "core/timer_service.h"

namespace {

// Written by the received-frame handler and call placement, read by the link
// state machine; doubles cannot be atomic portably, so a lock keeps them whole.
std::mutex timing_lock;
double swt_period_ms = 0;
double twan_period_ms = 0;
double twrn_period_ms = 0;
// Widths are in Tw. Entry 31 also stands in for any index past the end of the table.
uint32_t slot_widths[kSlotWidthEntries];
bool call_slot_width_set = false;
uint32_t call_slot_width_tw = 0;
// Drawn by RandomSlotWait and read by AnycallTwan, so the draw must come first or the end time
// belongs to an earlier slot.
uint32_t anycall_slot = 1;
std::atomic<uint32_t> late_frame_flag{0};

// Fills the table during static initialization, so lookups made before ResetSlotWidths find usable
// widths instead of zeros.
struct SlotTableInit {
  SlotTableInit() {
    slot_widths[0] = 17;
    for (int i = 1; i < kSlotWidthEntries; ++i) slot_widths[i] = 11;
  }
} slot_table_init;

double TwToMs(double tw) { return tw * kTw; }

// Takes timing_lock itself. The mutex is not recursive, so a caller that read the slot table must
// release the lock first, hence the small inner blocks below.
void StoreSwt(double tw) {
  std::lock_guard<std::mutex> g(timing_lock);
  swt_period_ms = TwToMs(tw);
}
void StoreTwan(double tw) {
  std::lock_guard<std::mutex> g(timing_lock);
  twan_period_ms = TwToMs(tw);
}
void StoreTwrn(double tw) {
  std::lock_guard<std::mutex> g(timing_lock);
  twrn_period_ms = TwToMs(tw);
}

// The caller must hold timing_lock. With the default widths slot 3 starts at 17 + 11 + 11 = 39 Tw,
// and slot 0 at 0.
uint32_t SlotStartLocked(uint32_t slot) {
  if (slot >= kSlotWidthEntries) slot = kSlotWidthEntries - 1;
  uint32_t start = 0;
  for (uint32_t i = 0; i < slot; ++i) start += slot_widths[i];
  return start;
}

uint32_t SlotWidthLocked(uint32_t slot) { return slot_widths[slot < kSlotWidthEntries ? slot : kSlotWidthEntries - 1]; }

// Name of net member i: the other station of that slot, or this station's own
// address at its own slot; nullptr for a member that is not in the database.
const char* NetMemberName(const NetRecord* net, int i) {
  // The member value is a database index whose meaning depends on the slot: into the own addresses
  // at own_slot_0, into the other addresses elsewhere.
  const int index = static_cast<int>(net->member[i]);
  if (static_cast<uint32_t>(i) == net->own_slot_0) {
    const OwnAddressRecord* own = GetOwnAddressRecord(index);
    return own != nullptr && own->used ? own->name : nullptr;
  }
  const OtherAddressRecord* other = GetOtherAddressRecord(index);
  return other != nullptr && other->used ? other->name : nullptr;
}

// Capping the count keeps loops over the members inside net->member, whatever the record says.
int MemberCount(const NetRecord* net) { return net->member_count < kNetMembers ? net->member_count : kNetMembers; }

bool IsOwn(const char* address) { return FindOwnAddress(address) != nullptr; }

// Drops the fraction: 17 Tw is 2221.33 ms and becomes 2221.
int Truncate(double ms) { return static_cast<int>(ms); }

// The generator changes state with every draw, so draws are serialized. This lock is released
// before timing_lock is taken.
std::mutex random_lock;
std::minstd_rand random_source{std::random_device{}()};

}  // namespace

// ---- Periods ----

int GetTwtPeriod() {
  // Stays 0 when there is no channel record or its usage is not 0, 1 or 2.
  const ChannelRecord* channel = GetChannelRecord(GetCurrentChannel());
  int ms = 0;
  if (channel != nullptr) {
    if (channel->usage == 0 || channel->usage == 1)
      ms = 2352;
    else if (channel->usage == 2)
      ms = 784;
  }
  TracePeriod("TWT", ms);
  return ms;
}

int GetTwrPeriod() {
  const OtherAddressRecord* station = GetCalledStation();
  const int ms = station != nullptr ? static_cast<int>(station->twr) : static_cast<int>(kDefaultTwr);
  TracePeriod("TWR", ms);
  return ms;
}

int GetTwrtPeriod() {
  const OtherAddressRecord* station = GetCalledStation();
  const int ms = station != nullptr ? static_cast<int>(station->twr + station->tt)
                                    : static_cast<int>(kDefaultTwr + kDefaultTt);
  TracePeriod("TWRT", ms);
  return ms;
}

int GetTwaPeriod() {
  const int seconds = GetTwa();
  // Seconds are multiplied by 1000 in an int: 2147483 s still fits, one more would overflow.
  // Larger, zero and negative settings all give the longest wait an int can hold.
  if (seconds <= 0 || seconds > 2147483) return 2147483647;  // never
  return seconds * 1000;
}

// The timer runs to the first linked station's time-out, not to the
// inactivity time from now: traffic with one station keeps no other's link.
void StartTwaTimer() {
  const int ms = GetTwaPeriod();
  TracePeriod("TWA", ms);
  TimerService::StartOneShot(EV_TWA_TIMER, MsUntilFirstLinkTimeOut(static_cast<uint32_t>(ms)));
}

int SwtPeriod() {
  // The trace shows the full slot time. The value returned is shorter by the keying delay, and is
  // 0 when that delay is longer than the slot wait.
  const int ms = Truncate(GetSwtPeriodMs());
  TracePeriod("SWT", ms);
  // The transmission, not the keying, starts on the slot.
  const int wait = ms - GetPttDelay();
  return wait > 0 ? wait : 0;
}

int GetTwanPeriod() {
  const int ms = Truncate(GetTwanPeriodMs());
  TracePeriod("TWAN", ms);
  return ms;
}

int BeginTwanPeriod() {
  // Cleared before the period starts, so that a flag left by the previous period is not taken for
  // this one.
  late_frame_flag = 0;
  return GetTwanPeriod();
}

int GetTwrnPeriod() {
  const int ms = Truncate(GetTwrnPeriodMs());
  TracePeriod("TWRN", ms);
  return ms;
}

void SetLateFrameFlag(uint32_t flag) { late_frame_flag = flag; }
uint32_t GetLateFrameFlag() { return late_frame_flag; }

double GetSwtPeriodMs() {
  std::lock_guard<std::mutex> g(timing_lock);
  return swt_period_ms;
}
double GetTwanPeriodMs() {
  std::lock_guard<std::mutex> g(timing_lock);
  return twan_period_ms;
}
double GetTwrnPeriodMs() {
  std::lock_guard<std::mutex> g(timing_lock);
  return twrn_period_ms;
}

// ---- Called side ----

void NetSlotWait(const NetRecord* net, const char* caller, int lqa, bool aqc) {
  // Without a net the SWT stored earlier stays in force.
  if (net == nullptr) return;
  const uint32_t own_slot = net->own_slot_0 < kNetMembers ? net->own_slot_0 : kNetMembers - 1;
  if (aqc) {
    uint32_t start;
    {
      std::lock_guard<std::mutex> g(timing_lock);
      start = SlotStartLocked(own_slot);
    }
    StoreSwt(start);
    return;
  }
  // A call slot width makes all slots equal, so address lengths no longer matter: at 27 Tw, own
  // slot 2 starts at 54 Tw.
  if (IsCallSlotWidthSet()) {
    StoreSwt(static_cast<double>(GetCallSlotWidthTw()) * own_slot);
    return;
  }
  // Without a fixed width, the wait is the length of a caller-to-caller frame plus one response
  // for each member before this station. A member missing from the database adds nothing.
  int tw = FrameLengthTw(caller, caller, lqa);
  for (uint32_t i = 0; i < own_slot && static_cast<int>(i) < MemberCount(net); ++i) {
    const char* member = NetMemberName(net, static_cast<int>(i));
    if (member != nullptr) tw += FrameLengthTw(caller, member, lqa);
  }
  // Three Tw, one word, are taken off, so the wait ends a word before the summed frames do.
  StoreSwt(tw - 3);
}

void ComputeTwan(const NetRecord* net, const char* caller, int lqa, bool aqc) {
  if (net == nullptr) return;
  const int members = MemberCount(net);
  if (aqc) {
    const uint32_t own_slot = net->own_slot_0 < kNetMembers ? net->own_slot_0 : kNetMembers - 1;
    uint32_t tw;
    {
      std::lock_guard<std::mutex> g(timing_lock);
      tw = SlotStartLocked(own_slot) + SlotWidthLocked(static_cast<uint32_t>(members));
    }
    StoreTwan(tw);
    return;
  }
  if (IsCallSlotWidthSet()) {
    // One slot more than there are members, because slot 0 comes before theirs: 3 members at 27 Tw
    // give 108 Tw.
    StoreTwan(static_cast<double>(GetCallSlotWidthTw()) * (members + 1));
    return;
  }
  // The same sum as in NetSlotWait, but over the whole net and with two words (6 Tw) added instead
  // of one taken off.
  int tw = FrameLengthTw(caller, caller, lqa);
  for (int i = 0; i < members; ++i) {
    const char* member = NetMemberName(net, i);
    if (member != nullptr) tw += FrameLengthTw(caller, member, lqa);
  }
  StoreTwan(tw + 6);
}

void GroupSlotWait(const char* const* to_addresses, int count, const char* caller, int lqa) {
  // Walks back from the last address until it meets one of this station's own. The last station
  // named waits only for the caller-length frame less 3 Tw; if no address is its own, all of them
  // are counted.
  int tw = FrameLengthTw(caller, caller, lqa);
  // The stations named after this one answer first.
  for (int i = count - 1; i >= 0; --i) {
    if (IsOwn(to_addresses[i])) break;
    tw += FrameLengthTw(caller, to_addresses[i], lqa);
  }
  StoreSwt(tw - 3);
}

void GroupTwan(const char* const* to_addresses, int count, const char* caller, int lqa) {
  int tw = FrameLengthTw(caller, caller, lqa);
  for (int i = 0; i < count; ++i) tw += FrameLengthTw(caller, to_addresses[i], lqa);
  StoreTwan(tw + 6);
}

void RandomSlotWait(bool aqc) {
  uint32_t k;
  {
    std::lock_guard<std::mutex> g(random_lock);
    // Gives 1 to 15; slot 0 is never drawn.
    k = static_cast<uint32_t>(random_source() % 15) + 1;
  }
  uint32_t start;
  {
    std::lock_guard<std::mutex> g(timing_lock);
    anycall_slot = k;
    start = SlotStartLocked(k);
  }
  // Outside AQC the slots are a fixed 20 Tw, so k = 15 waits 300 Tw. With the default AQC widths
  // the same draw waits 17 + 14 x 11 = 171 Tw.
  StoreSwt(aqc ? start : 20.0 * k);
}

void AnycallTwan(bool aqc, int lqa) {
  if (!aqc) {
    StoreTwan(lqa ? 406 : 355);
    return;
  }
  uint32_t tw;
  {
    std::lock_guard<std::mutex> g(timing_lock);
    tw = SlotStartLocked(anycall_slot) + SlotWidthLocked(kSlotWidthEntries - 1);
  }
  StoreTwan(tw);
}

void AqcSlotWait(uint32_t slot) {
  uint32_t tw;
  {
    std::lock_guard<std::mutex> g(timing_lock);
    tw = SlotStartLocked(slot);
  }
  StoreSwt(tw);
}

// Gives the end of the slot, where AqcSlotWait gives its start: by default slot 2 runs from 28 to
// 39 Tw. Both reads share one lock, so the table cannot change between them.
void AqcSlotTwan(uint32_t slot) {
  uint32_t tw;
  {
    std::lock_guard<std::mutex> g(timing_lock);
    tw = SlotStartLocked(slot) + SlotWidthLocked(slot);
  }
  StoreTwan(tw);
}

uint32_t AqcSlotStartTw(uint32_t slot) {
  std::lock_guard<std::mutex> g(timing_lock);
  return SlotStartLocked(slot);
}

// ---- Calling side ----

void SetNetTwrn(const NetRecord* net, const char* own_address, int lqa, bool aqc) {
  if (net == nullptr) return;
  const int members = MemberCount(net);
  if (aqc) {
    // Uses the default widths as constants and does not read slot_widths: 3 members give 50 Tw.
    StoreTwrn(11.0 * members + 17);
    return;
  }
  int tw = FrameLengthTw(own_address, own_address, lqa);
  for (int i = 0; i < members; ++i) {
    // This station's own slot still takes up time in the net, so it is counted with own_address
    // and needs no database lookup.
    if (static_cast<uint32_t>(i) == net->own_slot_0) {
      tw += FrameLengthTw(own_address, own_address, lqa);
      continue;
    }
    const char* member = NetMemberName(net, i);
    if (member != nullptr) tw += FrameLengthTw(own_address, member, lqa);
  }
  StoreTwrn(tw);
}

void SetGroupTwrn(const char* const* addresses, int count, const char* own_address, int lqa) {
  if (IsCallSlotWidthSet()) {
    StoreTwrn(static_cast<double>(GetCallSlotWidthTw()) * (count + 1));
    return;
  }
  int tw = FrameLengthTw(own_address, own_address, lqa);
  for (int i = 0; i < count; ++i) tw += FrameLengthTw(own_address, addresses[i], lqa);
  StoreTwrn(tw);
}

// 193 Tw equals 17 + 16 x 11, the default AQC widths of slots 0 to 16. Later changes to the table
// do not alter it.
void SetAnycallTwrn(bool aqc) { StoreTwrn(aqc ? 193 : 340); }

// ---- Slot widths ----

void ResetSlotWidths() {
  std::lock_guard<std::mutex> g(timing_lock);
  slot_widths[0] = 17;
  for (int i = 1; i < kSlotWidthEntries; ++i) slot_widths[i] = 11;
  // Only the flag is cleared. GetCallSlotWidthTw goes on returning the old width, so test
  // IsCallSlotWidthSet before using it.
  call_slot_width_set = false;
}

void SetSlotWidthEntry(uint32_t index, uint32_t width_tw) {
  // Values out of range are dropped silently and the entry keeps its width.
  if (index >= kSlotWidthEntries || width_tw >= 512) return;
  std::lock_guard<std::mutex> g(timing_lock);
  slot_widths[index] = width_tw;
}

uint32_t GetSlotWidthEntry(uint32_t index) {
  std::lock_guard<std::mutex> g(timing_lock);
  return SlotWidthLocked(index);
}

void ClearCallSlotWidth() {
  std::lock_guard<std::mutex> g(timing_lock);
  call_slot_width_set = false;
}

bool IsCallSlotWidthSet() {
  std::lock_guard<std::mutex> g(timing_lock);
  return call_slot_width_set;
}

uint32_t GetCallSlotWidthTw() {
  std::lock_guard<std::mutex> g(timing_lock);
  return call_slot_width_tw;
}

double GetCallSlotWidthMs() { return TwToMs(GetCallSlotWidthTw()); }

void SetGroupSlotWidth(const char* own_address, const char* const* addresses, int count) {
  // Stays 0 for an empty list, leaving the decision to the own address alone.
  int longest = 0;
  for (int i = 0; i < count; ++i) {
    const int words = WordsForText(addresses[i]);
    if (words > longest) longest = words;
  }
  const int own_words = WordsForText(own_address);
  std::lock_guard<std::mutex> g(timing_lock);
  if (own_words < 2 && longest < 2) {
    call_slot_width_set = false;
    return;
  }
  // The width in force is what the code carries, never less than asked.
  const uint32_t code = EncodeSlotWidth(static_cast<uint32_t>(3 * (longest + 2 * own_words) + 5));
  // Example: 2 own words and a longest called address of 1 word ask for 3 x 5 + 5 = 20 Tw. That
  // encodes as 35, which decodes to 27 Tw, the width then used.
  call_slot_width_tw = DecodeSlotWidth(code);
  call_slot_width_set = true;
}

void SetCallSlotWidthFromCode(uint32_t code) {
  std::lock_guard<std::mutex> g(timing_lock);
  call_slot_width_tw = DecodeSlotWidth(code);
  call_slot_width_set = true;
}

// The low seven bits of the base are zero, so a code of up to 127 can be ORed in without touching
// the rest of the word.
uint32_t SlotWidthWord() { return kSlotWidthWordBase | EncodeSlotWidth(GetCallSlotWidthTw()); }

// Bits 5 and 6 choose a step of 1, 9, 1377 or 82656 Tw and the low five bits count steps, rounded
// up. The steps get coarse quickly: 135 Tw gives code 47, exactly 135 Tw, but 136 gives code 65,
// which is 1377 Tw.
uint32_t EncodeSlotWidth(uint32_t n) {
  if (n < 16) return n;
  if (n < 136) return 32 + (n + 8) / 9;
  if (n < 20656) return 64 + (n + 1376) / 1377;
  if (n <= 31u * 82656u) return 96 + (n + 82655) / 82656;
  return 127;
}

uint32_t DecodeSlotWidth(uint32_t code) {
  static const uint32_t kMultiplier[4] = {1, 9, 1377, 82656};
  // Both masks keep the lookup inside the table for any input; bits above the seventh are ignored.
  return (code & 31) * kMultiplier[(code >> 5) & 3];
}
