// Shared test rig for radio control: fake ports on a fake clock, a fake
// pacing timer whose expiries are delivered as the worker thread would, pauses
// that advance the clock instead of waiting, a recorded front end and a fresh
// station database.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "core/event_ids.h"
#include "core/database/ale_database.h"
#include "core/database/config_block.h"
#include "core/display/display.h"
#include "core/front_end.h"
#include "radio/cat_transport.h"
#include "radio/radio_dispatch.h"
#include "radio/radio_keying.h"
#include "radio/radio_models.h"
#include "radio/radio_muting.h"
#include "radio/radio_shutdown.h"
#include "radio/radio_state.h"
#include "tools/fakes/fake_serial_port.h"

using Bytes = std::vector<uint8_t>;

inline Bytes B(std::initializer_list<int> v) {
  Bytes b;
  for (int x : v) b.push_back(static_cast<uint8_t>(x));
  return b;
}

inline Bytes T(const std::string& s) { return Bytes(s.begin(), s.end()); }

inline std::string Hex(const Bytes& b) {
  std::string s;
  char buf[4];
  for (size_t i = 0; i < b.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%s%02X", i ? " " : "", b[i]);
    s += buf;
  }
  return s;
}

class FakeClock {
 public:
  uint32_t Now() const { return now_; }
  void Set(uint32_t t) { now_ = t; }

 private:
  uint32_t now_ = 1000;
};

// Records timer starts and stops; RunUntil delivers the expiries in time
// order to the handlers the station routes them to.
class FakeTimer : public PacingTimer {
 public:
  explicit FakeTimer(FakeClock& clock) : clock_(clock) {}
  void Start(uint32_t id, uint32_t ms) override {
    deadline_[id] = clock_.Now() + ms;
    starts_.push_back({id, ms});
  }
  void Stop(uint32_t id) override { deadline_.erase(id); }
  bool Running(uint32_t id) const { return deadline_.count(id) != 0; }
  uint32_t Deadline(uint32_t id) const { return deadline_.at(id); }
  const std::vector<std::pair<uint32_t, uint32_t>>& Starts() const { return starts_; }

  // Moves the clock to t, delivering every expiry due on the way.
  void RunUntil(uint32_t t) {
    for (;;) {
      uint32_t id = 0;
      uint32_t when = UINT32_MAX;
      for (auto& [i, d] : deadline_) {
        if (d <= t && d < when) {
          when = d;
          id = i;
        }
      }
      if (when == UINT32_MAX) break;
      deadline_.erase(id);
      if (when > clock_.Now()) clock_.Set(when);
      Deliver(id);
    }
    if (t > clock_.Now()) clock_.Set(t);
  }
  void Advance(uint32_t ms) { RunUntil(clock_.Now() + ms); }
  // Lets every pending timer run (a radio that never answers).
  void Drain(uint32_t max_ms = 600000) { RunUntil(clock_.Now() + max_ms); }

 private:
  static void Deliver(uint32_t id) {
    switch (id) {
      case EV_RADIO_TIMEOUT:
      case EV_RADIO_CONFIG_TIMER:
      case EV_SKANTI_TIMER:
      case EV_SKANTI_TX_POLL_TIMER:
        RadioTimerEvent(id);
        break;
      case EV_TUNER_QUEUE_TIMER: TunerQueueTimer(id); break;
      case EV_RADIO_EMULATION_TIMEOUT: EmulationQueueTimer(id); break;
      case EV_SGC2000_INIT_TIMER: Sgc2000InitBreakOn(); break;
      case EV_SGC2000_INIT_BREAK_TIMER: Sgc2000InitBreakOff(); break;
      case EV_SGC2000_TUNE_TIMER: Sgc2000TuneBreakOn(); break;
      case EV_SGC2000_TUNE_BREAK_TIMER: Sgc2000TuneBreakOff(); break;
      case EV_SGC2000_SET_TIMER: Sgc2000SetBreakOn(); break;
      case EV_SGC2000_SET_BREAK_TIMER: Sgc2000SetBreakOff(); break;
      case EV_SGC2000_PTT_BREAK_TIMER: Sgc2000PttBreakOff(); break;
      case EV_TXDPULSE_TIMER: TxdPulseEnd(); break;
      default: break;
    }
  }

