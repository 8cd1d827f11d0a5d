// The radio set-up from the configured model's row. See radio_models.h.
#include "radio/radio_models.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "core/event_ids.h"
#include "core/database/config_block.h"
#include "core/front_end.h"
#include "core/gps/gps_receiver.h"
#include "platform/clock.h"
#include "platform/serial_port.h"
#include "radio/cat_transport.h"
#include "radio/drivers/all_drivers.h"
#include "radio/radio_console.h"
#include "radio/radio_dispatch.h"
#include "radio/radio_types.h"
#include "radio/radio_keying.h"
#include "radio/radio_muting.h"
#include "radio/radio_state.h"

namespace {

using Step = RadioSetupStep;

std::atomic<void (*)(uint32_t)> g_sleep{nullptr};

bool MemoryMode() { return IsRadioMemoryChannelsEnabled(); }
bool ResourcesHeld() { return AreResourcesHeld(); }

bool StepApplies(const Step& s) {
  switch (s.when) {
    case Step::kMemoryOnly: return MemoryMode();
    case Step::kNoMemoryOnly: return !MemoryMode();
    case Step::kNotHeldOnly: return !ResourcesHeld();
    default: return true;
  }
}

void ShowSerialPortError(int port, const char* what) {
  char text[96];
  std::snprintf(text, sizeof text, "Serial Port %d NOT Available for %s", port, what);
  GetFrontEnd().MessageBox(text, "");
}

// The set-up's lines that wait for the radio's first answer (a family that
// answers every command): "initialized" is said only of a radio that is
// there. Set up on the set-up's thread, told of answers on the worker's.
struct AnswerWatch {
  std::mutex lock;
  bool watching = false;
  bool answered = false;
  bool said_silent = false;
  int unanswered = 0;
  int port = 0;
  const char* model = "";
  std::vector<std::string> held;
};

AnswerWatch& Watch() {
  static AnswerWatch w;
  return w;
}

void StartAnswerWatch(bool watching, int port, const char* model) {
  AnswerWatch& w = Watch();
  std::lock_guard<std::mutex> g(w.lock);
  w.watching = watching;
  w.answered = false;
  w.said_silent = false;
  w.unanswered = 0;
  w.port = port;
  w.model = model ? model : "";
  w.held.clear();
}

// A set-up line: printed, or held until the radio answers.
void SetupLine(const char* text) {
  {
    AnswerWatch& w = Watch();
    std::lock_guard<std::mutex> g(w.lock);
    if (w.watching && !w.answered) {
      w.held.emplace_back(text);
      return;
    }
  }
  RadioSetupLog(text);
}

// The log lines of a row: the next one at each kLog step, or all at the end.
class RowLog {
 public:
  explicit RowLog(const RadioModel& m) : m_(m) {
    for (const Step& s : m.steps) placed_ = placed_ || s.kind == Step::kLog;
  }
  void Next() {
    if (next_ >= m_.logs.size()) return;
    const char* text = m_.logs.begin()[next_];
    if (next_ + 1 == m_.logs.size() && m_.log_memory && MemoryMode()) text = m_.log_memory;
    ++next_;
    SetupLine(text);
  }
  // The lines no step has placed come last.
  void Rest() {
    if (placed_) return;
    while (next_ < m_.logs.size()) Next();
  }

