// Call placement: the entry points that prepare calls, polls, soundings,
// clears and kills for the link state machine, the linked-station table and
// the common actions of the machine (return to scan, link up, back to idle,
// link down, next call channel, call failed, the link-up and link-down
// hooks).
#include "ale/call_placement.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>

#include "ale/ale_timing.h"
#include "ale/aqc_requests.h"
#include "ale/aqc_words.h"
#include "ale/data_message_queues.h"
#include "ale/dbm_coding.h"
#include "ale/dtm_messages.h"
#include "ale/frame_composition.h"
#include "ale/link_sm_internal.h"
#include "ale/link_state_machine.h"
#include "ale/lqa_channel_choice.h"
#include "ale/monitor_sm.h"
#include "ale/protocol_trace.h"
#include "ale/rx_frame_handler.h"
#include "ale/rx_frame_parser.h"
#include "ale/word_acquisition.h"
#include "ale/word_coding.h"
#include "core/ale_utils.h"
#include "core/api/text_api_server.h"
#include "ale/call_classification.h"
#include "core/database/ale_database.h"
#include "core/database/config_block.h"
#include "core/display/display.h"
#include "core/display/event_lines.h"
#include "core/event_queue.h"
#include "core/front_end.h"
#include "core/mmi/command_files.h"
#include "core/timer_service.h"
#include "core/worker_call.h"
#include "core/worker_thread.h"
#include "dsp/datalink/datalink_host.h"
#include "dsp/tones/tone_detector.h"
#include "platform/shell.h"
#include "radio/at200pc_tuner.h"
#include "radio/radio_dispatch.h"
#include "radio/radio_muting.h"

using namespace linksm;

namespace {

constexpr uint32_t kInitiateDelayMs = 100;
constexpr int kListSlots = kEventAddressSlots;  // room the classification may use

LinkHookRunner g_hook_runner = nullptr;

void StartInitiate(EventId id) { TimerService::StartOneShot(id, kInitiateDelayMs); }

// The worker owns the address book, the nets and the settings a placement
// reads, and runs the machine the placement prepares for: a request from
// any other thread (the window, the TCP/IP interface) is handed to it and
// waited for, as a typed command is. True when the request was handed over
// (and has run); false when the caller is the worker, or no worker runs,
// and does the work itself.
bool HandedToWorker(const std::function<void()>& work) {
  if (WorkerThread::IsWorkerThread() || !WorkerThread::IsAlive()) return false;
  if (!RunOnWorker(work)) DisplayPrintf("ERROR API Queue Overflowed\n");
  return true;
}

size_t TextLength(const char* s) { return s ? std::strlen(s) : 0; }

// The scratch record the special addresses make CalledStation point at.
OtherAddressRecord* SpecialAddress(const char* name, uint32_t twr, uint32_t tt) {
  OtherAddressRecord& r = C().special;
  r = OtherAddressRecord{};
  r.used = 1;
  std::snprintf(r.name, sizeof r.name, "%s", name);
  r.twr = twr;
  r.tt = tt;
  return &r;
}

// A message of a call: only up to 90 characters fit an AMD section.
bool MessageFits(const char* message) {
  if (TextLength(message) <= size_t(kMaxCallMessage)) return true;
  DisplayPrintf("[%s][FAILED  ] - MESSAGE OVER %d CHARACTERS\n", TimeStamp(), kMaxCallMessage);
  return false;
}

// Copies the caller's list (the classification rewrites pointers) and checks
// the first address: a list without one fails the call, an empty or over-long
// one is no address of any list. False when the call cannot go on.
bool TakeAddressList(char** addresses, int32_t count, char** list, int32_t* n) {
  *n = count < 0 ? 0 : (count > kListSlots ? kListSlots : count);
  for (int32_t i = 0; i < *n; ++i) list[i] = addresses ? addresses[i] : nullptr;
  const char* first = *n > 0 ? list[0] : nullptr;
  if (!first) {
    SetCallAddress("");
    CallFailed();
    return false;
  }
  const size_t len = TextLength(first);
  if (len == 0 || len >= size_t(kAddressSize)) {
    char shown[kAddressSize] = {};
    std::snprintf(shown, sizeof shown, "%s", first);
    ShowUnknownAddressError(shown);
    return false;
  }
  return true;
}

// "Allow any address": a first address that is neither a station nor a net
// goes into the address book. Special forms and wildcards never do.
void AllowAnyAddress(const char* first) {
  if (!GetConfig()->allow_any_address) return;
  if (!IsValidAddress(first) || first[0] == '@' || std::strchr(first, '?')) return;
  if (FindOtherAddress(first) || FindNet(first)) return;
  AddOtherAddress(first, 1, kDefaultTwr, kDefaultTt);
}

// The message goes with the frame that ends the exchange's first leg: the
// call itself when it ends TWAS, the acknowledgement when it ends TIS.
void QueueMessageByEnding(const char* message) {
  QueueCallMessage(message, GetFrameEnding() == kFrameEndTwas ? PushCallSection : PushAckSection);
}

void EmptyChannelList() {
  C().channel_list_index = 0;
  C().channel_list_count = 0;
}

bool RankForStations(char** list, int32_t n) {
  CallSetup& c = C();
  int ranked = 0;
  const int r = n == 1 ? RankChannelsForStation(list[0], c.channel_list, &ranked)
                       : RankChannelsForStations(list, n, c.channel_list, &ranked);
  c.channel_list_count = ranked < 0 ? 0u : std::min(uint32_t(ranked), uint32_t(kCallChannelListSlots));
  return r == 0;
}

// Whether the responses to the call will carry an LQA word: only when the
// call asks for it (KA1), which a call with the LQA option sets only when it
// ends TWAS. The response window must be the one the called stations count
// with, or they stop waiting for the acknowledgement before it comes.
int LqaFlag() { return IsLqaEnabled() && GetFrameEnding() == kFrameEndTwas ? 1 : 0; }

}  // namespace

