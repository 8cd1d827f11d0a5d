// Station tables: the channel table with the current channel and the scan
// order, the own, other and net address books, the linking-protection keys,
// the received-AMD ring and the ambush list. Every change is made under the
// database lock; hooks into other modules (radio, console, front end) run
// after it is released.
#include <atomic>
#include <cstdio>
#include <cstring>

#include "core/ale_utils.h"
#include "core/database/ale_database.h"
#include "core/database/database_internal.h"
#include "core/display/display.h"
#include "core/display/event_lines.h"
#include "core/front_end.h"
#include "radio/radio_dispatch.h"

using database_internal::CopyText;
using database_internal::Db;
using database_internal::FieldLength;
using database_internal::Lock;
using database_internal::NameIs;

namespace {

using Guard = platform::CriticalSectionGuard;

// The record the radio is on (a copy) and the scan position; this run only.
ChannelRecord g_current{};
std::atomic<int> g_current_number{0};
int g_scan_position = 0;

bool ChannelInRange(int n) { return n >= 0 && n <= kMaxChannel; }

uint32_t CurrentGroupBit() {
  const uint32_t g = static_cast<uint32_t>(GetCurrentGroup());
  return g < 32 ? (1u << g) : 0;
}

bool InCurrentGroup(const ChannelRecord& ch) {
  return ch.used == 1 && (ch.groups & CurrentGroupBit()) != 0;
}

// Clears channel n's link quality in every other address.
void ClearChannelLqa(int n) {
  for (auto& o : Db().other) ResetLqaEntry(&o.lqa[n]);
}

// Names stored in the books: 1 to 15 characters.
bool NameFits(const char* name) {
  if (!name || name[0] == '\0') return false;
  return std::strlen(name) < kAddressSize;
}

OtherAddressRecord* FindOtherByName(const char* name) {
  for (auto& o : Db().other)
    if (o.used && NameIs(o.name, sizeof o.name, name)) return &o;
  return nullptr;
}

void FillOtherAddress(OtherAddressRecord& o, int slot, const char* name, uint32_t dynamic,
                      uint32_t twr, uint32_t tt) {
  o.index = static_cast<uint8_t>(slot);
  CopyText(o.name, sizeof o.name, name);
  o.used = 1;
  o.dynamic = dynamic;
  o.heard_age = dynamic ? 0 : kNeverAge;
  o.last_channel = 0;
  o.twr = twr ? twr : kDefaultTwr;
  o.tt = tt ? tt : kDefaultTt;
  ResetLqaTable(o.lqa);
}

int AmbushSlot(const char* name) {
  if (!name || name[0] == '\0') return -1;
  const ConfigBlock& c = Db().config;
  for (int i = 0; i < kAmbushEntries; ++i)
    if (c.ambush_names[i][0] != '\0' && NameIs(c.ambush_names[i], kAmbushNameSize, name)) return i;
  return -1;
}

void MessageBoxf(const char* format, const char* arg) {
  char text[128];
  std::snprintf(text, sizeof text, format, arg);
  GetFrontEnd().MessageBox(text, "");
}

}  // namespace

// ---------------------------------------------------------------------------
// Channel table.

ChannelRecord* GetChannelTable() { return Db().channels; }

ChannelRecord* GetChannelRecord(int n) { return ChannelInRange(n) ? &Db().channels[n] : nullptr; }

ChannelRecord* AddChannelRecord(const ChannelRecord* rec) {
  if (!rec) return nullptr;
  ChannelRecord* slot = nullptr;
  {
    Guard g(Lock());
    const ChannelRecord in = *rec;
    for (int n = 1; n <= kMaxChannel && !slot; ++n)
      if (Db().channels[n].used == 0) slot = &Db().channels[n];
    if (!slot) return nullptr;
    slot->attn = in.attn;
    slot->permission = in.permission;
    slot->own_address = in.own_address;
    slot->antenna = in.antenna;
    slot->power = in.power;
    slot->groups = in.groups;
    slot->rx_mode = in.rx_mode;
    slot->tx_mode = in.tx_mode;
    slot->usage = in.usage;
    slot->lp_key = in.lp_key;
    slot->tx_frequency = in.tx_frequency;
    slot->rx_frequency = in.rx_frequency;
    slot->flags = in.flags;
    slot->associated_channel = in.associated_channel;
    const int n = static_cast<int>(slot - Db().channels);
    slot->number = static_cast<uint8_t>(n);
    slot->used = 1;
    slot->retune = 1;
    slot->sounding_countdown = 0;
    ClearChannelLqa(n);
  }
  RadioStoreChannelHook(slot);
  return slot;
}

