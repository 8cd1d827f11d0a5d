// Link state machine: the step frame (LinkLock, trace, the TWA time-out, the
// status refresh), the named actions every state uses (key down, listen
// before transmit, begin call, the transmit steps with their guard), and the
// states around calls (idle, scanning, pausing, listening before a call) and
// the soundings. The call, link and net states are in link_states_*.cpp.
#include "ale/link_state_machine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <utility>
#include <vector>

#include "ale/ale_timing.h"
#include "ale/aqc_receiver.h"
#include "ale/aqc_requests.h"
#include "ale/frame_composition.h"
#include "ale/link_sm_internal.h"
#include "ale/monitor_sm.h"
#include "ale/protocol_trace.h"
#include "ale/rx_frame_handler.h"
#include "ale/rx_frame_parser.h"
#include "ale/voice_id.h"
#include "ale/word_coding.h"
#include "core/ale_utils.h"
#include "core/api/text_api_server.h"
#include "core/database/ale_database.h"
#include "core/database/config_block.h"
#include "core/display/display.h"
#include "core/display/event_lines.h"
#include "core/event_queue.h"
#include "core/timer_service.h"
#include "dsp/sound/sound_card.h"
#include "dsp/tones/tone_detector.h"
#include "dsp/tones/voice_activity_detector.h"
#include "radio/radio_dispatch.h"
#include "radio/radio_muting.h"

namespace linksm {

LinkData& L() {
  static LinkData data;
  return data;
}

CallSetup& C() {
  static CallSetup setup;
  return setup;
}

void SetState(LinkState state) { L().state.store(state, std::memory_order_relaxed); }
void SetCallClass(uint32_t c) { L().call_class.store(c, std::memory_order_relaxed); }

OtherAddressRecord* CalledStation() { return GetCalledStation(); }

}  // namespace linksm

using namespace linksm;

// ---------------------------------------------------------------------------
// LinkLock and the actions left for after a step.

namespace {

// Depth of LinkStepGuards on this thread, and what the steps left to do
// once the outermost one has let go of the lock.
thread_local int t_step_depth = 0;
thread_local std::vector<std::function<void()>> t_after_step;
thread_local bool t_draining = false;

void RunAfterStepActions() {
  if (t_draining) return;  // the loop below picks up what nested steps add
  t_draining = true;
  while (!t_after_step.empty()) {
    std::vector<std::function<void()>> batch;
    batch.swap(t_after_step);
    for (auto& action : batch) action();
  }
  t_draining = false;
}

}  // namespace

platform::CriticalSection& LinkLock() {
  static platform::CriticalSection lock;
  return lock;
}

LinkStepGuard::LinkStepGuard() {
  LinkLock().Enter();
  ++t_step_depth;
}

LinkStepGuard::~LinkStepGuard() {
  --t_step_depth;
  LinkLock().Leave();
  if (t_step_depth == 0) RunAfterStepActions();
}

void RunAfterLinkStep(std::function<void()> action) {
  if (!action) return;
  if (t_step_depth == 0 && !t_draining) {
    action();
    return;
  }
  t_after_step.push_back(std::move(action));
}

// ---------------------------------------------------------------------------
// Accessors.

uint32_t GetLinkState() { return State(); }
bool IsReadyForCall() {
  const LinkState s = State();
  return s >= LS_SCANNING_STOPPED && s <= LS_PAUSE_SCAN_AFTER_WORD_SYNC;
}
bool IsScanningOrListening() { return IsReadyForCall(); }
bool IsLinkedIdle() { return State() == LS_LINKED_IDLE; }
bool IsLinkUp() { return IsLinkUpState(State()); }
bool IsReceiverInWordSync() { return IsWordSync(); }
bool IsLinkedAndQuiet() { return IsLinkedIdle() && !IsReceiverInWordSync(); }
uint32_t GetScanMode() { return ScanMode(); }
uint32_t GetCallClass() { return L().call_class.load(std::memory_order_relaxed); }
uint32_t GetCallKind() { return CallKind(); }
uint32_t GetReturnState() { return ReturnState(); }

bool IsAlternateMode() { return L().frame_mode.load(std::memory_order_relaxed) == 1; }

namespace {
void StoreFrameMode(uint32_t mode) {
  L().frame_mode.store(mode ? 1 : 0, std::memory_order_relaxed);
  ShowFrameMode(mode ? "ALTERNATE" : "NORMAL");
}
}  // namespace

// The answer to a call comes in the call's frame mode: the receiver is set
// to it here, as it only switches by itself on what it hears while scanning.
void SetFrameMode(uint32_t mode) {
  StoreFrameMode(mode);
  SetAqcReceiveMode(mode ? 1 : 0);
}

void SetRxFrameMode(uint32_t mode) { StoreFrameMode(mode); }

void SetDataBlockInFrame() { L().data_block_in_frame.store(1, std::memory_order_relaxed); }
uint32_t GetDataBlockInFrame() { return L().data_block_in_frame.load(std::memory_order_relaxed); }