// An operator's initiate that has not reached the machine yet: a second
// call meanwhile would overwrite its set-up, and one timer id carries one.
bool linksm::PlacedInitiatePending() {
  LinkData& l = L();
  if (l.placed_initiate == 0) return false;
  if (TimerService::IsRunning(l.placed_initiate)) return true;
  l.placed_initiate = 0;  // its timer is gone (no slot, or stopped)
  return false;
}

void linksm::StartPlacedInitiate(EventId id, bool in_link) {
  LinkData& l = L();
  l.placed_initiate = id;
  l.placed_in_link = in_link;
  ++l.placed_serial;
  std::snprintf(l.placed_for, sizeof l.placed_for, "%s", JoinCallAddresses());
  CaptureCommandSetup(&l.placed_setup);
  StartInitiate(id);
}

void linksm::CaptureCommandSetup(CommandSetup* out) {
  *out = CommandSetup{};
  const int n = std::min(std::max(GetCallAddressCount(), 0), kCallListSlots);
  for (int i = 0; i < n; ++i) std::snprintf(out->calls[i], kAddressSize, "%s", GetCallAddress(i));
  out->count = n;
  std::snprintf(out->own, sizeof out->own, "%s", GetFrameOwnAddress());
  out->ending = GetFrameEnding();
  out->call_class = GetCallClass();
  OtherAddressRecord* called = GetCalledStation();
  if (called == &C().special) {
    out->called_special = true;
    out->special = C().special;
  } else if (called) {
    out->called_record = called;
    std::snprintf(out->called, sizeof out->called, "%s", called->name);
  }
}

void linksm::ApplyCommandSetup(const CommandSetup& in) {
  const char* list[kCallListSlots];
  for (int i = 0; i < in.count; ++i) list[i] = in.calls[i];
  SetRespondersAddressList(list, in.count);
  SetFrameOwnAddress(in.own);
  if (in.ending == kFrameEndTwas) {
    SetFrameEndTws();
  } else {
    SetFrameEndTis();
  }
  SetCallClass(in.call_class);
  if (in.called_special) {
    C().special = in.special;
    SetCalledStation(&C().special);
  } else if (!in.called_record) {
    SetCalledStation(nullptr);
  } else if (OtherAddressRecord* station = FindOtherAddress(in.called)) {
    SetCalledStation(station);  // by name: its slot may have been reused
  } else if (std::strcmp(in.called_record->name, in.called) == 0) {
    SetCalledStation(in.called_record);
  }
}

bool linksm::SameCallAddresses(const CommandSetup& a, const CommandSetup& b) {
  if (a.count != b.count) return false;
  for (int i = 0; i < a.count; ++i)
    if (std::strcmp(a.calls[i], b.calls[i]) != 0) return false;
  return true;
}

// ---------------------------------------------------------------------------
// Calls.

namespace {

// Sets the shared frame ending back to TIS when it goes: the ending a
// caller gave with a call is that call's (its copy keeps it), not the next
// one's.
struct EndingForThisCallOnly {
  ~EndingForThisCallOnly() { SetFrameEndTis(); }
};

// False when the call is refused (bad input, a call or link under way, an
// unknown address) with its line: then nothing of it was set up.
bool PlaceCallEnding(char** addresses, int32_t count, const char* message, uint32_t ending) {
  LinkStepGuard guard;
  char* list[kListSlots] = {};
  int32_t n = 0;
  if (!TakeAddressList(addresses, count, list, &n)) return false;
  if (!MessageFits(message)) return false;
  if (!IsReadyForCall() || PlacedInitiatePending()) {
    const uint32_t s = GetLinkState();
    if (IsLinkUpState(s)) {
      ShowNotWhileConnected();
    } else {
      ShowCallInProgress();
    }
    return false;
  }
  // Nothing of this station's is under way: the shared ending is the call's
  // until its copy is taken.
  EndingForThisCallOnly reset;
  if (ending == kFrameEndTwas) {
    SetFrameEndTws();
  } else {
    SetFrameEndTis();
  }
  char first[kAddressSize];
  std::snprintf(first, sizeof first, "%s", list[0]);
  const char* text = message ? message : "";

  AllowAnyAddress(first);
  const int klass = ClassifyCallAddresses(&n, list);
  if (klass != kCallIndividual && klass != kCallNet && klass != kCallGroup && klass != kCallAnycall &&
      klass != kCallAllcall && klass != kCallAllStations) {
    ShowUnknownAddressError(first);
    return false;
  }

  CallSetup& c = C();
  EmptyChannelList();
  const int passes = GetAllChannelsCallAttempts();
  c.call_passes_left = passes > 0 ? uint32_t(passes) : 1u;
  SetOwnAddressFromChannel();
  ClearCallSlotWidth();
  SetCallClass(uint32_t(klass));

  switch (klass) {
    case kCallIndividual: {
      OtherAddressRecord* station = FindOtherAddress(list[0]);
      SetCallAddress(list[0]);
      if (!station) {
        CallFailed();
        return true;
      }
      SetCalledStation(station);
      // One walk of the list: its first usable channel is the one called.
      if (!RankForStations(list, 1) || NextCallChannel() != 0) {
        CallFailed();
        return true;
      }
      TimerService::Stop(EV_DWELL_TIMER);
      QueueMessageByEnding(text);
      StartPlacedInitiate(EV_INITIATE_INDIVIDUAL_CALL, false);
      return true;
    }
    case kCallNet: {
      NetRecord* net = FindNet(first);
      SetCallAddress(first);
      if (!net || n < 1) {
        CallFailed();
        return true;
      }
      SetCurrentNet(net);
      if (!RankForStations(list, n) || NextCallChannel() != 0) {
        CallFailed();
        return true;
      }
      if (const OwnAddressRecord* own = GetOwnAddressRecord(net->own_address)) {
        if (own->used) SetFrameOwnAddress(own->name);
      }
      QueueMessageByEnding(text);
      SetNetTwrn(net, GetFrameOwnAddress(), LqaFlag(), IsAlternateMode());
      TimerService::Stop(EV_DWELL_TIMER);
      StartPlacedInitiate(EV_INITIATE_NET_CALL, false);
      return true;
    }
    case kCallGroup: {
      if (!SetCallAddressList(list, n)) return false;  // too many addresses: said why
      SetGroupSlotWidth(GetFrameOwnAddress(), list, n);
      if (!RankForStations(list, n) || NextCallChannel() != 0) {
        CallFailed();
        return true;
      }
      SetGroupTwrn(list, n, GetFrameOwnAddress(), LqaFlag());
      QueueMessageByEnding(text);
      TimerService::Stop(EV_DWELL_TIMER);
      StartPlacedInitiate(EV_INITIATE_GROUP_CALL, false);
      return true;
    }
    case kCallAnycall:
    case kCallAllcall: {
      const bool any = klass == kCallAnycall;
      if (any) SetAnycallTwrn(IsAlternateMode());
      const char* name = any ? "@@?" : "@?@";
      SetCalledStation(SpecialAddress(name, kDefaultTwr, kDefaultTt));
      SetCallAddress(name);
      QueueCallMessage(text, PushCallSection);
      if (const ChannelRecord* rec = GetChannelRecord(BestChannelOverall())) {
        RadioTuneChannel(rec);
        RadioLinkHook();
      }
      SetOwnAddressFromChannel();
      TimerService::Stop(EV_DWELL_TIMER);
      StartPlacedInitiate(any ? EV_INITIATE_ANYCALL : EV_INITIATE_ALLCALL, false);
      return true;
    }
    case kCallAllStations:
      SetCalledStation(SpecialAddress("@@@", kDefaultTwr, kDefaultTt));
      SetCallAddress("@@@");
      QueueCallMessage(text, PushCallSection);
      TimerService::Stop(EV_DWELL_TIMER);
      StartPlacedInitiate(EV_INITIATE_INDIVIDUAL_CALL, false);
      return true;
    default:
      return true;
  }
}

}  // namespace