bool StoreChannelRecord(const ChannelRecord* rec) {
  if (!rec) return false;
  const int n = rec->number;
  if (!ChannelInRange(n)) return false;
  ChannelRecord* slot = &Db().channels[n];
  {
    Guard g(Lock());
    *slot = ChannelRecord(*rec);
    slot->used = 1;
    slot->retune = 1;
    slot->sounding_countdown = 0;
    if (n == 0) {
      slot->groups = 0xFFFF;
      slot->usage = 0;
    }
  }
  RadioStoreChannelHook(slot);
  Guard g(Lock());
  ClearChannelLqa(n);
  return true;
}

void DeleteChannel(int n) {
  if (!ChannelInRange(n)) return;
  Guard g(Lock());
  Db().channels[n].used = 0;
}

void ClearChannels() {
  Guard g(Lock());
  for (auto& ch : Db().channels) ch.used = 0;
}

void SetChannelOwnAddress(int n, int i) {
  if (!ChannelInRange(n) || i < 0 || i >= kOwnAddressSlots) return;
  Guard g(Lock());
  Db().channels[n].own_address = static_cast<uint32_t>(i);
}

namespace {
uint32_t SetChannelField(int n, uint32_t ChannelRecord::*field, uint32_t v) {
  if (!ChannelInRange(n)) return 0;
  Guard g(Lock());
  ChannelRecord& ch = Db().channels[n];
  if (ch.used != 1) return 0;
  ch.*field = v;
  return v;
}
}  // namespace

uint32_t SetChannelRxMode(int n, uint32_t mode) { return SetChannelField(n, &ChannelRecord::rx_mode, mode); }
uint32_t SetChannelTxMode(int n, uint32_t mode) { return SetChannelField(n, &ChannelRecord::tx_mode, mode); }
uint32_t SetChannelTxFrequency(int n, uint32_t hz) {
  return SetChannelField(n, &ChannelRecord::tx_frequency, hz);
}
uint32_t SetChannelRxFrequency(int n, uint32_t hz) {
  return SetChannelField(n, &ChannelRecord::rx_frequency, hz);
}

void SetChannelLpKey(int n, int k) {
  if (k < 0 || k >= kLpKeySlots) return;
  SetChannelField(n, &ChannelRecord::lp_key, static_cast<uint32_t>(k));
}

void AddChannelGroups(int n, uint32_t bits) {
  if (!ChannelInRange(n)) return;
  Guard g(Lock());
  Db().channels[n].groups |= bits;
}

bool IsChannelInUse(int n) { return ChannelInRange(n) && Db().channels[n].used == 1; }

bool IsChannelInCurrentGroup(int n) { return ChannelInRange(n) && InCurrentGroup(Db().channels[n]); }

bool IsChannelCallable(const ChannelRecord* rec) {
  return rec && (rec->permission & 2) != 0 && InCurrentGroup(*rec);
}

int CountChannelsInCurrentGroup() {
  int count = 0;
  for (int n = 1; n <= kMaxChannel; ++n) count += IsChannelInCurrentGroup(n) ? 1 : 0;
  return count;
}

void SetAllChannelPermission(uint32_t p) {
  Guard g(Lock());
  for (int n = 1; n <= kMaxChannel; ++n) Db().channels[n].permission = p;
}