  FakeClock& clock_;
  std::map<uint32_t, uint32_t> deadline_;
  std::vector<std::pair<uint32_t, uint32_t>> starts_;
};

class RecordingFrontEnd : public NullFrontEnd {
 public:
  void MessageBox(const char* text, const char*) override {
    std::lock_guard<std::mutex> g(lock_);
    boxes_.push_back(text);
  }
  std::vector<std::string> Boxes() {
    std::lock_guard<std::mutex> g(lock_);
    return boxes_;
  }

 private:
  std::mutex lock_;
  std::vector<std::string> boxes_;
};

// What a driver case has the station do.
enum class RadioCall {
  kNone, kSetUp, kTune, kMemoryTune, kTuneNow, kTxSplit, kSetFrequency, kSetMode, kPttOn, kPttOff,
  kPttOnManual, kPttOffManual, kMute, kUnmute, kVolume, kShutdown, kScanStart, kScanStop,
};

// One driver case, shared by the drivers' byte tables: the model, the call,
// its channel, and each command the CAT port then receives, in order (as
// hex or text, as the table's test writes them).
struct DriverCase {
  const char* name;  // test name: letters, digits and '_'
  int type;
  RadioCall call;
  uint32_t hz = 0;
  uint32_t mode = 0;
  std::vector<std::string> sent = {};
  size_t pauses = 0;       // queue pauses between the commands, where the table counts them
  uint32_t tx_hz = 0;      // 0: the receive frequency
  uint32_t tx_mode = 99;   // 99: the receive mode
  int32_t level = 0;       // kVolume's level
  RadioCall first = RadioCall::kNone;  // run before the call, its commands forgotten
};

// The slot kMemoryTune tunes from, with radio memories on.
inline constexpr int kMemoryCaseChannel = 42;

class RadioTest : public ::testing::Test {
 protected:
  static RadioTest* current_;

  void SetUp() override {
    current_ = this;
    // Settings without a default keep what the previous test left otherwise.
    std::memset(GetConfig(), 0, sizeof(ConfigBlock));
    ResetAleDatabase();
    SetFrontEnd(&front_);
    for (int i = 0; i < 5; ++i) {
      ports_[i] = new platform::FakeSerialPort([this] { return clock_.Now(); });
      platform::InstallSerialPort(static_cast<platform::SerialPortId>(i), ports_[i]);
    }
    SetPacingTimer(&timer_);
    SetRadioSleep(&RadioTest::Sleep);
    ResetState();
    CreateEmulationQueue();
    CreateTunerQueue();
    TakeConsoleText();
  }

  void TearDown() override {
    SetRadioSleep(nullptr);
    SetPacingTimer(nullptr);
    for (int i = 0; i < 5; ++i) {
      platform::InstallSerialPort(static_cast<platform::SerialPortId>(i), nullptr);
      delete ports_[i];
    }
    SetFrontEnd(nullptr);
    current_ = nullptr;
  }

  static void ResetState() {
    RadioControlState& s = RadioState();
    s.transmit = 0;
    s.receiver_muting = 0;
    s.linked = 0;
    s.last_tx_frequency = 0;
    s.kenwood_model_id = 0;
    s.volume_level = 0;
    s.commanded_rx_frequency = 0;
    s.commanded_rx_mode = 0;
    s.sgc2000_ptt_request = 0;
    s.dialog_call_placed = 0;
    ClearModeCache();
    SetCatTerminators(0, 0);
  }

  // The pauses of the radio operations: recorded, and the worker's timers
  // run meanwhile as they would.
  static void Sleep(uint32_t ms) {
    current_->sleeps_.push_back(ms);
    current_->timer_.Advance(ms);
  }

  // Sets the radio up (RadioInit) with type t and forgets what set-up did.
  void InitRadio(int t) {
    SetRadioType(t);
    RadioInit();
    timer_.Drain();
    for (auto* p : ports_) p->ClearEvents();
    sleeps_.clear();
    TakeConsoleText();
  }

  // The waits of ms the CAT queue ran on its timer once it has drained.
  size_t CatPauses(uint32_t ms) {
    timer_.Drain();
    size_t n = 0;
    for (auto& [id, len] : timer_.Starts()) n += id == EV_RADIO_TIMEOUT && len == ms;
    return n;
  }