void PlaceCall(char** addresses, int32_t count, const char* message) {
  if (HandedToWorker([&] { PlaceCall(addresses, count, message); })) return;
  PlaceCallEnding(addresses, count, message, GetFrameEnding());
}

void PlaceCallWithEnding(char** addresses, int32_t count, const char* message, bool tis) {
  if (HandedToWorker([&] { PlaceCallWithEnding(addresses, count, message, tis); })) return;
  PlaceCallEnding(addresses, count, message, tis ? kFrameEndTis : kFrameEndTwas);
}

bool PlaceCallToAddressEnding(const char* address, const char* message, bool tis) {
  bool taken = false;
  if (HandedToWorker([&] { taken = PlaceCallToAddressEnding(address, message, tis); })) return taken;
  char buffer[kAddressSize] = {};
  if (address) std::snprintf(buffer, sizeof buffer, "%s", address);
  if (TextLength(address) >= size_t(kAddressSize)) {
    ShowUnknownAddressError(buffer);
    return false;
  }
  char* list[1] = {buffer};
  return PlaceCallEnding(list, 1, message, tis ? kFrameEndTis : kFrameEndTwas);
}

void PlaceCallToAddress(const char* address, const char* message) {
  if (HandedToWorker([&] { PlaceCallToAddress(address, message); })) return;
  PlaceCallToAddressEnding(address, message, GetFrameEnding() != kFrameEndTwas);
}

void PlaceRapidCall() {
  if (HandedToWorker([] { PlaceRapidCall(); })) return;
  PlaceCallToAddress(GetConfig()->rapid_call_address, "");
}

namespace {

// Puts the shared call set-up back as it was when it goes: a message placed
// inside a link waits for the exchange under way, which goes on with its
// own addresses; the message's set-up travels in its copy.
class SharedSetupKept {
 public:
  SharedSetupKept() { CaptureCommandSetup(&saved_); }
  ~SharedSetupKept() { ApplyCommandSetup(saved_); }
  SharedSetupKept(const SharedSetupKept&) = delete;
  SharedSetupKept& operator=(const SharedSetupKept&) = delete;

 private:
  CommandSetup saved_;
};

// The in-link message's initiate, with its text, once its set-up stands. One
// initiate carries the texts of every message placed before it is taken: a
// message for other stations than those of the one waiting is refused with
// its line rather than sent to them.
int PlaceInlinkInitiate(EventId id, const char* text) {
  if (PlacedInitiatePending()) {
    CommandSetup mine;
    CaptureCommandSetup(&mine);
    if (L().placed_initiate != id || !SameCallAddresses(mine, L().placed_setup)) {
      ShowCallInProgress();
      return 0;
    }
  }
  QueueCallMessage(text, PushClearSection);
  StartPlacedInitiate(id, true);
  return 1;
}

}  // namespace

