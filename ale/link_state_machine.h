// ALE link state machine: the link controller for 2G and AQC-ALE frames.
// It scans, pauses on activity, listens before transmitting, calls and
// answers, holds links, sounds and brings links down. It never reads words:
// the received-frame handler posts it one event per frame (with the receive
// context to read), the frame composers transmit for it when its key-down
// timer runs out, and the sound engine reports the end of every transmission.
//
// Takes: event ids (receive events, initiate events, timer expiries) through
// PostLinkEvent, from the worker, audio, window and TCP/IP threads.
// Gives: frames through the composers, radio tuning and muting, console event
// lines, link-up and link-down notices to the other modules.
//
// Threads: every step runs under LinkLock, a re-entrant lock, so a step may
// post further events that run nested. Work that may block for long (command
// scripts, batch files, the voice identification) is never done under the
// lock: a step queues it with RunAfterLinkStep and it runs on the same thread
// once the outermost step has released the lock. The accessors read atomics
// and take no lock.
#pragma once
#include <cstdint>
#include <functional>

#include "core/event_ids.h"
#include "platform/critical_section.h"

// ---- Entry ----

// Runs one step of the machine with the event under LinkLock, then the
// actions the step left for after it. The only way into the machine.
void PostLinkEvent(uint32_t event_id);
// Start-up: SCANNING STOPPED, no linked station, slot widths reset,
// then EV_INITIALISE.
void StartLinkController();

// LinkLock, held around every step. Entry points that change the call set-up
// hold it too (LinkStepGuard), so a step never sees half a request.
platform::CriticalSection& LinkLock();

// Holds LinkLock for a scope as a step does; when the outermost guard of the
// thread goes, the actions queued meanwhile run (outside the lock).
class LinkStepGuard {
 public:
  LinkStepGuard();
  ~LinkStepGuard();
  LinkStepGuard(const LinkStepGuard&) = delete;
  LinkStepGuard& operator=(const LinkStepGuard&) = delete;
};

// Queues an action to run on this thread after the outermost step (or
// LinkStepGuard) has released LinkLock. Outside any step it runs at once.
void RunAfterLinkStep(std::function<void()> action);

// ---- Accessors (no lock) ----

uint32_t GetLinkState();
// SCANNING STOPPED to PAUSE SCAN AFTER WORD SYNC.
bool IsReadyForCall();
bool IsScanningOrListening();
// LINKED IDLE.
bool IsLinkedIdle();
// A link is up: LINKED IDLE, an exchange inside it, or bringing it down.
bool IsLinkUp();
// LINKED IDLE and no word being received.
bool IsLinkedAndQuiet();
// The word detector holds word sync: a frame is being received.
bool IsReceiverInWordSync();
// ScanMode: 1 scanning stopped, 2 scanning.
uint32_t GetScanMode();
// CallClass of the last call, clear or in-link call (1 individual, 2 net,
// 3 group, 4 anycall, 5 allcall, 8 "@@@", 9 "?@?", 10 not callable).
uint32_t GetCallClass();
// CallKind: what the machine is sending (1 individual, 2 net, 3 group,
// 4 anycall, 5 allcall, 7 poll, 9 in-link "?@?", 12 linked report, 13 ambush).
uint32_t GetCallKind();
uint32_t GetReturnState();

// Frame mode: true for AQC-ALE ("ALTERNATE"), false for 2G ("NORMAL").
bool IsAlternateMode();
// Frame mode of originated calls: 1 AQC-ALE, 0 2G; shows it on the tune bar.
void SetFrameMode(uint32_t mode);
// Frame mode of a frame being received (the receiver's flag).
void SetRxFrameMode(uint32_t mode);

// The DTM/DBM code sent or received a data acknowledgement in the current
// exchange, so the exchange ends without a handshake.
void SetDataBlockInFrame();
uint32_t GetDataBlockInFrame();

// Whether the frame being composed takes the AQC burst after a FROM word.
bool IsAqcBurstAfterFrom();
// 5000 to 6500 ms in steps of 100: the deferral of an in-link call while a
// frame is being received.
uint32_t GetRandomBackoff();

// ---- Limits of the guards against lost notices ----

// The key-up timer doubles as a guard while a frame is on the air: it is
// started with the frame's air time plus this margin, and the end-of-
// transmission notice restarts it with 1 ms. A lost notice thus delays the
// machine by the margin instead of stopping it.
constexpr uint32_t kTxGuardMarginMs = 5000;
// How often a station waiting for an acknowledgement extends its wait while
// the channel stays busy before it gives up and returns to scanning.
constexpr uint32_t kMaxBusyAckWaits = 5;
