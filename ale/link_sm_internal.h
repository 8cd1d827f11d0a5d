// Shared state and helpers of the link controller's own modules (the state
// machine's files and call placement). Not for other modules: they use
// link_state_machine.h and call_placement.h.
//
// Everything here is read and written under LinkLock; the fields other
// threads read through the accessors are atomics.
#pragma once
#include <atomic>
#include <cstdint>

#include "ale/call_placement.h"
#include "ale/frame_composition.h"
#include "core/event_ids.h"
#include "ale/lqa_channel_choice.h"
#include "core/database/ale_database.h"

namespace linksm {

// A command's own call set-up, what its frames are built from: the call
// addresses, the own address and frame ending, the call class and the
// called station. A command waiting for the machine keeps its copy, and
// the machine puts it back when it takes the command, so whatever the
// shared set-up became meanwhile (an answer to another station, another
// command's placement) is not what the command sends.
struct CommandSetup {
  char calls[kCallListSlots][kAddressSize] = {};
  int count = 0;
  char own[kAddressSize] = {};
  uint32_t ending = kFrameEndTis;
  uint32_t call_class = 0;
  bool called_special = false;     // the called station is the special record
  OtherAddressRecord special = {};  // then its copy
  // Else the record (nullptr for none) and its name then: a record of the
  // address book is found again by name, the receiver's record of a caller
  // outside it is taken while it still names that caller.
  OtherAddressRecord* called_record = nullptr;
  char called[kAddressSize] = {};
};
void CaptureCommandSetup(CommandSetup* out);
void ApplyCommandSetup(const CommandSetup& in);
bool SameCallAddresses(const CommandSetup& a, const CommandSetup& b);

// A clear the operator gave and the machine has not carried out yet, with
// its own addresses (or every station linked when it goes out).
struct PendingClear {
  bool pending = false;
  bool every_linked = false;
  // The caller set up the termination's frame itself (an AQC in-link
  // terminate): it goes out as set up.
  bool prepared = false;
  CommandSetup setup;  // then the set-up it was prepared with
  char names[kMaxLinkedStations][kAddressSize] = {};
  int count = 0;
  // Whether each named station has been linked here since the clear was
  // given: if the link ends first, its end's own line names that station.
  bool linked_since[kMaxLinkedStations] = {};
  char message[kMaxCallMessage + 1] = {};
  // The placed commands it comes after: those up to this serial go first,
  // and only a call among them is abandoned by it.
  uint32_t after_serial = 0;
  // It waited once for a message of the link whose event was on its way.
  bool waited_for_message = false;
};

// The call this station stopped waiting for an answer to, and until when
// (station ticks) a frame from that station is its late response rather than
// a call.
struct UnansweredCall {
  char station[kAddressSize] = {};
  uint64_t until_tick = 0;
};

struct LinkData {
  std::atomic<uint32_t> state{0};        // AleLinkState, a LinkState
  std::atomic<uint32_t> scan_mode{0};    // ScanMode
  std::atomic<uint32_t> return_state{0};  // a LinkState
  std::atomic<uint32_t> call_kind{0};
  std::atomic<uint32_t> call_class{0};
  std::atomic<uint32_t> frame_mode{0};   // 1 AQC-ALE
  std::atomic<uint32_t> data_block_in_frame{0};
  std::atomic<uint32_t> in_link_data_frame{0};
  uint32_t shown_state = 0;              // ShownLinkState, a LinkState
  uint32_t pause_count = 0;
  uint32_t sounding_channel = 0;

  // A frame is on the air: set when a composer ran, cleared by the end-of-
  // transmission notice. An EV_KEYUP_TIMER while it is set is the guard.
  bool tx_pending = false;
  // Bumped whenever the machine leaves what it was doing, so a compose left
  // for after the step (behind the voice identification) knows it is stale.
  uint32_t compose_token = 0;
  // Busy-channel extensions of the acknowledgement wait (IND WAIT ACK).
  uint32_t busy_ack_waits = 0;