int CallWhileLinked(char** addresses, int32_t count, const char* message) {
  int result = 0;
  if (HandedToWorker([&] { result = CallWhileLinked(addresses, count, message); })) return result;
  LinkStepGuard guard;
  char* list[kListSlots] = {};
  int32_t n = 0;
  if (!TakeAddressList(addresses, count, list, &n)) return 0;
  if (!MessageFits(message)) return 0;
  if (!IsLinkUpState(GetLinkState())) {
    DisplayPrintf("* SORRY NOT LINKED\n");
    return 0;
  }
  char first[kAddressSize];
  std::snprintf(first, sizeof first, "%s", list[0]);
  const char* text = message ? message : "";

  SharedSetupKept kept;
  SetOwnAddressFromChannel();
  SetFrameEndTis();
  AllowAnyAddress(first);
  const int klass = ClassifyCallAddresses(&n, list);
  switch (klass) {
    case kCallIndividual:
      if (!FindOtherAddress(list[0])) break;
      SetCallClass(uint32_t(klass));
      SetCallAddress(list[0]);
      return PlaceInlinkInitiate(EV_INITIATE_INDIVIDUAL_CALL, text);
    case kCallNet:
      if (NetRecord* net = FindNet(first)) {
        SetCallClass(uint32_t(klass));
        SetCallAddress(first);
        if (const OwnAddressRecord* own = GetOwnAddressRecord(net->own_address)) {
          if (own->used) SetFrameOwnAddress(own->name);
        }
        SetNetTwrn(net, GetFrameOwnAddress(), LqaFlag(), IsAlternateMode());
        return PlaceInlinkInitiate(EV_INITIATE_NET_CALL, text);
      }
      break;
    case kCallGroup:
      if (!SetCallAddressList(list, n)) return 0;  // too many addresses: said why
      SetCallClass(uint32_t(klass));
      SetGroupTwrn(list, n, GetFrameOwnAddress(), LqaFlag());
      return PlaceInlinkInitiate(EV_INITIATE_GROUP_CALL, text);
    case kCallAnycall:
    case kCallAllcall:
    case kCallAllStations:
    case kCallInLink: {
      SetCallClass(uint32_t(klass));
      const char* name = klass == kCallAnycall ? "@@?" : klass == kCallAllcall ? "@?@"
                         : klass == kCallAllStations ? "@@@" : "?@?";
      if (klass == kCallAnycall) SetAnycallTwrn(IsAlternateMode());
      SetCalledStation(SpecialAddress(name, kDefaultTwr, kDefaultTt));
      SetCallAddress(name);
      return PlaceInlinkInitiate(klass == kCallAnycall    ? EV_INITIATE_ANYCALL
                                 : klass == kCallAllcall  ? EV_INITIATE_ALLCALL
                                 : klass == kCallInLink   ? EV_INITIATE_INLINKCALL
                                                          : EV_INITIATE_INDIVIDUAL_CALL,
                                 text);
    }
    default:
      break;
  }
  ShowUnknownAddressError(first);
  return 0;
}

int CallAddressWhileLinked(const char* address, const char* message) {
  int result = 0;
  if (HandedToWorker([&] { result = CallAddressWhileLinked(address, message); })) return result;
  char buffer[kAddressSize] = {};
  if (address) std::snprintf(buffer, sizeof buffer, "%s", address);
  if (TextLength(address) >= size_t(kAddressSize)) {
    ShowUnknownAddressError(buffer);
    return 0;
  }
  char* list[1] = {buffer};
  return CallWhileLinked(list, 1, message);
}

void StartCall(char** addresses, int32_t count, const char* message) {
  if (HandedToWorker([&] { StartCall(addresses, count, message); })) return;
  LinkStepGuard guard;
  L().data_block_in_frame = 0;
  if (!IsLinkUpState(GetLinkState())) {
    PlaceCall(addresses, count, message);
  } else {
    CallWhileLinked(addresses, count, message);
  }
}

void StartCallToAddress(const char* address, const char* message) {
  if (HandedToWorker([&] { StartCallToAddress(address, message); })) return;
  char buffer[kAddressSize] = {};
  if (address) std::snprintf(buffer, sizeof buffer, "%s", address);
  char* list[1] = {buffer};
  if (TextLength(address) >= size_t(kAddressSize)) {
    ShowUnknownAddressError(buffer);
    return;
  }
  StartCall(list, 1, message);
}

namespace {

// A clear is set down here and carried out when the machine takes it: its
// addresses stay its own meanwhile, and the call or exchange under way keeps
// its set-up. A second clear before the first is taken widens it.
void PendClear(char** names, int32_t count, bool every_linked, const char* message) {
  PendingClear& c = L().clear;
  if (!c.pending) {
    c = PendingClear{};
    c.pending = true;
  }
  c.every_linked = c.every_linked || every_linked;
  for (int32_t i = 0; i < count; ++i) {
    bool known = false;
    for (int j = 0; j < c.count; ++j) known = known || std::strcmp(c.names[j], names[i]) == 0;
    if (!known && c.count < kMaxLinkedStations) std::snprintf(c.names[c.count++], kAddressSize, "%s", names[i]);
  }
  // A link whose table holds nobody is ended by a clear of any station.
  const bool ends_any = CountLinkedStations() == 0 && IsLinkUpState(LinkState(GetLinkState()));
  for (int j = 0; j < c.count; ++j) c.linked_since[j] = c.linked_since[j] || ends_any || IsLinkedStation(c.names[j]);
  if (message && message[0]) std::snprintf(c.message, sizeof c.message, "%s", message);
  c.after_serial = L().placed_serial;
  StartInitiate(EV_INITIATE_CLEAR);
  // With no link up there is nothing to bring down, and no link-down report
  // would ever follow; whoever waits for one (the modem message queue after
  // a failed call) gets it now.
  if (IsReadyForCall()) PostLinkDownEvent();
}

// Names of the linked stations, joined as the call addresses are.
std::string JoinLinkedStations() {
  std::string names;
  for (const auto& entry : C().linked)
    if (entry[0] != '\0') names += std::string(entry) + " ";
  return names;
}

}  // namespace

void ClearLink(char** addresses, int32_t count, const char* message) {
  if (HandedToWorker([&] { ClearLink(addresses, count, message); })) return;
  LinkStepGuard guard;
  if (!MessageFits(message)) return;
  char* list[kListSlots] = {};
  int32_t n = count < 0 ? 0 : (count > kListSlots ? kListSlots : count);
  char names[kListSlots][kAddressSize] = {};
  for (int32_t i = 0; i < n; ++i) {
    if (addresses && addresses[i]) std::snprintf(names[i], kAddressSize, "%s", addresses[i]);
    list[i] = names[i];
  }
  if (n < 1 || names[0][0] == '\0') return;  // a record that names nobody
  AllowAnyAddress(names[0]);
  // Checked now, so that a clear of nobody says so at once; classified again
  // when it goes out, against the address book of then.
  char* check[kListSlots];
  int32_t k = n;
  for (int32_t i = 0; i < n; ++i) check[i] = list[i];
  if (ClassifyCallAddresses(&k, check) == kCallNotFound) {
    ShowUnknownAddressError(names[0]);
    return;
  }
  PendClear(list, n, false, message);
}

void ClearEveryLink() {
  if (HandedToWorker([] { ClearEveryLink(); })) return;
  LinkStepGuard guard;
  PendClear(nullptr, 0, true, "");
}

