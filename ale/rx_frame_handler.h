// Received-frame event handler: between the receivers and the link state
// machine. The 2G parser, word acquisition (frame begin) and the AQC
// receiver call HandleRxFrameEvent once per receive event while the received
// text is still in place. The handler keeps the receive context of the
// current frame (who called, whom, how the call was addressed), decides at
// the frame's end whether it was a call for this station, for another
// station or a sounding, logs the caller's link quality, stores and forwards
// received AMD texts, computes the slotted-response times of net, group and
// anycall calls, and posts at most one link event per frame.
//
// Threads: the frame begin comes from the audio thread, everything else from
// the worker thread. The context is guarded by its own lock, which is never
// held while a link event is posted, so the link state machine (under
// LinkLock, on any thread) can read it through the accessors below.
#pragma once
#include <cstdint>

#include "core/event_ids.h"

struct OtherAddressRecord;
struct OwnAddressRecord;
struct NetRecord;

// The TO addresses of a frame: as many as a net has slots, so that an
// acknowledgement to every responder of the largest net keeps them all.
constexpr int kToRingSlots = 20;
constexpr int kMaxRxAmdTexts = 30;

void HandleRxFrameEvent(EventId event);

// RxCallType: 0 not yet known, 1 individual, 2 net, 3 group, 4 anycall or
// wildcard, 5 allcall, 9 in-link ("?@?").
uint32_t GetRxCallType();
void SetRxCallType(uint32_t type);
// The TO addresses heard in the frame's call part, every copy counted: a
// response or acknowledgement names its station twice, a call from scanning
// repeats the first word of the address through its scanning part first.
int GetRxToCopies();
// The calling or sounding station. After a frame for this station from a
// caller that is not in the database, a scratch record with the caller's
// address and the default TWR and TT (never null then).
OtherAddressRecord* GetCalledStation();
void SetCalledStation(OtherAddressRecord* station);
OwnAddressRecord* GetCalledOwnAddress();
NetRecord* GetCurrentNet();
void SetCurrentNet(NetRecord* net);

// A copy of the caller's address (the last TIS or TWAS of the frame).
const char* GetRxCallerAddress();
// The last received text, or nullptr when none.
const char* GetLastRxText();
bool IsFrameForMe();
// The AQC receiver's say on whether the frame is addressed to this station
// (an in-link frame with messages for it).
void SetRxFrameForMe(bool for_me);
// The KA1 bit of the LQA command word received in the frame.
bool IsLqaRequested();
// The TO addresses of the frame's call part as kept (at most 12, oldest
// first); count returned.
int GetToRing(char (*out)[16], int max);
// The own address or net name that made the frame one for this station.
const char* GetMatchedName();

void FlushAmdTexts();
// The AQC in-link texts, with the in-link record's caller as sender.
void FlushAqcAmdTexts();

// Data-message confirmations (DTM/DBM sender): "[MSG SENT]" and, with the
// clear-after-send flag, the link to that one station is cleared.
void SetClearAfterSend(uint32_t flag);
void OnDataMessageDelivered(const char* address);

// Tests and tools: called with every event the handler hands on, target 0
// for the link state machine, 1 for the monitor; nullptr removes it.
using RxEventObserver = void (*)(EventId event, int target);
void SetRxEventObserver(RxEventObserver observer);