 private:
  const RadioModel& m_;
  size_t next_ = 0;
  bool placed_ = false;
};

void RunStep(const Step& s, RowLog& log) {
  if (!StepApplies(s)) return;
  switch (s.kind) {
    case Step::kSleep: RadioSleep(static_cast<uint32_t>(s.value)); break;
    case Step::kRts: CatPort().SetRts(s.value != 0); break;
    case Step::kDtr: CatPort().SetDtr(s.value != 0); break;
    case Step::kCall: s.call(); break;
    case Step::kCallInt: s.call_int(s.value); break;
    case Step::kCallSlot: s.call_slot(NextCatSlot()); break;
    case Step::kCallSlotInt: s.call_slot_int(NextCatSlot(), s.value); break;
    case Step::kKenwoodModel: RadioState().kenwood_model_id.store(s.value); break;
    case Step::kLog: log.Next(); break;
    case Step::kStartTimer: RadioStartTimer(static_cast<uint32_t>(s.value), 10); break;
  }
}

// The plug-in's own set-up of the CAT port (type 134). false when the port
// cannot be opened with the settings it gives.
bool SetupPluginPort(platform::SerialPort& port) {
  // A plug-in that did not load opens nothing: no settings would be right.
  if (!LoadRadioDll(GetConfig()->radio_plugin_file)) return true;
  char settings[44] = {0};
  CallRadioDll(3, reinterpret_cast<intptr_t>(settings), sizeof settings);
  settings[sizeof settings - 1] = 0;
  // A plug-in that gives no settings gets the common default.
  if (settings[0] == 0) std::strcpy(settings, "9600,N,8,1");
  port.SetPortNumber(GetCatPortNumber());
  if (!port.SetSettings(settings) || !port.Open()) return false;
  uint8_t term = 0x0D;
  CallRadioDll(4, reinterpret_cast<intptr_t>(&term), sizeof term);
  CallRadioDll(5, reinterpret_cast<intptr_t>(&QueueCatBytes));
  CallRadioDll(6, reinterpret_cast<intptr_t>(&RadioDllQueueAdvance));
  SetCatTerminators(term, term);
  CallRadioDll(10, 0);
  CallRadioDll(8, 0);
  return true;
}

// Step 3 of the set-up: the CAT port of the row. false when the port cannot
// be opened or set.
bool SetupCatPort(const RadioModel& m) {
  platform::SerialPort& port = CatPort();
  if (m.log_before) RadioSetupLog(m.log_before);
  RowLog log(m);
  if (m.port_setup == CatPortSetup::kPlugin) {
    if (!SetupPluginPort(port)) return false;
    log.Rest();
    return true;
  }
  char settings[48];
  RadioSettingsFor(m, settings, sizeof settings);
  if (m.port_setup == CatPortSetup::kPluginSettings) {
    const char* s = Tt516RegisterCallback(&RadioDllQueueAdvance);
    std::snprintf(settings, sizeof settings, "%s", s ? s : "1200,N,8,1");
  }
  port.SetPortNumber(GetCatPortNumber());
  if (m.port_setup == CatPortSetup::kCommandFile) {
    // The generic radio's settings come from its command file, read once the
    // port is open.
    if (!port.Open()) return false;
    LoadGenericRadioFile();
  } else {
    if (!port.SetSettings(settings) || !port.Open()) return false;
  }
  if (m.port_setup == CatPortSetup::kPluginSettings) {
    uint8_t t = Tt516Terminator();
    SetCatTerminators(t, t);
  } else if (!m.keep_terminators) {
    SetCatTerminators(m.term[0], m.term[1]);
  }
  if (m.handshaking >= 0 && !port.SetHandshaking(m.handshaking)) return false;
  StartAnswerWatch(m.ops != nullptr && m.ops->answers_every_command, GetCatPortNumber(), m.name);
  for (const Step& s : m.steps) RunStep(s, log);
  if (m.setup_notice != nullptr) {
    DisplayPrintf("[%s][%s][%s]\n", TimeStamp(), ChannelTag(GetCurrentChannel()), m.setup_notice);
  }
  log.Rest();
  return true;
}

// Step 4: the PTT port, when it is not the CAT port. false when it cannot be
// opened.
bool SetupPttPort() {
  platform::SerialPort& ptt = PttPort();
  if (GetPttPortNumber() != GetCatPortNumber()) {
    ptt.SetPortNumber(GetPttPortNumber());
    // Unkeyed before the port opens, so opening never keys the transmitter.
    ptt.SetRts(false);
    ptt.SetDtr(false);
    if (!ptt.Open()) return false;
    ptt.SetRts(false);
    ptt.SetDtr(false);
  }
  if (IsDtrPttEnabled()) ptt.SetDtr(false);
  if (IsRtsPttEnabled()) ptt.SetRts(false);
  return true;
}

}  // namespace

const char* RadioModelName(int type) {
  if (type == kRadioUnknown) return "UNKNOWN";
  const RadioModel* m = FindRadioModel(type);
  return (m && m->name) ? m->name : "-";
}

