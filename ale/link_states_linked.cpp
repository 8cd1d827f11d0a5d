// Link state machine, LINKED IDLE and the individual in-link exchanges (the
// IND LINKED states): in-link calls with and without a handshake, answers to the other
// side's in-link calls, link clearing, AQC in-link frames and the DTM/DBM
// block pump of the 100 ms poll timer. A new in-link call is never started
// into a frame being received: it is posted again after a random back-off.
#include <algorithm>

#include "ale/ale_timing.h"
#include "ale/aqc_receiver.h"
#include "ale/aqc_requests.h"
#include "ale/call_placement.h"
#include "ale/data_message_queues.h"
#include "ale/frame_composition.h"
#include "ale/link_sm_internal.h"
#include "ale/link_state_machine.h"
#include "ale/rx_frame_handler.h"
#include "core/ale_utils.h"
#include "core/api/text_api_server.h"
#include "core/database/config_block.h"
#include "core/display/event_lines.h"
#include "core/timer_service.h"
#include "radio/radio_muting.h"

namespace linksm {
namespace {

void StartTimer(EventId id, int ms) { TimerService::StartOneShot(id, uint32_t(std::max(ms, 0))); }

// The in-link call's answer is no longer awaited (its station may still
// answer, late).
void StopWaitingForResponse() {
  if (CallKind() == 1) NoteUnansweredCall(GetFirstCallAddress());
  BackToLinkedIdle();
}

void StartSlotTimers() {
  StartTimer(EV_SWT_TIMER, SwtPeriod());
  StartTimer(EV_TWAN_TIMER, BeginTwanPeriod());
}

// HandleAqcInlinkFrame may itself return to scanning (the sender left the
// link, or a link terminate): then the link is gone and its link-down
// actions must run here, since that return to scan skips them. Returns the
// handler's reply mode, or -1 when the link is gone.
int HandleInlinkFrame() {
  const int reply = HandleAqcInlinkFrame(GetAqcInlinkRecord());
  if (State() <= LS_IND_WAIT_RESPONSE) {
    RunLinkDownActions();
    return -1;
  }
  return reply;
}

void InlinkFrameThenIdle() {
  if (HandleInlinkFrame() >= 0) BackToLinkedIdle();
}

// In-link initiates of LINKED IDLE.
void InlinkInitiate(EventId e) {
  const bool twa = e != EV_INITIATE_FRAME && e != EV_INITIATE_DATA_FRAME && e != EV_INITIATE_LINKED_REPORT;
  if (twa) StartTwaTimer();
  if (e == EV_INITIATE_DATA_FRAME) L().in_link_data_frame = 1;
  if (IsReceiverInWordSync()) {
    // Never into a frame being received; the report is not worth a retry.
    if (e != EV_INITIATE_LINKED_REPORT) {
      TimerService::StartOneShot(e, GetRandomBackoff());
      L().initiate_deferred = true;
    }
    return;
  }
  uint32_t kind = 1;
  LinkState next = LS_IND_LINKED_WAIT_COMPLETION_OF_INITIAL_FRAME;
  switch (e) {
    case EV_INITIATE_CLEAR:
      if (!TakePendingClear()) return;  // it named no station linked here
      SetCallKind(1);
      KeyDown();
      SetState(LS_LINKED_BRINGING_DOWN_LINK);
      return;
    case EV_INITIATE_NET_CALL: kind = 2; next = LS_NET_LINKED_WAIT_COMPLETION_OF_INITIAL_FRAME; break;
    case EV_INITIATE_GROUP_CALL: kind = 3; next = LS_NET_LINKED_WAIT_COMPLETION_OF_INITIAL_FRAME; break;
    case EV_INITIATE_ANYCALL: kind = 4; next = LS_NET_LINKED_WAIT_COMPLETION_OF_INITIAL_FRAME; break;
    case EV_INITIATE_ALLCALL: kind = 5; break;
    case EV_INITIATE_INLINKCALL: kind = 9; break;
    case EV_INITIATE_LINKED_REPORT: kind = 12; break;
    default: break;  // frame, data frame, individual call
  }
  SetCallKind(kind);
  L().data_block_in_frame = 0;
  SetFrameEndTis();
  KeyDown();
  SetState(next);
}

bool IsInlinkInitiate(EventId e) {
  switch (e) {
    case EV_INITIATE_FRAME:
    case EV_INITIATE_DATA_FRAME:
    case EV_INITIATE_CLEAR:
    case EV_INITIATE_INDIVIDUAL_CALL:
    case EV_INITIATE_NET_CALL:
    case EV_INITIATE_GROUP_CALL:
    case EV_INITIATE_ALLCALL:
    case EV_INITIATE_ANYCALL:
    case EV_INITIATE_INLINKCALL:
    case EV_INITIATE_LINKED_REPORT: return true;
    default: return false;
  }
}

bool IsAqcOtherFrame(EventId e) {
  return e == EV_AQC_CALL_PROBE || e == EV_AQC_CALL_HANDSHAKE ||
         (e >= EV_AQC_NOT_FOR_ME && e <= EV_AQC_TWS_SOUND_PROBE);
}

void StepLinkedIdle(EventId e) {
  if (IsInlinkInitiate(e)) {
    InlinkInitiate(e);
    return;
  }
  switch (e) {
    case EV_RX_FRAME_BEGIN:
    case EV_AQC_FRAME_BEGIN:
      L().data_block_in_frame = 0;
      return;
    case EV_RX_FRAME_END:
      FlushResponseSections();
      return;
    case EV_FRAME_FOR_ME: {
      if (IsLateResponse()) return;
      StartTwaTimer();
      if (const OwnAddressRecord* own = GetCalledOwnAddress()) {
        SetFrameOwnAddress(own->name);
      } else {
        SetOwnAddressFromChannel();
      }
      SetFrameEndTis();
      SetCallAddress(CalledStationName());
      const uint32_t type = GetRxCallType();
      if (type == 1) {
        if (AnySectionQueued() || IsLinkedTwxEnabled()) {
          KeyDown();
          SetState(LS_IND_LINKED_WAIT_COMPLETION_OF_RESPONSE);
        }
      } else if (type == 2 || type == 3) {
        StartSlotTimers();
        SetState(LS_NET_LINKED_WAIT_COMPLETION_OF_RESPONSE);
      }
      return;
    }
    case EV_FRAME_FOR_ME_CLEAR:
    case EV_FRAME_GLOBAL_CLEAR: {
      const char* station = CalledStationName();
      // A station with no link here (another pair's clear, or a link only
      // its side still holds) ends nothing of this station's.
      if (CountLinkedStations() > 0 && !IsLinkedStation(station)) return;
      RemoveLinkedStation(station);
      ShowCleared(station);
      if (CountLinkedStations() == 0 || e == EV_FRAME_GLOBAL_CLEAR) OnLinkDown();
      return;
    }
    case EV_SM_POLL_TIMER:
      if (IsTrafficQueued()) {
        StartTimer(EV_INITIATE_DATA_FRAME, GetRetransmitDelay());
      } else {
        DataMessageSender::NextBlock();
        TimerService::StartOneShot(EV_SM_POLL_TIMER, 100);
      }
      return;
    case EV_TWACK_TIMER:
      SendOperatorNak();
      return;
    case EV_TWACK_RESP_TIMER:
      ShowNoHandshake();
      return;
    case EV_AQC_INLINK: {
      const bool sender_left = GetAqcInlinkRecord().im_inlink == 0;
      const int reply = HandleInlinkFrame();
      if (reply < 0) return;
      if (sender_left) {
        if (CountLinkedStations() == 0) OnLinkDown();
      } else if (reply == 1) {
        KeyDown();
        SetState(LS_IND_LINKED_WAIT_COMPLETION_OF_RESPONSE);
      } else if (reply == 2) {
        StartSlotTimers();
        SetState(LS_NET_LINKED_WAIT_COMPLETION_OF_RESPONSE);
      }
      return;
    }
    default:
      return;
  }
}

void InlinkCall() {
  if (CallKind() == 12) {
    ComposeAllcallReport();
  } else {
    ComposeLinkedCall();
  }
}

void StepInitialFrame(EventId e) {
  const VoiceId voice = CallKind() == 12 ? VoiceId::kNone : VoiceId::kIfDue;
  if (TransmitStep(e, InlinkCall, voice)) return;
  if (e != EV_KEYUP_TIMER) return;
  OnKeyUp();
  if (IsAlternateMode()) {
    TuneQsyChannel();
    if (GetNoReplyAwaited()) {
      ClearQsyPending();
      OnLinkUp();
      TextApiServer::NotifyAmdSent();
    } else {
      StartTimer(EV_TWR_TIMER, GetTwrPeriod());
      SetState(LS_IND_LINKED_WAIT_RESPONSE);
      if (GetReturnToScanAfterSend()) {
        // Leaving the link after a terminate: with its link-down actions.
        OnLinkDown();
        TextApiServer::NotifyAmdSent();
      }
    }
    return;
  }
  switch (CallKind()) {
    case 1:
      if (IsLinkedTwxEnabled()) {
        StartTimer(EV_TWR_TIMER, GetTwrPeriod());
        SetState(LS_IND_LINKED_WAIT_RESPONSE);
      } else {
        OnLinkUp();
        TextApiServer::NotifyAmdSent();
      }
      break;
    case 5:
    case 9:
      OnLinkUp();
      TextApiServer::NotifyAmdSent();
      break;
    default:
      OnLinkUp();
      break;
  }
}

void StepLinkedAck(EventId e) {
  if (TransmitStep(e, ComposeLinkedAcknowledgement, VoiceId::kNone)) return;
  if (e == EV_KEYUP_TIMER) {
    OnKeyUp();
    RadioLinkUnmute();
    TextApiServer::NotifyAmdSent();
    BackToLinkedIdle();
  }
}

void StepLinkedResponse(EventId e) {
  if (TransmitStep(e, ComposeLinkedResponse, VoiceId::kNone)) return;
  if (e == EV_KEYUP_TIMER) {
    OnKeyUp();
    if (L().data_block_in_frame == 0) {
      // A station not linked here called as from scanning: its
      // acknowledgement comes after its tune time, as it would there (the
      // link's own exchanges within the reply time). Given up sooner, its
      // acknowledgement was taken for a new call, and the caller held a
      // link this station never took.
      StartTimer(EV_TWR_TIMER, IsLinkedStation(CalledStationName()) ? GetTwrPeriod() : GetTwrtPeriod());
      SetState(LS_IND_LINKED_WAIT_ACK);
    } else {
      BackToLinkedIdle();
    }
  }
}

void StepLinkedWaitAck(EventId e) {
  switch (e) {
    case EV_FRAME_FOR_ME: {
      const char* station = CalledStationName();
      if (!FromTheOtherStation() || IsCallWithScanningPart()) {
        // Not the acknowledgement: another station's call, or the caller's
        // again (it missed the response). Taken for it, the station was
        // LINKED with a station that never had the link; it is answered as
        // in the link's idle state.
        BackToLinkedIdle();
        StepLinkedIdle(e);
        return;
      }
      if (!IsLinkedStation(station)) {
        AddLinkedStation(station);
        ShowLinked(station);
      }
      BackToLinkedIdle();
      return;
    }
    case EV_RX_FRAME_BEGIN:
    case EV_AQC_FRAME_BEGIN:
      TimerService::Stop(EV_TWR_TIMER);
      return;
    case EV_RX_FRAME_END:
    case EV_FRAME_NOT_FOR_ME:
    case EV_FRAME_NOT_FOR_ME_CLEAR:
    case EV_RESET_MODEM:
      StartTimer(EV_TWR_TIMER, GetTwrPeriod());
      return;
    case EV_TWR_TIMER:
      BackToLinkedIdle();
      return;
    case EV_AQC_INLINK:
      InlinkFrameThenIdle();
      return;
    default:
      if (IsAqcOtherFrame(e)) BackToLinkedIdle();
      return;
  }
}

void StepLinkedWaitResponse(EventId e) {
  switch (e) {
    case EV_FRAME_FOR_ME: {
      // A station called from inside the link that answers joins it here
      // as it does at its end (it adds this station on the acknowledgement):
      // a link one side holds alone would be a false LINKED there.
      const char* station = CalledStationName();
      if (CallKind() == 1 && IsSameAddress(station, GetFirstCallAddress()) && !IsLinkedStation(station)) {
        AddLinkedStation(station);
        if (IsLinkedStation(station)) ShowLinked(station);
      }
      if (L().data_block_in_frame == 0 && L().in_link_data_frame == 0) {
        KeyDown();
        SetState(LS_IND_LINKED_WAIT_COMPLETION_OF_ACK);
      } else {
        TextApiServer::NotifyAmdSent();
        BackToLinkedIdle();
      }
      return;
    }
    case EV_RX_FRAME_BEGIN:
    case EV_AQC_FRAME_BEGIN:
      TimerService::Stop(EV_TWR_TIMER);
      return;
    case EV_RX_FRAME_END:
    case EV_FRAME_NOT_FOR_ME:
    case EV_FRAME_NOT_FOR_ME_CLEAR:
    case EV_AQC_FRAME_END:
    case EV_RESET_MODEM:
      ShowNoHandshake();
      StopWaitingForResponse();
      return;
    case EV_TWR_TIMER:
      RestoreQsyChannel();
      ShowNoHandshake();
      StopWaitingForResponse();
      return;
    case EV_AQC_INLINK:
      InlinkFrameThenIdle();
      return;
    default:
      if (IsAqcOtherFrame(e)) StopWaitingForResponse();
      return;
  }
}

}  // namespace

void StepLinkedStates(EventId e) {
  switch (State()) {
    case LS_LINKED_IDLE: StepLinkedIdle(e); break;
    case LS_IND_LINKED_WAIT_COMPLETION_OF_INITIAL_FRAME: StepInitialFrame(e); break;
    case LS_IND_LINKED_WAIT_COMPLETION_OF_ACK: StepLinkedAck(e); break;
    case LS_IND_LINKED_WAIT_COMPLETION_OF_RESPONSE: StepLinkedResponse(e); break;
    case LS_IND_LINKED_WAIT_ACK: StepLinkedWaitAck(e); break;
    case LS_IND_LINKED_WAIT_RESPONSE: StepLinkedWaitResponse(e); break;
    default: break;
  }
}

// Shared with the net states.
void HandleInlinkFrameThenIdle() { InlinkFrameThenIdle(); }

}  // namespace linksm
