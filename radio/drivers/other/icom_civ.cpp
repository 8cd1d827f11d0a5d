// The Icom CI-V and WJ CSMA drivers. See icom_civ.h.
#include "radio/drivers/other/icom_civ.h"

#include "core/database/config_block.h"
#include "radio/radio_models.h"
#include "radio/radio_ops.h"
#include "radio/cat_transport.h"
#include "radio/drivers/driver_helpers.h"

namespace {

constexpr uint8_t kWjAddress = 0x10;
constexpr uint8_t kWjController = 0xF1;

// One CI-V transaction to the radio of row r.
void Send(const RadioModel& r, uint8_t cmd, std::initializer_list<uint8_t> data) {
  driver::SendCivCommand(CivAddressOf(r), driver::kCivController, cmd, data);
}

void SendWj(uint8_t cmd, std::initializer_list<uint8_t> data) {
  driver::SendCivCommand(kWjAddress, kWjController, cmd, data);
}

}  // namespace

const RadioModel& CivRowOf(int32_t radio_type) {
  // The IC706's quirks for a type without a row.
  static const RadioModel kDefault{.type = kRadioIc706, .civ_address = 0x48};
  const RadioModel* row = FindRadioModel(radio_type == kConfiguredRadio ? GetRadioType() : radio_type);
  return row != nullptr ? *row : kDefault;
}

uint8_t CivAddressOf(const RadioModel& row) {
  // IC706 and every type without an address of its own
  return row.civ_address != 0 ? row.civ_address : 0x48;
}

uint8_t CivAddressForRadio(int32_t radio_type) { return CivAddressOf(CivRowOf(radio_type)); }

void CivToBcd(uint32_t hz, uint8_t* out5) { driver::PutBcdLsbFirst(out5, hz, 5); }

uint8_t CivModeByte(uint32_t mode) {
  switch (mode) {
    case 1: case 22: return 0x01;
    case 2: return 0x03;
    case 3: return 0x05;
    case 4: return 0x06;
    case 5: return 0x02;
    case 6: case 7: return 0x04;
    case 10: return 0x08;
    case 23: return 0x12;
    case 24: return 0x13;
    default: return 0x00;  // LSB, LSB-D, CW-R, TUNE and the rest
  }
}

void CivSetFrequency(uint32_t hz, const RadioModel& r) {
  uint8_t data[5];
  CivToBcd(hz, data);
  driver::SendCivCommand(CivAddressOf(r), driver::kCivController, 0x05, data, r.frequency_bytes);
}

void CivSetMode(uint32_t mode, const RadioModel& r) {
  Send(r, 0x06, {CivModeByte(mode)});
  // The data-mode models leave a data mode only by their own command, which
  // this builder never sends.
  if (mode != 21 && mode != 22) return;
  switch (r.data_mode) {
    case CivDataMode::kShort: CivDataModeOn(r); break;
    case CivDataMode::kLong: CivDataModeOnLong(r); break;
    case CivDataMode::kNone: break;
  }
}

void CivDataModeOn(const RadioModel& r) { Send(r, 0x1A, {r.data_mode_sub, 0x01}); }
void CivDataModeOff(const RadioModel& r) { Send(r, 0x1A, {r.data_mode_sub, 0x00}); }
void CivDataModeOnLong(const RadioModel& r) { Send(r, 0x1A, {r.data_mode_sub, 0x01, 0x01}); }
void CivDataModeOffLong(const RadioModel& r) { Send(r, 0x1A, {r.data_mode_sub, 0x00, 0x00}); }
void CivSelectVfo(int32_t vfo, const RadioModel& r) {
  Send(r, 0x07, {static_cast<uint8_t>(vfo == 1 ? 0x01 : 0x00)});
}
void CivSelectMainSub(int32_t vfo, const RadioModel& r) {
  Send(r, 0x07, {static_cast<uint8_t>(vfo == 1 ? 0xD1 : 0xD0)});
}
void CivSendVfoA0(const RadioModel& r) { Send(r, 0x07, {0xA0}); }
void CivSplitOn(const RadioModel& r) { Send(r, 0x0F, {0x01}); }
void CivSplitOff(const RadioModel& r) { Send(r, 0x0F, {0x00}); }
void CivPttOn(const RadioModel& r) { Send(r, 0x1C, {0x00, 0x01}); }
void CivPttOff(const RadioModel& r) { Send(r, 0x1C, {0x00, 0x00}); }
void CivTenTecPttOn(const RadioModel& r) { Send(r, 0x16, {0x00, 0x01}); }
void CivTenTecPttOff(const RadioModel& r) { Send(r, 0x16, {0x00, 0x02}); }
void CivSetVolume(int32_t level, const RadioModel& r) {
  uint32_t v = static_cast<uint32_t>(level);
  Send(r, 0x14, {0x01, static_cast<uint8_t>(v / 100), driver::ToBcdByte(v % 100)});
}