void ClearWithPreparedFrame(uint32_t delay_ms) {
  LinkStepGuard guard;
  PendingClear& c = L().clear;
  c = PendingClear{};
  c.pending = true;
  c.prepared = true;
  CaptureCommandSetup(&c.setup);
  c.after_serial = L().placed_serial;
  TimerService::StartOneShot(EV_INITIATE_CLEAR, delay_ms);
}

bool linksm::TakePendingClear() {
  PendingClear pending = L().clear;
  L().clear = PendingClear{};
  if (!pending.pending) return false;
  if (pending.prepared) {
    ApplyCommandSetup(pending.setup);
    return true;
  }
  char names[kMaxLinkedStations][kAddressSize] = {};
  char* list[kListSlots] = {};
  int32_t n = 0;
  if (pending.every_linked) {
    for (const auto& entry : C().linked)
      if (entry[0] != '\0') std::snprintf(names[n++], kAddressSize, "%s", entry);
  }
  for (int i = 0; i < pending.count && n < kMaxLinkedStations; ++i)
    std::snprintf(names[n++], kAddressSize, "%s", pending.names[i]);
  // A link with no station of the address book in the table: the allcall
  // clear only brings this side back to scanning.
  if (n == 0) std::snprintf(names[n++], kAddressSize, "%s", "@?@");
  for (int32_t i = 0; i < n; ++i) list[i] = names[i];
  char first[kAddressSize];
  std::snprintf(first, sizeof first, "%s", names[0]);
  const char* text = pending.message;
  // The stations of this link it names; a link whose table holds nobody
  // (stations outside the address book) is ended by any.
  const bool table_empty = CountLinkedStations() == 0;
  auto linked_here = [&](const char* name) {
    if (table_empty || IsLinkedStation(name)) return true;
    ShowNotLinked(name);
    return false;
  };

  const int klass = ClassifyCallAddresses(&n, list);
  switch (klass) {
    case kCallIndividual:
      if (!linked_here(list[0])) return false;
      SetOwnAddressFromChannel();
      RemoveLinkedStation(list[0]);
      SetCallAddress(list[0]);
      break;
    case kCallNet:
      if (NetRecord* net = FindNet(first)) {
        SetOwnAddressFromChannel();
        if (const OwnAddressRecord* own = GetOwnAddressRecord(net->own_address)) {
          if (own->used) SetFrameOwnAddress(own->name);
        }
        SetNetTwrn(net, GetFrameOwnAddress(), LqaFlag(), IsAlternateMode());
        SetCallAddress(first);
        QueueCallMessage(text, PushClearSection);
        ClearLinkedStations();
      }
      break;
    case kCallGroup: {
      int32_t m = 0;
      for (int32_t i = 0; i < n; ++i)
        if (linked_here(list[i])) list[m++] = list[i];
      if (m == 0) return false;
      SetOwnAddressFromChannel();
      if (!SetCallAddressList(list, m)) return false;  // too many addresses: said why
      for (int32_t i = 0; i < m; ++i) RemoveLinkedStation(list[i]);
      break;
    }
    case kCallAnycall:
    case kCallAllcall:
    case kCallAllStations:
    case kCallInLink: {
      SetOwnAddressFromChannel();
      const char* name = klass == kCallAnycall ? "@@?" : klass == kCallAllcall ? "@?@"
                         : klass == kCallAllStations ? "@@@" : "?@?";
      if (klass == kCallAnycall) SetAnycallTwrn(IsAlternateMode());
      SetCalledStation(SpecialAddress(name, kDefaultTwr, kDefaultTt));
      QueueCallMessage(text, PushClearSection);
      SetCallAddress(name);
      ClearLinkedStations();
      break;
    }
    default:
      ShowNotLinked(first);
      return false;
  }
  SetCallClass(uint32_t(klass));
  TimerService::Stop(EV_SM_POLL_TIMER);
  return true;
}

void linksm::DropPendingClear(bool link_gone) {
  if (!L().clear.pending) return;
  const PendingClear c = L().clear;
  L().clear = PendingClear{};
  TimerService::Stop(EV_INITIATE_CLEAR);
  if (!link_gone) return;
  for (int i = 0; i < c.count; ++i)
    if (!c.linked_since[i]) ShowNotLinked(c.names[i]);
}

void linksm::NotePendingClearLinked(const char* address) {
  PendingClear& c = L().clear;
  if (!c.pending) return;
  for (int i = 0; i < c.count; ++i)
    if (IsSameAddress(c.names[i], address)) c.linked_since[i] = true;
}

void ClearLinkWithAddress(const char* address, const char* message) {
  if (HandedToWorker([&] { ClearLinkWithAddress(address, message); })) return;
  char buffer[kAddressSize] = {};
  if (address) std::snprintf(buffer, sizeof buffer, "%s", address);
  char* list[1] = {buffer};
  ClearLink(list, 1, message);
}

void StartPoll(const char* address, int channel) {
  if (HandedToWorker([&] { StartPoll(address, channel); })) return;
  LinkStepGuard guard;
  if (TextLength(address) == 0 || TextLength(address) >= size_t(kAddressSize)) return;
  if (!IsChannelInUse(channel)) return;
  // A poll moves the radio: only while nothing else is under way.
  if (!IsReadyForCall()) return;
  CallSetup& c = C();
  std::snprintf(c.poll_address, sizeof c.poll_address, "%s", address);
  SetCallAddress(c.poll_address);
  SetOwnAddressFromChannel();
  SetLqaInResponse(1);
  // The poll is for this channel only; the wait times are the station's.
  EmptyChannelList();
  c.call_passes_left = 1;
  if (OtherAddressRecord* station = FindOtherAddress(address)) SetCalledStation(station);
  TimerService::Stop(EV_DWELL_TIMER);
  SelectChannel(channel);
  StartInitiate(EV_INITIATE_POLL);
}

void QueuePollAck() {
  SectionRecord* r = NewLqaSection(C().poll_address, 0);
  if (r && !PushAckSection(r)) FreeSectionRecord(r);
  SetCallAddress(C().poll_address);
  SetLqaInResponse(0);
}