  // The initiate an operator's call or in-link message started and the
  // machine has not taken yet (0: none), whom it was for, and whether it was
  // placed inside a link. Every such initiate ends in the call's own lines or
  // in a FAILED line for it: none is dropped where it arrives.
  uint32_t placed_initiate = 0;
  char placed_for[256] = {};
  bool placed_in_link = false;
  CommandSetup placed_setup;
  // Counts the placed initiates; the serial of the operator's call the
  // machine is making (0: none, or a call of its own such as a poll).
  uint32_t placed_serial = 0;
  uint32_t call_serial = 0;
  PendingClear clear;
  // Set by a step that posted the initiate again for later (LINKED IDLE
  // while a frame is being received).
  bool initiate_deferred = false;
  UnansweredCall unanswered;
};

struct CallSetup {
  uint32_t channel_list_index = 0;
  uint32_t channel_list_count = 0;
  CallChannelEntry channel_list[kCallChannelListSlots] = {};
  uint32_t call_passes_left = 0;
  // Names, not record pointers: a record may be deleted or reused while the
  // link is up, a name stays what it was.
  char linked[kMaxLinkedStations][kAddressSize] = {};
  // The station clock (TimerService ticks) when each entry last sent here.
  uint64_t linked_heard[kMaxLinkedStations] = {};
  OtherAddressRecord special = {};  // SpecialAddressRecord
  char poll_address[kAddressSize] = {};
  uint32_t qsy_state = 0;
  uint32_t qsy_saved_channel = 0;
  std::atomic<uint32_t> qamd_mode{0};
};

LinkData& L();
CallSetup& C();

void SetState(LinkState state);
inline LinkState State() { return static_cast<LinkState>(L().state.load(std::memory_order_relaxed)); }
inline uint32_t ScanMode() { return L().scan_mode.load(std::memory_order_relaxed); }
inline LinkState ReturnState() { return static_cast<LinkState>(L().return_state.load(std::memory_order_relaxed)); }
inline uint32_t CallKind() { return L().call_kind.load(std::memory_order_relaxed); }
inline void SetReturnState(LinkState s) { L().return_state.store(s, std::memory_order_relaxed); }
inline void SetScanMode(uint32_t m) { L().scan_mode.store(m, std::memory_order_relaxed); }
inline void SetCallKind(uint32_t k) { L().call_kind.store(k, std::memory_order_relaxed); }
void SetCallClass(uint32_t c);

// A link is up: LINKED IDLE, its individual and net exchanges and bringing
// it down.
inline bool IsLinkUpState(uint32_t s) {
  return (s >= LS_LINKED_IDLE && s <= LS_LINKED_BRINGING_DOWN_LINK) ||
         (s >= LS_NET_LINKED_WAIT_COMPLETION_OF_INITIAL_FRAME && s <= LS_NET_LINKED_WAIT_RESPONSE);
}

// Starts an operator's initiate (100 ms) and marks it as placed (above),
// with a copy of the call set-up as it stands now.
void StartPlacedInitiate(EventId id, bool in_link);
// A placed initiate whose timer still runs (it has not been taken).
bool PlacedInitiatePending();

// The pending clear, taken in LINKED IDLE: the link's stations it names
// leave the table and the termination's addresses are set. False when it
// names no station linked here (its NOT LINKED lines are printed): nothing
// is to be sent.
bool TakePendingClear();
// Ends the pending clear. The link has gone (`link_gone`): the stations it
// named that were never linked since get their NOT LINKED line, as when it
// is taken; the others had the line of the link's end. A kill says what it
// ended itself.
void DropPendingClear(bool link_gone);
// A station just joined the link: a pending clear that names it is for it.
void NotePendingClearLinked(const char* address);

// This station gave up waiting for the response to its call to `station`
// (FAILED, NO HANDSHAKE). The station may still answer, late.
void NoteUnansweredCall(const char* station);
// The frame for this station just received is that late response: an
// individual frame from the station of the call given up, while its answer
// could still come, from no station linked here. It is no call to this
// station: answered, the answer became that station's acknowledgement of a
// link only it held. Taking it ends the record.
bool IsLateResponse();
// A frame for this station that ends a handshake (the response, the
// acknowledgement) must come from the station called or answered: one from
// any other (a garbled address, a third station's call) is not it. A call to
// a special or wildcard address is answered by whoever it reached.
bool FromTheOtherStation();
// The individual frame for this station just received is a call with its
// scanning part: a response or acknowledgement names this station twice, a
// call from scanning repeats it through its scanning part first (a call
// without one cannot be told from them).
bool IsCallWithScanningPart();

// Answers the call for this station just received (its caller, class and
// own address from the receive context).
void AnswerCall();

// ---- Named actions ----

// Key down: EV_KEYDOWN_TIMER with the PTT delay.
void KeyDown();
// Listen before transmit: EV_TWT_TIMER with TWT.
void StartLbt();
void ResetVoiceDetector();

// Composers the transmit steps name. Voice: whether the voice identification
// goes first (never, always when enabled, or only when due).
enum class VoiceId { kNone, kAlways, kIfDue };
using Composer = void (*)();
// Transmit step of the current state: EV_KEYDOWN_TIMER composes (behind the
// voice identification, which plays outside LinkLock), EV_TRANSMISSION_
// COMPLETE starts the 1 ms key-up timer. True when the event was one of the
// two; false for every other event, which the state's table then handles.
bool TransmitStep(EventId event, Composer compose, VoiceId voice);
// The EV_KEYUP_TIMER of a transmit state is the guard when the notice never
// came: drops what is still queued and says so. Called by the states before
// their follow-up.
void OnKeyUp();

// One step of the machine; only under LinkLock (PostLinkEvent).
void LinkStateMachine(EventId event);

// The families of states, by their place in the numbering.
// An individual call's handshake, from either side.
inline bool IsIndividualHandshakeState(LinkState s) {
  return s >= LS_IND_WAIT_COMPLETION_OF_RESPONSE && s <= LS_IND_WAIT_RESPONSE;
}
// LINKED IDLE and the individual exchanges inside a link.
inline bool IsIndividualLinkedState(LinkState s) { return s >= LS_LINKED_IDLE && s <= LS_IND_LINKED_WAIT_RESPONSE; }
// A call to several stations from scanning: call, responses, acknowledgement.
inline bool IsNetHandshakeState(LinkState s) {
  return s >= LS_NET_WAIT_COMPLETION_OF_RESPONSE && s <= LS_NET_WAIT_RESPONSE;
}
// The same exchange inside a link.
inline bool IsNetLinkedState(LinkState s) {
  return s >= LS_NET_LINKED_WAIT_COMPLETION_OF_INITIAL_FRAME && s <= LS_NET_LINKED_WAIT_RESPONSE;
}

// Per-family steps; each handles the states it owns.
void StepIndividualStates(EventId event);  // individual handshake, bringing down
void StepLinkedStates(EventId event);      // individual linked states
void StepNetStates(EventId event);         // net handshake, net linked states

// An AQC in-link frame in an exchange: the handler, then LINKED IDLE, or
// the link-down actions when the handler left the link.
void HandleInlinkFrameThenIdle();

// The receive context's calling or sounding station (may be null).
OtherAddressRecord* CalledStation();

// Resets the controller's data to program start (tests).
void ResetLinkControllerForTest();

}  // namespace linksm