// The same, for a type number: its row is looked up once.
void CivSetFrequency(uint32_t hz, int32_t radio_type) { CivSetFrequency(hz, CivRowOf(radio_type)); }
void CivSetMode(uint32_t mode, int32_t radio_type) { CivSetMode(mode, CivRowOf(radio_type)); }
void CivDataModeOn(int32_t radio_type) { CivDataModeOn(CivRowOf(radio_type)); }
void CivDataModeOff(int32_t radio_type) { CivDataModeOff(CivRowOf(radio_type)); }
void CivDataModeOnLong(int32_t radio_type) { CivDataModeOnLong(CivRowOf(radio_type)); }
void CivDataModeOffLong(int32_t radio_type) { CivDataModeOffLong(CivRowOf(radio_type)); }
void CivSelectVfo(int32_t vfo, int32_t radio_type) { CivSelectVfo(vfo, CivRowOf(radio_type)); }
void CivSelectMainSub(int32_t vfo, int32_t radio_type) { CivSelectMainSub(vfo, CivRowOf(radio_type)); }
void CivSendVfoA0(int32_t radio_type) { CivSendVfoA0(CivRowOf(radio_type)); }
void CivSplitOn(int32_t radio_type) { CivSplitOn(CivRowOf(radio_type)); }
void CivSplitOff(int32_t radio_type) { CivSplitOff(CivRowOf(radio_type)); }
void CivPttOn(int32_t radio_type) { CivPttOn(CivRowOf(radio_type)); }
void CivPttOff(int32_t radio_type) { CivPttOff(CivRowOf(radio_type)); }
void CivTenTecPttOn(int32_t radio_type) { CivTenTecPttOn(CivRowOf(radio_type)); }
void CivTenTecPttOff(int32_t radio_type) { CivTenTecPttOff(CivRowOf(radio_type)); }
void CivSetVolume(int32_t level, int32_t radio_type) { CivSetVolume(level, CivRowOf(radio_type)); }

void CivInit() {}

void CivParseReply(const uint8_t* line, int length) { driver::AdvanceOnCivReply(line, length); }

void CivSend03(int32_t radio_type) { Send(CivRowOf(radio_type), 0x03, {}); }
void CivSend04(int32_t radio_type) { Send(CivRowOf(radio_type), 0x04, {}); }
void CivSend07(int32_t radio_type) { Send(CivRowOf(radio_type), 0x07, {}); }
void CivSend07B1(int32_t radio_type) { Send(CivRowOf(radio_type), 0x07, {0xB1}); }
void CivSend07C0(int32_t radio_type) { Send(CivRowOf(radio_type), 0x07, {0xC0}); }
void CivSend07C1(int32_t radio_type) { Send(CivRowOf(radio_type), 0x07, {0xC1}); }

void CivSelectMemory(int32_t channel, int32_t radio_type) {
  Send(CivRowOf(radio_type), 0x08, {driver::ToBcdByte(static_cast<uint32_t>(channel))});
}

void CivSend09(int32_t radio_type) { Send(CivRowOf(radio_type), 0x09, {}); }
void CivSend1100(int32_t radio_type) { Send(CivRowOf(radio_type), 0x11, {0x00}); }
void CivSend1112(int32_t radio_type) { Send(CivRowOf(radio_type), 0x11, {0x12}); }
void CivSend12(int32_t sub, int32_t radio_type) {
  Send(CivRowOf(radio_type), 0x12, {static_cast<uint8_t>(sub)});
}
void CivSend1602(int32_t on, int32_t radio_type) {
  Send(CivRowOf(radio_type), 0x16, {0x02, static_cast<uint8_t>(on ? 0x01 : 0x00)});
}
void CivSend1612(int32_t value, int32_t radio_type) {
  Send(CivRowOf(radio_type), 0x16, {0x12, static_cast<uint8_t>(value)});
}
void CivSend162200(int32_t radio_type) { Send(CivRowOf(radio_type), 0x16, {0x22, 0x00}); }
void CivSend16Switch(uint8_t sub, int32_t on, int32_t radio_type) {
  Send(CivRowOf(radio_type), 0x16, {sub, static_cast<uint8_t>(on ? 0x01 : 0x00)});
}
void CivSend1A07(int32_t value, int32_t radio_type) {
  Send(CivRowOf(radio_type), 0x1A, {0x07, static_cast<uint8_t>(value)});
}
void CivSend1C01(int32_t value, int32_t radio_type) {
  Send(CivRowOf(radio_type), 0x1C, {0x01, static_cast<uint8_t>(value)});
}

void CivStoreMemory(const ChannelRecord* rec, int32_t radio_type) {
  if (rec == nullptr) return;
  const RadioModel& r = CivRowOf(radio_type);
  CivSelectMemory(rec->number, r.type);
  CivSetFrequency(rec->rx_frequency, r);
  CivSetMode(rec->rx_mode, r);
  CivSend09(r.type);
}

void CivEmulationOk() {
  static const uint8_t kOk[] = {0xFE, 0xFE, 0xE0, 0x66, 0xFB, 0xFD};
  QueueEmulationBytes(kOk, sizeof kOk);
  EmulationQueueAdvance();
}

void CivEmulationNg() {
  static const uint8_t kNg[] = {0xFE, 0xFE, 0xE0, 0x66, 0xFA, 0xFD};
  QueueEmulationBytes(kNg, sizeof kNg);
  EmulationQueueAdvance();
}

void CivEmulationFc() {
  static const uint8_t kFc[] = {0xFC, 0xFC, 0xFC, 0xFC, 0xFC};
  QueueEmulationBytes(kFc, sizeof kFc);
  EmulationQueueAdvance();
}

// ---- WJ CSMA ----

void WjCsmaToBcd(uint32_t hz, uint8_t* out5) { driver::PutBcdLsbFirst(out5, hz, 5); }

void WjCsmaSetFrequency(uint32_t hz) {
  uint8_t data[5];
  WjCsmaToBcd(hz, data);
  driver::SendCivCommand(kWjAddress, kWjController, 0x00, data, 5);
}