void SetCurrentGroup(int g) {
  if (g < 0 || g >= kScanGroups) return;
  Guard lock(Lock());
  // Read whole by the scan without the lock.
  std::atomic_ref<uint32_t>(Db().config.current_group).store(static_cast<uint32_t>(g), std::memory_order_relaxed);
}

int GetCurrentGroup() {
  return static_cast<int>(std::atomic_ref<uint32_t>(Db().config.current_group).load(std::memory_order_relaxed));
}

void AddGroupsToChannelRecord(ChannelRecord* rec, uint32_t bits) {
  if (!rec) return;
  Guard g(Lock());
  rec->groups |= bits;
}

void RemoveGroupsFromChannelRecord(ChannelRecord* rec, uint32_t bits) {
  if (!rec) return;
  Guard g(Lock());
  rec->groups &= ~bits;
}

int TestAndClearRetune(int n) {
  if (!ChannelInRange(n)) return 0;
  Guard g(Lock());
  if (Db().channels[n].retune != 1) return 0;
  Db().channels[n].retune = 0;
  return 1;
}

// ---------------------------------------------------------------------------
// Current channel.

void SelectChannel(int n) {
  if (!ChannelInRange(n)) return;
  Guard g(Lock());
  g_current = Db().channels[n];
  g_current.number = static_cast<uint8_t>(n);
  g_current_number.store(n);
}

int GetCurrentChannel() { return g_current_number.load(); }

void CopyCurrentChannelRecord(ChannelRecord* dest) {
  if (!dest) return;
  Guard g(Lock());
  *dest = Db().channels[g_current_number.load()];
}

void SetCurrentRxFrequency(uint32_t hz) {
  Guard g(Lock());
  g_current.rx_frequency = hz;
}

uint32_t GetCurrentRxFrequency() {
  Guard g(Lock());
  return g_current.rx_frequency;
}

void SetCurrentTxFrequency(uint32_t hz) {
  Guard g(Lock());
  g_current.tx_frequency = hz;
}

uint32_t GetCurrentTxFrequency() {
  Guard g(Lock());
  return g_current.tx_frequency;
}

uint32_t GetCurrentRxMode() {
  Guard g(Lock());
  return g_current.rx_mode;
}

uint32_t GetCurrentTxMode() {
  Guard g(Lock());
  return g_current.tx_mode;
}

bool IsCurrentChannelTxAllowed() {
  Guard g(Lock());
  return g_current.permission != 0;
}

void RestartChannelSoundingCountdown() {
  Guard g(Lock());
  Db().channels[g_current_number.load()].sounding_countdown =
      static_cast<int32_t>(Db().config.sounding_period) - 1;
}

// ---------------------------------------------------------------------------
// Scan order.

ChannelRecord* NextScanChannel() {
  Guard g(Lock());
  for (int step = 0; step < kChannelSlots; ++step) {
    g_scan_position = g_scan_position >= kMaxChannel ? 1 : g_scan_position + 1;
    if (IsChannelInCurrentGroup(g_scan_position)) return &Db().channels[g_scan_position];
  }
  return nullptr;
}

ChannelRecord* PreviousScanChannel() {
  Guard g(Lock());
  for (int step = 0; step < kChannelSlots; ++step) {
    g_scan_position = g_scan_position <= 1 ? kMaxChannel : g_scan_position - 1;
    if (IsChannelInCurrentGroup(g_scan_position)) return &Db().channels[g_scan_position];
  }
  return nullptr;
}

ChannelRecord* GetScanChannelRecord() {
  Guard g(Lock());
  return &Db().channels[g_scan_position];
}

int GetScanPosition() {
  Guard g(Lock());
  return g_scan_position;
}

// ---------------------------------------------------------------------------
// Own addresses.

OwnAddressRecord* GetOwnAddressTable() { return Db().own; }

OwnAddressRecord* GetOwnAddressRecord(int i) {
  return i >= 0 && i < kOwnAddressSlots ? &Db().own[i] : nullptr;
}