  platform::FakeSerialPort& Cat() { return *ports_[0]; }
  platform::FakeSerialPort& Ptt() { return *ports_[1]; }
  platform::FakeSerialPort& Gps() { return *ports_[2]; }
  platform::FakeSerialPort& Emulation() { return *ports_[4]; }

  // Every byte string written to the CAT port once the queue has drained.
  std::vector<Bytes> CatWrites() {
    timer_.Drain();
    return Cat().Writes();
  }

  // Each command written to the CAT port once the queue has drained, as hex
  // bytes or as text.
  std::vector<std::string> HexWrites() {
    std::vector<std::string> out;
    for (const Bytes& w : CatWrites()) out.push_back(Hex(w));
    return out;
  }
  std::vector<std::string> TextWrites() {
    std::vector<std::string> out;
    for (const Bytes& w : CatWrites()) out.emplace_back(w.begin(), w.end());
    return out;
  }

  // A channel in slot n.
  ChannelRecord* MakeChannel(int n, uint32_t rx, uint32_t rx_mode, uint32_t tx = 0,
                             uint32_t tx_mode = 99, uint32_t permission = 3) {
    ChannelRecord rec{};
    rec.number = static_cast<uint8_t>(n);
    rec.rx_frequency = rx;
    rec.tx_frequency = tx ? tx : rx;
    rec.rx_mode = rx_mode;
    rec.tx_mode = tx_mode == 99 ? rx_mode : tx_mode;
    rec.permission = permission;
    rec.groups = 0xFFFF;
    rec.power = 40;
    StoreChannelRecord(&rec);
    return GetChannelRecord(n);
  }

  // Runs the case's call on the radio set up by the test, with the case's
  // channel in slot 1 as the current channel (keying asks whether it may
  // transmit). Leaves the CAT queue as it is. kSetUp runs nothing: the
  // test's own set-up is that case.
  void RunRadioCall(const DriverCase& c) {
    ChannelRecord* ch = MakeChannel(1, c.hz, c.mode, c.tx_hz, c.tx_mode);
    SelectChannel(1);
    if (c.first != RadioCall::kNone) {
      RunCall(c.first, c, ch);
      Cat().ClearEvents();
    }
    RunCall(c.call, c, ch);
  }

  FakeClock clock_;
  FakeTimer timer_{clock_};
  RecordingFrontEnd front_;
  platform::FakeSerialPort* ports_[5] = {};
  std::vector<uint32_t> sleeps_;

 private:
  void RunCall(RadioCall call, const DriverCase& c, ChannelRecord* ch) {
    switch (call) {
      case RadioCall::kNone:
      case RadioCall::kSetUp: break;
      case RadioCall::kTune: RadioTuneChannel(ch); break;
      case RadioCall::kMemoryTune:
        GetConfig()->radio_memory_channels = 1;
        RadioTuneChannel(MakeChannel(kMemoryCaseChannel, c.hz, c.mode));
        break;
      case RadioCall::kTuneNow: RadioTuneChannelNow(ch); break;
      case RadioCall::kTxSplit: RadioTxSplit(); break;
      case RadioCall::kSetFrequency: RadioSetFrequency(c.hz); break;
      case RadioCall::kSetMode: RadioSetMode(c.mode); break;
      case RadioCall::kPttOn: RadioPttOn(); break;
      case RadioCall::kPttOff: RadioPttOff(); break;
      case RadioCall::kPttOnManual: RadioPttOnManual(); break;
      case RadioCall::kPttOffManual: RadioPttOffManual(); break;
      case RadioCall::kMute: RadioMute(); break;
      case RadioCall::kUnmute: RadioUnmute(); break;
      case RadioCall::kVolume: RadioSetVolume(c.level); break;
      case RadioCall::kShutdown: RadioShutdown(); break;
      case RadioCall::kScanStart: RadioScanStart(); break;
      case RadioCall::kScanStop: RadioScanStop(); break;
    }
  }
};

inline RadioTest* RadioTest::current_ = nullptr;

inline void PrintTo(const DriverCase& c, std::ostream* os) { *os << c.name; }
inline std::string DriverCaseName(const ::testing::TestParamInfo<DriverCase>& info) { return info.param.name; }