void WjCsmaSetMode(uint32_t mode) {
  uint8_t m = 0x00;
  uint8_t filter = 0x03;
  switch (mode) {
    case 1: m = 0x01; filter = 0x03; break;
    case 2: m = 0x03; filter = 0x02; break;
    case 3: m = 0x05; filter = 0x04; break;
    case 4: m = 0x05; filter = 0x05; break;
    case 5: m = 0x02; filter = 0x04; break;
    case 11: m = 0x03; filter = 0x01; break;
    case 15: m = 0x06; filter = 0x03; break;
    default: break;  // LSB and every code without a row
  }
  SendWj(0x01, {m, filter});
}

void WjCsmaRemoteOn() { SendWj(0x37, {0x01}); }
void WjCsmaRemoteOff() { SendWj(0x37, {0x00}); }
void WjCsmaInit() {}
void WjCsmaParseReply(const uint8_t* line, int length) { driver::AdvanceOnCivReply(line, length); }
void WjCsmaSend03() { SendWj(0x03, {}); }
void WjCsmaSend31(int32_t value) { SendWj(0x31, {static_cast<uint8_t>(value)}); }
void WjCsmaSend39(int32_t value) { SendWj(0x39, {static_cast<uint8_t>(value)}); }

// ---- The CI-V family's operations ----

