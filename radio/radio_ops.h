// Radio families: the operations a family of radios carries out, and the
// driver rows that tie each radio type to its family and its quirks.
//
// Takes: the configured radio type (through FindRadioModel). Gives: the
// row of that type, whose `ops` the dispatchers, keying, muting, reply
// dispatch and shutdown call; a null operation means the family does nothing
// for it (the row's comment says why where that matters).
//
// How to add a family
//   1. In the family's own driver file (radio/drivers/<folder>/<family>.cpp)
//      write its operations as functions taking `const RadioModel&`, and
//      fill one `const RadioOps k<Family>Ops{.tune = ..., ...}` with them
//      (designated initialisers; leave out what the family does not do).
//   2. In the same file list its models, one row each holding every fact
//      about the model (name, serial settings, set-up steps, what the window
//      and reports show, the family's operations and the quirks):
//        const RadioModel k<Family>Rows[] = {
//            {.type = kRadioIc706, .name = "IC706", .settings = "19200,N,8,1",
//             .steps = {step::Sleep(200), step::Call(CivInit)}, ...,
//             .ops = &kCivOps, .civ_address = 0x48},
//            ...};
//      with the quirks as named fields (address, field width, data-mode
//      command, memory-mode variant, `variant`/`flags` for the rest), and
//      export `std::span<const RadioModel> <Family>DriverRows()`.
//   3. Declare that function in the family's header and add one line for it
//      to kFamilies in radio/radio_families.cpp.
//   4. A row's `gap` is kTunes unless set: set it (receive-only, keying-only,
//      ...) only where the model's tune sends nothing. The model table test
//      checks that every type tunes or its row says why not.
//   A family whose models differ only in which builder each operation calls
//   fills a BuilderModel per model instead (radio/drivers/builder_family.h)
//   and points its rows at builder::kOps with `.builders`.
//   A type with no row (or a row without ops) is sent nothing at all.
//   Use RadioModeUnlessCached for a tune's mode commands and QueueCatPause
//   (radio/cat_transport.h) for a wait between commands, never a sleep.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "core/database/ale_database.h"
#include "radio/radio_types.h"

// Why a type's ALE tune sends nothing.
enum class TuneGap : uint8_t {
  kTunes,          // the tune reaches the CAT port
  kNotBuiltYet,    // its family's driver is not written yet
  kReceiveOnly,    // no transmitter of its own to tune
  kKeyingOnly,     // the port only keys the transmitter
  kNoCatPort,      // no CAT port at all (NONE, or a plug-in/file decides)
  kPanelOnly,      // only the Radio Control panel tunes it
  kSendsNothing,   // selectable, but its driver sends nothing at all
};

// How a CI-V radio enters a data mode after 06 (mode).
enum class CivDataMode : uint8_t {
  kNone,
  kShort,  // 1A sub 01
  kLong,   // 1A sub 01 01
};

enum class CivKeying : uint8_t {
  kNone,          // not keyed by CAT
  kPtt,           // 1C 00 01 / 1C 00 00
  kDataSwitched,  // as kPtt; a manual (voice) transmission leaves the data mode
  kTenTec,        // 16 00 01 / 16 00 02
};

// How a CI-V radio loads its transmit side of a split.
enum class CivSplit : uint8_t {
  kNone,
  kVfoA0,      // 07 A0 (A = B)
  kSelectVfo,  // 07 01, frequency, mode, 07 00
  kMainSub,    // 07 D1, frequency, mode, 07 D0
};

// The CI-V flags of a row.
enum CivFlag : uint32_t {
  kCivScanSplitOn = 1u << 0,     // scan start turns split on (0F 01)
  kCivScanSplitOff = 1u << 1,    // scan stop turns it off (0F 00)
  kCivLevelMute = 1u << 2,       // muted by the AF level (14 01)
  kCivVolume = 1u << 3,          // takes the volume setting by CAT
  kCivEmulated = 1u << 4,        // the emulation's requests reach it
  kCivModeTwice = 1u << 5,       // a tune sends the mode, then the cached mode
  kCivPanelModeFirst = 1u << 6,  // the panel sends mode, then frequency
  kCivShutdownSplitOff = 1u << 7,
  kCivShutdownPause = 1u << 8,   // 200 ms after the split goes off
  kCivShutdownVolume = 1u << 9,  // the unmuted level goes back
};

