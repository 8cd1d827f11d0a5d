// Special calls: global and selective allcalls and anycalls, prepared on a
// given channel and handed to the link state machine at once (no channel
// ranking, as for an individual call).
#include "ale/special_calls.h"

#include <atomic>
#include <cstring>
#include <vector>

#include "ale/data_message_queues.h"

#include "ale/ale_timing.h"
#include "ale/call_placement.h"
#include "core/event_ids.h"
#include "ale/frame_composition.h"
#include "ale/link_state_machine.h"
#include "core/database/ale_database.h"
#include "core/display/display.h"
#include "core/database/config_block.h"
#include "core/display/event_lines.h"
#include "core/event_queue.h"
#include "dsp/datalink/datalink_host.h"
#include "radio/radio_dispatch.h"

namespace {

// The address of the special call being prepared; the frame composer's call
// list points here until the call has gone out.
char g_special_call_address[16] = "@@@";

void StartSpecialCall(uint32_t channel, const char* text, bool anycall) {
  LinkStepGuard guard;
  const int n = static_cast<int>(channel);
  if (!IsChannelInUse(n) || !IsChannelInCurrentGroup(n)) {
    ShowChannelNotInUse();
    return;
  }
  // A call or an exchange under way goes on with its own addresses: the
  // special call is refused with its line, as an operator's call is then
  // (its addresses put in place of the call's, the call's frames went to
  // them and the machine dropped the special call's initiate).
  if (!CanStartSpecialCall()) {
    if (IsLinkUp()) {
      ShowNotWhileConnected();
    } else {
      ShowCallInProgress();
    }
    return;
  }
  if (anycall) SetFrameEndTis();
  QueueCallMessage(text ? text : "", &PushCallSection);
  if (anycall) SetAnycallTwrn(false);
  RadioTuneChannel(GetChannelRecord(n));
  const char* list[1] = {g_special_call_address};
  SetCallAddressList(list, 1);
  SetOwnAddressFromChannel();
  PostLinkEvent(anycall ? EV_INITIATE_ANYCALL : EV_INITIATE_ALLCALL);
}

}  // namespace

bool CanStartSpecialCall() { return IsReadyForCall() || IsLinkedIdle(); }

void StartGlobalAllcall(uint32_t channel, const char* text) {
  std::memcpy(g_special_call_address, "@?@", 4);
  StartSpecialCall(channel, text, false);
}

void StartSelectiveAllcall(uint32_t channel, const char* selector, const char* text) {
  g_special_call_address[0] = '@';
  g_special_call_address[1] = selector && selector[0] ? selector[0] : '@';
  g_special_call_address[2] = '@';
  g_special_call_address[3] = '\0';
  StartSpecialCall(channel, text, false);
}

void StartGlobalAnycall(uint32_t channel, const char* text) {
  std::memcpy(g_special_call_address, "@@?", 4);
  StartSpecialCall(channel, text, true);
}

void StartSelectiveAnycall(uint32_t channel, const char* selector, const char* text) {
  const size_t len = selector ? std::strlen(selector) : 0;
  std::memcpy(g_special_call_address, "@@@", 4);
  if (len == 1) g_special_call_address[2] = selector[0];
  if (len == 2) {
    g_special_call_address[1] = selector[0];
    g_special_call_address[2] = selector[1];
  }
  StartSpecialCall(channel, text, true);
}

const char* GetSpecialCallAddress() { return g_special_call_address; }

namespace {
std::atomic<uint32_t> g_text_message_number{0};

// The modem transmits nothing while its enable mode is OFF: a 110 message
// handed over then would never leave without a word.
void SayWhenTheModemIsOff() {
  if (GetModemEnableMode() != 0) return;
  DisplayPrintf("[%s][%s][110 MESSAGE NOT TRANSMITTED: THE MODEM IS OFF (SET ITS ENABLE MODE)]\n", TimeStamp(),
                ChannelTag(GetCurrentChannel()));
}
}  // namespace

int QueueTextMessage(DataMessageRequest* request) {
  if (request == nullptr || request->data == nullptr) return 0;
  if (request->kind == 6) SayWhenTheModemIsOff();
  // At most 9,999 characters behind the PID; the request's text stays the caller's.
  const uint32_t n = request->length < 9999 ? request->length : 9999;
  std::vector<uint8_t> message(1 + n);
  message[0] = 4;
  std::memcpy(message.data() + 1, request->data, n);
  DataMessageRequest r = *request;
  r.data = message.data();
  r.length = static_cast<uint32_t>(message.size());
  r.sequence = g_text_message_number++;
  r.pass_through = 0;
  return SendDataMessage(&r);
}

int SendDataLinkText(const char* address, uint8_t arq, const char* text, size_t length) {
  SayWhenTheModemIsOff();
  SetDataLinkRemoteAddress(address);
  if (IsReadyForCall()) return PostModemMessageRequest(address, 4, text, length);
  DataMessageRequest request{};
  request.arq = arq;
  request.kind = 5;  // the data link
  request.length = static_cast<uint32_t>(length);
  request.data = reinterpret_cast<uint8_t*>(const_cast<char*>(text));
  return QueueTextMessage(&request);
}
