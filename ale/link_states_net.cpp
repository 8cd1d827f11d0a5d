// Link state machine, calls to several stations at once (net, group,
// anycall, allcall), from both sides: the call with its slotted responses and
// the acknowledgement of the responders; on the called side the wait for
// this station's slot, the response and the wait for the acknowledgement;
// and the same exchange inside a link (the NET LINKED states).
#include <algorithm>

#include "ale/ale_timing.h"
#include "ale/aqc_receiver.h"
#include "ale/call_placement.h"
#include "ale/frame_composition.h"
#include "ale/link_sm_internal.h"
#include "ale/link_state_machine.h"
#include "ale/rx_frame_handler.h"
#include "core/api/text_api_server.h"
#include "core/display/event_lines.h"
#include "core/timer_service.h"
#include "radio/radio_muting.h"

namespace linksm {
namespace {

void StartTimer(EventId id, int ms) { TimerService::StartOneShot(id, uint32_t(std::max(ms, 0))); }

bool IsAqcOtherFrame(EventId e) {
  return e == EV_AQC_CALL_PROBE || e == EV_AQC_CALL_HANDSHAKE ||
         (e >= EV_AQC_NOT_FOR_ME && e <= EV_AQC_TWS_SOUND_PROBE);
}

void NetCall() {
  if (IsCallSlotWidthSet()) QueueSlotWidthSection(SlotWidthWord());
  if (ScanMode() == 2) {
    ComposeScanningCall();
  } else {
    ComposeFixedScanCall();
  }
}

void StepNetResponse(EventId e) {
  if (e == EV_SWT_TIMER) {
    KeyDown();
    return;
  }
  if (TransmitStep(e, ComposeResponse, VoiceId::kNone)) return;
  if (e == EV_KEYUP_TIMER) {
    OnKeyUp();
    SetState(LS_NET_WAIT_ACK);  // TWAN keeps running
  } else if (e == EV_TWAN_TIMER) {
    ReturnToScan();
    SetState(LS_SCANNING);
  }
}

void StepNetCall(EventId e) {
  if (TransmitStep(e, NetCall, VoiceId::kAlways)) return;
  if (e != EV_KEYUP_TIMER) return;
  OnKeyUp();
  if (GetFrameEnding() != kFrameEndTis) {
    ReturnToScan();
    return;
  }
  const uint32_t kind = CallKind();
  if (kind == 5) {
    ShowLinked("@?@");
    RadioLinkUnmute();
    OnLinkUp();
    TextApiServer::NotifyLinked("*");
  } else {
    SetLateFrameFlag(0);
    StartTimer(EV_TWRN_TIMER, GetTwrnPeriod());
    SetState(LS_NET_WAIT_RESPONSE);
  }
}

void StepNetAck(EventId e) {
  if (TransmitStep(e, ComposeAcknowledgement, VoiceId::kNone)) return;
  if (e == EV_KEYUP_TIMER) {
    OnKeyUp();
    RadioLinkUnmute();
    OnLinkUp();
    // The call's AMD text travels in this acknowledgement.
    TextApiServer::NotifyAmdSent();
  }
}

void LinkedAfterNetAck(const char* caller, bool aqc) {
  AddAndShowLinked(caller, aqc);
  RadioLinkUnmute();
  KillLinkTimers();
  OnLinkUp();
}

void StepNetWaitAck(EventId e) {
  switch (e) {
    case EV_FRAME_FOR_ME:
      LinkedAfterNetAck(CalledStationName(), false);
      return;
    case EV_AQC_CALL_HANDSHAKE:
      LinkedAfterNetAck(GetAqcCallRecord().from, true);
      return;
    case EV_AQC_INLINK:
      LinkedAfterNetAck(GetAqcInlinkRecord().from, true);
      return;
    case EV_TWAN_TIMER:
      if (IsReceiverInWordSync()) {
        SetLateFrameFlag(1);  // the end of this frame decides
      } else {
        ReturnToScan();
      }
      return;
    case EV_RX_FRAME_END:
    case EV_RESET_MODEM:
      if (GetLateFrameFlag() == 1) ReturnToScan();
      return;
    default:
      return;
  }
}

void Responder(const char* station, bool aqc) {
  AddAndShowLinked(station, aqc);
  TextApiServer::NotifyLinked(station);
}

// The response window is over: acknowledge the responders, or try the next
// channel, or give up.
void EndOfResponses() {
  if (CountLinkedStations() > 0) {
    CallLinkedStations();
    KeyDown();
    SetState(LS_NET_WAIT_COMPLETION_OF_ACK);
  } else if (CallKind() == 4) {
    CallFailed();
    ReturnToScan();
  } else if (NextCallChannel() == 0 && ScanMode() == 2) {
    StartLbt();
    SetState(LS_LISTEN_FOR_ACTIVITY_BEFORE_CALL);
  } else {
    CallFailed();
    ReturnToScan();
  }
}

void StepNetWaitResponse(EventId e) {
  switch (e) {
    case EV_FRAME_FOR_ME:
      Responder(CalledStationName(), false);
      if (GetLateFrameFlag() == 1) EndOfResponses();
      return;
    case EV_AQC_CALL_HANDSHAKE:
      Responder(GetAqcCallRecord().from, true);
      if (GetLateFrameFlag() == 1) EndOfResponses();
      return;
    case EV_TWRN_TIMER:
      // The last slot's response may still be arriving (the window has no
      // room for the keying and audio delays of the responder): its end
      // decides, as on the called side.
      if (IsReceiverInWordSync()) {
        SetLateFrameFlag(1);
        return;
      }
      EndOfResponses();
      return;
    case EV_RESET_MODEM:
      EndOfResponses();
      return;
    case EV_RX_FRAME_END:
    case EV_FRAME_NOT_FOR_ME:
    case EV_FRAME_NOT_FOR_ME_CLEAR:
    case EV_AQC_FRAME_END:
    case EV_AQC_NOT_FOR_ME:
      if (GetLateFrameFlag() == 1) EndOfResponses();
      return;
    default:
      return;
  }
}

void StepNetLinkedCall(EventId e) {
  if (TransmitStep(e, ComposeLinkedCall, VoiceId::kNone)) return;
  if (e == EV_KEYUP_TIMER) {
    OnKeyUp();
    StartTimer(EV_TWRN_TIMER, GetTwrnPeriod());
    SetState(LS_NET_LINKED_WAIT_RESPONSE);
  }
}

void StepNetLinkedAck(EventId e) {
  if (TransmitStep(e, ComposeLinkedAcknowledgement, VoiceId::kNone)) return;
  if (e == EV_KEYUP_TIMER) {
    OnKeyUp();
    RadioLinkUnmute();
    OnLinkUp();
    TextApiServer::NotifyAmdSent();
  }
}

void StepNetLinkedResponse(EventId e) {
  if (e == EV_SWT_TIMER) {
    KeyDown();
    return;
  }
  if (TransmitStep(e, ComposeLinkedResponse, VoiceId::kNone)) return;
  if (e == EV_KEYUP_TIMER) {
    OnKeyUp();
    SetState(LS_NET_LINKED_WAIT_ACK);
  }
}

void StepNetLinkedWaitAck(EventId e) {
  switch (e) {
    case EV_FRAME_FOR_ME:
      KillLinkTimers();
      BackToLinkedIdle();
      return;
    case EV_TWAN_TIMER:
      if (IsReceiverInWordSync()) {
        SetLateFrameFlag(1);
      } else {
        ShowNoHandshake();
        BackToLinkedIdle();
      }
      return;
    case EV_RX_FRAME_END:
    case EV_FRAME_NOT_FOR_ME:
    case EV_FRAME_NOT_FOR_ME_CLEAR:
    case EV_RESET_MODEM:
      if (GetLateFrameFlag() == 1) {
        ShowNoHandshake();
        BackToLinkedIdle();
      }
      return;
    case EV_AQC_FRAME_BEGIN:
      BackToLinkedIdle();
      return;
    case EV_AQC_INLINK:
      HandleInlinkFrameThenIdle();
      return;
    default:
      if (IsAqcOtherFrame(e)) BackToLinkedIdle();
      return;
  }
}

void StepNetLinkedWaitResponse(EventId e) {
  switch (e) {
    case EV_FRAME_FOR_ME:
      ShowRespond(CalledStationName());
      return;
    case EV_TWRN_TIMER:
      KeyDown();
      SetState(LS_NET_LINKED_WAIT_COMPLETION_OF_ACK);
      return;
    case EV_AQC_FRAME_BEGIN:
    case EV_RESET_MODEM:
      BackToLinkedIdle();
      return;
    case EV_AQC_INLINK:
      HandleInlinkFrameThenIdle();
      return;
    default:
      if (IsAqcOtherFrame(e)) BackToLinkedIdle();
      return;
  }
}

}  // namespace

void StepNetStates(EventId e) {
  switch (State()) {
    case LS_NET_WAIT_COMPLETION_OF_RESPONSE: StepNetResponse(e); break;
    case LS_NET_WAIT_COMPLETION_OF_CALL: StepNetCall(e); break;
    case LS_NET_WAIT_COMPLETION_OF_ACK: StepNetAck(e); break;
    case LS_NET_WAIT_ACK: StepNetWaitAck(e); break;
    case LS_NET_WAIT_RESPONSE: StepNetWaitResponse(e); break;
    case LS_NET_LINKED_WAIT_COMPLETION_OF_INITIAL_FRAME: StepNetLinkedCall(e); break;
    case LS_NET_LINKED_WAIT_COMPLETION_OF_ACK: StepNetLinkedAck(e); break;
    case LS_NET_LINKED_WAIT_COMPLETION_OF_RESPONSE: StepNetLinkedResponse(e); break;
    case LS_NET_LINKED_WAIT_ACK: StepNetLinkedWaitAck(e); break;
    case LS_NET_LINKED_WAIT_RESPONSE: StepNetLinkedWaitResponse(e); break;
    default: break;
  }
}

}  // namespace linksm
