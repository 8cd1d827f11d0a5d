// Tuning, hooks, scan stepping, ticks and the split arrangement. See
// radio_dispatch.h.
#include "radio/radio_dispatch.h"

#include "core/event_ids.h"
#include "core/database/config_block.h"
#include "dsp/sound/mixer.h"
#include "radio/at200pc_tuner.h"
#include "radio/cat_transport.h"
#include "radio/radio_models.h"
#include "radio/radio_ops.h"
#include "radio/radio_state.h"

namespace {

// The configured type's row, when its family is written.
const RadioModel* Row() { return ConfiguredDriverRow(); }

}  // namespace

ChannelRecord& WorkChannelRecord() {
  static ChannelRecord rec{};
  return rec;
}

std::recursive_mutex& WorkChannelLock() {
  static std::recursive_mutex lock;
  return lock;
}

// The whole-channel path of the emulation and of manual keying: the work
// record carries the new pair and becomes channel 0.
ChannelRecord& FillWorkChannelRecord(uint32_t rx, uint32_t tx, uint32_t rx_mode, uint32_t tx_mode) {
  ChannelRecord& w = WorkChannelRecord();
  w.rx_mode = rx_mode;
  w.tx_mode = tx_mode;
  w.rx_frequency = rx;
  w.tx_frequency = tx;
  StoreChannelRecord(&w);
  return w;
}

ChannelRecord& FillWorkChannelRecord(uint32_t hz, uint32_t mode) { return FillWorkChannelRecord(hz, hz, mode, mode); }

uint32_t GetCommandedRxFrequency() { return RadioState().commanded_rx_frequency.load(); }
uint32_t GetCommandedRxMode() { return RadioState().commanded_rx_mode.load(); }

void RadioTuneChannel(const ChannelRecord* where) {
  if (where == nullptr) return;
  // A copy: the slot may be edited on another thread meanwhile.
  const ChannelRecord rec = *where;
  RadioState().commanded_rx_frequency.store(rec.rx_frequency);
  RadioState().commanded_rx_mode.store(rec.rx_mode);
  SelectChannel(rec.number);
  int txal = GetTxAudioLevel();
  SetSpeakerLevel(txal != 0 ? txal : static_cast<int32_t>(rec.power));
  if (const RadioModel* row = Row()) {
    if (row->ops->tune != nullptr && row->gap != TuneGap::kPanelOnly) {
      row->ops->tune(*row, rec, where);
    }
  }
  ClearForceModeOnTune();
}

void RadioTuneChannelNow(const ChannelRecord* where) {
  if (where == nullptr) return;
  const ChannelRecord rec = *where;
  SelectChannel(rec.number);
  StoreChannelRecord(&rec);
  RadioState().commanded_rx_frequency.store(rec.rx_frequency);
  RadioState().commanded_rx_mode.store(rec.rx_mode);
  // The panel sets the mode directly (for some models the transmit mode):
  // the next ALE tune must send its own.
  ClearModeCache();
  if (const RadioModel* row = Row()) {
    if (row->ops->tune_now != nullptr) row->ops->tune_now(*row, rec);
  }
  ClearForceModeOnTune();
}

void RadioSetFrequency(uint32_t f) {
  RadioState().commanded_rx_frequency.store(f);
  if (const RadioModel* row = Row()) {
    if (row->ops->set_frequency != nullptr) row->ops->set_frequency(*row, f);
  }
}

void RadioSetMode(uint32_t m) {
  RadioState().commanded_rx_mode.store(m);
  // The emulation changes the radio's mode behind the tuning's back.
  ClearModeCache();
  if (const RadioModel* row = Row()) {
    if (row->ops->set_mode != nullptr) row->ops->set_mode(*row, m);
  }
}

void RadioLinkHook() {
  TunerOnChannelChange();
  if (const RadioModel* row = Row()) {
    if (row->ops->link_hook != nullptr) row->ops->link_hook(*row);
  }
}

void RadioStoreChannelHook(const ChannelRecord* rec) {
  if (rec == nullptr) return;
  if (const RadioModel* row = Row()) {
    if (row->ops->store_channel != nullptr) row->ops->store_channel(*row, *rec);
  }
}

void RadioMemoryChannelsChanged(bool on) {
  if (const RadioModel* row = Row()) {
    if (row->ops->memory_channels != nullptr) row->ops->memory_channels(*row, on);
  }
}

bool RadioScanStep() {
  if (!IsScanningActive()) return false;
  ChannelRecord* rec = NextScanChannel();
  if (rec == nullptr) return false;
  const ChannelRecord next = *rec;
  // A channel number names its own address and permission too: only the
  // same slot on the same frequency and mode is the channel it was on.
  const bool moves = next.number != GetCurrentChannel() || next.rx_frequency != GetCommandedRxFrequency() ||
                     next.rx_mode != GetCommandedRxMode();
  // Sent even when it stays: the slot's record is taken afresh, and a radio
  // turned off the channel by hand comes back to it.
  RadioTuneChannel(rec);
  // A frame begun while the command was on its way was heard on the channel
  // left; staying, what is being heard is this channel's.
  if (moves) RadioStartTimer(EV_RADIO_SCAN_COMMAND_SENT, 20);
  return moves;
}

void RadioTuneNextChannel() {
  if (ChannelRecord* rec = NextScanChannel()) RadioTuneChannel(rec);
}

void RadioTunePreviousChannel() {
  if (ChannelRecord* rec = PreviousScanChannel()) RadioTuneChannel(rec);
}

void RadioTick() {
  if (const RadioModel* row = Row()) {
    if (row->ops->tick != nullptr) row->ops->tick(*row);
  }
}

void RadioModelTimer(uint32_t id) {
  if (const RadioModel* row = Row()) {
    if (row->ops->on_timer != nullptr) row->ops->on_timer(*row, id);
  }
}

// ---------------------------------------------------------------------------
// Split and VFO arrangement

void RadioTxSplit() {
  const uint32_t tx = GetCurrentTxFrequency();
  const uint32_t tm = GetCurrentTxMode();
  const bool changed = tx != RadioState().last_tx_frequency.load();
  const ChannelRecord* scan = GetScanChannelRecord();
  const uint32_t scan_tm = scan ? scan->tx_mode : tm;
  const uint32_t commanded = RadioState().commanded_rx_frequency.load();
  if (const RadioModel* row = Row()) {
    if (row->ops->tx_split != nullptr) {
      row->ops->tx_split(*row, TxSplitArgs{tx, tm, changed, scan_tm, commanded});
    }
  }
  RadioState().last_tx_frequency.store(tx);
}

void RadioScanStart() {
  if (const RadioModel* row = Row()) {
    if (row->ops->scan_start != nullptr) row->ops->scan_start(*row);
  }
}

void RadioScanStop() {
  if (const RadioModel* row = Row()) {
    if (row->ops->scan_stop != nullptr) row->ops->scan_stop(*row);
  }
}

bool RadioModeCacheHolds(const ChannelRecord& rec) {
  RadioControlState& s = RadioState();
  return s.mode_cache_valid.load() && s.mode_cache_rx_mode.load() == rec.rx_mode &&
         !IsForceModeOnTune();
}

// Only the modes are kept: the cache compares what was sent, never the slot
// it came from, which the operator may have edited since.
void RadioModeCacheSent(const ChannelRecord& rec, const ChannelRecord*) {
  RadioControlState& s = RadioState();
  s.mode_cache_rx_mode.store(rec.rx_mode);
  s.mode_cache_tx_mode.store(rec.tx_mode);
  s.mode_cache_valid.store(true);
}
