// Individual calls through the link state machine, both sides of the
// handshake, link termination, the TWA time-out and the guards against lost
// notices and busy channels.
#include "link_fixture.h"

namespace {

class IndividualCall : public LinkTest {};

TEST_F(IndividualCall, CallerHandshakeLinksAndRunsTheLinkUpHooksAfterTheStep) {
  Call("XYZ", "HELLO");
  EXPECT_EQ(GetLinkState(), LS_SCANNING_STOPPED);  // the request waits 100 ms
  Advance(100);
  EXPECT_EQ(GetLinkState(), LS_LISTEN_FOR_ACTIVITY_BEFORE_CALL);
  ASSERT_TRUE(AdvanceToTx());
  EXPECT_EQ(GetLinkState(), LS_IND_WAIT_COMPLETION_OF_CALL);
  // The call to XYZ from ABC, answer wanted.
  EXPECT_TRUE(Sent(W(kPreambleTo, "XYZ")));
  EXPECT_EQ(LastTxWord(), W(kPreambleTis, "ABC"));
  EXPECT_FALSE(Sent(MakeWord(kPreambleCmd, 'H', 'E', 'L')));  // the AMD rides in the acknowledgement
  CompleteTx();
  EXPECT_EQ(GetLinkState(), LS_IND_WAIT_RESPONSE);

  FeedFrame({W(kPreambleTo, "ABC"), W(kPreambleTo, "ABC"), W(kPreambleTis, "XYZ")});
  EXPECT_EQ(GetLinkState(), LS_IND_WAIT_COMPLETION_OF_ACK);
  EXPECT_TRUE(front_.Printed("[LINKED  ][XYZ            ]"));
  g_tx_words.clear();
  ASSERT_TRUE(AdvanceToTx());
  EXPECT_TRUE(Sent(MakeWord(kPreambleCmd, 'H', 'E', 'L')));
  EXPECT_EQ(LastTxWord(), W(kPreambleTis, "ABC"));
  CompleteTx();
  EXPECT_EQ(GetLinkState(), LS_LINKED_IDLE);
  EXPECT_TRUE(IsLinkedStation("XYZ"));
  EXPECT_EQ(g_hooks, std::vector<int>{1});
  EXPECT_FALSE(g_hook_under_lock);
}

TEST_F(IndividualCall, CalleeAnswersAndLinksOnTheAcknowledgement) {
  FeedFrame({W(kPreambleTo, "ABC"), W(kPreambleTo, "ABC"), W(kPreambleTis, "XYZ")});
  ASSERT_EQ(GetLinkState(), LS_IND_WAIT_COMPLETION_OF_RESPONSE);
  ASSERT_TRUE(AdvanceToTx(100));  // after the PTT delay
  EXPECT_TRUE(Sent(W(kPreambleTo, "XYZ")));
  EXPECT_EQ(LastTxWord(), W(kPreambleTis, "ABC"));
  CompleteTx();
  ASSERT_EQ(GetLinkState(), LS_IND_WAIT_ACK);
  EXPECT_TRUE(TimerService::IsRunning(EV_TWR_TIMER));
  FeedFrame({W(kPreambleTo, "ABC"), W(kPreambleTo, "ABC"), W(kPreambleTis, "XYZ")});
  EXPECT_EQ(GetLinkState(), LS_LINKED_IDLE);
  EXPECT_TRUE(front_.Printed("[LINKED  ][XYZ            ]"));
  EXPECT_TRUE(IsLinkedStation("XYZ"));
  EXPECT_EQ(g_hooks, std::vector<int>{1});
}

// A frame for this station from a station other than the one called or
// answered: a response whose caller was misread (TIS 7NL for TIS XYZ)
// linked with a station that does not exist.
struct OtherStationCase {
  const char* name;
  bool caller;  // this station called XYZ; else XYZ called it
  uint32_t ending;
  const char* not_printed;
};

void PrintTo(const OtherStationCase& c, std::ostream* os) { *os << c.name; }

class FrameFromAnotherStation : public LinkTest, public ::testing::WithParamInterface<OtherStationCase> {};

TEST_P(FrameFromAnotherStation, DoesNotCompleteTheHandshake) {
  const OtherStationCase& c = GetParam();
  if (c.caller) {
    Call("XYZ");
    ASSERT_TRUE(AdvanceToTx());
    CompleteTx();
    ASSERT_EQ(GetLinkState(), LS_IND_WAIT_RESPONSE);
  } else {
    FeedFrame({W(kPreambleTo, "ABC"), W(kPreambleTo, "ABC"), W(kPreambleTis, "XYZ")});
    ASSERT_TRUE(AdvanceToTx(100));
    CompleteTx();
    ASSERT_EQ(GetLinkState(), LS_IND_WAIT_ACK);
  }
  FeedFrame({W(kPreambleTo, "ABC"), W(kPreambleTo, "ABC"), W(c.ending, "7NL")});
  EXPECT_EQ(GetLinkState(), LS_SCANNING_STOPPED);
  EXPECT_FALSE(front_.Printed(c.not_printed));
  EXPECT_FALSE(IsLinkedStation("7NL"));
  EXPECT_EQ(front_.Printed("[FAILED  ][XYZ "), c.caller);
  if (c.caller) {
    EXPECT_STREQ(CalledStationName(), "XYZ") << "the station called, for the call's next channel";
  }
}

INSTANTIATE_TEST_SUITE_P(IndividualCall, FrameFromAnotherStation,
                         ::testing::Values(OtherStationCase{"Response", true, kPreambleTis, "[LINKED  ]"},
                                           OtherStationCase{"Refusal", true, kPreambleTwas, "[CLEARED ]"},
                                           OtherStationCase{"Acknowledgement", false, kPreambleTis, "[LINKED  ]"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(IndividualCall, CallFromAStationNotInTheDatabaseIsAnsweredByItsAddress) {
  SetRxAutoFill(0);
  FeedFrame({W(kPreambleTo, "ABC"), W(kPreambleTo, "ABC"), W(kPreambleTis, "QRS")});
  ASSERT_EQ(GetLinkState(), LS_IND_WAIT_COMPLETION_OF_RESPONSE);
  ASSERT_TRUE(AdvanceToTx(100));
  EXPECT_TRUE(Sent(W(kPreambleTo, "QRS")));
  CompleteTx();
  FeedFrame({W(kPreambleTo, "ABC"), W(kPreambleTo, "ABC"), W(kPreambleTis, "QRS")});
  EXPECT_EQ(GetLinkState(), LS_LINKED_IDLE);
  EXPECT_TRUE(front_.Printed("[LINKED  ][QRS            ]"));
}

TEST_F(IndividualCall, UnansweredCallTriesEveryChannelForEveryPassThenFails) {
  GetConfig()->all_channels_call_attempts = 2;
  GetConfig()->best_channel_call_attempts = 1;
  PostLinkEvent(EV_START_SCAN);
  ASSERT_EQ(GetLinkState(), LS_SCANNING);
  Call("XYZ");
  int calls = 0;
  while (calls < 10 && AdvanceToTx()) {
    ++calls;
    CompleteTx();
    if (GetLinkState() != LS_IND_WAIT_RESPONSE) break;
    Advance(GetTwrtPeriod() + 20);  // no answer
  }
  EXPECT_EQ(calls, 6);  // three channels, twice
  EXPECT_TRUE(front_.Printed("[FAILED  ][XYZ "));
  EXPECT_EQ(GetLinkState(), LS_SCANNING);
}

TEST_F(IndividualCall, WithScanningStoppedAMissingResponseEndsTheCall) {
  Call("XYZ");
  ASSERT_TRUE(AdvanceToTx());
  CompleteTx();
  Advance(GetTwrtPeriod() + 20);
  EXPECT_EQ(GetLinkState(), LS_SCANNING_STOPPED);
  EXPECT_TRUE(front_.Printed("[FAILED  ][XYZ "));
}

TEST_F(IndividualCall, BusyChannelWhileScanningMovesTheCallOn) {
  PostLinkEvent(EV_START_SCAN);
  Call("XYZ");
  Advance(100);
  ASSERT_EQ(GetLinkState(), LS_LISTEN_FOR_ACTIVITY_BEFORE_CALL);
  const int first = GetCurrentChannel();
  PostLinkEvent(EV_VOICE_DETECTED);
  EXPECT_EQ(GetLinkState(), LS_LISTEN_FOR_ACTIVITY_BEFORE_CALL);
  EXPECT_NE(GetCurrentChannel(), first);
  EXPECT_TRUE(TimerService::IsRunning(EV_TWT_TIMER));
}

// Another pair's frame heard while the call listens: the call goes out only
// once the channel has been free a whole listen after that frame's end (the
// pair's next frame of its handshake follows within it).
TEST_F(IndividualCall, TheListenBeforeACallRunsFromTheEndOfTheFrameHeard) {
  PostLinkEvent(EV_START_SCAN);
  Call("XYZ");
  Advance(100);
  ASSERT_EQ(GetLinkState(), LS_LISTEN_FOR_ACTIVITY_BEFORE_CALL);
  PostLinkEvent(EV_RX_FRAME_BEGIN);  // busy: the call listens again
  ASSERT_EQ(GetLinkState(), LS_LISTEN_FOR_ACTIVITY_BEFORE_CALL);
  Advance(1500);  // the frame lasts
  PostLinkEvent(EV_FRAME_NOT_FOR_ME);
  const size_t before = g_tx_words.size();
  Advance(2352 - 100);
  EXPECT_EQ(g_tx_words.size(), before) << "the call went out within a listen of the frame's end";
  EXPECT_EQ(GetLinkState(), LS_LISTEN_FOR_ACTIVITY_BEFORE_CALL);
  EXPECT_TRUE(AdvanceToTx(500));
}

TEST_F(IndividualCall, BusyChannelWithScanningStoppedEndsTheCall) {
  Call("XYZ");
  Advance(100);
  ASSERT_EQ(GetLinkState(), LS_LISTEN_FOR_ACTIVITY_BEFORE_CALL);
  DrainEventQueue();
  PostLinkEvent(EV_RX_FRAME_BEGIN);
  EXPECT_EQ(GetLinkState(), LS_SCANNING_STOPPED);
  EXPECT_TRUE(front_.Printed("[FAILED  ][XYZ "));
  // The failure reaches the queued-message machine as a call-failed record.
  bool failed_record = false;
  QueueForEach(EventQueue(), [&](void* p) { failed_record |= static_cast<EventRecord*>(p)->type == kEventCallFailed; });
  EXPECT_TRUE(failed_record);
}

TEST_F(IndividualCall, ClearOnCommandSendsTheTerminationAndRunsTheLinkDownHooks) {
  LinkAsCaller();
  g_tx_words.clear();
  ClearLinkWithAddress("XYZ", "");
  Advance(100);
  ASSERT_EQ(GetLinkState(), LS_LINKED_BRINGING_DOWN_LINK);
  ASSERT_TRUE(AdvanceToTx());
  EXPECT_TRUE(Sent(W(kPreambleTo, "XYZ")));
  EXPECT_EQ(LastTxWord(), W(kPreambleTwas, "ABC"));
  CompleteTx();
  EXPECT_EQ(GetLinkState(), LS_SCANNING_STOPPED);
  EXPECT_TRUE(front_.Printed("[CLEARED ][XYZ "));
  EXPECT_EQ(g_hooks, (std::vector<int>{1, 0}));
  EXPECT_FALSE(g_hook_under_lock);
}

TEST_F(IndividualCall, ClearWhileTheAcknowledgementGoesOutBringsTheLinkDownOnceItIsUp) {
  // The command came while the acknowledgement was on the air: it was
  // dropped, the station left the table, and the link stayed up with nobody
  // until the TWA time-out.
  Call("XYZ");
  ASSERT_TRUE(AdvanceToTx());
  CompleteTx();
  FeedFrame({W(kPreambleTo, "ABC"), W(kPreambleTo, "ABC"), W(kPreambleTis, "XYZ")});
  ASSERT_TRUE(AdvanceToTx());
  ASSERT_EQ(GetLinkState(), LS_IND_WAIT_COMPLETION_OF_ACK);
  ClearLinkWithAddress("XYZ", "");
  Advance(300);
  g_tx_words.clear();
  CompleteTx();
  ASSERT_TRUE(AdvanceToTx(1000));
  EXPECT_TRUE(Sent(W(kPreambleTo, "XYZ")));
  EXPECT_EQ(LastTxWord(), W(kPreambleTwas, "ABC"));
  CompleteTx();
  EXPECT_EQ(GetLinkState(), LS_SCANNING_STOPPED);
  EXPECT_TRUE(front_.Printed("[CLEARED ][XYZ "));
}

TEST_F(IndividualCall, TheCallAfterALinkTerminationAsksForAnAnswerAgain) {
  LinkAsCaller();
  ClearLinkWithAddress("XYZ", "");
  ASSERT_TRUE(AdvanceToTx());
  CompleteTx();
  ASSERT_EQ(GetLinkState(), LS_SCANNING_STOPPED);
  g_tx_words.clear();
  Call("XYZ");
  ASSERT_TRUE(AdvanceToTx());
  EXPECT_EQ(LastTxWord(), W(kPreambleTis, "ABC"));
  CompleteTx();
  EXPECT_EQ(GetLinkState(), LS_IND_WAIT_RESPONSE);
}

TEST_F(IndividualCall, OtherSideClearsTheLink) {
  LinkAsCallee();
  FeedFrame({W(kPreambleTo, "ABC"), W(kPreambleTo, "ABC"), W(kPreambleTwas, "XYZ")});
  EXPECT_EQ(GetLinkState(), LS_SCANNING_STOPPED);
  EXPECT_TRUE(front_.Printed("[CLEARED ][XYZ "));
  EXPECT_EQ(CountLinkedStations(), 0);
}

TEST_F(IndividualCall, TwaTimeOutTakesTheLinkDown) {
  SetTwa(5);
  LinkAsCaller();
  Advance(4900);
  EXPECT_EQ(GetLinkState(), LS_LINKED_IDLE);
  Advance(200);
  EXPECT_EQ(GetLinkState(), LS_SCANNING_STOPPED);
  EXPECT_TRUE(front_.Printed("TIME OUT"));
  EXPECT_EQ(g_hooks, (std::vector<int>{1, 0}));
}

TEST_F(IndividualCall, TwaTimerBelowLinkedStatesIsIgnored) {
  PostLinkEvent(EV_TWA_TIMER);
  EXPECT_EQ(GetLinkState(), LS_SCANNING_STOPPED);
  EXPECT_FALSE(front_.Printed("TIME OUT"));
  EXPECT_TRUE(g_hooks.empty());
}

TEST_F(IndividualCall, KillEndsTheLinkAtOnce) {
  LinkAsCaller();
  KillLink();
  EXPECT_EQ(GetLinkState(), LS_SCANNING_STOPPED);
  EXPECT_EQ(CountLinkedStations(), 0);
  EXPECT_EQ(g_hooks, (std::vector<int>{1, 0}));
}

TEST_F(IndividualCall, LostEndOfTransmissionDoesNotHangTheMachine) {
  Call("XYZ");
  ASSERT_TRUE(AdvanceToTx());
  ASSERT_EQ(GetLinkState(), LS_IND_WAIT_COMPLETION_OF_CALL);
  // No notice ever comes: the guard takes over after the frame's air time.
  const int air = int(TxTimeRemaining());
  Advance(air + air / 4 + int(kTxGuardMarginMs) - 100);
  EXPECT_EQ(GetLinkState(), LS_IND_WAIT_COMPLETION_OF_CALL);
  Advance(200);
  EXPECT_EQ(GetLinkState(), LS_IND_WAIT_RESPONSE);
  // No sound output is open here: the line says why nothing went out.
  EXPECT_TRUE(front_.Printed("[TX TIMEOUT: NO SOUND OUTPUT, NOTHING WAS SENT]"));
  EXPECT_EQ(TxTimeRemaining(), 0u);
  // A late notice for that frame changes nothing.
  PostLinkEvent(EV_TRANSMISSION_COMPLETE);
  Advance(10);
  EXPECT_EQ(GetLinkState(), LS_IND_WAIT_RESPONSE);
}

TEST_F(IndividualCall, WithVoiceIdTheFrameFollowsOutsideTheStepUnlessTheMachineMovedOn) {
  GetConfig()->voice_id = 1;
  Call("XYZ");
  ASSERT_TRUE(AdvanceTo(LS_IND_WAIT_COMPLETION_OF_CALL));
  {
    // The key-down step leaves the identification and the frame for after
    // it; a kill in the same step makes that frame stale.
    LinkStepGuard step;
    PostLinkEvent(EV_KEYDOWN_TIMER);
    EXPECT_TRUE(g_tx_words.empty());
    KillLink();
  }
  EXPECT_TRUE(g_tx_words.empty());
  EXPECT_EQ(GetLinkState(), LS_SCANNING_STOPPED);
  // Undisturbed, the frame goes out once the step has let go of the lock.
  Call("XYZ");
  ASSERT_TRUE(AdvanceTo(LS_IND_WAIT_COMPLETION_OF_CALL));
  PostLinkEvent(EV_KEYDOWN_TIMER);
  EXPECT_EQ(LastTxWord(), W(kPreambleTis, "ABC"));
  GetConfig()->voice_id = 0;
}

TEST_F(IndividualCall, AcknowledgementWaitOnABusyChannelIsBounded) {
  FeedFrame({W(kPreambleTo, "ABC"), W(kPreambleTo, "ABC"), W(kPreambleTis, "XYZ")});
  ASSERT_TRUE(AdvanceToTx(100));
  CompleteTx();
  ASSERT_EQ(GetLinkState(), LS_IND_WAIT_ACK);
  SetWordSync();  // a steady signal: busy state 3
  int expiries = 0;
  while (GetLinkState() == LS_IND_WAIT_ACK && expiries < 20) {
    PostLinkEvent(EV_TWR_TIMER);
    ++expiries;
    if (GetLinkState() == LS_IND_WAIT_ACK) {
      EXPECT_TRUE(TimerService::IsRunning(EV_TWR_TIMER));
    }
  }
  EXPECT_EQ(GetLinkState(), LS_SCANNING_STOPPED);
  EXPECT_EQ(expiries, int(kMaxBusyAckWaits) + 1);
}

TEST_F(IndividualCall, PollGoesToBringingDownAndEndsWithoutALink) {
  PostLinkEvent(EV_START_SCAN);
  StartPoll("XYZ", 2);
  ASSERT_TRUE(AdvanceToTx());
  EXPECT_EQ(GetCurrentChannel(), 2);
  CompleteTx();
  ASSERT_EQ(GetLinkState(), LS_IND_WAIT_RESPONSE);
  FeedFrame({W(kPreambleTo, "ABC"), W(kPreambleTo, "ABC"), W(kPreambleTis, "XYZ")});
  EXPECT_EQ(GetLinkState(), LS_LINKED_BRINGING_DOWN_LINK);
  EXPECT_TRUE(front_.Printed("POLLED"));
  g_tx_words.clear();
  ASSERT_TRUE(AdvanceToTx());
  EXPECT_EQ(LastTxWord(), W(kPreambleTwas, "ABC"));
  CompleteTx();
  EXPECT_EQ(GetLinkState(), LS_SCANNING);
  EXPECT_EQ(CountLinkedStations(), 0);
}

}  // namespace
