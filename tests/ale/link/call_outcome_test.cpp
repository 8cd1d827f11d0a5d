// Every call and in-link message the operator places ends in a line that
// says what became of it, whatever the machine was doing when its initiate
// arrived: a call given while another station's frame is heard, a call whose
// initiate meets an answer begun meanwhile, an in-link message given while
// an exchange is under way.
#include "link_fixture.h"

#include "core/display/display.h"

namespace {

class CallOutcome : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    AddOtherAddress("QRS", 0, 2048, 1045);
  }
  // Another station's frame is being received (word sync, frame begun).
  static void HearAFrame() {
    SetWordSync();
    PostLinkEvent(EV_RX_FRAME_BEGIN);
    ASSERT_EQ(GetLinkState(), LS_PAUSE_SCAN_AFTER_WORD_SYNC);
  }
};

// Scanning stopped (one channel): the call given while a frame is heard
// finds the channel in use and fails with its line.
TEST_F(CallOutcome, CallWhileAFrameIsHeardFailsWithItsLineWhenScanningIsStopped) {
  HearAFrame();
  Call("QRS");
  Advance(100);
  EXPECT_EQ(GetLinkState(), LS_LISTEN_FOR_ACTIVITY_BEFORE_CALL);
  ASSERT_TRUE(AdvanceTo(LS_SCANNING_STOPPED, 5000));
  EXPECT_TRUE(front_.Printed("[FAILED  ][QRS "));
  EXPECT_TRUE(g_tx_words.empty());  // nothing keyed over the frame heard
}

// Scanning: the call given while a frame is heard is placed from the pause
// on its own channel and goes out.
TEST_F(CallOutcome, CallWhileAFrameIsHeardIsPlacedWhenScanning) {
  PostLinkEvent(EV_START_SCAN);
  SetWordSync();
  PostLinkEvent(EV_SCAN_TIMER);
  ASSERT_EQ(GetLinkState(), LS_PAUSE_SCAN_AFTER_WORD_SYNC);
  Call("QRS");
  Advance(100);
  EXPECT_EQ(GetLinkState(), LS_LISTEN_FOR_ACTIVITY_BEFORE_CALL);
  ClearWordSync();
  ASSERT_TRUE(AdvanceToTx());
  EXPECT_TRUE(Sent(W(kPreambleTo, "QRS")));
}

// The initiate reaches the machine 100 ms after the call was placed; a call
// for this station answered meanwhile cannot take it: it fails with its line
// (for the station called, not the one answered), and the answer goes on.
TEST_F(CallOutcome, CallWhoseInitiateMeetsAnAnswerFailsWithItsLine) {
  Call("QRS");
  FeedFrame({W(kPreambleTo, "ABC"), W(kPreambleTo, "ABC"), W(kPreambleTis, "XYZ")});
  ASSERT_EQ(GetLinkState(), LS_IND_WAIT_COMPLETION_OF_RESPONSE);
  Advance(100);
  EXPECT_TRUE(front_.Printed("[FAILED  ][QRS "));
  EXPECT_EQ(GetLinkState(), LS_IND_WAIT_COMPLETION_OF_RESPONSE);
  EXPECT_TRUE(Sent(W(kPreambleTo, "XYZ")));  // the response, keyed at 30 ms
  EXPECT_FALSE(Sent(W(kPreambleTo, "QRS")));
}

// A second call before the first one's initiate has been taken would
// overwrite the first: it is refused with its line.
TEST_F(CallOutcome, SecondCallBeforeTheFirstIsTakenIsRefused) {
  Call("XYZ");
  Call("QRS");
  EXPECT_TRUE(front_.Printed("* CALL IN PROGRESS"));
  ASSERT_TRUE(AdvanceToTx());
  EXPECT_TRUE(Sent(W(kPreambleTo, "XYZ")));
  EXPECT_FALSE(Sent(W(kPreambleTo, "QRS")));
}

}  // namespace