struct RadioModel;
struct BuilderModel;  // radio/drivers/builder_family.h

// The split arguments: the transmit side and whether it changed since the
// last keying.
struct TxSplitArgs {
  uint32_t tx_frequency;
  uint32_t tx_mode;
  bool changed;
  uint32_t scan_tx_mode;         // the scanned channel's transmit mode
  uint32_t commanded_frequency;  // the receive frequency last sent
};

// What a mute operation left to the caller.
enum class MuteResult : uint8_t { kDone, kLines };

// A family's operations. Each takes its model's row; null: nothing to do.
struct RadioOps {
  const char* family = "";
  // The radio answers every command (CI-V: FB or FA): a command left
  // unanswered means that no radio is there, and the set-up's line that the
  // radio is initialized waits for its first answer.
  bool answers_every_command = false;
  // ALE tune of a channel (mode commands through RadioModeUnlessCached;
  // `where` is the slot the copy came from).
  void (*tune)(const RadioModel&, const ChannelRecord& rec, const ChannelRecord* where) = nullptr;
  // The Radio Control panel's tune: frequency and mode always.
  void (*tune_now)(const RadioModel&, const ChannelRecord& rec) = nullptr;
  // The emulation's frequency and mode requests.
  void (*set_frequency)(const RadioModel&, uint32_t hz) = nullptr;
  void (*set_mode)(const RadioModel&, uint32_t mode) = nullptr;
  // Transmit frequency/split before keying.
  void (*tx_split)(const RadioModel&, const TxSplitArgs&) = nullptr;
  // Keying by CAT; manual: the operator's (voice) keying.
  void (*ptt_on)(const RadioModel&, bool manual) = nullptr;
  void (*ptt_off)(const RadioModel&, bool manual) = nullptr;
  void (*set_volume)(const RadioModel&, int32_t level) = nullptr;
  // mute true: mute, else unmute; by_link: the link's scan mute/unmute, not
  // the operator. kLines: the caller works the mute lines.
  MuteResult (*mute)(const RadioModel&, bool mute, bool by_link) = nullptr;
  void (*scan_start)(const RadioModel&) = nullptr;
  void (*scan_stop)(const RadioModel&) = nullptr;
  void (*parse_reply)(const RadioModel&, const uint8_t* line, int length) = nullptr;
  // Hands the radio back at shutdown (before the mute lines drop).
  void (*shutdown)(const RadioModel&) = nullptr;
  void (*tick)(const RadioModel&) = nullptr;
  void (*on_timer)(const RadioModel&, uint32_t id) = nullptr;
  void (*link_hook)(const RadioModel&) = nullptr;
  void (*store_channel)(const RadioModel&, const ChannelRecord& rec) = nullptr;
  // Radio memory channel mode was switched on or off.
  void (*memory_channels)(const RadioModel&, bool on) = nullptr;
};

// One set-up step of a model row.
struct RadioSetupStep {
  enum Kind : uint8_t {
    kSleep,         // value ms
    kRts,           // CatPort RTS := value
    kDtr,           // CatPort DTR := value
    kCall,          // call()
    kCallInt,       // call_int(value)
    kCallSlot,      // call_slot(NextCatSlot())
    kCallSlotInt,   // call_slot_int(NextCatSlot(), value)
    kKenwoodModel,  // KenwoodModelId := value
    kLog,           // the row's next log line
    kStartTimer,    // one-shot timer `value` for 10 ms
  };
  // Steps done only in, or only outside, radio memory channel mode, or only
  // while the resources are not held.
  enum When : uint8_t { kAlways, kMemoryOnly, kNoMemoryOnly, kNotHeldOnly };
  Kind kind;
  int32_t value;
  void (*call)();
  void (*call_int)(int32_t);
  void (*call_slot)(uint8_t*);
  void (*call_slot_int)(uint8_t*, int32_t);
  When when;
};