bool IsAqcBurstAfterFrom() {
  const LinkState s = State();
  if (IsAlternateMode()) return s <= LS_IND_WAIT_RESPONSE || IsNetHandshakeState(s);
  return (s == LS_THIS_WAS_SOUND_IN_PROGRESS || s == LS_THIS_IS_SOUND_IN_PROGRESS) &&
         IsAqcEnabled();
}

uint32_t GetRandomBackoff() {
  thread_local std::minstd_rand rng{std::random_device{}()};
  return (static_cast<uint32_t>(rng()) & 15u) * 100u + 5000u;
}

// ---------------------------------------------------------------------------
// Named actions.

namespace linksm {

void KeyDown() {
  const int delay = GetPttDelay();
  TimerService::StartOneShot(EV_KEYDOWN_TIMER, delay > 0 ? uint32_t(delay) : 0u);
}

void StartLbt() {
  const int twt = GetTwtPeriod();
  TimerService::StartOneShot(EV_TWT_TIMER, twt > 0 ? uint32_t(twt) : 0u);
}

void ResetVoiceDetector() { VoiceActivityDetector::Reset(); }

namespace {

void ComposeNow(Composer compose) {
  L().tx_pending = true;
  compose();
  // The guard: well above the air time of what is now queued.
  const uint32_t air = TxTimeRemaining();
  TimerService::StartOneShot(EV_KEYUP_TIMER, air + air / 4 + kTxGuardMarginMs);
}

}  // namespace

bool TransmitStep(EventId event, Composer compose, VoiceId voice) {
  if (event == EV_KEYDOWN_TIMER) {
    if (voice == VoiceId::kNone || !IsVoiceIdEnabled()) {
      ComposeNow(compose);
      return true;
    }
    // The recording plays with LinkLock free, so the audio thread can still
    // announce frames meanwhile; the frame follows unless the machine has
    // moved on in between.
    const LinkState state = State();
    const uint32_t token = ++L().compose_token;
    RunAfterLinkStep([state, token, compose, voice] {
      if (voice == VoiceId::kAlways) {
        PlayVoiceId();
      } else {
        PlayVoiceIdIfDue();
      }
      LinkStepGuard guard;
      if (State() == state && L().compose_token == token) ComposeNow(compose);
    });
    return true;
  }
  if (event == EV_TRANSMISSION_COMPLETE) {
    if (L().tx_pending) {
      L().tx_pending = false;
      TimerService::StartOneShot(EV_KEYUP_TIMER, 1);
    }
    return true;
  }
  return false;
}

void OnKeyUp() {
  if (!L().tx_pending) return;
  // The end of the transmission was never reported: whatever is left of the
  // frame is stale now.
  L().tx_pending = false;
  FlushTxSymbolQueue();
  // Without a sound output nothing can go out at all: the line says so
  // rather than leave the operator to guess why the call then fails.
  DisplayPrintf("[%s][%s][TX TIMEOUT%s]\n", TimeStamp(), ChannelTag(GetCurrentChannel()),
                IsSoundOutputOpen() ? "" : ": NO SOUND OUTPUT, NOTHING WAS SENT");
}

void ResetLinkControllerForTest() {
  LinkStepGuard guard;
  LinkData& l = L();
  l.state = 0;
  l.scan_mode = 0;
  l.return_state = 0;
  l.call_kind = 0;
  l.call_class = 0;
  l.frame_mode = 0;
  l.data_block_in_frame = 0;
  l.in_link_data_frame = 0;
  l.shown_state = 0;
  l.pause_count = 0;
  l.sounding_channel = 0;
  l.tx_pending = false;
  ++l.compose_token;
  l.busy_ack_waits = 0;
  l.placed_initiate = 0;
  l.placed_setup = CommandSetup{};
  l.placed_serial = 0;
  l.call_serial = 0;
  l.clear = PendingClear{};
  l.unanswered = UnansweredCall{};
  CallSetup& c = C();
  c.channel_list_index = 0;
  c.channel_list_count = 0;
  for (auto& e : c.channel_list) e = CallChannelEntry{};
  c.call_passes_left = 0;
  for (auto& n : c.linked) n[0] = '\0';
  c.special = OtherAddressRecord{};
  c.poll_address[0] = '\0';
  c.qsy_state = 0;
  c.qsy_saved_channel = 0;
  c.qamd_mode = 0;
}

}  // namespace linksm

// ---------------------------------------------------------------------------
// The states up to listening before a call, and the soundings.