OwnAddressRecord* FindOwnAddress(const char* name) {
  if (!IsValidAddress(name)) return nullptr;
  for (auto& r : Db().own)
    if (r.used && NameIs(r.name, sizeof r.name, name)) return &r;
  return nullptr;
}

OwnAddressRecord* AddOwnAddress(const OwnAddressRecord* rec) {
  if (!rec) return nullptr;
  char name[kAddressSize];
  CopyText(name, sizeof name, rec->name);
  if (FieldLength(rec->name, sizeof rec->name) >= kAddressSize || name[0] == '\0') return nullptr;
  Guard g(Lock());
  for (auto& r : Db().own)
    if (r.used && NameIs(r.name, sizeof r.name, name)) return &r;
  for (int i = 0; i < kOwnAddressSlots; ++i) {
    OwnAddressRecord& r = Db().own[i];
    if (r.used) continue;
    r.index = static_cast<uint8_t>(i);
    CopyText(r.name, sizeof r.name, name);
    r.used = 1;
    return &r;
  }
  return nullptr;
}

void SetOwnAddressAt(const char* name, int i) {
  if (i < 0 || i >= kOwnAddressSlots || !NameFits(name)) return;
  Guard g(Lock());
  OwnAddressRecord& r = Db().own[i];
  r.index = static_cast<uint8_t>(i);
  CopyText(r.name, sizeof r.name, name);
  r.used = 1;
}

void DeleteOwnAddress(int i) {
  if (i < 0 || i >= kOwnAddressSlots) return;
  Guard g(Lock());
  Db().own[i].used = 0;
}

void ClearOwnAddresses() {
  Guard g(Lock());
  for (auto& r : Db().own) r.used = 0;
}

OwnAddressRecord* SetMyAddress(const char* name) {
  Guard g(Lock());
  OwnAddressRecord* r = FindOwnAddress(name);
  if (!r) return nullptr;
  CopyText(Db().config.self_address, sizeof Db().config.self_address, r->name);
  return r;
}

OwnAddressRecord* GetMyAddressRecord() {
  Guard g(Lock());
  char name[sizeof Db().config.self_address];
  const size_t n = FieldLength(Db().config.self_address, sizeof name);
  if (n >= sizeof name) return nullptr;
  std::memcpy(name, Db().config.self_address, n);
  name[n] = '\0';
  return FindOwnAddress(name);
}

bool IsOwnAddressInUse(int i) {
  if (i < 0) return false;
  Guard g(Lock());
  for (int n = 1; n <= kMaxChannel; ++n) {
    const ChannelRecord& ch = Db().channels[n];
    if (ch.used == 1 && ch.own_address == static_cast<uint32_t>(i)) return true;
  }
  for (const auto& net : Db().nets)
    if (net.used == 1 && net.own_address == i) return true;
  return false;
}

// ---------------------------------------------------------------------------
// Other addresses.

OtherAddressRecord* GetOtherAddressTable() { return Db().other; }

OtherAddressRecord* GetOtherAddressRecord(int i) {
  return i >= 0 && i < kOtherAddressSlots ? &Db().other[i] : nullptr;
}

OtherAddressRecord* FindOtherAddress(const char* name) {
  if (!IsValidAddress(name)) return nullptr;
  return FindOtherByName(name);
}

OtherAddressRecord* AddOtherAddress(const char* name, int dynamic, uint32_t twr, uint32_t tt) {
  if (!NameFits(name)) return nullptr;
  const uint32_t dyn = static_cast<uint32_t>(dynamic);
  Guard g(Lock());
  AleDatabase& db = Db();
  if (OtherAddressRecord* o = FindOtherByName(name)) {
    ResetLqaTable(o->lqa);
    o->dynamic = dyn;
    return o;
  }
  for (int i = 0; i < kOtherAddressSlots; ++i) {
    if (db.other[i].used) continue;
    FillOtherAddress(db.other[i], i, name, dyn, twr, tt);
    return &db.other[i];
  }
  // A full book: the dynamic station heard longest ago makes room. Its heard
  // age and last channel go with it; the new station starts afresh.
  int stalest = -1;
  for (int i = 0; i < kOtherAddressSlots; ++i) {
    const OtherAddressRecord& o = db.other[i];
    if (o.dynamic == 1 && o.heard_age > 0 &&
        (stalest < 0 || o.heard_age > db.other[stalest].heard_age))
      stalest = i;
  }
  if (stalest < 0) return nullptr;
  FillOtherAddress(db.other[stalest], stalest, name, dyn, twr, tt);
  return &db.other[stalest];
}