const RadioReportName& RadioReportNameOf(int type) {
  static constexpr RadioReportName kUnknown;
  const RadioModel* m = FindRadioModel(type);
  return m ? m->report : kUnknown;
}

void RadioSettingsFor(const RadioModel& model, char* out, int size) {
  const ConfigBlock* c = GetConfig();
  if (model.custom && c->custom_baud != 0) {
    std::snprintf(out, static_cast<size_t>(size), "%d,%c,%c,%c", static_cast<int>(c->custom_baud),
                  c->custom_parity, c->custom_data_bits, c->custom_stop_bits);
  } else {
    std::snprintf(out, static_cast<size_t>(size), "%s", model.settings ? model.settings : "");
  }
}

void NoteRadioAnswered() {
  std::vector<std::string> lines;
  {
    AnswerWatch& w = Watch();
    std::lock_guard<std::mutex> g(w.lock);
    if (!w.watching || w.answered) return;
    w.answered = true;
    lines.swap(w.held);
  }
  for (const std::string& l : lines) RadioSetupLog(l.c_str());
}

void NoteRadioCommandUnanswered() {
  int port = 0;
  const char* model = "";
  {
    AnswerWatch& w = Watch();
    std::lock_guard<std::mutex> g(w.lock);
    if (!w.watching || w.answered || w.said_silent || ++w.unanswered < kUnansweredBeforeNoRadio) return;
    w.said_silent = true;
    port = w.port;
    model = w.model;
  }
  char text[128];
  std::snprintf(text, sizeof text, "NO RADIO ANSWERED ON CAT PORT %d (%s SET UP, %d COMMANDS UNANSWERED)", port, model,
                kUnansweredBeforeNoRadio);
  RadioSetupLog(text);
}

void RadioSetupPorts() {
  // A new radio type or port: what the radio was last told of its mode no
  // longer holds.
  ClearModeCache();
  StartAnswerWatch(false, 0, "");
  ArmKeyingFailureNotice();

  platform::SerialPort& cat = CatPort();
  cat.Close();
  PttPort().Close();
  cat.SetDtr(false);
  cat.SetRts(false);
  if (IsDtrPowerEnabled()) cat.SetDtr(true);
  if (IsRtsPowerEnabled()) cat.SetRts(true);

  const RadioModel* m = FindRadioModel(GetRadioType());
  bool cat_ok = true;
  if (m && m->settings) {
    GetConfig()->custom_serial = (m->custom && GetConfig()->custom_baud != 0) ? 1 : 0;
    cat_ok = SetupCatPort(*m);
    if (!cat_ok) {
      cat.Close();
      ShowSerialPortError(GetCatPortNumber(), "CAT");
    }
  }

  // Each port opens or fails on its own, and says so when it fails. The PTT
  // port is set up even when the CAT port failed: a transmitter keyed from
  // the lines of its own port must still be keyed and unkeyed. The GPS and
  // emulation ports have nothing to do with the radio's (a station without
  // a radio, com1 linked to /dev/null, still reads its GPS and serves the
  // emulation).
  if (SetupPttPort()) {
    NoteLinesKeying();
    RadioPttOff();
    if (cat_ok) RadioScanMute();
  } else {
    ShowSerialPortError(GetPttPortNumber(), "PTT");
  }
  OpenGpsPort();
  OpenEmulationPort();
}

void OpenGpsPort() {
  platform::SerialPort& port = GpsPort();
  port.Close();
  if (!IsGpsEnabled()) return;
  GpsReceiver::SetReportText(GetReportComment());
  GpsReceiver::SetReportAddress(GetReportObject());
  port.SetPortNumber(GetGpsPortNumber());
  if (!port.SetSettings("4800,N,8,1") || !port.Open() || !port.SetHandshaking(0)) {
    port.Close();
    ShowSerialPortError(GetGpsPortNumber(), "GPS");
  }
}

