// Radio operation dispatchers: tuning, the follow-up hooks, scan stepping,
// the per-model tick and model timers, and the split and VFO arrangement for
// scanning and transmitting. Each calls the configured type's row (its
// family's operations); a type without a row does nothing.
//
// Takes: channel records, frequencies in Hz, mode codes. Gives: the model's
// commands queued on the CAT queue, with the waits between them as queue
// pauses (nothing sleeps). Runs on whichever thread calls it.
//
// The mode cache: RadioTuneChannel sends a channel's mode only when it
// differs from the mode it last sent, or when the force-mode flag is set.
// Anything else that may change the radio's mode (a tune from the Radio
// Control panel, the CAT emulation, a new radio type or port) clears it.
#pragma once
#include <cstdint>
#include <mutex>

#include "core/database/ale_database.h"

void RadioTuneChannel(const ChannelRecord* rec);
void RadioTuneChannelNow(const ChannelRecord* rec);
void RadioSetFrequency(uint32_t hz);
void RadioSetMode(uint32_t mode);
void RadioLinkHook();
// After a channel slot was added or stored.
void RadioStoreChannelHook(const ChannelRecord* rec);
// After radio memory channel mode was switched on or off.
void RadioMemoryChannelsChanged(bool on);
// Tunes the next channel of the scan list, while scanning. True when that
// moved the radio: another channel, or this one's frequency or mode changed.
// False when it was not stepped or stays where it was (a scan list of one).
bool RadioScanStep();
void RadioTuneNextChannel();
void RadioTunePreviousChannel();
// EV_RADIO_TX_POLL_TIMER.
void RadioTick();
// The model timers EV_RADIO_CONFIG_TIMER, EV_SKANTI_TIMER and
// EV_SKANTI_TX_POLL_TIMER, for the configured type's handler.
void RadioModelTimer(uint32_t id);

// Split and VFO arrangement.
void RadioTxSplit();
void RadioScanStart();
void RadioScanStop();

// The receive frequency and mode last put on the radio.
uint32_t GetCommandedRxFrequency();
uint32_t GetCommandedRxMode();
// The record that carries a frequency and mode to whole-channel radios. Its
// users (the emulation, the panel, manual keying, the SGC-2000 timers) hold
// WorkChannelLock while they fill, store and send it.
ChannelRecord& WorkChannelRecord();
std::recursive_mutex& WorkChannelLock();
// Fills the work record with the receive and transmit sides and stores it
// as channel 0; the caller holds WorkChannelLock. The two-argument form puts
// hz and mode on both sides.
ChannelRecord& FillWorkChannelRecord(uint32_t rx, uint32_t tx, uint32_t rx_mode, uint32_t tx_mode);
ChannelRecord& FillWorkChannelRecord(uint32_t hz, uint32_t mode);