namespace {

uint32_t InitiateKind(EventId event) {
  switch (event) {
    case EV_INITIATE_FRAME:
    case EV_INITIATE_DATA_FRAME:
    case EV_INITIATE_INDIVIDUAL_CALL: return 1;
    case EV_INITIATE_NET_CALL: return 2;
    case EV_INITIATE_GROUP_CALL: return 3;
    case EV_INITIATE_ANYCALL: return 4;
    case EV_INITIATE_ALLCALL: return 5;
    case EV_INITIATE_POLL: return 7;
    default: return 0;
  }
}

// The seven call initiates that scanning states take.
bool IsCallInitiate(EventId event) {
  switch (event) {
    case EV_INITIATE_FRAME:
    case EV_INITIATE_DATA_FRAME:
    case EV_INITIATE_INDIVIDUAL_CALL:
    case EV_INITIATE_NET_CALL:
    case EV_INITIATE_GROUP_CALL:
    case EV_INITIATE_ALLCALL:
    case EV_INITIATE_ANYCALL: return true;
    default: return false;
  }
}

bool IsFrameBegin(EventId event) { return event == EV_RX_FRAME_BEGIN || event == EV_AQC_FRAME_BEGIN; }

// The receive chain's word on a frame that has ended (one per frame; a
// frame not for this station may say so before its end too).
bool IsFrameEnd(EventId event) {
  switch (event) {
    case EV_RX_FRAME_END:
    case EV_AQC_FRAME_END:
    case EV_FRAME_FOR_ME:
    case EV_FRAME_FOR_ME_CLEAR:
    case EV_FRAME_GLOBAL_CLEAR:
    case EV_FRAME_NOT_FOR_ME:
    case EV_FRAME_NOT_FOR_ME_CLEAR:
    case EV_RX_THIS_IS_SOUND:
    case EV_RX_THIS_WAS_SOUND: return true;
    default: return false;
  }
}

void FrameBegin() { SetRxFrameMode(RxFrameIsAqc() ? 1 : 0); }

void StartDwell(uint32_t ms) { TimerService::StartOneShot(EV_DWELL_TIMER, ms); }

uint32_t ListenTimeMs() {
  const int s = GetListenTime();
  return s > 0 ? uint32_t(s) * 1000u : 0u;
}

// Begin call, from SCANNING STOPPED and SCANNING.
void BeginCall(uint32_t kind) {
  if (State() == LS_SCANNING) TimerService::StopScanDwell();
  SetCallKind(kind);
  L().call_serial = 0;  // the placed call that takes this sets it after the step
  ClearLinkedStations();
  StartLbt();
  ResetVoiceDetector();
  SetReturnState(State());
  SetState(LS_LISTEN_FOR_ACTIVITY_BEFORE_CALL);
}

// Begin call in its PAUSE SCAN form: the dwell already stands, the voice
// detector and ReturnState are left alone.
void BeginCallFromPause(uint32_t kind) {
  SetCallKind(kind);
  L().call_serial = 0;  // the placed call that takes this sets it after the step
  ClearLinkedStations();
  StartLbt();
  SetState(LS_LISTEN_FOR_ACTIVITY_BEFORE_CALL);
}

void StartAmbushFromIdle(LinkState return_state) {
  TimerService::StopScanDwell();
  SetCallKind(13);
  L().call_serial = 0;  // the placed call that takes this sets it after the step
  ClearLinkedStations();
  ResetVoiceDetector();
  SetReturnState(return_state);
  KeyDown();
  SetState(LS_IND_WAIT_COMPLETION_OF_CALL);
}

void ScanOn() {
  SetScanMode(2);
  SetScanningActive();
  ReturnToScan();
  SetState(LS_SCANNING);
  SetReturnState(LS_SCANNING);
}

void ScanOff() {
  TimerService::StopScanDwell();
  ClearScanningActive();
  SetScanMode(1);
  SetState(LS_SCANNING_STOPPED);
  SetReturnState(LS_SCANNING_STOPPED);
}

// The operator's scan switch while paused on a channel: stop scanning there,
// or start it again. True when e was one of those events.
bool StepScanSwitch(EventId e) {
  switch (e) {
    case EV_STOP_SCAN:
    case EV_TOGGLE_SCANNING:
      ClearScanningActive();
      SetScanMode(1);
      SetState(LS_SCANNING_STOPPED);
      return true;
    case EV_START_SCAN:
      SetScanningActive();
      ReturnToScan();
      return true;
    default:
      return false;
  }
}

void MonitorOrReturn(EventId event) {
  if (IsListenCallsEnabled()) {
    StepMonitorSm(event);
  } else {
    ReturnToScan();
  }
}

void TuneChannel(int n) {
  if (const ChannelRecord* rec = GetChannelRecord(n)) RadioTuneChannel(rec);
}

void StepNullState(EventId e) {
  if (e == EV_STOP_SCAN) {
    ClearScanningActive();
    SetScanMode(1);
    SetReturnState(LS_SCANNING_STOPPED);
    SetState(LS_SCANNING_STOPPED);
  } else if (e == EV_START_SCAN) {
    SetReturnState(LS_SCANNING);
    SetScanningActive();
    ReturnToScan();
  }
}

void StepScanningStopped(EventId e) {
  if (IsFrameBegin(e)) {
    SetReturnState(LS_SCANNING_STOPPED);
    FrameBegin();
    RadioLinkHook();
    ResetSlotWidths();
    SetState(LS_PAUSE_SCAN_AFTER_WORD_SYNC);
  } else if (IsCallInitiate(e)) {
    BeginCall(InitiateKind(e));
  } else if (e == EV_INITIATE_AMBUSH_CALL) {
    StartAmbushFromIdle(LS_SCANNING_STOPPED);
  } else if (e == EV_STOP_SCAN) {
    ClearScanningActive();
    L().shown_state = 0;
    SetScanMode(1);
  } else if (e == EV_START_SCAN || e == EV_TOGGLE_SCANNING) {
    ScanOn();
  }
}

void PauseToListen(uint32_t pause_count, uint32_t dwell_ms) {
  L().pause_count = pause_count;
  SetReturnState(LS_SCANNING);
  TimerService::StopScanDwell();
  StartDwell(dwell_ms);
  SetState(LS_PAUSE_SCAN_TO_LISTEN_FOR_CALL);
}

void StepScanning(EventId e) {
  if (e == EV_SCAN_TIMER) {
    CloseChannelNoise(GetCurrentChannel());
    switch (BusyState()) {
      case 0: {  // quiet: on to the next channel
        const bool moved = RadioScanStep();
        TimerService::StartScanDwell();
        // Back on the channel it was on, a call too weak for the busy test
        // may be on its way to word sync: the receiver is not stale.
        if (moved) {
          RestartRxParser();
          ResetWordSync();
          ResetToneStatistics();
        }
        SetScanMode(2);
        L().shown_state = 0;
        break;
      }
      case 1:  // tone energy
        PauseToListen(2, 500);
        break;
      case 2:  // a word detector in sync
        PauseToListen(2, 1000);
        break;
      default:  // word sync
        StartDwell(2000);
        SetState(LS_PAUSE_SCAN_AFTER_WORD_SYNC);
        break;
    }
  } else if (IsFrameBegin(e)) {
    FrameBegin();
    ResetSlotWidths();
    SetReturnState(LS_SCANNING);
    TimerService::StopScanDwell();
    StartDwell(ListenTimeMs());
    RadioLinkHook();
    SetState(LS_PAUSE_SCAN_AFTER_WORD_SYNC);
  } else if (e == EV_RX_FRAME_END || e == EV_AQC_FRAME_END || e == EV_RESET_MODEM) {
    ReturnToScan();
  } else if (IsCallInitiate(e)) {
    BeginCall(InitiateKind(e));
  } else if (e == EV_INITIATE_POLL) {
    TimerService::StopScanDwell();
    ResetVoiceDetector();
    TuneChannel(GetCurrentChannel());
    RadioLinkHook();
    BeginCall(7);
  } else if (e == EV_INITIATE_THIS_WAS_SOUND || e == EV_INITIATE_THIS_IS_SOUND ||
             e == EV_INITIATE_TWS_REPORT) {
    TimerService::StopScanDwell();
    ResetVoiceDetector();
    TuneChannel(int(L().sounding_channel));
    RadioLinkHook();
    StartLbt();
    SetReturnState(LS_SCANNING);
    SetState(e == EV_INITIATE_THIS_WAS_SOUND  ? LS_LISTEN_BEFORE_THIS_WAS_SOUND
             : e == EV_INITIATE_THIS_IS_SOUND ? LS_LISTEN_BEFORE_THIS_IS_SOUND
                                              : LS_LISTEN_BEFORE_TWS_REPORT);
  } else if (e == EV_INITIATE_AMBUSH_CALL) {
    StartAmbushFromIdle(LS_SCANNING);
  } else if (e == EV_STOP_SCAN || e == EV_TOGGLE_SCANNING) {
    ScanOff();
  } else if (e == EV_START_SCAN) {
    SetScanningActive();
    ReturnToScan();
    SetReturnState(State());
  }
}

void StepPause(EventId e) {
  if (StepScanSwitch(e)) return;
  switch (e) {
    case EV_DWELL_TIMER:
      switch (BusyState()) {
        case 0:
        case 1:
          ReturnToScan();
          break;
        case 2:
          if (L().pause_count > 0) --L().pause_count;
          if (L().pause_count < 1) {
            ReturnToScan();
          } else {
            StartDwell(1000);
          }
          break;
        default:
          RadioLinkHook();
          StartDwell(ListenTimeMs());
          SetState(LS_PAUSE_SCAN_AFTER_WORD_SYNC);
          break;
      }
      return;
    case EV_RX_FRAME_BEGIN:
    case EV_AQC_FRAME_BEGIN:
      FrameBegin();
      StartDwell(ListenTimeMs());
      RadioLinkHook();
      SetState(LS_PAUSE_SCAN_AFTER_WORD_SYNC);
      return;
    case EV_RX_THIS_WAS:
    case EV_RX_FRAME_END:
    case EV_RADIO_SCAN_COMMAND_SENT:
    case EV_AQC_FRAME_END:
    case EV_AQC_CALL_HANDSHAKE:
    case EV_AQC_INLINK:
    case EV_AQC_NOT_FOR_ME:
    case EV_AQC_TIS_SOUND_PROBE:
    case EV_AQC_TWS_SOUND_PROBE:
    case EV_RESET_MODEM:
      ReturnToScan();
      return;
    case EV_INITIATE_THIS_WAS_SOUND:
      StartLbt();
      SetState(LS_LISTEN_BEFORE_THIS_WAS_SOUND);
      return;
    case EV_INITIATE_THIS_IS_SOUND:
      StartLbt();
      SetState(LS_LISTEN_BEFORE_THIS_IS_SOUND);
      return;
    default:
      if (IsCallInitiate(e) || e == EV_INITIATE_POLL) BeginCallFromPause(InitiateKind(e));
      return;
  }
}

// A net member's answer: its response goes out in its slot (SWT), and the
// caller's acknowledgement is awaited for twan_ms from now.
void StartNetResponse(int twan_ms) {
  TimerService::StartOneShot(EV_SWT_TIMER, uint32_t(std::max(SwtPeriod(), 0)));
  TimerService::StartOneShot(EV_TWAN_TIMER, uint32_t(std::max(twan_ms, 0)));
  SetState(LS_NET_WAIT_COMPLETION_OF_RESPONSE);
}

// An AQC call probe answered: its addresses become the answer's, which ends
// with THIS IS.
const AqcCallRecord& AnswerAqcProbe() {
  const AqcCallRecord& r = GetAqcCallRecord();
  SetFrameOwnAddress(r.to);
  SetCallAddress(r.from);
  SetFrameEndTis();
  return r;
}

// Own and call address of an answer from the receive context.
void AnswerAddresses() {
  if (const OwnAddressRecord* own = GetCalledOwnAddress()) {
    SetFrameOwnAddress(own->name);
  } else {
    SetOwnAddressFromChannel();
  }
  SetCallAddress(CalledStationName());
}

}  // namespace