void OpenEmulationPort() {
  platform::SerialPort& port = EmulationPort();
  port.Close();
  if (!IsRadioEmulationEnabled()) return;
  port.SetPortNumber(GetEmulationPortNumber());
  port.SetRts(false);
  port.SetDtr(false);
  if (!port.SetSettings("19200,N,8,1") || !port.Open() || !port.SetHandshaking(0)) {
    port.Close();
    ShowSerialPortError(GetEmulationPortNumber(), "Radio Emulation");
    return;
  }
  SetEmulationTerminators(0xFD, ';');
}

namespace {

int SetPortNumber(platform::SerialPort& port, int n, void (*store)(int)) {
  port.Close();
  int old = port.PortNumber();
  port.SetPortNumber(n);
  if (!port.Open()) {
    port.SetPortNumber(old);
    return -1;
  }
  store(n);
  return 0;
}

}  // namespace

int SetCatPortNumber(int port) {
  ClearModeCache();
  ResetCatLine();
  return SetPortNumber(CatPort(), port, &StoreCatPortNumber);
}
int SetPttPortNumber(int port) { return SetPortNumber(PttPort(), port, &StorePttPortNumber); }
int SetGpsPortNumber(int port) { return SetPortNumber(GpsPort(), port, &StoreGpsPortNumber); }
int SetEmulationPortNumber(int port) {
  return SetPortNumber(EmulationPort(), port, &StoreEmulationPortNumber);
}

// ---------------------------------------------------------------------------
// Break pulses. Each sequence is two one-shot timers: break on, 10 ms (100 ms
// for TXDPULSE), break off, then the command after a 100 ms queue pause (the
// worker that runs the timers never sleeps).

void Sgc2000InitBreakOn() {
  CatPort().SetBreak(true);
  RadioStartTimer(EV_SGC2000_INIT_BREAK_TIMER, 10);
}

void Sgc2000InitBreakOff() {
  CatPort().SetBreak(false);
  QueueCatPause(100);
  RadioSetupLog(MemoryMode() ? "SGC2000 Radio Memory Mode has been initialized"
                             : "SGC2000 has been initialized");
}

void Sgc2000InitBreakOn2() {
  CatPort().SetBreak(true);
  RadioStartTimer(EV_SGC2000_INIT_BREAK_TIMER_2, 10);
}

void Sgc2000InitBreakOff2() { Sgc2000InitBreakOff(); }

void Sgc2000TuneBreakOn() {
  CatPort().SetBreak(true);
  RadioStartTimer(EV_SGC2000_TUNE_BREAK_TIMER, 10);
}

void Sgc2000TuneBreakOff() {
  CatPort().SetBreak(false);
  QueueCatPause(100);
  ChannelRecord* rec = GetScanChannelRecord();
  if (!rec) return;
  if (MemoryMode()) {
    Sgc2000SelectMemory(rec->number);
  } else {
    Sgc2000SetChannel(rec);
  }
}

void Sgc2000SetBreakOn() {
  CatPort().SetBreak(true);
  RadioStartTimer(EV_SGC2000_SET_BREAK_TIMER, 10);
}

void Sgc2000SetBreakOff() {
  CatPort().SetBreak(false);
  QueueCatPause(100);
  std::lock_guard<std::recursive_mutex> g(WorkChannelLock());
  Sgc2000SetChannel(&WorkChannelRecord());
}

void Sgc2000PttBreakOn() {
  CatPort().SetBreak(true);
  RadioStartTimer(EV_SGC2000_PTT_BREAK_TIMER, 10);
}

void Sgc2000PttBreakOff() {
  CatPort().SetBreak(false);
  QueueCatPause(100);
  int request = RadioState().sgc2000_ptt_request.load();
  if (request == 1) {
    Sgc2000PttOn();
  } else if (request == 2) {
    Sgc2000PttOff();
  }
}

void TxdPulseStart() {
  CatPort().SetBreak(true);
  RadioStartTimer(EV_TXDPULSE_TIMER, 100);
}

void TxdPulseEnd() {
  CatPort().SetBreak(false);
  QueueCatPause(100);
}

void SetRadioSleep(void (*sleep_ms)(uint32_t ms)) { g_sleep.store(sleep_ms); }

void RadioSleep(uint32_t ms) {
  void (*f)(uint32_t) = g_sleep.load();
  if (f) {
    f(ms);
  } else {
    platform::SleepMs(ms);
  }
}
