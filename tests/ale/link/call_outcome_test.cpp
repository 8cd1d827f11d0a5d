// Every call and in-link message the operator places ends in a line that
// says what became of it, whatever the machine was doing when its initiate
// arrived: a call given while another station's frame is heard, a call whose
// initiate meets an answer begun meanwhile, an in-link message given while
// an exchange is under way.
#include "link_fixture.h"

#include <algorithm>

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

// An AMD given inside the link while the machine answers the other side's
// in-link call ("Linked TWX": the response, then the wait for its
// acknowledgement) goes out once the exchange is over, the texts in the
// order given.
class InLinkMessage : public CallOutcome {
 protected:
  // XYZ's in-link call has been answered: the response is on its way.
  void AnswerAnInLinkCall() {
    GetConfig()->linked_twx = 1;
    LinkAsCallee();
    FeedFrame({W(kPreambleTo, "ABC"), W(kPreambleTo, "ABC"), W(kPreambleTis, "XYZ")});
    ASSERT_EQ(GetLinkState(), LS_IND_LINKED_WAIT_COMPLETION_OF_RESPONSE);
  }
  // The CMD word that starts an AMD text.
  static uint32_t AmdStart(const char* text) { return MakeWord(kPreambleCmd, text[0], text[1], text[2]); }
  static size_t IndexOf(uint32_t word) {
    const auto w = TxWords();
    return size_t(std::find(w.begin(), w.end(), word) - w.begin());
  }
};

TEST_F(InLinkMessage, AmdsGivenDuringAnExchangeGoOutAfterItInOrder) {
  enum Moment { kBeforeTheResponse, kAwaitingTheAck };
  for (const Moment at : {kBeforeTheResponse, kAwaitingTheAck}) {
    SCOPED_TRACE(at == kBeforeTheResponse ? "before the response" : "awaiting the acknowledgement");
    KillLink();
    Advance(100);
    AnswerAnInLinkCall();
    if (at == kBeforeTheResponse) {
      ASSERT_EQ(CallAddressWhileLinked("XYZ", "ONE"), 1);
      ASSERT_EQ(CallAddressWhileLinked("XYZ", "TWO"), 1);
    }
    ASSERT_TRUE(AdvanceToTx(200));
    CompleteTx();
    ASSERT_EQ(GetLinkState(), LS_IND_LINKED_WAIT_ACK);
    if (at == kAwaitingTheAck) {
      ASSERT_EQ(CallAddressWhileLinked("XYZ", "ONE"), 1);
      ASSERT_EQ(CallAddressWhileLinked("XYZ", "TWO"), 1);
      Advance(1500);
      ASSERT_EQ(GetLinkState(), LS_IND_LINKED_WAIT_ACK);
    }
    FeedFrame({W(kPreambleTo, "ABC"), W(kPreambleTo, "ABC"), W(kPreambleTis, "XYZ")});
    ASSERT_EQ(GetLinkState(), LS_LINKED_IDLE);
    g_tx_words.clear();
    ASSERT_TRUE(AdvanceToTx(2000));
    EXPECT_EQ(GetLinkState(), LS_IND_LINKED_WAIT_COMPLETION_OF_INITIAL_FRAME);
    ASSERT_TRUE(Sent(AmdStart("ONE")));
    ASSERT_TRUE(Sent(AmdStart("TWO")));
    EXPECT_LT(IndexOf(AmdStart("ONE")), IndexOf(AmdStart("TWO")));
    CompleteTx();
  }
}

// The link ends before the exchange does: the AMD accepted for it fails with
// a line instead of becoming a call from scanning.
TEST_F(InLinkMessage, AmdWhoseLinkEndsFirstFailsWithItsLine) {
  AnswerAnInLinkCall();
  ASSERT_EQ(CallAddressWhileLinked("XYZ", "PONG"), 1);
  Advance(100);
  KillLink();
  Advance(1500);
  EXPECT_EQ(GetLinkState(), LS_SCANNING_STOPPED);
  EXPECT_TRUE(front_.Printed("[FAILED  ][XYZ "));
  Advance(7000);
  EXPECT_EQ(GetLinkState(), LS_SCANNING_STOPPED);
}

// A clear from a station that has no link with this one (another pair's, to
// everyone, or from a link only its side still holds) changes nothing here
// and is not shown as this station's link cleared; the linked station's
// clear is.
TEST_F(CallOutcome, OnlyTheLinkedStationsClearEndsTheLink) {
  LinkAsCaller();
  for (const char* to : {"ABC", "@?@"}) {
    SCOPED_TRACE(to);
    FeedFrame({W(kPreambleTo, to), W(kPreambleTo, to), W(kPreambleTwas, "QRS")});
    EXPECT_EQ(GetLinkState(), LS_LINKED_IDLE);
    EXPECT_TRUE(IsLinkedStation("XYZ"));
    EXPECT_FALSE(front_.Printed("CLEARED"));
  }
  FeedFrame({W(kPreambleTo, "ABC"), W(kPreambleTo, "ABC"), W(kPreambleTwas, "XYZ")});
  EXPECT_EQ(GetLinkState(), LS_SCANNING_STOPPED);
  EXPECT_TRUE(front_.Printed("[CLEARED ][XYZ "));
}

// Each station's link lasts while that station sends to this one: XYZ goes
// quiet while QRS keeps sending, and XYZ's link times out on its own, named;
// the link goes down when QRS goes quiet too.
TEST_F(CallOutcome, EachLinkedStationTimesOutOnItsOwnQuiet) {
  SetTwa(5);
  GetConfig()->linked_twx = 1;
  LinkAsCaller();
  const auto from_qrs = std::vector<uint32_t>{W(kPreambleTo, "ABC"), W(kPreambleTo, "ABC"), W(kPreambleTis, "QRS")};
  FeedFrame(from_qrs);  // QRS's in-link call, answered
  ASSERT_TRUE(AdvanceToTx(200));
  CompleteTx();
  ASSERT_EQ(GetLinkState(), LS_IND_LINKED_WAIT_ACK);
  FeedFrame(from_qrs);
  ASSERT_EQ(GetLinkState(), LS_LINKED_IDLE);
  ASSERT_TRUE(IsLinkedStation("QRS"));
  GetConfig()->linked_twx = 0;  // QRS's further frames need no answer
  for (int i = 0; i < 3; ++i) {
    Advance(2000);
    FeedFrame(from_qrs);
  }
  EXPECT_TRUE(front_.Printed("[TIME OUT][XYZ            ]"));
  EXPECT_FALSE(IsLinkedStation("XYZ"));
  EXPECT_TRUE(IsLinkedStation("QRS"));
  EXPECT_EQ(GetLinkState(), LS_LINKED_IDLE);
  Advance(5100);
  EXPECT_TRUE(front_.Printed("[TIME OUT][QRS            ]"));
  EXPECT_EQ(GetLinkState(), LS_SCANNING_STOPPED);
}