void linksm::NoteUnansweredCall(const char* station) {
  UnansweredCall& u = L().unanswered;
  u = UnansweredCall{};
  // A call to a special or wildcard address is answered by whoever it reached.
  if (station == nullptr || station[0] == '\0' || station[0] == '@' || std::strchr(station, '?') != nullptr) return;
  std::snprintf(u.station, sizeof u.station, "%s", station);
  // The answer begins within the wait it missed, and lasts a frame.
  u.until_tick = TimerService::TickCount() + 2 * uint64_t(std::max(GetTwrtPeriod(), 0)) / TimerService::kTickMs;
}

bool linksm::IsLateResponse() {
  UnansweredCall& u = L().unanswered;
  if (u.station[0] == '\0') return false;
  if (TimerService::TickCount() > u.until_tick) {
    u = UnansweredCall{};
    return false;
  }
  const char* station = CalledStationName();
  if (GetRxCallType() != 1 || !IsSameAddress(station, u.station) || IsLinkedStation(station)) return false;
  if (IsCallWithScanningPart()) return false;  // that station's call
  u = UnansweredCall{};
  return true;
}

bool linksm::IsCallWithScanningPart() { return GetRxCallType() == 1 && GetRxToCopies() > 2; }

void linksm::AnswerCall() {
  AnswerAddresses();
  SetFrameEndTis();
  KillLinkTimers();
  switch (GetRxCallType()) {
    case 1:
      QueueMotd();
      KeyDown();
      SetState(LS_IND_WAIT_COMPLETION_OF_RESPONSE);
      break;
    case 2:
    case 3:
      StartNetResponse(BeginTwanPeriod());
      break;
    case 4:
      AnswerAddresses();
      SetFrameEndTis();
      StartNetResponse(GetTwanPeriod());
      break;
    case 5: {
      const char* caller = CalledStationName();
      AddLinkedStation(caller);
      ShowLinked(caller);
      RadioLinkUnmute();
      OnLinkUp();
      break;
    }
    case 9:
      ReturnToScan();
      break;
    default:
      break;
  }
}