OtherAddressRecord* AddOtherAddress(const OtherAddressRecord* rec) {
  if (!rec) return nullptr;
  const size_t n = FieldLength(rec->name, sizeof rec->name);
  if (n == 0 || n >= sizeof rec->name) return nullptr;
  char name[kAddressSize];
  std::memcpy(name, rec->name, n);
  name[n] = '\0';
  return AddOtherAddress(name, static_cast<int>(rec->dynamic), rec->twr, rec->tt);
}

void DeleteOtherAddress(int i) {
  if (i < 0 || i >= kOtherAddressSlots) return;
  Guard g(Lock());
  Db().other[i].used = 0;
}

void ResetDynamicOtherAddresses() {
  Guard g(Lock());
  for (auto& o : Db().other)
    if (o.dynamic == 1) o.used = 0;
}

void SetAllOtherAddressTwr(uint32_t ms) {
  Guard g(Lock());
  for (auto& o : Db().other) o.twr = ms;
}

bool IsOtherAddressInUse(int i) {
  if (i < 0) return false;
  Guard g(Lock());
  for (const auto& net : Db().nets) {
    if (net.used != 1) continue;
    const int count = net.member_count < kNetMembers ? net.member_count : kNetMembers;
    for (int k = 0; k < count; ++k)
      if (net.member[k] == static_cast<uint32_t>(i) && static_cast<uint32_t>(k) != net.own_slot_0)
        return true;
  }
  return false;
}

LqaEntry* FindLqaEntry(const char* name, int channel) {
  if (!ChannelInRange(channel)) return nullptr;
  OtherAddressRecord* o = FindOtherAddress(name);
  return o ? &o->lqa[channel] : nullptr;
}

// ---------------------------------------------------------------------------
// Nets.

NetRecord* GetNetTable() { return Db().nets; }

NetRecord* GetNetRecord(int i) { return i >= 0 && i < kNetSlots ? &Db().nets[i] : nullptr; }

NetRecord* FindNet(const char* name) {
  if (!IsValidAddress(name)) return nullptr;
  for (auto& net : Db().nets)
    if (net.used && NameIs(net.name, sizeof net.name, name)) return &net;
  return nullptr;
}

NetRecord* FindNetByPrefix(const char* text) {
  if (!text) return nullptr;
  size_t n = std::strlen(text);
  if (n > 3) n = 3;
  for (auto& net : Db().nets)
    if (net.used && FieldLength(net.name, sizeof net.name) >= n && std::memcmp(net.name, text, n) == 0)
      return &net;
  return nullptr;
}

NetRecord* StoreNet(const NetRecord* rec) {
  if (!rec) return nullptr;
  Guard g(Lock());
  const NetRecord in = *rec;
  const size_t len = FieldLength(in.name, sizeof in.name);
  char name[kAddressSize];
  const size_t n = len < sizeof name ? len : sizeof name - 1;
  std::memcpy(name, in.name, n);
  name[n] = '\0';
  NetRecord* slot = nullptr;
  for (auto& net : Db().nets)
    if (net.used && NameIs(net.name, sizeof net.name, name)) slot = &net;
  for (int i = 0; i < kNetSlots && !slot; ++i)
    if (!Db().nets[i].used) slot = &Db().nets[i];
  if (!slot) return nullptr;
  const uint8_t index = static_cast<uint8_t>(slot - Db().nets);
  *slot = in;
  CopyText(slot->name, sizeof slot->name, name);
  slot->index = index;
  slot->used = 1;
  return slot;
}

