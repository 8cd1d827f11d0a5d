// Link state machine, the states that set up a link with one station from
// either side (the three-way handshake, polls and ambush calls: the IND WAIT
// states) and the state that brings a link down.
#include <algorithm>
#include <cstring>

#include "ale/ale_timing.h"
#include "ale/aqc_receiver.h"
#include "ale/call_placement.h"
#include "ale/frame_composition.h"
#include "ale/link_sm_internal.h"
#include "ale/link_state_machine.h"
#include "ale/rx_frame_handler.h"
#include "core/ale_utils.h"
#include "core/api/text_api_server.h"
#include "core/database/ale_database.h"
#include "core/display/event_lines.h"
#include "core/front_end.h"
#include "core/timer_service.h"
#include "dsp/tones/tone_detector.h"
#include "radio/radio_muting.h"

namespace linksm {
namespace {

void StartTimer(EventId id, int ms) { TimerService::StartOneShot(id, uint32_t(std::max(ms, 0))); }

void InitialCall() {
  if (CallKind() == 13) {
    ComposeLinkedCall();
  } else if (ScanMode() == 2) {
    ComposeScanningCall();
  } else {
    ComposeFixedScanCall();
  }
}

void Termination() {
  const uint32_t kind = CallKind();
  if (kind == 7 || kind == 13) {
    ComposeAcknowledgement();
  } else {
    ComposeLinkTermination();
  }
}

// The caller's acknowledgement has arrived: the link is up.
void LinkedAfterAck(const char* caller, bool aqc) {
  AddAndShowLinked(caller, aqc);
  RadioLinkUnmute();
  OnLinkUp();
  TextApiServer::NotifyLinkedTo(caller);
  if (!aqc) RaiseCallAlarm();
}

// IND WAIT RESPONSE: the called station did not answer on this channel.
void NoAnswer() {
  if (NextCallChannel() == 0 && ScanMode() == 2) {
    StartLbt();
    ResetVoiceDetector();
    SetState(LS_LISTEN_FOR_ACTIVITY_BEFORE_CALL);
  } else {
    CallFailed();
    if (CallKind() != 7 && CallKind() != 13) NoteUnansweredCall(GetFirstCallAddress());
    ReturnToScan();
  }
}

// Not the response after all: the receive context names the frame's caller
// now, so the station called is put back before the call goes on.
void NotTheResponse() {
  if (OtherAddressRecord* station = FindOtherAddress(GetFirstCallAddress())) SetCalledStation(station);
  NoAnswer();
}

void StepResponse(EventId e) {
  if (TransmitStep(e, ComposeResponse, VoiceId::kNone)) return;
  if (e == EV_KEYUP_TIMER) {
    OnKeyUp();
    L().busy_ack_waits = 0;
    StartTimer(EV_TWR_TIMER, GetTwrtPeriod());
    SetState(LS_IND_WAIT_ACK);
  }
}

void StepCall(EventId e) {
  if (TransmitStep(e, InitialCall, VoiceId::kAlways)) return;
  if (e == EV_KEYUP_TIMER) {
    OnKeyUp();
    if (GetFrameEnding() == kFrameEndTis) {
      StartTimer(EV_TWRT_TIMER, GetTwrtPeriod());
      SetState(LS_IND_WAIT_RESPONSE);
    } else {
      ReturnToScan();
    }
  }
}

void StepAcknowledgement(EventId e) {
  if (TransmitStep(e, ComposeAcknowledgement, VoiceId::kNone)) return;
  if (e == EV_KEYUP_TIMER) {
    OnKeyUp();
    RadioLinkUnmute();
    OnLinkUp();
    TextApiServer::NotifyLinked("");
    // The call's AMD text travels in this acknowledgement.
    TextApiServer::NotifyAmdSent();
  }
}

void StepWaitAck(EventId e) {
  switch (e) {
    case EV_FRAME_FOR_ME:
      if (!FromTheOtherStation()) {
        ReturnToScan();
      } else if (IsCallWithScanningPart()) {
        // The caller missed the response and calls again: that is no
        // acknowledgement (taken for one, this side held a link alone).
        AnswerCall();
      } else {
        LinkedAfterAck(CalledStationName(), false);
      }
      return;
    case EV_AQC_CALL_HANDSHAKE:
      LinkedAfterAck(GetAqcCallRecord().from, true);
      return;
    case EV_AQC_INLINK:
      LinkedAfterAck(GetAqcInlinkRecord().from, true);
      return;
    case EV_RX_FRAME_BEGIN:
    case EV_AQC_FRAME_BEGIN:
      TimerService::Stop(EV_TWR_TIMER);  // the frame's end decides
      return;
    case EV_TWR_TIMER:
      // A busy channel extends the wait, but not for ever: a steady carrier
      // or other stations' traffic would keep the station off scan.
      if (BusyState() == 0 || ++L().busy_ack_waits > kMaxBusyAckWaits) {
        ReturnToScan();
      } else {
        StartTimer(EV_TWR_TIMER, GetTwrPeriod());
      }
      return;
    case EV_RX_FRAME_END:
    case EV_FRAME_NOT_FOR_ME:
    case EV_FRAME_NOT_FOR_ME_CLEAR:
    case EV_AQC_NOT_FOR_ME:
    case EV_RESET_MODEM:
      ReturnToScan();
      return;
    default:
      return;
  }
}

void StepWaitResponse(EventId e) {
  switch (e) {
    case EV_RX_FRAME_BEGIN:
    case EV_AQC_FRAME_BEGIN:
      TimerService::Stop(EV_TWRT_TIMER);
      return;
    case EV_TWRT_TIMER:
    case EV_RX_FRAME_END:
    case EV_FRAME_NOT_FOR_ME:
    case EV_FRAME_NOT_FOR_ME_CLEAR:
    case EV_AQC_FRAME_END:
    case EV_AQC_NOT_FOR_ME:
    case EV_RESET_MODEM:
      NoAnswer();
      return;
    case EV_FRAME_FOR_ME: {
      if (!FromTheOtherStation()) {
        NotTheResponse();
        return;
      }
      const char* station = CalledStationName();
      if (CallKind() == 7) {
        QueuePollAck();
        SetFrameEndTws();
        ShowPolled(station);
        KeyDown();
        SetState(LS_LINKED_BRINGING_DOWN_LINK);
      } else if (CallKind() == 13) {
        KeyDown();
        if (GetAmbushFlag(station) == 0) {
          SetFrameEndTis();
          AddLinkedStation(station);
          ShowAmbushed(station);
          SetState(LS_IND_WAIT_COMPLETION_OF_ACK);
        } else {
          SetFrameEndTws();
          ShowAmbushed(station);
          SetState(LS_LINKED_BRINGING_DOWN_LINK);
        }
        DeleteAmbushAddress(station);
      } else {
        AddLinkedStation(station);
        KeyDown();
        ShowLinked(station);
        SetState(LS_IND_WAIT_COMPLETION_OF_ACK);
      }
      return;
    }
    case EV_FRAME_FOR_ME_CLEAR:
      if (!FromTheOtherStation()) {
        NotTheResponse();
        return;
      }
      ShowCleared(CalledStationName());
      ReturnToScan();
      return;
    case EV_AQC_CALL_HANDSHAKE: {
      const char* caller = GetAqcCallRecord().from;
      AddLinkedStation(caller);
      ShowAqcLinked(caller);
      KeyDown();
      SetState(LS_IND_WAIT_COMPLETION_OF_ACK);
      return;
    }
    default:
      return;
  }
}

void StepBringingDown(EventId e) {
  if (TransmitStep(e, Termination, VoiceId::kAlways)) return;
  if (e == EV_KEYUP_TIMER) {
    OnKeyUp();
    // This frame's TWAS ending was the machine's own choice; the next call
    // asks for an answer again unless its caller says otherwise.
    SetFrameEndTis();
    if (CountLinkedStations() == 0) {
      ShowCleared(JoinCallAddresses());
      OnLinkDown();
    } else {
      // The operator's clear of some of the linked stations: those are
      // named, the link goes on with the others.
      if (CallKind() == 1) ShowCleared(JoinCallAddresses());
      BackToLinkedIdle();
    }
  }
}

}  // namespace

bool FromTheOtherStation() {
  const char* expected = GetFirstCallAddress();
  if (expected == nullptr || expected[0] == '\0' || expected[0] == '@' || std::strchr(expected, '?') != nullptr)
    return true;
  return IsSameAddress(CalledStationName(), expected);
}

void StepIndividualStates(EventId e) {
  switch (State()) {
    case LS_IND_WAIT_COMPLETION_OF_RESPONSE: StepResponse(e); break;
    case LS_IND_WAIT_COMPLETION_OF_CALL: StepCall(e); break;
    case LS_IND_WAIT_COMPLETION_OF_ACK: StepAcknowledgement(e); break;
    case LS_IND_WAIT_ACK: StepWaitAck(e); break;
    case LS_IND_WAIT_RESPONSE: StepWaitResponse(e); break;
    case LS_LINKED_BRINGING_DOWN_LINK: StepBringingDown(e); break;
    default: break;
  }
}

}  // namespace linksm