// The set-up steps as a row writes them: .steps = {step::Sleep(200), ...}.
namespace step {
using When = RadioSetupStep::When;
using S = RadioSetupStep;
constexpr When kMemoryOnly = S::kMemoryOnly;
constexpr When kNoMemoryOnly = S::kNoMemoryOnly;
constexpr When kNotHeldOnly = S::kNotHeldOnly;
constexpr S Sleep(int32_t ms, When w = S::kAlways) {
  return {S::kSleep, ms, nullptr, nullptr, nullptr, nullptr, w};
}
constexpr S Rts(int32_t v, When w = S::kAlways) {
  return {S::kRts, v, nullptr, nullptr, nullptr, nullptr, w};
}
constexpr S Dtr(int32_t v, When w = S::kAlways) {
  return {S::kDtr, v, nullptr, nullptr, nullptr, nullptr, w};
}
constexpr S Call(void (*f)(), When w = S::kAlways) { return {S::kCall, 0, f, nullptr, nullptr, nullptr, w}; }
constexpr S Call(void (*f)(int32_t), int32_t v, When w = S::kAlways) {
  return {S::kCallInt, v, nullptr, f, nullptr, nullptr, w};
}
constexpr S CallSlot(void (*f)(uint8_t*), When w = S::kAlways) {
  return {S::kCallSlot, 0, nullptr, nullptr, f, nullptr, w};
}
constexpr S CallSlot(void (*f)(uint8_t*, int32_t), int32_t v, When w = S::kAlways) {
  return {S::kCallSlotInt, v, nullptr, nullptr, nullptr, f, w};
}
constexpr S KenwoodModel(int32_t v, When w = S::kAlways) {
  return {S::kKenwoodModel, v, nullptr, nullptr, nullptr, nullptr, w};
}
constexpr S StartTimer(int32_t id, When w = S::kAlways) {
  return {S::kStartTimer, id, nullptr, nullptr, nullptr, nullptr, w};
}
constexpr S Log(When w = S::kAlways) { return {S::kLog, 0, nullptr, nullptr, nullptr, nullptr, w}; }
}  // namespace step

// The Radio Control panel's volume slider: its top value, or one of these.
constexpr int kPanelVolumeNone = 0;             // no slider
constexpr int kPanelVolumeUnranged = -1;        // a slider of 0..100 that sends nothing by CAT
constexpr int kPanelVolumeByKenwoodModel = -2;  // 255 when the detected Kenwood takes a volume, else none

// The radio's name in the OPTIONS report, as each form prints it.
struct RadioReportName {
  const char* terse = "UNKNOWN ";
  const char* full = "UNKNOWN RADIO\n";
};

// How the set-up opens a model's CAT port.
enum class CatPortSetup : uint8_t {
  kSerial,         // the row's settings (or the custom ones)
  kPlugin,         // the radio plug-in takes the port
  kCommandFile,    // opened, then set up from the generic radio's command file
  kPluginSettings  // the plug-in registered for it gives the settings and the terminator
};