void StartAmbushCall(const char* address) {
  if (HandedToWorker([&] { StartAmbushCall(address); })) return;
  LinkStepGuard guard;
  OtherAddressRecord* station = address ? FindOtherAddress(address) : nullptr;
  if (!station) {
    ReturnToScan();
    return;
  }
  SetCalledStation(station);
  SetCallAddress(station->name);
  SetOwnAddressFromChannel();
  SetFrameEndTis();
  const char* text = GetAmbushText(station->name);
  if (text && text[0]) QueueCallMessage(text, PushAckSection);
  StartInitiate(EV_INITIATE_AMBUSH_CALL);
}

// ---------------------------------------------------------------------------
// Soundings.

namespace {

void InitiateSounding(int channel, EventId id) {
  if (HandedToWorker([&] { InitiateSounding(channel, id); })) return;
  LinkStepGuard guard;
  if (GetLinkState() != LS_SCANNING) return;
  TimerService::Stop(EV_DWELL_TIMER);
  L().sounding_channel = channel > 0 ? uint32_t(channel) : 0u;
  StartInitiate(id);
}

}  // namespace

void InitiateTwsSounding(int channel) { InitiateSounding(channel, EV_INITIATE_THIS_WAS_SOUND); }
void InitiateTisSounding(int channel) { InitiateSounding(channel, EV_INITIATE_THIS_IS_SOUND); }
void InitiateTwsReport(int channel) { InitiateSounding(channel, EV_INITIATE_TWS_REPORT); }

void StartManualSounding() {
  if (HandedToWorker([&] { StartManualSounding(); })) return;
  LinkStepGuard guard;
  const int mode = GetSoundingMode();
  if (mode < 1 || mode > 3) return;
  const uint32_t s = GetLinkState();
  if (s == LS_SCANNING) {
    DisplayPrintf("[%s][%s][MANUAL SOUNDING: NOT ALLOWED DURING SCANNING] \n", TimeStamp(),
                  ChannelTag(GetCurrentChannel()));
    return;
  }
  // Only from an idle station: the sounding's return to scan restores
  // ReturnState, and a call or link state restored without its timers
  // would wait for ever.
  if (s < LS_SCANNING_STOPPED || s > LS_PAUSE_SCAN_AFTER_WORD_SYNC) {
    if (s >= LS_LINKED_IDLE && s <= LS_NET_LINKED_WAIT_RESPONSE) {
      ShowNotWhileConnected();
    } else {
      ShowCallInProgress();
    }
    return;
  }
  if (!AreResourcesHeld()) return;
  TimerService::Stop(EV_DWELL_TIMER);
  StartInitiate(EV_INITIATE_THIS_IS_SOUND);
  ResetVoiceDetector();
  StartLbt();
  // From a pause the state to come back to is the one the pause returns to.
  if (s == LS_SCANNING_STOPPED) SetReturnState(LS_SCANNING_STOPPED);
  static const LinkState kListen[] = {LS_LISTEN_BEFORE_THIS_WAS_SOUND, LS_LISTEN_BEFORE_THIS_IS_SOUND,
                                      LS_LISTEN_BEFORE_TWS_REPORT};
  SetState(kListen[mode - 1]);
  static const char* const kWhat[] = {"SENDING TWS SOUNDING", "SENDING TIS SOUNDING",
                                      "SENDING TWS REPORT"};
  DisplayPrintf("[%s][%s][MANUAL SOUNDING: %s] \n", TimeStamp(), ChannelTag(GetCurrentChannel()),
                kWhat[mode - 1]);
  if (State() != L().shown_state) {
    ShowLinkStatus();
    L().shown_state = State();
  }
}

// ---------------------------------------------------------------------------
// Kill, scan, modem reset.

void KillLink() {
  if (HandedToWorker([&] { KillLink(); })) return;
  LinkStepGuard guard;
  // The line names what the kill ended: the linked stations, else the call
  // being made, else nobody.
  std::string ended = JoinLinkedStations();
  const uint32_t s = GetLinkState();
  if (ended.empty() && ((s >= LS_LISTEN_FOR_ACTIVITY_BEFORE_CALL && s <= LS_IND_WAIT_RESPONSE) ||
                        (s >= LS_NET_WAIT_COMPLETION_OF_RESPONSE && s <= LS_NET_WAIT_RESPONSE)))
    ended = JoinCallAddresses();
  ShowKilled(ended.c_str());
  DropPendingClear(false);
  FlushTxSymbolQueue();
  FlushAllSections();
  RadioScanMute();
  ClearLinkedStations();
  PostLinkEvent(EV_INITIATE_KILL);
  StepMonitorSm(EV_INITIATE_KILL);
  OnLinkDown();
  KillDataLink();
  if (State() != L().shown_state) {
    ShowLinkStatus();
    L().shown_state = State();
  }
}

void ToggleScanning() {
  if (HandedToWorker([] { ToggleScanning(); })) return;
  PostLinkEvent(EV_TOGGLE_SCANNING);
}

void ResetAleModem() {
  if (HandedToWorker([&] { ResetAleModem(); })) return;
  ResetWordSync();
  AbandonInFlightBlocks();
  PostLinkEvent(EV_RESET_MODEM);
}

// ---------------------------------------------------------------------------
// Message sections.

void SetQamdMode(uint32_t flag) { C().qamd_mode = flag ? 1 : 0; }
uint32_t GetQamdMode() { return C().qamd_mode; }

void QueueCallMessage(const char* text, SectionPush push) {
  const size_t len = TextLength(text);
  if (len == 0 || !push) return;  // nothing to send, in either mode
  SectionRecord* r = nullptr;
  if (C().qamd_mode) {
    r = NewQamdSection(reinterpret_cast<const uint8_t*>(text), int(len));
    if (r) SetAqcMessageType(6);
  } else {
    r = NewAmdSection(text);
    if (r) SetAqcMessageType(1);
  }
  if (!r) {
    DisplayPrintf("[%s][FAILED  ] - MESSAGE OVER %d CHARACTERS\n", TimeStamp(), kMaxCallMessage);
    return;
  }
  if (!push(r)) {
    FreeSectionRecord(r);
    DisplayPrintf("[%s][FAILED  ] - MESSAGE QUEUE FULL\n", TimeStamp());
  }
}

