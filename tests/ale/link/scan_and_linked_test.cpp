// Scanning, pausing on activity, soundings, the monitor, and the in-link
// exchanges of LINKED IDLE.
#include "link_fixture.h"

namespace {

class Scanning : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    PostLinkEvent(EV_START_SCAN);
    ASSERT_EQ(GetLinkState(), LS_SCANNING);
  }
};

TEST_F(Scanning, QuietChannelStepsOnAndWordSyncPauses) {
  EXPECT_GT(TimerService::ScanDwellCount(), 0);
  const int first = GetCurrentChannel();
  PostLinkEvent(EV_SCAN_TIMER);
  EXPECT_EQ(GetLinkState(), LS_SCANNING);
  EXPECT_NE(GetCurrentChannel(), first);
  SetWordSync();
  PostLinkEvent(EV_SCAN_TIMER);
  EXPECT_EQ(GetLinkState(), LS_PAUSE_SCAN_AFTER_WORD_SYNC);
  EXPECT_EQ(TimerService::Remaining(EV_DWELL_TIMER), 200u);  // 2000 ms
  ClearWordSync();
  Advance(2010);
  EXPECT_EQ(GetLinkState(), LS_SCANNING);
}

TEST_F(Scanning, ACallForAnotherStationResumesTheScanUnlessListening) {
  FeedFrame({W(kPreambleTo, "DEF"), W(kPreambleTo, "DEF"), W(kPreambleTis, "XYZ")});
  EXPECT_EQ(GetLinkState(), LS_SCANNING);
  EXPECT_EQ(GetMonitorState(), 0u);

  GetConfig()->listen_calls = 1;
  FeedFrame({W(kPreambleTo, "DEF"), W(kPreambleTo, "DEF"), W(kPreambleTis, "XYZ")});
  EXPECT_EQ(GetLinkState(), LS_PAUSE_SCAN_AFTER_WORD_SYNC);
  EXPECT_GE(GetMonitorState(), 2u);
  // The link termination between them ends the stay.
  FeedFrame({W(kPreambleTo, "DEF"), W(kPreambleTo, "DEF"), W(kPreambleTwas, "XYZ")});
  EXPECT_EQ(GetLinkState(), LS_SCANNING);
}

TEST_F(Scanning, TisSoundingThenPausesFiveSeconds) {
  InitiateTisSounding(2);
  ASSERT_TRUE(AdvanceTo(LS_LISTEN_BEFORE_THIS_IS_SOUND, 200));
  EXPECT_EQ(GetCurrentChannel(), 2);
  ASSERT_TRUE(AdvanceToTx());
  EXPECT_EQ(GetLinkState(), LS_THIS_IS_SOUND_IN_PROGRESS);
  EXPECT_EQ(LastTxWord(), W(kPreambleTis, "ABC"));
  CompleteTx();
  EXPECT_EQ(GetLinkState(), LS_PAUSE_SCAN_TO_LISTEN_FOR_CALL);
  Advance(4990);
  EXPECT_EQ(GetLinkState(), LS_PAUSE_SCAN_TO_LISTEN_FOR_CALL);
  Advance(20);
  EXPECT_EQ(GetLinkState(), LS_SCANNING);
}

TEST_F(Scanning, TwsSoundingReturnsToScanning) {
  InitiateTwsSounding(1);
  ASSERT_TRUE(AdvanceToTx());
  EXPECT_EQ(LastTxWord(), W(kPreambleTwas, "ABC"));
  CompleteTx();
  EXPECT_EQ(GetLinkState(), LS_SCANNING);
}

TEST_F(Scanning, FrameBeginAbandonsASoundingAndSoundingsWaitForScanning) {
  InitiateTwsSounding(1);
  ASSERT_TRUE(AdvanceTo(LS_LISTEN_BEFORE_THIS_WAS_SOUND, 200));
  PostLinkEvent(EV_RX_FRAME_BEGIN);
  EXPECT_EQ(GetLinkState(), LS_SCANNING);
  PostLinkEvent(EV_STOP_SCAN);
  InitiateTwsSounding(1);
  EXPECT_FALSE(TimerService::IsRunning(EV_INITIATE_THIS_WAS_SOUND));
}

TEST_F(Scanning, ManualSoundingIsRefusedWhileScanning) {
  SetSoundingMode(2);
  StartManualSounding();
  EXPECT_TRUE(front_.Printed("[MANUAL SOUNDING: NOT ALLOWED DURING SCANNING]"));
  EXPECT_EQ(GetLinkState(), LS_SCANNING);
}

class LinkedIdle : public LinkTest {};

TEST_F(LinkedIdle, InLinkCallWaitsForTheFrameBeingReceived) {
  GetConfig()->linked_twx = 0;
  LinkAsCaller();
  SetWordSync();
  ASSERT_EQ(CallAddressWhileLinked("XYZ", "HI"), 1);
  Advance(100);
  EXPECT_EQ(GetLinkState(), LS_LINKED_IDLE);
  const uint32_t ticks = TimerService::Remaining(EV_INITIATE_INDIVIDUAL_CALL);
  EXPECT_GE(ticks, 500u);
  EXPECT_LE(ticks, 650u);
  ClearWordSync();
  g_tx_words.clear();
  ASSERT_TRUE(AdvanceTo(LS_IND_LINKED_WAIT_COMPLETION_OF_INITIAL_FRAME, 7000));
  ASSERT_TRUE(AdvanceToTx());
  EXPECT_TRUE(Sent(MakeWord(kPreambleCmd, 'H', 'I', ' ')));
  CompleteTx();
  // "Linked TWX" off: no handshake awaited, and the link-up actions rerun.
  EXPECT_EQ(GetLinkState(), LS_LINKED_IDLE);
  EXPECT_EQ(g_hooks, (std::vector<int>{1, 1}));
}

TEST_F(LinkedIdle, LinkedReportIsDroppedWhileReceiving) {
  LinkAsCaller();
  SetWordSync();
  PostLinkEvent(EV_INITIATE_LINKED_REPORT);
  EXPECT_EQ(GetLinkState(), LS_LINKED_IDLE);
  EXPECT_FALSE(TimerService::IsRunning(EV_INITIATE_LINKED_REPORT));
}

TEST_F(LinkedIdle, InLinkCallFromTheOtherSideIsAnsweredOnlyWithLinkedTwx) {
  GetConfig()->linked_twx = 0;
  LinkAsCallee();
  FeedFrame({W(kPreambleTo, "ABC"), W(kPreambleTo, "ABC"), W(kPreambleTis, "XYZ")});
  EXPECT_EQ(GetLinkState(), LS_LINKED_IDLE);
  GetConfig()->linked_twx = 1;
  FeedFrame({W(kPreambleTo, "ABC"), W(kPreambleTo, "ABC"), W(kPreambleTis, "XYZ")});
  EXPECT_EQ(GetLinkState(), LS_IND_LINKED_WAIT_COMPLETION_OF_RESPONSE);
  ASSERT_TRUE(AdvanceToTx(100));
  CompleteTx();
  EXPECT_EQ(GetLinkState(), LS_IND_LINKED_WAIT_ACK);
  Advance(GetTwrPeriod() + 20);
  EXPECT_EQ(GetLinkState(), LS_LINKED_IDLE);
}

}  // namespace