void ReplaceNetRecord(const NetRecord* rec) {
  if (!rec || rec->index >= kNetSlots) return;
  Guard g(Lock());
  Db().nets[rec->index] = NetRecord(*rec);
}

void DeleteNet(int i) {
  if (i < 0 || i >= kNetSlots) return;
  Guard g(Lock());
  Db().nets[i].used = 0;
}

void ClearNets() {
  Guard g(Lock());
  for (auto& net : Db().nets) net.used = 0;
}

int DefineNet(const char* const* names, int count) {
  if (!names || count < 1 || !names[0] || names[0][0] == '\0') {
    GetFrontEnd().MessageBox("Missing NET Address", "");
    return 0;
  }
  const char* net_name = names[0];
  if (!IsValidAddress(net_name) || FindOwnAddress(net_name) || FindOtherAddress(net_name) ||
      FindNet(net_name)) {
    DisplayPrintf("* INVALID NET ADDRESS %s\n", EscapeControls(net_name).c_str());
    return 0;
  }
  NetRecord net{};
  CopyText(net.name, sizeof net.name, net_name);
  bool have_own = false;
  int stored = 0;
  const int last = count - 1 < kNetMembers ? count - 1 : kNetMembers;
  for (int k = 1; k <= last; ++k) {
    const char* member = names[k];
    // A name that cannot be an address, or that finds no room in a full
    // book, is left out and the members after it close up.
    if (!IsValidAddress(member)) continue;
    if (const OwnAddressRecord* own = FindOwnAddress(member)) {
      if (have_own) {
        MessageBoxf("Only One OWN Address Allowed %s", member);
        return 0;
      }
      have_own = true;
      net.own_address = own->index;
      net.member[stored] = own->index;
      net.own_slot_0 = static_cast<uint32_t>(stored);
      net.own_slot_1 = static_cast<uint32_t>(stored + 1);
      ++stored;
      continue;
    }
    const OtherAddressRecord* other = FindOtherAddress(member);
    if (other && other->dynamic) other = AddOtherAddress(member, 0, other->twr, other->tt);
    if (!other) other = AddOtherAddress(member, 0, kDefaultTwr, kDefaultTt);
    if (!other) continue;
    net.member[stored++] = static_cast<uint32_t>(other - Db().other);
  }
  if (!have_own) {
    GetFrontEnd().MessageBox("Missing OWN Address", "");
    return 0;
  }
  net.member_count = static_cast<uint8_t>(stored);
  if (!StoreNet(&net)) {
    MessageBoxf("Net Table Full %s", net_name);
    return 0;
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Linking-protection keys.

LpKeyRecord* GetLpKeyTable() { return Db().lp_keys; }

LpKeyRecord* GetLpKeyRecord(int i) { return i >= 0 && i < kLpKeySlots ? &Db().lp_keys[i] : nullptr; }

void SetLpKey(int i, uint64_t key56, uint32_t levels) {
  if (i < 0 || i >= kLpKeySlots) return;
  Guard g(Lock());
  LpKeyRecord& k = Db().lp_keys[i];
  k.key_high = static_cast<uint32_t>((key56 >> 32) & 0xFFFFFF);
  k.key_low = static_cast<uint32_t>(key56 & 0xFFFFFFFF);
  k.levels = levels;
  k.valid = 1;
}

void ClearLpKey(int i) {
  if (i < 0 || i >= kLpKeySlots) return;
  Guard g(Lock());
  Db().lp_keys[i].valid = 0;
}

// ---------------------------------------------------------------------------
// Received AMD ring.

AmdRecord* GetAmdStore() { return Db().amds; }

// A ring index from a damaged or foreign file is brought back into the ring.
int GetAmdRingIndex() { return static_cast<int>(Db().amd_ring_index % kAmdSlots); }

void StoreAmd(const AmdRecord* rec) {
  if (!rec) return;
  Guard g(Lock());
  const AmdRecord in = *rec;
  const uint32_t index = Db().amd_ring_index % kAmdSlots;
  AmdRecord& slot = Db().amds[index];
  slot.used = 1;
  std::memcpy(slot.time, in.time, sizeof slot.time);
  std::memcpy(slot.time_spare, in.time_spare, sizeof slot.time_spare);
  slot.crc_status = 0;
  char sender[kAddressSize];
  const size_t n = FieldLength(in.sender, sizeof in.sender);
  const size_t keep = n < sizeof sender ? n : sizeof sender - 1;
  std::memcpy(sender, in.sender, keep);
  sender[keep] = '\0';
  CopyText(slot.sender, sizeof slot.sender, sender);
  std::memcpy(slot.text, in.text, sizeof slot.text);
  slot.pad_155 = 0;
  slot.channel = in.channel;
  Db().amd_ring_index = (index + 1) % kAmdSlots;
}

void ListAmds() {
  ClearConsole();
  int shown = 0;
  for (int i = 0; i < kAmdSlots; ++i) {
    AmdRecord copy;
    {
      Guard g(Lock());
      copy = Db().amds[i];
    }
    if (!copy.used) continue;
    ShowReceivedAmd(&copy);
    ++shown;
  }
  if (!shown) DisplayPrintf(" NO AMD HAS BEEN RECEIVED\n");
}

void ClearAmds() {
  Guard g(Lock());
  for (auto& a : Db().amds) a.used = 0;
  Db().amd_ring_index = 0;
}

// ---------------------------------------------------------------------------
// Ambush list.

int AddAmbushAddress(const char* name) {
  if (!name || name[0] == '\0') return 0;
  char stored[kAmbushNameSize];
  CopyText(stored, kAddressSize, name);  // its first 15 characters
  Guard g(Lock());
  if (AmbushSlot(stored) >= 0) return 0;
  ConfigBlock& c = Db().config;
  for (int i = 0; i < kAmbushEntries; ++i) {
    if (c.ambush_names[i][0] != '\0') continue;
    CopyText(c.ambush_names[i], kAmbushNameSize, stored);
    c.ambush_flags[i] = 0;
    CopyText(c.ambush_texts[i], kAmbushTextSize, "");
    return 1;
  }
  return 0;
}

int DeleteAmbushAddress(const char* name) {
  Guard g(Lock());
  const int i = AmbushSlot(name);
  if (i < 0) return 0;
  ConfigBlock& c = Db().config;
  CopyText(c.ambush_names[i], kAmbushNameSize, "");
  CopyText(c.ambush_texts[i], kAmbushTextSize, "");
  c.ambush_flags[i] = 0;
  return 1;
}

int IsAmbushAddress(const char* name) {
  Guard g(Lock());
  return AmbushSlot(name) >= 0 ? 1 : 0;
}

const char* GetAmbushText(const char* name) {
  Guard g(Lock());
  const int i = AmbushSlot(name);
  thread_local char text[kAmbushTextSize];
  if (i < 0) {
    text[0] = '\0';
  } else {
    std::memcpy(text, Db().config.ambush_texts[i], kAmbushTextSize);
    text[kAmbushTextSize - 1] = '\0';
  }
  return text;
}

int SetAmbushText(const char* name, const char* text) {
  Guard g(Lock());
  const int i = AmbushSlot(name);
  if (i < 0) return 0;
  CopyText(Db().config.ambush_texts[i], kAmbushTextSize, text);
  return 1;
}

uint32_t GetAmbushFlag(const char* name) {
  Guard g(Lock());
  const int i = AmbushSlot(name);
  return i < 0 ? 0 : Db().config.ambush_flags[i];
}

int SetAmbushFlag(const char* name, uint32_t v) {
  Guard g(Lock());
  const int i = AmbushSlot(name);
  if (i < 0) return 0;
  Db().config.ambush_flags[i] = v;
  return 1;
}

bool IsAmbushActive(const char* address) {
  if (!address || address[0] == '\0') return false;
  return Db().config.ambush_enabled == 1 && IsAmbushAddress(address) == 1;
}
