// The data link's link state machine (LSM): calling, acknowledging, linked
// up, and the sending of the frames the data state machine prepared.
#include <cstdio>

#include "dsp/datalink/datalink_protocol.h"

namespace DataLinkProtocol {

const char* StateName(LinkMachineState state, char* buffer16) {
  static const char* const kNames[] = {"DLP_LINK_IDLE_STATE", "DLP_LINK_CALLING_STATE",
                                       "DLP_LINK_CALL_ACKNOWLEDGE_STATE", "DLP_LINK_LINKED_UP_STATE",
                                       "DLP_LINK_LINKED_UP_AWAITING_DATA_ACK_STATE"};
  if (state >= 0 && state <= 4) return kNames[state];
  std::snprintf(buffer16, 16, "%d", static_cast<int>(state));
  return buffer16;
}

void DataLink::LinkStateMachine(uint32_t event, const ControlFrameRecord* c) {
  char b1[16], b2[16];
  Trace("LSM STATE %s EVENT %s\n", StateName(lsm, b1), EventName(event, b2));
  const LinkMachineState before = lsm;
  StepLinkStateMachine(event, c);
  // The link is lost once the peer has sent nothing for the timer's period:
  // every frame heard from it while linked up, data or control, restarts
  // the watch. Before the first one (a station that called straight into
  // the linked-up state, a broadcast sender) nothing is watched: a sender's
  // retries decide.
  const bool heard = (event == F_CONTROL_FRAME && c != nullptr) || event == F_DATA_FRAME;
  if (lsm == DLP_LINK_LINKED_UP_STATE && heard) {
    StartTimer(kLinkFailedSeconds, LINK_FAILED_TIMER);
  } else if (lsm != DLP_LINK_LINKED_UP_STATE || before != DLP_LINK_LINKED_UP_STATE) {
    CancelTimer(LINK_FAILED_TIMER);
  }
}

void DataLink::StepLinkStateMachine(uint32_t event, const ControlFrameRecord* c) {
  if (event == F_CONTROL_FRAME && c != nullptr) peerNegotiation = c->negotiationMode;
  const bool arq = controlMode != kBroadcast;
  switch (event) {
    case LINK_DROP_REQUEST:
      if (lsm == DLP_LINK_LINKED_UP_STATE) {
        SendControlFrame();
        PostDisconnect(kEventDisconnectConfirm);
      } else {
        PostDisconnect(kEventDisconnectConfirm);
        SendControlFrame();
      }
      lsm = DLP_LINK_IDLE_STATE;
      return;
    case LINK_SEND_CONTROL_FRAME:
    case LINK_SEND_CONTROL_AND_DATA_SERIES: {
      const uint32_t timeout = event == LINK_SEND_CONTROL_FRAME ? LINK_SEND_CONTROL_FRAME_TIMEOUT
                                                                : LINK_SEND_CONTROL_AND_DATA_SERIES_TIMEOUT;
      if (lsm == DLP_LINK_IDLE_STATE) {
        if (arq) {
          lsm = settings.immediateMode ? DLP_LINK_LINKED_UP_STATE : DLP_LINK_CALLING_STATE;
          StartTimer(1.0f, timeout);
        } else if (event == LINK_SEND_CONTROL_AND_DATA_SERIES) {
          lsm = DLP_LINK_LINKED_UP_STATE;
          StartTimer(1.0f, timeout);
        }
      } else if (lsm <= DLP_LINK_LINKED_UP_STATE) {
        StartTimer(1.0f, timeout);
      }
      return;
    }
    case LINK_SEND_DATA_SERIES:
      if (lsm >= DLP_LINK_CALLING_STATE && lsm <= DLP_LINK_LINKED_UP_STATE) {
        retries = 0;
        StartTimer(1.0f, LINK_SEND_DATA_SERIES_TIMEOUT);
      }
      return;
    case F_CONTROL_FRAME: {
      if (c == nullptr) return;
      if (lsm == DLP_LINK_IDLE_STATE) {
        controlMode = c->controlMode;
        if (c->linkState == kCallingState) {
          lsm = DLP_LINK_CALL_ACKNOWLEDGE_STATE;
        } else if (c->linkState == kLinkUpState) {
          PostUpperEvent(kEventConnectIndication, 0, 0, nullptr, 0);
          lsm = DLP_LINK_LINKED_UP_STATE;
        }
        return;
      }
      if (lsm > DLP_LINK_LINKED_UP_STATE) return;
      if (c->linkState == kCallingState) {
        lsm = DLP_LINK_CALL_ACKNOWLEDGE_STATE;
      } else if (c->linkState == kCallAckState || c->linkState == kLinkUpState) {
        lsm = DLP_LINK_LINKED_UP_STATE;
      } else {
        lsm = DLP_LINK_IDLE_STATE;
        DataStateMachine(D_LINK_DOWN, nullptr, nullptr);
        PostDisconnect(kEventDisconnectIndication);
      }
      return;
    }
    case F_DATA_FRAME:
      if (lsm == DLP_LINK_CALL_ACKNOWLEDGE_STATE) lsm = DLP_LINK_LINKED_UP_STATE;
      return;
    case LINK_RESPONSE_TIMEOUT:
      if (lsm == DLP_LINK_CALLING_STATE || lsm == DLP_LINK_CALL_ACKNOWLEDGE_STATE) {
        PostDisconnect(kEventDisconnectIndication);
        lsm = DLP_LINK_IDLE_STATE;
      } else if (lsm == DLP_LINK_LINKED_UP_STATE) {
        // The peer stopped answering: tell it the link is down now rather
        // than calling it again.
        PostDisconnect(kEventDisconnectIndication);
        PrepareLinkDrop();
        SendControlFrame();
        lsm = DLP_LINK_IDLE_STATE;
      }
      return;
    case LINK_SEND_CONTROL_FRAME_TIMEOUT:
    case LINK_SEND_DATA_SERIES_TIMEOUT:
    case LINK_SEND_CONTROL_AND_DATA_SERIES_TIMEOUT: {
      if (lsm < DLP_LINK_CALLING_STATE || lsm > DLP_LINK_LINKED_UP_STATE) return;
      SetFrameLinkState(lsm == DLP_LINK_CALLING_STATE            ? kCallingState
                        : lsm == DLP_LINK_CALL_ACKNOWLEDGE_STATE ? kCallAckState
                                                                 : kLinkUpState);
      if (event == LINK_SEND_CONTROL_FRAME_TIMEOUT) SendControlFrame();
      if (event == LINK_SEND_DATA_SERIES_TIMEOUT) SendDataSeries();
      if (event == LINK_SEND_CONTROL_AND_DATA_SERIES_TIMEOUT) SendControlAndDataSeries();
      return;
    }
    case LINK_FAILED_TIMER:
      if (lsm != DLP_LINK_LINKED_UP_STATE) return;
      // While this station sends a message and waits for the peer's
      // answer, its retries (and the watch on the message) decide when the
      // link is lost: the answer to the last try may still come.
      if ((dsm == DLP_DATA_NEGOTIATING_STATE || dsm == DLP_DATA_SENDING_STATE) && currentTx >= 0) {
        StartTimer(kLinkFailedSeconds, LINK_FAILED_TIMER);
        return;
      }
      PostUpperEvent(kEventDisconnectIndication, 0, 0, nullptr, 0);
      return;
    default:
      return;
  }
}

}  // namespace DataLinkProtocol