namespace {

using Row = RadioModel;

// Waits between commands are queue entries: nothing sleeps on the caller.
void Pause(uint32_t ms) { QueueCatPause(ms); }
bool Has(const Row& r, uint32_t flag) { return (r.flags & flag) != 0; }

void Tune(const Row& r, const ChannelRecord& rec, const ChannelRecord* where) {
  CivSetFrequency(rec.rx_frequency, r);
  // These radios need the mode twice on a first tune; the second is cached.
  if (Has(r, kCivModeTwice)) CivSetMode(rec.rx_mode, r);
  RadioModeUnlessCached(rec, where, [&] { CivSetMode(rec.rx_mode, r); });
}

void TuneNow(const Row& r, const ChannelRecord& rec) {
  if (Has(r, kCivPanelModeFirst)) {
    CivSetMode(rec.rx_mode, r);
    CivSetFrequency(rec.rx_frequency, r);
    return;
  }
  CivSetFrequency(rec.rx_frequency, r);
  CivSetMode(rec.rx_mode, r);
}

void EmulatedFrequency(const Row& r, uint32_t hz) {
  if (Has(r, kCivEmulated)) CivSetFrequency(hz, r);
}

void EmulatedMode(const Row& r, uint32_t mode) {
  if (Has(r, kCivEmulated)) CivSetMode(mode, r);
}

// Loads the other VFO (picked by select: 1 there, 0 back) with the transmit
// frequency and mode, the row's pause between the steps.
void LoadOtherVfo(void (*select)(int32_t, const Row&), const Row& r, const TxSplitArgs& a) {
  const uint32_t ms = r.split_pause_ms;
  select(1, r); Pause(ms);
  CivSetFrequency(a.tx_frequency, r); Pause(ms);
  CivSetMode(a.tx_mode, r); Pause(ms);
  select(0, r); Pause(100);
}

void TxSplit(const Row& r, const TxSplitArgs& a) {
  if (!a.changed) return;
  switch (r.split) {
    case CivSplit::kVfoA0: CivSendVfoA0(r); Pause(100); break;
    case CivSplit::kSelectVfo: LoadOtherVfo(CivSelectVfo, r, a); break;
    case CivSplit::kMainSub: LoadOtherVfo(CivSelectMainSub, r, a); break;
    case CivSplit::kNone: break;
  }
}

uint32_t ScanTxMode() {
  const ChannelRecord* rec = GetScanChannelRecord();
  return rec ? rec->tx_mode : GetCurrentTxMode();
}

void PttOn(const Row& r, bool manual) {
  switch (r.keying) {
    case CivKeying::kDataSwitched:
      if (manual) {
        // A manual transmission is voice: the radio leaves its data mode.
        const uint32_t tm = ScanTxMode();
        if (tm == 22) CivSetMode(1, r);
        if (tm == 21) CivSetMode(0, r);
      }
      CivPttOn(r);
      return;
    case CivKeying::kPtt: CivPttOn(r); return;
    case CivKeying::kTenTec: CivTenTecPttOn(r); return;
    case CivKeying::kNone: return;
  }
}

void PttOff(const Row& r, bool manual) {
  switch (r.keying) {
    case CivKeying::kDataSwitched: {
      CivPttOff(r);
      const uint32_t tm = ScanTxMode();
      if (manual && (tm == 22 || tm == 21)) CivSetMode(tm, r);
      return;
    }
    case CivKeying::kPtt: CivPttOff(r); return;
    case CivKeying::kTenTec: CivTenTecPttOff(r); return;
    case CivKeying::kNone: return;
  }
}

void Volume(const Row& r, int32_t level) {
  if (Has(r, kCivVolume)) CivSetVolume(level, r);
}

MuteResult Mute(const Row& r, bool mute, bool) {
  if (!Has(r, kCivLevelMute)) return MuteResult::kLines;
  CivSetVolume(mute ? GetMutedAudioLevel() : GetUnmutedAudioLevel(), r);
  return MuteResult::kDone;
}

void ScanStart(const Row& r) {
  if (!Has(r, kCivScanSplitOn)) return;
  CivSplitOn(r);
  Pause(200);
}

void ScanStop(const Row& r) {
  if (!Has(r, kCivScanSplitOff)) return;
  CivSplitOff(r);
  Pause(200);
}

void ParseReply(const Row&, const uint8_t* line, int length) { CivParseReply(line, length); }

void Shutdown(const Row& r) {
  if (Has(r, kCivShutdownSplitOff)) CivSplitOff(r);
  if (Has(r, kCivShutdownPause)) Pause(200);
  if (Has(r, kCivShutdownVolume)) CivSetVolume(GetUnmutedAudioLevel(), r);
}

const RadioOps kCivOps{
    .family = "Icom CI-V",
    .answers_every_command = true,
    .tune = Tune,
    .tune_now = TuneNow,
    .set_frequency = EmulatedFrequency,
    .set_mode = EmulatedMode,
    .tx_split = TxSplit,
    .ptt_on = PttOn,
    .ptt_off = PttOff,
    .set_volume = Volume,
    .mute = Mute,
    .scan_start = ScanStart,
    .scan_stop = ScanStop,
    .parse_reply = ParseReply,
    .shutdown = Shutdown,
};

// ---- Two radios: a receiver (an Icom, or the WJ CSMA for variant
// kWjReceiver) and the Icom transmitter at kRadioTransmitIcom ----

constexpr int32_t kWjReceiver = 1;

// The transmitting Icom's row, looked up once.
const RadioModel& Tx() {
  static const RadioModel& row = CivRowOf(kRadioTransmitIcom);
  return row;
}

bool WjReceives(const Row& r) { return r.variant == kWjReceiver; }

void ReceiverFrequency(const Row& r, uint32_t hz) {
  if (WjReceives(r)) {
    WjCsmaSetFrequency(hz);
  } else {
    CivSetFrequency(hz, r);
  }
}

void ReceiverMode(const Row& r, uint32_t mode) {
  if (WjReceives(r)) {
    WjCsmaSetMode(mode);
  } else {
    CivSetMode(mode, r);
  }
}

void DualTune(const Row& r, const ChannelRecord& rec, const ChannelRecord* where) {
  ReceiverFrequency(r, rec.rx_frequency);
  RadioModeUnlessCached(rec, where, [&] {
    ReceiverMode(r, rec.rx_mode);
    // The WJ pair leaves the transmitter to the split before keying.
    if (WjReceives(r)) return;
    CivSetFrequency(rec.tx_frequency, Tx());
    CivSetMode(rec.tx_mode, Tx());
  });
}

void DualTuneNow(const Row& r, const ChannelRecord& rec) {
  ReceiverFrequency(r, rec.rx_frequency);
  ReceiverMode(r, rec.rx_mode);
  CivSetFrequency(rec.rx_frequency, Tx());
  CivSetMode(rec.rx_mode, Tx());
}

void DualFrequency(const Row& r, uint32_t hz) {
  ReceiverFrequency(r, hz);
  CivSetFrequency(hz, Tx());
}

void DualMode(const Row& r, uint32_t mode) {
  ReceiverMode(r, mode);
  CivSetMode(mode, Tx());
}

void DualTxSplit(const Row&, const TxSplitArgs& a) {
  if (!a.changed) return;
  CivSetFrequency(a.tx_frequency, Tx()); Pause(200);
  CivSetMode(a.tx_mode, Tx()); Pause(200);
}

void DualPttOn(const Row&, bool) { CivPttOn(Tx()); }
void DualPttOff(const Row&, bool) { CivPttOff(Tx()); }

void DualVolume(const Row& r, int32_t level) {
  if (Has(r, kCivLevelMute)) CivSetVolume(level, r);
}

MuteResult DualMute(const Row& r, bool mute, bool by_link) {
  if (WjReceives(r)) {
    // Only the operator's unmute reaches the lines.
    return (mute || by_link) ? MuteResult::kDone : MuteResult::kLines;
  }
  return Mute(r, mute, by_link);
}

void DualReply(const Row& r, const uint8_t* line, int length) {
  if (WjReceives(r)) {
    WjCsmaParseReply(line, length);
  } else {
    CivParseReply(line, length);
  }
}

void DualShutdown(const Row& r) {
  if (Has(r, kCivLevelMute)) CivSetVolume(GetUnmutedAudioLevel(), r);
}

const RadioOps kDualOps{
    .family = "two radios, Icom transmitter",
    .tune = DualTune,
    .tune_now = DualTuneNow,
    .set_frequency = DualFrequency,
    .set_mode = DualMode,
    .tx_split = DualTxSplit,
    .ptt_on = DualPttOn,
    .ptt_off = DualPttOff,
    .set_volume = DualVolume,
    .mute = DualMute,
    .parse_reply = DualReply,
    .shutdown = DualShutdown,
};

// ---- The WJ CSMA receiver ----

void WjTune(const Row&, const ChannelRecord& rec, const ChannelRecord* where) {
  RadioTuneFrequencyThenMode(rec, where, WjCsmaSetFrequency, WjCsmaSetMode);
}

void WjTuneNow(const Row&, const ChannelRecord& rec) {
  WjCsmaSetFrequency(rec.rx_frequency);
  WjCsmaSetMode(rec.rx_mode);
}

void WjFrequency(const Row&, uint32_t hz) { WjCsmaSetFrequency(hz); }
void WjMode(const Row&, uint32_t mode) { WjCsmaSetMode(mode); }
MuteResult WjMute(const Row&, bool, bool) { return MuteResult::kDone; }
void WjReply(const Row&, const uint8_t* line, int length) { WjCsmaParseReply(line, length); }

const RadioOps kWjCsmaOps{
    .family = "WJ CSMA",
    .tune = WjTune,
    .tune_now = WjTuneNow,
    .set_frequency = WjFrequency,
    .set_mode = WjMode,
    .mute = WjMute,
    .parse_reply = WjReply,
};

using D = CivDataMode;
using K = CivKeying;
using S = CivSplit;

constexpr uint32_t kEmu = kCivEmulated;
constexpr uint32_t kLevel = kCivLevelMute | kCivVolume;
constexpr uint32_t kScan = kCivScanSplitOn | kCivScanSplitOff;
constexpr uint32_t kOff = kCivShutdownSplitOff;
constexpr uint32_t kOffPauseVolume = kCivShutdownSplitOff | kCivShutdownPause | kCivShutdownVolume;

const RadioModel kCivRows[] = {
    {.type = kRadioIc78, .name = "IC78", .settings = "19200,N,8,1", .custom = true, .term = {0xFD, 0xFD},
     .steps = {step::Sleep(200), step::Call(CivInit), step::Sleep(200)},
     .log_before = "IC-78 being initialized", .logs = {"IC-78 initialization completed"},
     .panel_volume = 255, .ops = &kCivOps, .civ_address = 0x62, .keying = K::kPtt,
     .flags = kLevel | kEmu | kCivShutdownVolume},
    {.type = kRadioIc703, .name = "IC703", .settings = "19200,N,8,1", .custom = true, .term = {0xFD, 0xFD},
     .steps = {step::Sleep(200), step::Call(CivInit), step::Sleep(200)},
     .logs = {"IC-703 initialization completed"}, .data_modes = true, .panel_volume = 255, .ops = &kCivOps,
     .civ_address = 0x68, .data_mode = D::kShort, .data_mode_sub = 0x04, .keying = K::kDataSwitched,
     .split = S::kVfoA0, .flags = kScan | kLevel | kEmu | kOffPauseVolume},
    {.type = kRadioIc706, .name = "IC706", .settings = "19200,N,8,1", .custom = true, .term = {0xFD, 0xFD},
     .steps = {step::Sleep(200), step::Call(CivInit)}, .logs = {"IC-706 initialization complete"},
     .report = {"IC706 ", "ICOM IC706\n"}, .ops = &kCivOps, .civ_address = 0x48, .keying = K::kPtt,
     .flags = kEmu | kOff},
    {.type = kRadioIc706Mk2, .name = "IC706MkII", .settings = "19200,N,8,1", .custom = true,
     .term = {0xFD, 0xFD}, .steps = {step::Sleep(200), step::Call(CivInit)},
     .logs = {"IC-706MkII initialization complete"}, .ops = &kCivOps, .civ_address = 0x4E,
     .keying = K::kPtt, .flags = kEmu | kOff},
    {.type = kRadioIc706Mk2G, .name = "IC706MkIIG", .settings = "19200,N,8,1", .custom = true,
     .term = {0xFD, 0xFD}, .steps = {step::Sleep(200), step::Call(CivInit)},
     .logs = {"IC-706MkII-G initialization completed"}, .ops = &kCivOps, .civ_address = 0x58,
     .keying = K::kPtt, .flags = kEmu | kOff},
    {.type = kRadioIc707, .name = "IC707", .settings = "9600,N,8,1", .term = {0xFD, 0xFD},
     .steps = {step::Sleep(200), step::Call(CivInit), step::Sleep(200)},
     .logs = {"IC-707 initialization completed"}, .ops = &kCivOps, .civ_address = 0x3E, .flags = kOff},
    {.type = kRadioIc718, .name = "IC718", .settings = "19200,N,8,1", .custom = true, .term = {0xFD, 0xFD},
     .steps = {step::Sleep(200), step::Call(CivInit), step::Sleep(200)},
     .logs = {"IC-718 initialization completed"}, .panel_volume = 255, .ops = &kCivOps, .civ_address = 0x5E,
     .keying = K::kPtt, .flags = kLevel | kEmu | kOffPauseVolume},
    {.type = kRadioIc725, .name = "IC725", .settings = "9600,N,8,1", .term = {0xFD, 0xFD},
     .steps = {step::Sleep(200), step::Call(CivInit)}, .logs = {"IC-725 initialization completed"},
     .ops = &kCivOps, .civ_address = 0x28, .keying = K::kPtt},
    {.type = kRadioIc726, .name = "IC726", .settings = "9600,N,8,1", .term = {0xFD, 0xFD},
     .steps = {step::Sleep(200), step::Call(CivInit)}, .logs = {"IC-726 initialization completed"},
     .ops = &kCivOps, .civ_address = 0x30, .keying = K::kPtt},
    {.type = kRadioIc728, .name = "IC728", .settings = "9600,N,8,1", .term = {0xFD, 0xFD},
     .steps = {step::Sleep(200), step::Call(CivInit)}, .logs = {"IC-728 initialization completed"},
     .ops = &kCivOps, .civ_address = 0x38, .keying = K::kPtt},
    {.type = kRadioIc729, .name = "IC729", .settings = "9600,N,8,1", .term = {0xFD, 0xFD},
     .steps = {step::Sleep(200), step::Call(CivInit)}, .logs = {"IC-729 initialization completed"},
     .ops = &kCivOps, .civ_address = 0x3A, .keying = K::kPtt},
    {.type = kRadioIc735, .name = "IC735", .settings = "1200,N,8,1", .term = {0xFD, 0xFD},
     .steps = {step::Sleep(200), step::Call(CivInit)}, .logs = {"IC-735 initialization completed"},
     .ops = &kCivOps, .civ_address = 0x04, .frequency_bytes = 4, .flags = kEmu | kCivModeTwice},
    {.type = kRadioIc736, .name = "IC736", .settings = "9600,N,8,1", .term = {0xFD, 0xFD},
     .steps = {step::Sleep(200), step::Call(CivInit)}, .logs = {"IC-736 initialization completed"},
     .ops = &kCivOps, .civ_address = 0x40, .keying = K::kPtt},
    {.type = kRadioIc737, .name = "IC737", .settings = "9600,N,8,1", .term = {0xFD, 0xFD},
     .steps = {step::Sleep(200), step::Call(CivInit)}, .logs = {"IC-737 initialization completed"},
     .ops = &kCivOps, .civ_address = 0x3C, .keying = K::kPtt},
    {.type = kRadioIc738, .name = "IC738", .settings = "9600,N,8,1", .term = {0xFD, 0xFD},
     .steps = {step::Sleep(200), step::Call(CivInit)}, .logs = {"IC-738 initialization completed"},
     .ops = &kCivOps, .civ_address = 0x44, .keying = K::kPtt},
    {.type = kRadioIc746, .name = "IC746", .settings = "19200,N,8,1", .custom = true, .term = {0xFD, 0xFD},
     .steps = {step::Sleep(200), step::Call(CivInit), step::Sleep(200)},
     .logs = {"IC-746 initialization completed"}, .panel_volume = 255, .ops = &kCivOps, .civ_address = 0x56,
     .keying = K::kPtt, .split = S::kSelectVfo, .split_pause_ms = 200,
     .flags = kScan | kLevel | kEmu | kOff},
    {.type = kRadioIc746Pro, .name = "IC746PRO", .settings = "19200,N,8,1", .custom = true,
     .term = {0xFD, 0xFD}, .steps = {step::Sleep(200), step::Call(CivInit), step::Sleep(200)},
     .logs = {"IC-746PRO initialization completed"}, .data_modes = true, .panel_volume = 255,
     .ops = &kCivOps, .civ_address = 0x66, .data_mode = D::kShort, .keying = K::kDataSwitched,
     .split = S::kSelectVfo, .split_pause_ms = 200, .flags = kScan | kLevel | kEmu | kOffPauseVolume},
    // The IC751's panel tune sends the mode first.
    {.type = kRadioIc751, .name = "IC751", .settings = "9600,N,8,1", .term = {0xFD, 0xFD},
     .steps = {step::Sleep(200), step::Call(CivInit), step::Sleep(200)},
     .logs = {"IC-751 initialization completed"}, .ops = &kCivOps, .civ_address = 0x1C, .keying = K::kPtt,
     .flags = kCivPanelModeFirst},
    {.type = kRadioIc756, .name = "IC756", .settings = "19200,N,8,1", .custom = true, .term = {0xFD, 0xFD},
     .steps = {step::Sleep(200), step::Call(CivInit), step::Sleep(200)},
     .logs = {"IC-756 initialization completed"}, .ops = &kCivOps, .civ_address = 0x50, .keying = K::kPtt,
     .split = S::kMainSub, .split_pause_ms = 100, .flags = kScan | kCivVolume | kEmu | kOff},
    {.type = kRadioIc756Pro, .name = "IC756PRO", .settings = "19200,N,8,1", .custom = true,
     .term = {0xFD, 0xFD}, .steps = {step::Sleep(200), step::Call(CivInit), step::Sleep(200)},
     .logs = {"IC-756PRO initialization completed"}, .data_modes = true, .panel_volume = 255,
     .ops = &kCivOps, .civ_address = 0x5C, .data_mode = D::kShort, .keying = K::kDataSwitched,
     .split = S::kMainSub, .split_pause_ms = 100, .flags = kScan | kLevel | kEmu | kOffPauseVolume},
    {.type = kRadioIc756Pro2, .name = "IC756PROII", .settings = "19200,N,8,1", .custom = true,
     .term = {0xFD, 0xFD}, .steps = {step::Sleep(200), step::Call(CivInit), step::Sleep(200)},
     .logs = {"IC-756PROII initialization completed"}, .data_modes = true, .panel_volume = 255,
     .ops = &kCivOps, .civ_address = 0x64, .data_mode = D::kShort, .keying = K::kDataSwitched,
     .split = S::kMainSub, .split_pause_ms = 100, .flags = kScan | kLevel | kEmu | kOffPauseVolume},
    {.type = kRadioIc756Pro3, .name = "IC756PROIII", .settings = "19200,N,8,1", .custom = true,
     .term = {0xFD, 0xFD}, .steps = {step::Sleep(200), step::Call(CivInit), step::Sleep(200)},
     .logs = {"IC-756PROIII initialization completed"}, .data_modes = true, .panel_volume = 255,
     .ops = &kCivOps, .civ_address = 0x6E, .data_mode = D::kShort, .keying = K::kDataSwitched,
     .split = S::kMainSub, .split_pause_ms = 100, .flags = kScan | kLevel | kEmu | kOffPauseVolume},
    {.type = kRadioIc761, .name = "IC761", .settings = "9600,N,8,1", .term = {0xFD, 0xFD},
     .steps = {step::Sleep(200), step::Call(CivInit)}, .logs = {"IC-761 initialization completed"},
     .ops = &kCivOps, .civ_address = 0x1E, .keying = K::kPtt},
    {.type = kRadioIc765, .name = "IC765", .settings = "9600,N,8,1", .term = {0xFD, 0xFD},
     .steps = {step::Sleep(200), step::Call(CivInit), step::Sleep(200)},
     .logs = {"IC-765 initialization completed"}, .ops = &kCivOps, .civ_address = 0x2C, .keying = K::kPtt,
     .split = S::kSelectVfo, .split_pause_ms = 100,
     .flags = kScan | kCivShutdownSplitOff | kCivShutdownPause},
    {.type = kRadioIc775Dsp, .name = "IC775DSP", .settings = "9600,N,8,1", .term = {0xFD, 0xFD},
     .steps = {step::Sleep(200), step::Call(CivInit), step::Sleep(200)},
     .logs = {"IC-775 initialization completed"}, .ops = &kCivOps, .civ_address = 0x46, .keying = K::kPtt,
     .split = S::kSelectVfo, .split_pause_ms = 100, .flags = kScan},
    {.type = kRadioIc781, .name = "IC781", .settings = "9600,N,8,1", .term = {0xFD, 0xFD},
     .steps = {step::Sleep(200), step::Call(CivInit), step::Sleep(200)},
     .logs = {"IC-781 initialization completed"}, .ops = &kCivOps, .civ_address = 0x26, .keying = K::kPtt,
     .split = S::kSelectVfo, .split_pause_ms = 100, .flags = kScan},
    {.type = kRadioIc7000, .name = "IC7000", .settings = "19200,N,8,1", .custom = true,
     .term = {0xFD, 0xFD}, .steps = {step::Sleep(200), step::Call(CivInit)},
     .logs = {"IC-7000 initialization completed"}, .panel_volume = 255, .ops = &kCivOps,
     .civ_address = 0x70, .keying = K::kPtt, .flags = kCivScanSplitOff | kLevel | kEmu | kOffPauseVolume},
    {.type = kRadioIc7200, .name = "IC7200", .settings = "19200,N,8,1", .custom = true,
     .term = {0xFD, 0xFD}, .steps = {step::Sleep(200), step::Call(CivInit), step::Sleep(200)},
     .logs = {"IC-7200 initialization completed"}, .data_modes = true, .panel_volume = 255, .ops = &kCivOps,
     .civ_address = 0x76, .data_mode = D::kLong, .data_mode_sub = 0x04, .keying = K::kDataSwitched,
     .flags = kCivScanSplitOff | kLevel | kEmu | kOffPauseVolume},
    {.type = kRadioIc7700, .name = "IC7700", .settings = "19200,N,8,1", .custom = true,
     .term = {0xFD, 0xFD}, .steps = {step::Sleep(200), step::Call(CivInit), step::Sleep(200)},
     .logs = {"IC-7700 initialization completed"}, .data_modes = true, .panel_volume = 255, .ops = &kCivOps,
     .civ_address = 0x74, .data_mode = D::kLong, .keying = K::kDataSwitched, .split = S::kMainSub,
     .split_pause_ms = 100, .flags = kScan | kLevel | kEmu | kOffPauseVolume},
    {.type = kRadioIc7800, .name = "IC7800", .settings = "19200,N,8,1", .custom = true,
     .term = {0xFD, 0xFD}, .steps = {step::Sleep(200), step::Call(CivInit), step::Sleep(200)},
     .logs = {"IC-7800 initialization completed"}, .data_modes = true, .panel_volume = 255, .ops = &kCivOps,
     .civ_address = 0x6A, .data_mode = D::kLong, .keying = K::kDataSwitched, .split = S::kMainSub,
     .split_pause_ms = 100, .flags = kScan | kLevel | kEmu | kOffPauseVolume},
    {.type = kRadioR20, .name = "R20", .settings = "19200,N,8,1", .custom = true, .term = {0xFD, 0xFD},
     .steps = {step::Call(CivInit)}, .logs = {"R20 has been initialized"}, .ops = &kCivOps,
     .civ_address = 0x6C, .flags = kEmu},
    {.type = kRadioR71, .name = "R71", .settings = "9600,N,8,1", .term = {0xFD, 0xFD},
     .steps = {step::Call(CivInit)}, .logs = {"R71 has been initialized"}, .ops = &kCivOps,
     .civ_address = 0x1A, .flags = kEmu},
    {.type = kRadioR72, .name = "R72", .settings = "9600,N,8,1", .term = {0xFD, 0xFD},
     .steps = {step::Call(CivInit)}, .logs = {"R72 has been initialized"}, .ops = &kCivOps,
     .civ_address = 0x32, .flags = kEmu},
    {.type = kRadioR75, .name = "R75", .settings = "19200,N,8,1", .custom = true, .term = {0xFD, 0xFD},
     .steps = {step::Call(CivInit)}, .logs = {"R75 has been initialized"}, .panel_volume = 255,
     .ops = &kCivOps, .civ_address = 0x5A, .flags = kLevel | kEmu},
    {.type = kRadioR7000, .name = "R7000", .settings = "19200,N,8,1", .custom = true, .term = {0xFD, 0xFD},
     .steps = {step::Call(CivInit)}, .logs = {"R7000 has been initialized"}, .ops = &kCivOps,
     .civ_address = 0x08, .flags = kEmu},
    {.type = kRadioR7100, .name = "R7100", .settings = "19200,N,8,1", .custom = true, .term = {0xFD, 0xFD},
     .steps = {step::Call(CivInit)}, .logs = {"R7100 has been initialized"}, .ops = &kCivOps,
     .civ_address = 0x34, .flags = kEmu},
    {.type = kRadioR8500, .name = "R8500", .settings = "19200,N,8,1", .custom = true, .term = {0xFD, 0xFD},
     .steps = {step::Call(CivInit)}, .logs = {"R8500 has been initialized"}, .panel_volume = 255,
     .ops = &kCivOps, .civ_address = 0x4A, .flags = kLevel | kEmu | kCivShutdownVolume},
    {.type = kRadioR9000, .name = "R9000", .settings = "19200,N,8,1", .custom = true, .term = {0xFD, 0xFD},
     .steps = {step::Call(CivInit)}, .logs = {"R9000 has been initialized"}, .ops = &kCivOps,
     .civ_address = 0x2A, .flags = kEmu},
    // Muted by level, but the volume setting leaves it alone.
    {.type = kRadioR9500, .name = "R9500", .settings = "19200,N,8,1", .custom = true, .term = {0xFD, 0xFD},
     .steps = {step::Call(CivInit)}, .log_before = "R9000 being initialized",
     .logs = {"R9500 has been initialized"}, .panel_volume = 255, .ops = &kCivOps, .civ_address = 0x72,
     .flags = kCivLevelMute | kEmu | kCivShutdownVolume},
    {.type = kRadioTt586, .name = "TT586", .settings = "1200,N,8,1", .term = {0xFD, 0xFD},
     .steps = {step::Sleep(200), step::Call(CivInit)},
     .logs = {"Ten-Tec ParagonII 586 has been initialized"}, .ops = &kCivOps, .civ_address = 0x2C,
     .frequency_bytes = 4, .keying = K::kTenTec, .flags = kEmu},
    {.type = kRadioR10, .name = "R10", .settings = "19200,N,8,1", .custom = true, .term = {0xFD, 0xFD},
     .steps = {step::Call(CivInit)}, .logs = {"R10 has been initialized"}, .ops = &kCivOps,
     .civ_address = 0x52, .flags = kEmu},
    {.type = kRadioIc7600, .name = "IC7600", .settings = "19200,N,8,1", .custom = true,
     .term = {0xFD, 0xFD}, .steps = {step::Sleep(200), step::Call(CivInit), step::Sleep(200)},
     .logs = {"IC-7600 initialization completed"}, .data_modes = true, .panel_volume = 255, .ops = &kCivOps,
     .civ_address = 0x7A, .data_mode = D::kLong, .keying = K::kDataSwitched, .split = S::kMainSub,
     .split_pause_ms = 100, .flags = kScan | kLevel | kEmu | kOffPauseVolume},
    {.type = kRadioIcomIcom, .name = "ICOM-ICOM", .settings = "9600,N,8,1", .custom = true,
     .term = {0xFD, 0xFD}, .steps = {step::Sleep(200), step::Call(CivInit), step::Sleep(200)},
     .logs = {"ICOM-ICOM initialization completed"}, .panel_volume = 255, .ops = &kDualOps,
     .civ_address = 0x1B, .flags = kCivLevelMute},
    // Addressed only as the transmitter of 158 and 160, never configured.
    {.type = kRadioTransmitIcom, .gap = TuneGap::kNoCatPort, .civ_address = 0x2B},
    // WJ CSMA receiver with an Icom transmitter.
    {.type = kRadioWjCsmaIcom, .name = "WJCMSA-ICOM", .settings = "9600,N,8,1", .custom = true,
     .term = {0xFD, 0xFD}, .steps = {step::Call(WjCsmaRemoteOn), step::Sleep(200), step::Call(WjCsmaInit)},
     .log_before = "WJCSMA-ICOM being initialized", .logs = {"WJCSMA-ICOM has been initialized"},
     .window_name = "WJCSMA-ICOM", .ops = &kDualOps, .variant = kWjReceiver},
    // The WJ CSMA receiver alone: muted by neither its level nor the lines.
    {.type = kRadioWjCsma, .name = "WJCSMA", .settings = "9600,N,8,1", .custom = true, .term = {0xFD, 0xFD},
     .steps = {step::Call(WjCsmaRemoteOn), step::Sleep(200), step::Call(WjCsmaInit)},
     .log_before = "WJ CSMA being initialized", .logs = {"WJ CSMA has been initialized"},
     .ops = &kWjCsmaOps},
    {.type = kRadioTt563, .name = "TT563", .settings = "19200,N,8,1", .custom = true, .term = {0xFD, 0xFD},
     .steps = {step::Sleep(200), step::Call(CivInit), step::Sleep(200)},
     .logs = {"Ten-Tec Omni VI TT563 initialization completed"}, .ops = &kCivOps, .civ_address = 0x04,
     .frequency_bytes = 4, .keying = K::kTenTec, .flags = kEmu | kCivModeTwice},
    {.type = kRadioTt564, .name = "TT564", .settings = "19200,N,8,1", .custom = true, .term = {0xFD, 0xFD},
     .steps = {step::Sleep(200), step::Call(CivInit), step::Sleep(200)},
     .logs = {"Ten-Tec Omni VI+ TT564 initialization completed"}, .ops = &kCivOps, .civ_address = 0x04,
     .frequency_bytes = 4, .keying = K::kTenTec, .flags = kEmu | kCivModeTwice},
};

}  // namespace

std::span<const RadioModel> CivDriverRows() { return kCivRows; }
