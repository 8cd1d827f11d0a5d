// Commands that change settings and options and release and reclaim the
// station's resources: SET, ENABLE, DISABLE, SCANGROUP. Settings change in
// memory only; SAVE DATABASE and EXIT save them.
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "ale/ale_timing.h"
#include "ale/call_placement.h"
#include "core/event_ids.h"
#include "ale/frame_composition.h"
#include "ale/link_state_machine.h"
#include "core/database/ale_database.h"
#include "core/database/config_block.h"
#include "core/display/display.h"
#include "core/display/event_lines.h"
#include "core/display/reports.h"
#include "core/mmi/command_interpreter.h"
#include "core/mmi/mmi_internal.h"
#include "core/worker_thread.h"
#include "dsp/sound/mixer.h"
#include "dsp/sound/sound_card.h"
#include "platform/serial_port.h"
#include "radio/cat_transport.h"
#include "radio/radio_dispatch.h"
#include "radio/radio_keying.h"
#include "radio/radio_muting.h"

namespace {

// Longest wait for the unkey command to leave before a release closes the
// CAT port (a radio that never answers is paced out well within it).
constexpr uint32_t kUnkeyWaitMs = 2000;

// The inactivity time put aside by a resource release, -1 while none is.
// Every save writes it in place of the released 0 (SetSavedTwaOverride).
std::atomic<int> g_released_twa{-1};

// A decimal number as atoi reads it (0 when none), but one too big for an
// int gives the nearest int rather than undefined behaviour.
int Int(const char* token) {
  const long long v = std::strtoll(token, nullptr, 10);
  return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

// The audio levels the configuration keeps (it stores at most 31); they
// have no limits of their own in the block, where 50 is the default.
constexpr ConfigLimit kTxalLimit{"TXAL", &ConfigBlock::tx_audio_level, 0, 31};
constexpr ConfigLimit kRxalLimit{"RXAL", &ConfigBlock::rx_audio_level, 0, 31};
constexpr ConfigLimit kMxalLimit{"MXAL", &ConfigBlock::mx_audio_level, 0, 31};

// SET word n: the setter with n when n is inside the limits; otherwise
// "* <word> MUST BE <low> TO <high>" and nothing changes. With
// zero_is_default, 0 passes too (the setter stores its default for it) and
// the limits shown begin at 0. True when set.
bool SetWithin(const char* token, const ConfigLimit& l, void (*set)(int), bool zero_is_default = false) {
  const long long v = std::strtoll(token, nullptr, 10);
  const int32_t low = zero_is_default ? 0 : l.low;
  if (v >= low && v <= l.high) {
    set(static_cast<int>(v));
    return true;
  }
  DisplayPrintf("* %s MUST BE %d TO %d\n", l.name, static_cast<int>(low), static_cast<int>(l.high));
  return false;
}

void SetLimitedWord(const char* token, uint32_t ConfigBlock::*field, void (*set)(int),
                    bool zero_is_default = false) {
  if (const ConfigLimit* l = FindConfigLimit(field)) SetWithin(token, *l, set, zero_is_default);
}

// "[time][channel][MMI CHANGE: <what> ENABLED]" or the DISABLED form.
void ShowChange(const char* what, bool enable) {
  DisplayPrintf("[%s][%s][MMI CHANGE: %s %s]\n", TimeStamp(), ChannelTag(GetCurrentChannel()), what,
                enable ? "ENABLED" : "DISABLED");
}

void ShowOptionsLine(const char* what) {
  DisplayPrintf("[%s][%s][OPTIONS: %s]\n", TimeStamp(), ChannelTag(GetCurrentChannel()), what);
}

void RestartTwaWhenLinkedIdle() {
  if (IsLinkedIdle()) StartTwaTimer();
}

void SetRelease(void (*set)(int), const char* what, bool enable) {
  set(enable ? 1 : 0);
  ShowChange(what, enable);
}

void Transmit(MmiLine& line) {
  const uint32_t word = LookupKeyword(line.tokens[2]);
  if (word == kKwOn) {
    if (IsRadioLinked()) {
      NoteLinkActivity();  // voice to the linked stations
      StartTwaTimer();
    }
    RadioPttOnManual();
  } else if (word == kKwOff) {
    RadioPttOffManual();
  }
}

// SET CHANNELS field n value.
void EditChannel(MmiLine& line) {
  char** tok = line.tokens;
  const int n = Int(tok[3]);
  if (!IsChannelInUse(n)) return ShowChannelNotInUse();
  const char* value = tok[4];
  uint32_t mode = 0;
  switch (LookupKeyword(tok[2])) {
    case kKwGroup:
      if (uint32_t bits = 0; FieldNumber(value, "GROUP MASK", 0, kMaxGroupMask, &bits)) AddChannelGroups(n, bits);
      return;
    case kKwKeys:
      if (uint32_t key = 0; FieldNumber(value, "LP KEY", 0, kMaxLpKeyIndex, &key)) SetChannelLpKey(n, int(key));
      return;
    case kKwSelf:
      if (const OwnAddressRecord* own = FindOwnAddress(value))
        SetChannelOwnAddress(n, static_cast<int>(own - GetOwnAddressTable()));
      return;
    case kKwRxmode:
      if (!ModeCodeFromToken(value, &mode)) return line.Fail(kMmiSyntaxError, value);
      SetChannelRxMode(n, mode);
      return;
    case kKwTxmode:
      if (!ModeCodeFromToken(value, &mode)) return line.Fail(kMmiSyntaxError, value);
      SetChannelTxMode(n, mode);
      return;
    case kKwRxfreq:
      if (uint32_t hz = 0; FieldNumber(value, "RX FREQUENCY", 0, kMaxChannelHz, &hz)) SetChannelRxFrequency(n, hz);
      return;
    case kKwTxfreq:
      if (uint32_t hz = 0; FieldNumber(value, "TX FREQUENCY", 0, kMaxChannelHz, &hz)) SetChannelTxFrequency(n, hz);
      return;
    default:
      return;
  }
}

void SetChannels(MmiLine& line) {
  if (line.count == 3) {
    const int n = Int(line.tokens[2]);
    if (!IsChannelInCurrentGroup(n)) return ShowChannelNotInUse();
    RadioTuneChannel(GetChannelRecord(n));
    PostLinkEvent(EV_STOP_SCAN);
    return;
  }
  if (line.count < 5) return line.Fail(kMmiNotEnough);
  EditChannel(line);
}

// SET DTM ... and SET DBM ...: RETRIES n or MODE word.
void SetDataMessage(MmiLine& line, void (*set_retries)(int), uint32_t ConfigBlock::*field) {
  const uint32_t what = LookupKeyword(line.tokens[2]);
  if (what == kKwRetries) {
    SetLimitedWord(line.tokens[3], field, set_retries, true);
  } else if (what == kKwMode) {
    SetDataMessageArq(LookupKeyword(line.tokens[3]) == kKwArq ? 1 : 0);
  } else {
    line.BadWord(2, what);
  }
}

// Channels per second to the scan-rate code: 1 -> 0, 2 -> 1, 5 -> 2.
void SetScanning(MmiLine& line) {
  switch (Int(line.tokens[2])) {
    case 1: SetScanRate(0); return;
    case 2: SetScanRate(1); return;
    case 5: SetScanRate(2); return;
    default: return line.Fail(kMmiSyntaxError, line.tokens[2]);
  }
}

void SetSounding(MmiLine& line) {
  const char* value = line.tokens[2];
  if (Int(value) != 0) return SetLimitedWord(value, &ConfigBlock::sounding_period, SetSoundingPeriod);
  const uint32_t word = LookupKeyword(value);
  switch (word) {
    case kKwOff: SetSoundingMode(0); return;
    case kKwTws: SetSoundingMode(1); return;
    case kKwTis: SetSoundingMode(2); return;
    case kKwRpt: SetSoundingMode(3); return;
    default: return line.BadWord(2, word);
  }
}

// Addresses longer than a slot of the call list are refused, not cut.
void SetOther(MmiLine& line) {
  for (int i = 2; i < line.count; ++i)
    if (std::strlen(line.tokens[i]) > 15) return line.Fail(kMmiSyntaxError, line.tokens[i]);
  SetCallAddressList(line.tokens + 2, line.count - 2);
}

}  // namespace

// ENABLE RESOURCES, DISABLE RESOURCES and the window's RESOURCES button:
// release the selected resources
// when the station holds them, take them back when it does not.
void ToggleResources() {
  const bool sound = IsReleaseSoundDeviceEnabled();
  const bool cat = IsReleaseCatPortEnabled();
  const bool ptt = IsReleasePttPortEnabled();
  if (AreResourcesHeld()) {
    if (sound || cat || ptt) {
      SetResourcesHeld(false);
      ShowOptionsLine("Varnel RESOURCES RELEASED");
      // No inactivity time-out while another program has the radio.
      g_released_twa.store(GetTwa());
      SetSavedTwaOverride(GetTwa());
      SetTwa(0);
      RestartTwaWhenLinkedIdle();
    } else {
      ShowOptionsLine("NO Varnel RESOURCES SELECTED TO RELEASE");
    }
    // A keyed transmitter is unkeyed while the station still holds the port
    // that keys it: released first, the radio would stay keyed under the
    // other program. The unkey command is let go before the CAT port closes
    // (not on the worker, whose timers send it; there it leaves when it can).
    if ((cat || ptt) && IsTransmitting()) {
      RadioPttOff();
      if (cat && !WorkerThread::IsWorkerThread()) WaitForCatQueue(kUnkeyWaitMs);
    }
    if (sound) CloseSoundCard();
    if (cat) CatPort().Close();
    if (ptt && PttPort().IsOpen()) PttPort().Close();
    return;
  }
  SetResourcesHeld(true);
  if (sound) OpenSoundCard();
  if (cat || ptt) RadioInit();
  if (sound || cat || ptt) {
    const int twa = g_released_twa.exchange(-1);
    if (twa >= 0) SetTwa(twa);
    SetSavedTwaOverride(-1);
    RestartTwaWhenLinkedIdle();
    ShowOptionsLine("Varnel RESOURCES RECLAIMED");
  }
}

void RunSetCommand(MmiLine& line) {
  char** tok = line.tokens;
  const int n = line.count;
  if (n < 3) return line.Fail(kMmiNotEnough);
  const uint32_t what = LookupKeyword(tok[1]);
  switch (what) {
    case kKwOther: return SetOther(line);
    case kKwChannels: return SetChannels(line);
    case kKwGroup: return SetLimitedWord(tok[2], &ConfigBlock::current_group, SetCurrentGroup);
    case kKwMyaddress:
      if (SetMyAddress(tok[2]) == nullptr) ShowUnknownOwnAddress(tok[2]);
      return;
    case kKwSerrors: return SetLimitedWord(tok[2], &ConfigBlock::sync_errors, SetSyncErrors);
    case kKwSvotes: return SetLimitedWord(tok[2], &ConfigBlock::sync_votes, SetSyncVotes);
    case kKwFerrors: return SetLimitedWord(tok[2], &ConfigBlock::frame_errors, SetFrameErrors);
    case kKwFvotes: return SetLimitedWord(tok[2], &ConfigBlock::frame_votes, SetFrameVotes);
    case kKwScanning: return SetScanning(line);
    case kKwInactivity: return SetLimitedWord(tok[2], &ConfigBlock::twa, SetTwa);
    case kKwLqa:
      if (n < 4) return line.Fail(kMmiNotEnough);
      if (LookupKeyword(tok[2]) != kKwTimeout) return line.Fail(kMmiSyntaxError, tok[3]);
      return SetLimitedWord(tok[3], &ConfigBlock::lqa_timeout, SetLqaTimeout, true);
    case kKwSounding: return SetSounding(line);
    case kKwPttd: return SetLimitedWord(tok[2], &ConfigBlock::ptt_delay, SetPttDelay);
    case kKwMotd: SetMotdText(tok[2]); return;
    case kKwScl: return SetLimitedWord(tok[2], &ConfigBlock::scan_call_length, SetScanCallLength);
    case kKwResound: return SetLimitedWord(tok[2], &ConfigBlock::resound_period, SetResoundPeriod, true);
    case kKwTxal:
      if (SetWithin(tok[2], kTxalLimit, SetTxAudioLevel)) SetSpeakerLevel(Int(tok[2]));
      return;
    case kKwRxal:
      if (SetWithin(tok[2], kRxalLimit, SetRxAudioLevel)) SetRecordLevel(Int(tok[2]));
      return;
    case kKwMxal: SetWithin(tok[2], kMxalLimit, SetMxAudioLevel); return;
    case kKwDtm:
      if (n < 4) return;
      return SetDataMessage(line, SetDtmRetries, &ConfigBlock::dtm_retries);
    case kKwDbm:
      if (n < 4) return line.Fail(kMmiNotEnough);
      return SetDataMessage(line, SetDbmRetries, &ConfigBlock::dbm_retries);
    case kKwReport: {
      if (n < 4) return line.Fail(kMmiNotEnough);
      const uint32_t word = LookupKeyword(tok[2]);
      if (word == kKwText)
        SetReportManualText(tok[3]);
      else if (word == kKwAdr)
        SetReportAddress(tok[3]);
      else
        line.Fail(kMmiSyntaxError, tok[3]);
      return;
    }
    case kKwTransmit: return Transmit(line);
    case kKwStatus:
      if (n < 5) line.Fail(kMmiNotEnough);
      return;
    case kKwDate:
    case kKwTimeout:
      return;
    default:
      return line.BadWord(1, what);
  }
}

void RunEnableCommand(MmiLine& line, bool on) {
  if (line.count < 2) return line.Fail(kMmiNotEnough);
  const uint32_t what = LookupKeyword(line.tokens[1]);
  switch (what) {
    case kKwScanning: PostLinkEvent(on ? EV_START_SCAN : EV_STOP_SCAN); return;
    case kKwLqa: on ? EnableLqa() : DisableLqa(); return;
    case kKwSounding: SetSoundingMode(on ? 1 : 0); return;
    case kKwIs: SetSoundingMode(on ? 2 : 0); return;
    case kKwAllcall: on ? EnableAllcalls() : DisableAllcalls(); return;
    case kKwAnycall: on ? EnableAnycalls() : DisableAnycalls(); return;
    case kKwVoice: on ? EnableVoiceDetect() : DisableVoiceDetect(); return;
    case kKwPoll: on ? EnablePolling() : DisablePolling(); return;
    case kKwGps: on ? EnableGpsOption() : DisableGpsOption(); return;
    case kKwEcho: on ? EnableEcho() : DisableEcho(); return;
    case kKwBells: on ? EnableBells() : DisableBells(); return;
    case kKwMotd: on ? EnableMotd() : DisableMotd(); return;
    case kKwLp: on ? EnableLp() : DisableLp(); return;
    case kKwTcpecho: on ? EnableTcpEcho() : DisableTcpEcho(); return;
    case kKwAuto:
      if (on) {
        SetDisplayModeAuto();
        ShowAll();
      } else {
        SetDisplayModeManual();
      }
      return;
    case kKwChannels: {
      if (on) {
        EnableRadioMemoryChannels();
        DisplayPrintf("[%s][%s][MMI CHANGE: RADIO MEMORY CHANNEL SUPPORT ENABLED]\n", TimeStamp(),
                      ChannelTag(GetCurrentChannel()));
      } else {
        DisableRadioMemoryChannels();
        DisplayPrintf("[%s][%s][MMI CHANGE: RADIO MEMORY CHANNEL SUPPORT DISALBED]\n", TimeStamp(),
                      ChannelTag(GetCurrentChannel()));
      }
      RadioMemoryChannelsChanged(on);
      return;
    }
    case kKwRmsblock:
      on ? EnableEmulationRmsBlock() : DisableEmulationRmsBlock();
      ShowChange("RADIO EMULATION PORT RMS BLOCK", on);
      return;
    case kKwRadioserver:
      on ? EnableEmulationServerMode() : DisableEmulationServerMode();
      ShowChange("RADIO EMULATION PORT RADIO SERVER MODE", on);
      return;
    case kKwReleaseradio1: return SetRelease(SetReleaseCatPort, "RELEASE OF RADIO 1 RESOURCES", on);
    case kKwReleaseradio2: return SetRelease(SetReleaseRadio2, "RELEASE OF RADIO 2 RESOURCES", on);
    case kKwReleasealtptt:
      return SetRelease(SetReleasePttPort, "RELEASE OF RADIO 1 ALT PTT RESOURCES", on);
    case kKwReleaseorvex: return SetRelease(SetReleaseSoundDevice, "RELEASE OF ORVEX RESOURCES", on);
    case kKwResources: return ToggleResources();
    case kKwTrace: return;
    default: return line.BadWord(1, what);
  }
}

void RunScangroupCommand(MmiLine& line) {
  if (line.count < 4) return line.Fail(kMmiNotEnough);
  const int group = std::atoi(line.tokens[1]);
  const char* label = line.tokens[3];
  // Group n is label n - 1: the labels are kept for groups 0 to 15.
  if (group < 1 || group > kScanGroups || std::strlen(label) >= 40) return;
  DatabaseLock lock;
  char* field = GetConfig()->group_labels[group - 1];
  std::memset(field, 0, kGroupLabelSize);
  std::strcpy(field, label);
}

bool SaveDatabaseFromCommand() { return SaveAleDatabase(); }