namespace {

void StepPauseAfterWordSync(EventId e) {
  if (StepScanSwitch(e)) return;
  switch (e) {
    case EV_RX_FRAME_BEGIN:
    case EV_AQC_FRAME_BEGIN:
      FrameBegin();
      ResetSlotWidths();
      StartDwell(180000);
      RadioLinkHook();
      return;
    case EV_RX_FRAME_END:
    case EV_AQC_FRAME_END:
      StartDwell(2000);
      return;
    case EV_RX_THIS_WAS:
    case EV_RX_THIS_WAS_SOUND:
    case EV_FRAME_NOT_FOR_ME:
    case EV_DWELL_TIMER:
    case EV_AQC_CALL_HANDSHAKE:
    case EV_AQC_INLINK:
    case EV_AQC_NOT_FOR_ME:
    case EV_AQC_TIS_SOUND_PROBE:
    case EV_AQC_TWS_SOUND_PROBE:
    case EV_RESET_MODEM:
      MonitorOrReturn(e);
      return;
    case EV_RX_THIS_IS_SOUND: {
      // Only a station of the database can be on the ambush list.
      const OtherAddressRecord* station = CalledStation();
      if (station && FindOtherAddress(station->name) == station && IsAmbushActive(station->name)) {
        char name[kAddressSize];
        std::snprintf(name, sizeof name, "%s", station->name);
        RadioLinkHook();
        StartAmbushCall(name);
        TimerService::Stop(EV_DWELL_TIMER);
        SetState(LS_SCANNING);
      } else {
        MonitorOrReturn(e);
      }
      return;
    }
    case EV_VOICE_DETECTED:
      StepMonitorSm(e);
      return;
    case EV_FRAME_FOR_ME:
      if (IsLateResponse()) {
        ReturnToScan();
        return;
      }
      AnswerCall();
      return;
    case EV_FRAME_FOR_ME_CLEAR:
    case EV_FRAME_NOT_FOR_ME_CLEAR:
    case EV_RADIO_SCAN_COMMAND_SENT:
      ReturnToScan();
      return;
    case EV_AQC_CALL_PROBE: {
      const AqcCallRecord& r = AnswerAqcProbe();
      if (!r.to_is_net) {
        SetRxCallType(1);
        QueueMotd();
        KeyDown();
        SetState(LS_IND_WAIT_COMPLETION_OF_RESPONSE);
      } else {
        SetRxCallType(2);
        StartNetResponse(BeginTwanPeriod());
      }
      return;
    }
    case EV_AQC_ALLCALL_PROBE: {
      SetRxCallType(5);
      const AqcCallRecord& r = AnswerAqcProbe();
      AddAndShowLinked(r.from, true);
      RadioLinkUnmute();
      OnLinkUp();
      return;
    }
    case EV_AQC_ANYCALL_PROBE:
      SetRxCallType(4);
      AnswerAqcProbe();
      StartNetResponse(GetTwanPeriod());
      return;
    default:
      // The operator's call while another station's frame is heard: placed
      // as from the pause, its listen before transmit finds the channel in
      // use and moves on or fails.
      if (IsCallInitiate(e) || e == EV_INITIATE_POLL) BeginCallFromPause(InitiateKind(e));
      return;
  }
}

void StepListenBeforeCall(EventId e) {
  // A frame that began before the wait (its begin is behind us) holds the
  // channel as much as one beginning now.
  const bool receiving = e == EV_TWT_TIMER && IsReceiverInWordSync();
  if (e == EV_RX_FRAME_BEGIN || e == EV_VOICE_DETECTED || receiving) {
    // The channel is in use.
    TimerService::Stop(EV_TWT_TIMER);
    if (NextCallChannel() == 0 && ScanMode() == 2) {
      StartLbt();
      L().shown_state = 0;
      ResetVoiceDetector();
    } else {
      // CallFailed rather than the bare FAILED line: the call-failed record
      // is what a queued modem message waits for.
      CallFailed();
      ReturnToScan();
      TextApiServer::NotifyCallFailed();
    }
  } else if (IsFrameEnd(e) && TimerService::IsRunning(EV_TWT_TIMER)) {
    // The frame that held the channel has ended: it must stay free a whole
    // listen from now. Counted from the frame's begin, the listen ended in
    // the turn-around of the handshake heard, and this call went out over
    // its acknowledgement.
    StartLbt();
  } else if (e == EV_TWT_TIMER) {
    KeyDown();
    const uint32_t kind = CallKind();
    SetState(kind >= 2 && kind <= 5 ? LS_NET_WAIT_COMPLETION_OF_CALL : LS_IND_WAIT_COMPLETION_OF_CALL);
  }
}

void StepListenBeforeSounding(EventId e) {
  const LinkState s = State();
  if (e == EV_TWT_TIMER || e == EV_VOICE_DETECTED) {
    KeyDown();
    SetState(s == LS_LISTEN_BEFORE_THIS_WAS_SOUND  ? LS_THIS_WAS_SOUND_IN_PROGRESS
             : s == LS_LISTEN_BEFORE_THIS_IS_SOUND ? LS_THIS_IS_SOUND_IN_PROGRESS
                                                   : LS_TWS_REPORT_IN_PROGRESS);
  } else if (IsFrameBegin(e)) {
    ReturnToScan();
  }
}

void StepSounding(EventId e) {
  const LinkState s = State();
  const Composer compose = s == LS_THIS_WAS_SOUND_IN_PROGRESS  ? ComposeTwsSound
                           : s == LS_THIS_IS_SOUND_IN_PROGRESS ? ComposeTisSound
                                                               : ComposeTwsReport;
  if (TransmitStep(e, compose, VoiceId::kAlways)) return;
  if (e != EV_KEYUP_TIMER) return;
  OnKeyUp();
  RestartChannelSoundingCountdown();
  if (s == LS_THIS_IS_SOUND_IN_PROGRESS) {
    StartDwell(5000);
    SetState(LS_PAUSE_SCAN_TO_LISTEN_FOR_CALL);
  } else {
    ReturnToScan();
  }
}

// Each linked station quiet for the inactivity time leaves the link with
// its TIME OUT line; the link goes down with the last one. A link that
// holds no station of the address book ends as a whole.
void TimeOutQuietLinks() {
  const uint32_t twa = uint32_t(GetTwaPeriod());
  if (CountLinkedStations() == 0) {
    ShowTimeOut(CalledStationName());
    OnLinkDown();
    return;
  }
  TimeOutQuietLinkedStations(twa);
  if (CountLinkedStations() == 0) {
    OnLinkDown();
  } else {
    StartTwaTimer();
  }
}

// The inactivity time ends a link. The keying restarts it, so it also runs
// through a net call's handshake (before any link), whose
// response window (TWRN, TWAN) grows with the net and exceeds it for a large
// net: that handshake keeps to its own timers.
bool TwaEndsState(LinkState s) {
  return s > LS_IND_WAIT_RESPONSE && !IsNetHandshakeState(s);
}

void StepState(LinkState s, EventId e);

// The operator's initiate met a state that cannot take it: its FAILED line,
// the call-failed record (a queued modem message waits for it) and the
// TCP/IP client's notice.
void RefusePlacedInitiate() {
  LinkData& l = L();
  l.placed_initiate = 0;
  PostCallFailedEvent();
  ShowCallFailed(l.placed_for);
  TextApiServer::NotifyCallFailed();
}

// After the step that received a placed initiate: the machine moved on with
// it (taken), posted it again (deferred), or left it. A message inside a link
// waits for the exchange under way to end; anything else is refused.
constexpr uint32_t kInlinkRetryMs = 1000;
void SettlePlacedInitiate(EventId e, LinkState before) {
  LinkData& l = L();
  if (l.initiate_deferred) return;
  if (State() != before) {
    l.placed_initiate = 0;
    return;
  }
  if (l.placed_in_link && IsLinkUpState(State())) {
    TimerService::StartOneShot(e, kInlinkRetryMs);
    return;
  }
  RefusePlacedInitiate();
}

// The operator's clear, when its timer runs out. In LINKED IDLE it goes out
// (after any frame being received); while an exchange of the link is under
// way, or a link may be coming up, it waits; while this station's own call
// listens before it goes on the air it abandons that call; else nothing is
// linked here.
constexpr uint32_t kClearRetryMs = 1000;
constexpr uint32_t kClearAfterPlacedMs = 100;

// Once a call is on the air it is not abandoned: the called station would
// take the caller's next frame (its own call, back from scanning, answering
// the response) for the acknowledgement and hold a link alone. The
// handshake ends, then the clear goes out, or the call ends in its own line.
bool ClearWaitsInState(LinkState s) {
  switch (s) {
    case LS_IND_WAIT_COMPLETION_OF_RESPONSE:  // answering a call
    case LS_IND_WAIT_COMPLETION_OF_CALL:      // this call on the air
    case LS_IND_WAIT_COMPLETION_OF_ACK:       // the link is up at its end
    case LS_IND_WAIT_ACK:
    case LS_IND_WAIT_RESPONSE:
    case LS_NET_WAIT_COMPLETION_OF_RESPONSE:
    case LS_NET_WAIT_COMPLETION_OF_CALL:
    case LS_NET_WAIT_COMPLETION_OF_ACK:
    case LS_NET_WAIT_ACK:
    case LS_NET_WAIT_RESPONSE:
      return true;
    default:
      return IsLinkUpState(s) && s != LS_LINKED_IDLE;
  }
}

// Whether the pending clear ends the call this station is placing: a call
// placed before the clear, and named by it (a DISCONNECT names every call).
bool ClearEndsTheCall(const PendingClear& c) {
  if (L().call_serial == 0 || L().call_serial > c.after_serial) return false;
  if (c.every_linked) return true;
  for (int i = 0; i < c.count; ++i)
    for (int j = 0; j < GetCallAddressCount(); ++j)
      if (IsSameAddress(c.names[i], GetCallAddress(j))) return true;
  return false;
}

void StepClearInitiate(LinkState s) {
  LinkData& l = L();
  if (!l.clear.pending) return;  // ended meanwhile (a kill, the link gone)
  // So does a message of the link placed after it: its text is queued for
  // the link's next frame, and the termination would carry it to the
  // stations cleared (delivered, it was then refused as FAILED). Its timer
  // may have run out in this very tick, its event still on its way: then
  // the clear waits once for it.
  const bool message_waits = l.placed_in_link && l.placed_initiate != 0 &&
                             (TimerService::IsRunning(l.placed_initiate) || !l.clear.waited_for_message);
  if (message_waits && !TimerService::IsRunning(l.placed_initiate)) l.clear.waited_for_message = true;
  // In the order given: a call or message placed before the clear goes first.
  if (message_waits || (PlacedInitiatePending() && l.placed_serial <= l.clear.after_serial)) {
    TimerService::StartOneShot(EV_INITIATE_CLEAR, kClearAfterPlacedMs);
    return;
  }
  if (s == LS_LINKED_IDLE) {
    StepState(s, EV_INITIATE_CLEAR);
    return;
  }
  if (ClearWaitsInState(s)) {
    TimerService::StartOneShot(EV_INITIATE_CLEAR, kClearRetryMs);
    return;
  }
  const PendingClear c = l.clear;
  l.clear = PendingClear{};
  if (s == LS_LISTEN_FOR_ACTIVITY_BEFORE_CALL && ClearEndsTheCall(c)) {
    // Nothing of the call is on the air yet (its first, or its next
    // channel's): no link comes up at either end.
    ShowCallAbandoned(JoinCallAddresses());
    PostCallFailedEvent();  // a queued modem message waits for the call's end
    ReturnToScan();
    return;
  }
  if (c.count == 0) {
    ShowNotLinked("");
  } else {
    for (int i = 0; i < c.count; ++i) ShowNotLinked(c.names[i]);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// One step.

void linksm::LinkStateMachine(EventId e) {
  if (e == EV_INITIALISE) SetState(LS_SCANNING_STOPPED);
  TraceLinkEvent(e);
  if (e == EV_TWA_TIMER && TwaEndsState(State())) TimeOutQuietLinks();
  if (IsLinkUpState(State())) {
    if (e == EV_FRAME_FOR_ME) NoteLinkedStationHeard(CalledStationName());
    if (e == EV_AQC_INLINK) NoteLinkedStationHeard(GetRxCallerAddress());
  }
  const LinkState s = State();
  const bool placed = e != EV_NULL_EVENT && e == L().placed_initiate;
  L().initiate_deferred = false;
  if (placed && L().placed_in_link != IsLinkUpState(s)) {
    // Inside a link it was a message for the linked stations; from
    // scanning a call: either way not what this state would make of it.
    RefusePlacedInitiate();
  } else if (placed) {
    // The command goes out with its own set-up; a state that does not take
    // it now keeps the set-up of what it is doing.
    CommandSetup current;
    CaptureCommandSetup(&current);
    ApplyCommandSetup(L().placed_setup);
    StepState(s, e);
    if (State() == s) {
      ApplyCommandSetup(current);
    } else if (!L().placed_in_link) {
      L().call_serial = L().placed_serial;
    }
  } else if (e == EV_INITIATE_CLEAR) {
    StepClearInitiate(s);
  } else {
    StepState(s, e);
  }
  if (placed && L().placed_initiate == e) SettlePlacedInitiate(e, s);
  if (State() != L().shown_state) {
    ShowLinkStatus();
    L().shown_state = State();
  }
}

namespace {

void StepState(LinkState s, EventId e) {
  switch (s) {
    case LS_NULL_STATE: StepNullState(e); break;
    case LS_SCANNING_STOPPED: StepScanningStopped(e); break;
    case LS_SCANNING: StepScanning(e); break;
    case LS_PAUSE_SCAN_TO_LISTEN_FOR_CALL: StepPause(e); break;
    case LS_PAUSE_SCAN_AFTER_WORD_SYNC: StepPauseAfterWordSync(e); break;
    case LS_LISTEN_FOR_ACTIVITY_BEFORE_CALL: StepListenBeforeCall(e); break;
    case LS_LISTEN_BEFORE_THIS_WAS_SOUND:
    case LS_LISTEN_BEFORE_THIS_IS_SOUND:
    case LS_LISTEN_BEFORE_TWS_REPORT: StepListenBeforeSounding(e); break;
    case LS_THIS_WAS_SOUND_IN_PROGRESS:
    case LS_THIS_IS_SOUND_IN_PROGRESS:
    case LS_TWS_REPORT_IN_PROGRESS: StepSounding(e); break;
    default:
      if (IsIndividualHandshakeState(s) || s == LS_LINKED_BRINGING_DOWN_LINK) {
        StepIndividualStates(e);
      } else if (IsIndividualLinkedState(s)) {
        StepLinkedStates(e);
      } else if (IsNetHandshakeState(s) || IsNetLinkedState(s)) {
        StepNetStates(e);
      }
      break;
  }
}

}  // namespace

void PostLinkEvent(uint32_t event_id) {
  LinkStepGuard guard;
  linksm::LinkStateMachine(event_id);
}

void StartLinkController() {
  {
    LinkStepGuard guard;
    SetState(LS_SCANNING_STOPPED);
    SetReturnState(LS_SCANNING_STOPPED);
    SetScanMode(1);
    ClearLinkedStations();
    ResetSlotWidths();
    ClearCallSlotWidth();
  }
  // The tune bar's frame mode from the start, not only after the first call
  // or frame sets it.
  ShowFrameMode(IsAlternateMode() ? "ALTERNATE" : "NORMAL");
  PostLinkEvent(EV_INITIALISE);
}