void QueueMotd() {
  if (!IsMotdEnabled()) return;
  const char* motd = GetMotdText();
  if (motd && motd[0]) QueueCallMessage(motd, PushResponseSection);
}

// ---------------------------------------------------------------------------
// Linked stations.

void AddLinkedStation(const char* address) {
  if (TextLength(address) == 0) return;
  if (IsLinkedStation(address)) {
    NoteLinkedStationHeard(address);
    return;
  }
  const OtherAddressRecord* station = FindOtherAddress(address);
  if (!station) return;  // only stations of the address book are kept
  CallSetup& c = C();
  for (int i = 0; i < kMaxLinkedStations; ++i) {
    if (c.linked[i][0] == '\0') {
      std::snprintf(c.linked[i], kAddressSize, "%s", station->name);
      c.linked_heard[i] = TimerService::TickCount();
      NotePendingClearLinked(station->name);
      return;
    }
  }
}

void NoteLinkedStationHeard(const char* address) {
  if (TextLength(address) == 0) return;
  CallSetup& c = C();
  for (int i = 0; i < kMaxLinkedStations; ++i)
    if (c.linked[i][0] != '\0' && std::strcmp(c.linked[i], address) == 0) c.linked_heard[i] = TimerService::TickCount();
}

void NoteLinkActivity() {
  LinkStepGuard guard;
  CallSetup& c = C();
  for (int i = 0; i < kMaxLinkedStations; ++i)
    if (c.linked[i][0] != '\0') c.linked_heard[i] = TimerService::TickCount();
}

namespace {
// Ticks a linked station has been quiet.
uint64_t QuietTicks(int i) {
  const uint64_t now = TimerService::TickCount();
  const uint64_t heard = C().linked_heard[i];
  return now > heard ? now - heard : 0;
}
}  // namespace

uint32_t MsUntilFirstLinkTimeOut(uint32_t twa_ms) {
  LinkStepGuard guard;
  const uint64_t twa = twa_ms / TimerService::kTickMs;
  uint64_t left = twa;
  bool any = false;
  for (int i = 0; i < kMaxLinkedStations; ++i) {
    if (C().linked[i][0] == '\0') continue;
    const uint64_t quiet = QuietTicks(i);
    left = any ? std::min(left, quiet >= twa ? 0 : twa - quiet) : (quiet >= twa ? 0 : twa - quiet);
    any = true;
  }
  if (!any) return twa_ms;
  return uint32_t(std::max<uint64_t>(left, 1) * TimerService::kTickMs);
}

int TimeOutQuietLinkedStations(uint32_t twa_ms) {
  const uint64_t twa = twa_ms / TimerService::kTickMs;
  int n = 0;
  for (int i = 0; i < kMaxLinkedStations; ++i) {
    char* entry = C().linked[i];
    if (entry[0] == '\0' || QuietTicks(i) < twa) continue;
    ShowTimeOut(entry);
    entry[0] = '\0';
    ++n;
  }
  return n;
}

void AddAndShowLinked(const char* address, bool aqc) {
  AddLinkedStation(address);
  if (aqc) {
    ShowAqcLinked(address);
  } else {
    ShowLinked(address);
  }
}

void RemoveLinkedStation(const char* address) {
  if (!address) return;
  for (auto& entry : C().linked) {
    if (entry[0] != '\0' && std::strcmp(entry, address) == 0) entry[0] = '\0';
  }
}

void ClearLinkedStations() {
  for (auto& entry : C().linked) entry[0] = '\0';
}

int CountLinkedStations() {
  int n = 0;
  for (const auto& entry : C().linked) n += entry[0] != '\0';
  return n;
}

bool IsLinkedStation(const char* address) {
  if (TextLength(address) == 0) return false;
  for (const auto& entry : C().linked) {
    if (entry[0] != '\0' && std::strcmp(entry, address) == 0) return true;
  }
  return false;
}

void CallLinkedStations() {
  const char* names[kMaxLinkedStations];
  int n = 0;
  for (const auto& entry : C().linked) {
    if (entry[0] != '\0') names[n++] = entry;
  }
  if (n > 0) SetRespondersAddressList(names, n);
}

void PrintLinkedStations() {
  LinkStepGuard guard;
  if (CountLinkedStations() == 0) {
    DisplayPrintf("* SORRY NOT LINKED\n");
    return;
  }
  DisplayPrintf("* CURRENTLY LINKED WITH\n");
  for (const auto& entry : C().linked) {
    if (entry[0] != '\0') DisplayPrintf("[%-15s]\n", entry);
  }
}

const char* LinkedStationName(int i) {
  if (i < 0 || i >= kMaxLinkedStations) return "";
  return C().linked[i];
}

// ---------------------------------------------------------------------------
// QSY.

void MarkQsyPending() {
  C().qsy_saved_channel = uint32_t(GetCurrentChannel());
  C().qsy_state = 1;
}

void TuneQsyChannel() {
  if (C().qsy_state != 1) return;
  if (const ChannelRecord* rec = GetChannelRecord(0)) RadioTuneChannel(rec);
  C().qsy_state = 2;
}

void RestoreQsyChannel() {
  if (C().qsy_state == 2) {
    if (const ChannelRecord* rec = GetChannelRecord(int(C().qsy_saved_channel))) RadioTuneChannel(rec);
  }
  C().qsy_state = 0;
}

void ClearQsyPending() { C().qsy_state = 0; }
uint32_t GetQsyState() { return C().qsy_state; }

// ---------------------------------------------------------------------------
// In-link data frame flag.

void SetDataFrameFlag() { L().in_link_data_frame = 1; }
void ClearInLinkDataFrame() { L().in_link_data_frame = 0; }
uint32_t GetInLinkDataFrame() { return L().in_link_data_frame; }

