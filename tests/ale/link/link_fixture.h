// The link controller on a station of its own (own address ABC, the station
// XYZ in the address book, channels 1..3 in scan group 0), with time driven
// by hand: Advance runs the 10 ms tick and then the worker's event queue, so
// every timer expiry reaches the machine as it would on the worker thread.
// What the machine transmits is recorded word by word; the end of a
// transmission is reported by the test (CompleteTx), as the sound engine
// would.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <string>
#include <vector>

#include "ale/call_placement.h"
#include "ale/frames/frames_fixture.h"
#include "ale/link_sm_internal.h"
#include "ale/link_state_machine.h"
#include "ale/monitor_sm.h"
#include "core/event_queue.h"
#include "core/pointer_queue.h"
#include "core/timer_service.h"
#include "dsp/tones/tone_detector.h"

// Link-up (1) and link-down (0) hooks as they ran, and whether LinkLock was
// free then (checked from another thread: the lock is re-entrant here).
inline std::vector<int> g_hooks;
inline bool g_hook_under_lock = false;
inline void RecordHook(int link_up) {
  g_hooks.push_back(link_up);
  const bool free = std::async(std::launch::async, [] {
                      if (!LinkLock().TryEnter()) return false;
                      LinkLock().Leave();
                      return true;
                    }).get();
  if (!free) g_hook_under_lock = true;
}

class LinkTest : public FramesTest {
 protected:
  void SetUp() override {
    FramesTest::SetUp();
    CreateEventQueue();
    DrainEventQueue();
    TimerService::ClearAll();
    ClearWordSync();
    SetPttDelay(30);
    SetTwa(0);
    linksm::ResetLinkControllerForTest();
    g_hooks.clear();
    g_hook_under_lock = false;
    SetLinkHookRunner(RecordHook);
    StartLinkController();
    Dispatch();
    g_tx_words.clear();
  }
  void TearDown() override {
    SetLinkHookRunner(nullptr);
    TimerService::ClearAll();
    DrainEventQueue();
    ClearWordSync();
    linksm::ResetLinkControllerForTest();
    FramesTest::TearDown();
  }

  // Runs every queued event record as the worker does.
  static void Dispatch() {
    while (auto* r = static_cast<EventRecord*>(QueuePop(EventQueue()))) DispatchEvent(r);
  }
  // ms of station time, in 10 ms ticks.
  static void Advance(int ms) {
    for (int t = 0; t < ms / 10; ++t) {
      TimerService::OnTick();
      Dispatch();
    }
  }
  // Advances until the machine is in state, at most max_ms; true when it got
  // there.
  static bool AdvanceTo(uint32_t state, int max_ms = 20000) {
    for (int t = 0; t < max_ms / 10 && GetLinkState() != state; ++t) {
      TimerService::OnTick();
      Dispatch();
    }
    return GetLinkState() == state;
  }
  // Advances until a frame has been composed (words went out).
  static bool AdvanceToTx(int max_ms = 20000) {
    const size_t before = g_tx_words.size();
    for (int t = 0; t < max_ms / 10 && g_tx_words.size() == before; ++t) {
      TimerService::OnTick();
      Dispatch();
    }
    return g_tx_words.size() > before;
  }
  // The sound engine's end-of-transmission notice, then the 1 ms key-up.
  static void CompleteTx() {
    FlushTxSymbolQueue();
    PostLinkEvent(EV_TRANSMISSION_COMPLETE);
    Advance(10);
  }
  // The last word sent, without its kind bits.
  static uint32_t LastTxWord() { return g_tx_words.empty() ? 0 : g_tx_words.back() & 0xFFFFFF; }
  static bool Sent(uint32_t word) {
    for (uint32_t w : g_tx_words)
      if ((w & 0xFFFFFF) == word) return true;
    return false;
  }

  static void Call(const char* address, const char* message = "") { PlaceCallToAddress(address, message); }

  // This station calls XYZ and the handshake completes: LINKED IDLE.
  void LinkAsCaller() {
    Call("XYZ");
    ASSERT_TRUE(AdvanceToTx());
    CompleteTx();
    ASSERT_EQ(GetLinkState(), LS_IND_WAIT_RESPONSE);
    FeedFrame({W(kPreambleTo, "ABC"), W(kPreambleTo, "ABC"), W(kPreambleTis, "XYZ")});
    ASSERT_EQ(GetLinkState(), LS_IND_WAIT_COMPLETION_OF_ACK);
    ASSERT_TRUE(AdvanceToTx());
    CompleteTx();
    ASSERT_EQ(GetLinkState(), LS_LINKED_IDLE);
  }
  // XYZ calls this station and the handshake completes: LINKED IDLE.
  void LinkAsCallee() {
    FeedFrame({W(kPreambleTo, "ABC"), W(kPreambleTo, "ABC"), W(kPreambleTis, "XYZ")});
    ASSERT_EQ(GetLinkState(), LS_IND_WAIT_COMPLETION_OF_RESPONSE);
    ASSERT_TRUE(AdvanceToTx());
    CompleteTx();
    ASSERT_EQ(GetLinkState(), LS_IND_WAIT_ACK);
    FeedFrame({W(kPreambleTo, "ABC"), W(kPreambleTo, "ABC"), W(kPreambleTis, "XYZ")});
    ASSERT_EQ(GetLinkState(), LS_LINKED_IDLE);
  }
};