// One radio model: every fact about it, in its family's file. The set-up
// reads the serial fields and steps, the window, the reports and the
// database their fields, the dispatchers the family's operations and quirks.
struct RadioModel {
  int type = 0;
  const char* name = nullptr;  // as the options dialog shows it; null: no name
  // ---- CAT port set-up ----
  const char* settings = nullptr;  // default "9600,N,8,1" text; null: no set-up
  bool custom = false;             // the custom settings may replace it
  bool keep_terminators = false;   // the terminators stay as they were
  CatPortSetup port_setup = CatPortSetup::kSerial;
  uint8_t term[2] = {0, 0};
  int handshaking = -1;            // -1: not set by the row
  std::initializer_list<RadioSetupStep> steps = {};
  const char* log_before = nullptr;  // printed before the port is opened
  std::initializer_list<const char*> logs = {};  // at the kLog steps, else last
  const char* log_memory = nullptr;  // replaces the last log line in memory mode
  // A console notice after the set-up ("[time][channel][notice]").
  const char* setup_notice = nullptr;
  // ---- what the window, the reports and the database show of it ----
  // The name the window offers and shows for it when not `name`.
  const char* window_name = nullptr;
  // Shown for a stored number, never offered nor accepted (a variant that
  // model detection chooses).
  bool shown_only = false;
  bool data_modes = false;  // the channel editors offer USB-D and LSB-D
  int panel_volume = kPanelVolumeNone;
  // The Radio Control panel's mode buttons send the whole channel through
  // this (its frequency and the chosen mode) instead of the common tune.
  void (*panel_channel)(const ChannelRecord*) = nullptr;
  RadioReportName report = {};
  // The radio works from the scratch channel: a loaded database keeps it in
  // use, in scan group 8.
  bool scratch_channel_in_use = false;
  // ---- the family's operations and the model's quirks ----
  const RadioOps* ops = nullptr;
  TuneGap gap = TuneGap::kTunes;
  // No CAT command is known that unkeys this radio: it is keyed by the PTT
  // lines even when "Use CAT for PTT" is set.
  bool lines_keying = false;
  // The radio's bus address: CI-V, and the Icom marine radios' two-digit ID.
  uint8_t civ_address = 0;
  // CI-V style radios
  uint8_t frequency_bytes = 5;     // BCD bytes of the frequency field
  CivDataMode data_mode = CivDataMode::kNone;
  uint8_t data_mode_sub = 0x06;    // the 1A sub-command of the data mode
  CivKeying keying = CivKeying::kNone;
  CivSplit split = CivSplit::kNone;
  uint16_t split_pause_ms = 0;  // between a split's steps (Kenwood: after its first VFO select)
  // Radio memory channel mode: the family's own variant number, 0: none.
  uint8_t memory_variant = 0;
  // Reply terminators the family's parser expects, 0: the set-up row's.
  uint8_t reply_terminators[2] = {0, 0};
  // The family's own sub-model number and flags.
  int32_t variant = 0;
  uint32_t flags = 0;
  // The builders of a radio worked one builder per operation (ops is then
  // builder::kOps).
  const BuilderModel* builders = nullptr;
};

// The row of a type, null for numbers without a model (and outside 1..173).
const RadioModel* FindRadioModel(int type);
// The row of the configured type when its family is written (ops set).
const RadioModel* ConfiguredDriverRow();
// Every family's rows, for the tests that walk them.
std::vector<std::span<const RadioModel>> RadioDriverFamilies();
// Why the type's ALE tune sends nothing (kTunes when it does or may).
TuneGap RadioTuneGap(int type);
// Keying goes by CAT command: "Use CAT for PTT" is set and the configured
// radio can be unkeyed by CAT.
bool RadioKeysByCat();

// The mode cache, for the families' tunes: true when the channel's mode is
// what the radio was last sent (and no force-mode is pending).
bool RadioModeCacheHolds(const ChannelRecord& rec);
void RadioModeCacheSent(const ChannelRecord& rec, const ChannelRecord* where);

template <class Send>
void RadioModeUnlessCached(const ChannelRecord& rec, const ChannelRecord* where, Send send) {
  if (!RadioModeCacheHolds(rec)) {
    send();
    RadioModeCacheSent(rec, where);
  }
}

// The commonest tune: the receive frequency, then its mode unless cached.
inline void RadioTuneFrequencyThenMode(const ChannelRecord& rec, const ChannelRecord* where,
                                       void (*frequency)(uint32_t), void (*mode)(uint32_t)) {
  frequency(rec.rx_frequency);
  RadioModeUnlessCached(rec, where, [&] { mode(rec.rx_mode); });
}