// ---------------------------------------------------------------------------
// Common actions of the machine.

void KillLinkTimers() {
  static const EventId kTimers[] = {EV_TWT_TIMER,  EV_KEYDOWN_TIMER, EV_KEYUP_TIMER, EV_SWT_TIMER,
                                    EV_TWAN_TIMER, EV_TWRN_TIMER,    EV_TWR_TIMER,   EV_TWA_TIMER,
                                    EV_TWRT_TIMER, EV_DWELL_TIMER};
  for (EventId id : kTimers) TimerService::Stop(id);
}

void ReturnToScan() {
  LinkData& l = L();
  const uint32_t was = State();
  // A frame still arriving (in word sync) on a channel the station does not
  // leave (scanning stopped, or a scan list of one: another pair's frame
  // given up at its second TO) keeps the receiver: started afresh half-way,
  // it would lose the rest of the frame and show its line without the
  // called station. A frame left open without word sync is reset as before.
  const bool stays = ScanMode() != 2 || CountChannelsInCurrentGroup() <= 1;
  const bool keep_receiver = stays && IsRxFrameInProgress() && IsReceiverInWordSync();
  if (!keep_receiver) ResetToneStatistics();
  (void)BusyState();  // clears the energy sums
  if (!keep_receiver) RestartRxParser();
  (void)AnyWordDetectorSynced();  // clears the detectors' sync flags
  if (!keep_receiver) ResetWordSync();
  KillLinkTimers();
  TraceResumeScan();
  if (!keep_receiver) ResetSlidingDft();
  l.tx_pending = false;
  ++l.compose_token;
  l.busy_ack_waits = 0;
  if (ScanMode() == 2) {
    RadioScanStep();
    TimerService::StartScanDwell();
    if (was != LS_PAUSE_SCAN_TO_LISTEN_FOR_CALL) TextApiServer::NotifyResumedScanning();
    SetState(ReturnState());
    TunerReturnToScan();
  } else {
    SetState(ReturnState());
  }
  ResetDtmReceiver();
  ResetDbmReceiver();
  FlushAllSections();
  DataMessageSender::Flush();
  CloseChannelNoise(-1);
  ClearCallSlotWidth();
  // A call's ending was that call's: the next one asks for an answer unless
  // its caller says otherwise.
  SetFrameEndTis();
}

int NextCallChannel() {
  if (State() == LS_LINKED_IDLE) return 1;
  CallSetup& c = C();
  if (c.channel_list_count > uint32_t(kCallChannelListSlots)) c.channel_list_count = kCallChannelListSlots;
  for (;;) {
    while (c.channel_list_index < c.channel_list_count) {
      CallChannelEntry& e = c.channel_list[c.channel_list_index];
      if (e.attempts_made >= e.attempts_allowed) {
        ++c.channel_list_index;
        continue;
      }
      ++e.attempts_made;
      const int channel = int(e.channel);
      if (channel < 1 || channel > kMaxChannel || !IsChannelInUse(channel)) continue;
      if (ScanMode() == 2) {
        if (const ChannelRecord* rec = GetChannelRecord(channel)) RadioTuneChannel(rec);
      }
      RadioLinkHook();
      if (CallKind() != 2) SetOwnAddressFromChannel();
      return 0;
    }
    if (c.call_passes_left > 0) --c.call_passes_left;
    if (c.call_passes_left == 0 || c.channel_list_count == 0) return 1;
    c.channel_list_index = 0;
    for (uint32_t i = 0; i < c.channel_list_count; ++i) c.channel_list[i].attempts_made = 0;
  }
}

void OnLinkUp() {
  // A link coming up counts its stations' time from now, as their side
  // does from the frame that brings it up here.
  if (!IsLinkUpState(State())) NoteLinkActivity();
  SetState(LS_LINKED_IDLE);
  // In the link from here on: AQC in-link frames must say so, or the other
  // side takes the first of them for this station leaving.
  SetAqcInlinkFlag(1);
  NotifyDataLinkLinkUp();
  PostLinkUpEvent();
  StartTwaTimer();
  TimerService::StartOneShot(EV_SM_POLL_TIMER, 100);
  C().qsy_state = 0;
  ShowLinkStatus();
  RunLinkUpHooks();
}

void BackToLinkedIdle() {
  SetState(LS_LINKED_IDLE);
  NotifyDataLinkLinkUp();
  StartTwaTimer();
  TimerService::StartOneShot(EV_SM_POLL_TIMER, 100);
  ShowLinkStatus();
}

void RunLinkDownActions() {
  // A clear still waiting for its turn: the link it was for has gone, with
  // the line that says how.
  DropPendingClear(true);
  PostLinkDownEvent();
  ClearLinkedStations();
  RadioScanMute();
  ResetDataLink();
  NotifyDataLinkLinkDown();
  TextApiServer::NotifyLinkDown(CalledStationName());
  RunLinkDownHooks();
}

void OnLinkDown() {
  RunLinkDownActions();
  ReturnToScan();
}

void CallFailed() {
  PostCallFailedEvent();
  ShowCallFailed(JoinCallAddresses());
}

const char* CalledStationName() {
  if (const OtherAddressRecord* station = GetCalledStation()) return station->name;
  return GetRxCallerAddress();
}

void SetLinkHookRunner(LinkHookRunner runner) { g_hook_runner = runner; }

void RunLinkUpHooks() {
  RunAfterLinkStep([] {
    if (g_hook_runner) {
      g_hook_runner(1);
      return;
    }
    RunCommandFile("LINKED.DAT");
    if (IsLinkedBatchFileEnabled()) platform::ShellRunScript("linkup.bat");
    GetFrontEnd().EnableDataDialogBar(1);
  });
}

void RunLinkDownHooks() {
  RunAfterLinkStep([] {
    if (g_hook_runner) {
      g_hook_runner(0);
      return;
    }
    RunCommandFile("UNLINKED.DAT");
    if (IsLinkedBatchFileEnabled()) platform::ShellRunScript("linkdown.bat");
  });
}
