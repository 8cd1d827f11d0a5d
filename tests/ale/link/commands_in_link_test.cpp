// Every command given inside or around a link does what it says, to the
// station it names, at whatever moment of the exchanges it comes: an AMD for
// a third station goes to that station, a clear ends in CLEARED (or says why
// not) and never in a false LINKED or FAILED, a call's frames keep their
// addresses and ending, and a kill says what it ended. Console and KORAL
// commands alike.
#include "link_fixture.h"

#include <string>

#include "ale/aqc_requests.h"
#include "ale/special_calls.h"
#include "core/api/text_api_server.h"
#include "core/database/config_block.h"
#include "core/display/display.h"

namespace {

class CommandsInLink : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    AddOtherAddress("QRS", 0, 2048, 1045);
    GetConfig()->linked_twx = 1;  // in-link frames are answered and acknowledged
  }
  void TearDown() override {
    GetConfig()->linked_twx = 0;
    LinkTest::TearDown();
  }

  static uint32_t AmdStart(const char* text) { return MakeWord(kPreambleCmd, text[0], text[1], text[2]); }
  static std::vector<uint32_t> FromXyz(uint32_t ending = kPreambleTis) {
    return {W(kPreambleTo, "ABC"), W(kPreambleTo, "ABC"), W(ending, "XYZ")};
  }
  // The first TO word of the words sent since `from`, and whether the text
  // `amd` was among them.
  static uint32_t FirstTo(size_t from) {
    const auto w = TxWords();
    for (size_t i = from; i < w.size(); ++i)
      if ((w[i] >> 21) == kPreambleTo) return w[i];
    return 0;
  }
  int Lines(const std::string& part) { return front_.CountContaining(part); }
  // This station calls XYZ, from the console or a KORAL client's CALLTI
  // (which the client's AMD: then goes to), and the link comes up.
  void LinkVia(bool koral) {
    if (!koral) {
      LinkAsCaller();
      return;
    }
    ASSERT_EQ(TextApiServer::OnCommand("CALLTI:XYZ"), "OK\n");
    ASSERT_TRUE(SendNext(3000));
    FeedFrame(FromXyz());
    ASSERT_TRUE(SendNext());
    ASSERT_EQ(GetLinkState(), LS_LINKED_IDLE);
  }
  // The operator's clear of XYZ: CLEAR XYZ, or a KORAL client's DISCONNECT.
  static void ClearXyz(bool koral) {
    if (koral) {
      EXPECT_EQ(TextApiServer::OnCommand("DISCONNECT"), "OK\n");
    } else {
      ClearLinkWithAddress("XYZ", "");
    }
  }

  // Runs the station until it has sent a frame, and ends its transmission.
  static bool SendNext(int max_ms = 8000) {
    if (!AdvanceToTx(max_ms)) return false;
    CompleteTx();
    return true;
  }

  // The moments of XYZ's in-link AMD exchange at which an operator's command
  // can come: while its frame is still heard, while this station's response
  // waits to go out, and while it waits for XYZ's acknowledgement.
  enum Moment { kWhileHeard, kBeforeTheResponse, kAwaitingTheAck };
  static const char* Name(Moment m) {
    return m == kWhileHeard ? "while XYZ's frame is heard"
           : m == kBeforeTheResponse ? "before the response"
                                     : "awaiting the acknowledgement";
  }
  // XYZ's in-link call, answered; `command` runs at the moment given.
  void PeerExchange(Moment at, const std::function<void()>& command) {
    if (at == kWhileHeard) {
      SetWordSync();
      PostLinkEvent(EV_RX_FRAME_BEGIN);
      command();
      Advance(200);
      ClearWordSync();
    }
    FeedFrame(FromXyz());
    ASSERT_EQ(GetLinkState(), LS_IND_LINKED_WAIT_COMPLETION_OF_RESPONSE);
    if (at == kBeforeTheResponse) command();
    const size_t before = g_tx_words.size();
    ASSERT_TRUE(SendNext(200));
    EXPECT_EQ(FirstTo(before), W(kPreambleTo, "XYZ"));  // the response is XYZ's
    ASSERT_EQ(GetLinkState(), LS_IND_LINKED_WAIT_ACK);
    if (at == kAwaitingTheAck) {
      command();
      Advance(500);
    }
    FeedFrame(FromXyz());
    ASSERT_EQ(GetLinkState(), LS_LINKED_IDLE);
  }
};

// AMD QRS given during XYZ's in-link AMD exchange: it goes to QRS once the
// exchange is over, never to XYZ.
TEST_F(CommandsInLink, AnAmdForAThirdStationGoesToItWhateverTheExchangeUnderWay) {
  for (const Moment at : {kWhileHeard, kBeforeTheResponse, kAwaitingTheAck}) {
    SCOPED_TRACE(Name(at));
    KillLink();
    Advance(100);
    LinkAsCaller();
    PeerExchange(at, [] { ASSERT_EQ(CallAddressWhileLinked("QRS", "FOR QRS"), 1); });
    const size_t before = g_tx_words.size();
    ASSERT_TRUE(AdvanceToTx(8000));
    EXPECT_EQ(FirstTo(before), W(kPreambleTo, "QRS"));
    EXPECT_TRUE(Sent(AmdStart("FOR")));
    CompleteTx();
  }
}

// QRS, called from inside the link, answers: it holds the link from the
// acknowledgement on, and so does this station, which says so.
TEST_F(CommandsInLink, AThirdStationThatAnswersAnInLinkCallJoinsTheLinkAtBothEnds) {
  LinkAsCaller();
  ASSERT_EQ(CallAddressWhileLinked("QRS", "FOR QRS"), 1);
  ASSERT_TRUE(SendNext(500));
  ASSERT_EQ(GetLinkState(), LS_IND_LINKED_WAIT_RESPONSE);
  FeedFrame({W(kPreambleTo, "ABC"), W(kPreambleTo, "ABC"), W(kPreambleTis, "QRS")});
  EXPECT_TRUE(front_.Printed("[LINKED  ][QRS "));
  EXPECT_TRUE(IsLinkedStation("QRS"));
  EXPECT_TRUE(IsLinkedStation("XYZ"));
  const size_t ack_at = g_tx_words.size();
  ASSERT_TRUE(SendNext(500));
  EXPECT_EQ(FirstTo(ack_at), W(kPreambleTo, "QRS"));
  EXPECT_EQ(GetLinkState(), LS_LINKED_IDLE);
}

// QRS, called from inside the link, answers after this station stopped
// waiting for it (NO HANDSHAKE: the wait ran out, or another frame was
// heard): that response is no call to this station. Answered, this station's
// response became QRS's acknowledgement of a link only QRS held. A call from
// QRS once its answer could no longer come is answered.
TEST_F(CommandsInLink, AResponseHeardAfterTheWaitEndedIsNoCall) {
  for (const bool other_frame : {false, true}) {
    SCOPED_TRACE(other_frame ? "another frame heard" : "the wait ran out");
    KillLink();
    Advance(100);
    LinkAsCaller();
    ASSERT_EQ(CallAddressWhileLinked("QRS", "FOR QRS"), 1);
    ASSERT_TRUE(SendNext(500));
    ASSERT_EQ(GetLinkState(), LS_IND_LINKED_WAIT_RESPONSE);
    const int given_up = Lines("NO HANDSHAKE");
    if (other_frame) {
      FeedFrame({W(kPreambleTo, "DEF"), W(kPreambleTo, "DEF"), W(kPreambleTis, "GHI")});
    } else {
      ASSERT_TRUE(AdvanceTo(LS_LINKED_IDLE, 5000));
    }
    ASSERT_EQ(GetLinkState(), LS_LINKED_IDLE);
    EXPECT_EQ(Lines("NO HANDSHAKE"), given_up + 1);
    Advance(300);
    const size_t at = g_tx_words.size();
    FeedFrame({W(kPreambleTo, "ABC"), W(kPreambleTo, "ABC"), W(kPreambleTis, "QRS")});
    Advance(3000);
    EXPECT_EQ(FirstTo(at), 0u);  // nothing went to QRS
    EXPECT_EQ(GetLinkState(), LS_LINKED_IDLE);
    EXPECT_FALSE(IsLinkedStation("QRS"));
    EXPECT_EQ(Lines("[LINKED  ][QRS"), 0);
  }
  Advance(5000);
  FeedFrame({W(kPreambleTo, "ABC"), W(kPreambleTo, "ABC"), W(kPreambleTis, "QRS")});
  EXPECT_EQ(GetLinkState(), LS_IND_LINKED_WAIT_COMPLETION_OF_RESPONSE);
}

// The same from scanning: QRS's response to this station's call comes after
// the call FAILED; answered, QRS took the answer for its acknowledgement.
TEST_F(CommandsInLink, AResponseHeardAfterTheCallFailedIsNoCall) {
  Call("QRS");
  ASSERT_TRUE(SendNext(3000));
  ASSERT_EQ(GetLinkState(), LS_IND_WAIT_RESPONSE);
  for (int t = 0; t < 1000 && Lines("[FAILED  ][QRS") == 0; ++t) Advance(10);
  ASSERT_EQ(Lines("[FAILED  ][QRS"), 1);
  Advance(300);
  const size_t at = g_tx_words.size();
  FeedFrame({W(kPreambleTo, "ABC"), W(kPreambleTo, "ABC"), W(kPreambleTis, "QRS")});
  Advance(3000);
  EXPECT_EQ(FirstTo(at), 0u);  // nothing went to QRS
  EXPECT_EQ(Lines("[LINKED  ][QRS"), 0);
  EXPECT_FALSE(IsLinkedStation("QRS"));
}

// XYZ missed this station's response and calls again, its scanning part
// and all, while the acknowledgement is awaited: that call is answered, not
// taken for the acknowledgement (taken, this station was LINKED with XYZ
// while XYZ went on calling). The acknowledgement after the new response
// links.
TEST_F(CommandsInLink, ACallRepeatedWhileTheAcknowledgementIsAwaitedIsAnswered) {
  const std::vector<uint32_t> call = {W(kPreambleTo, "ABC"), W(kPreambleTo, "ABC"), W(kPreambleTo, "ABC"),
                                      W(kPreambleTo, "ABC"), W(kPreambleTo, "ABC"), W(kPreambleTis, "XYZ")};
  FeedFrame(call);
  ASSERT_EQ(GetLinkState(), LS_IND_WAIT_COMPLETION_OF_RESPONSE);
  ASSERT_TRUE(SendNext(200));
  ASSERT_EQ(GetLinkState(), LS_IND_WAIT_ACK);
  FeedFrame(call);
  EXPECT_EQ(GetLinkState(), LS_IND_WAIT_COMPLETION_OF_RESPONSE);
  EXPECT_EQ(Lines("[LINKED  ][XYZ"), 0);
  const size_t before = g_tx_words.size();
  ASSERT_TRUE(SendNext(200));
  EXPECT_EQ(FirstTo(before), W(kPreambleTo, "XYZ"));
  ASSERT_EQ(GetLinkState(), LS_IND_WAIT_ACK);
  FeedFrame(FromXyz());
  EXPECT_EQ(GetLinkState(), LS_LINKED_IDLE);
  EXPECT_EQ(Lines("[LINKED  ][XYZ"), 1);
}

// CLEAR XYZ waiting for XYZ's exchange, then an AMD given in the link (for
// QRS, or for XYZ itself): the AMD goes out first, to its station, and the
// termination to XYZ carries no text of it (it carried the AMD to XYZ, and
// the AMD was then refused as FAILED).
TEST_F(CommandsInLink, AnAmdGivenWhileAClearWaitsGoesWithNoTerminationOfIt) {
  for (const char* to : {"QRS", "XYZ"}) {
    SCOPED_TRACE(to);
    KillLink();
    Advance(3000);
    LinkAsCaller();
    FeedFrame(FromXyz());
    ASSERT_EQ(GetLinkState(), LS_IND_LINKED_WAIT_COMPLETION_OF_RESPONSE);
    ClearXyz(false);
    ASSERT_EQ(CallAddressWhileLinked(to, "FOR IT"), 1);
    ASSERT_TRUE(SendNext(200));  // the response, to XYZ
    FeedFrame(FromXyz());
    const size_t at = g_tx_words.size();
    ASSERT_TRUE(SendNext(8000));
    EXPECT_EQ(FirstTo(at), W(kPreambleTo, to));
    EXPECT_NE(LastTxWord(), W(kPreambleTwas, "ABC"));
    const int failed = Lines("[FAILED  ]");
    for (int t = 0; t < 1000 && Lines("[CLEARED ][XYZ") == 0; ++t) {
      if (GetLinkState() == LS_IND_LINKED_WAIT_RESPONSE) FeedFrame({W(kPreambleTo, "ABC"), W(kPreambleTo, "ABC"),
                                                                    W(kPreambleTis, to)});
      if (AdvanceToTx(50)) CompleteTx();
    }
    EXPECT_EQ(Lines("[CLEARED ][XYZ"), 1);
    EXPECT_EQ(Lines("[FAILED  ]"), failed);
  }
}

// QRS's call to ABD (scanning part and all) with its last copy of the
// address read as this station's ABC, heard in the link with XYZ (which
// goes on through another's call): no call to this station (answered as a
// call to a group of both, this station's answer drew QRS's acknowledgement
// of the link with ABD). The other way round, ABC called with the last copy
// read as ABD, is this station's individual call.
TEST_F(CommandsInLink, AnAddressCopyReadOneCharacterWrongIsNoCall) {
  AddOtherAddress("ABD", 0, 2048, 1045);
  auto call = [](const char* called, const char* misread) {
    std::vector<uint32_t> f(6, W(kPreambleTo, called));
    f.push_back(W(kPreambleTo, misread));
    f.push_back(W(kPreambleTis, "QRS"));
    return f;
  };
  LinkAsCaller();
  const size_t before = g_tx_words.size();
  FeedFrame(call("ABD", "ABC"));
  Advance(5000);
  EXPECT_EQ(FirstTo(before), 0u);  // nothing went to QRS
  EXPECT_EQ(GetLinkState(), LS_LINKED_IDLE);
  FeedFrame(call("ABC", "ABD"));
  EXPECT_EQ(GetLinkState(), LS_IND_LINKED_WAIT_COMPLETION_OF_RESPONSE);
}

// QRS, not linked here, calls this station in its link with XYZ: once the
// response is out, QRS's acknowledgement is awaited as long as from
// scanning (reply and tune time), and links.
TEST_F(CommandsInLink, ANewCallersAcknowledgementInTheLinkIsAwaitedItsTuneTime) {
  LinkAsCaller();
  std::vector<uint32_t> call(5, W(kPreambleTo, "ABC"));
  call.push_back(W(kPreambleTis, "QRS"));
  FeedFrame(call);
  ASSERT_EQ(GetLinkState(), LS_IND_LINKED_WAIT_COMPLETION_OF_RESPONSE);
  ASSERT_TRUE(SendNext(200));
  ASSERT_EQ(GetLinkState(), LS_IND_LINKED_WAIT_ACK);
  Advance(2048 + 500);  // past the reply time, within reply and tune time
  EXPECT_EQ(GetLinkState(), LS_IND_LINKED_WAIT_ACK);
  FeedFrame({W(kPreambleTo, "ABC"), W(kPreambleTo, "ABC"), W(kPreambleTis, "QRS")});
  EXPECT_EQ(GetLinkState(), LS_LINKED_IDLE);
  EXPECT_TRUE(IsLinkedStation("QRS"));
  EXPECT_EQ(Lines("[LINKED  ][QRS"), 1);
}

// While this station, in its link with XYZ, awaits the acknowledgement of
// its answer to QRS, a call (scanning part and all) from DEF, or QRS's call
// again (it missed the answer), is no acknowledgement: it is answered, and
// the caller is not shown linked.
TEST_F(CommandsInLink, ACallAwaitingANewCallersAcknowledgementInTheLinkIsAnswered) {
  AddOtherAddress("DEF", 0, 2048, 1045);
  auto call_from = [](const char* caller) {
    std::vector<uint32_t> f(5, W(kPreambleTo, "ABC"));
    f.push_back(W(kPreambleTis, caller));
    return f;
  };
  for (const char* caller : {"DEF", "QRS"}) {
    SCOPED_TRACE(caller);
    KillLink();
    Advance(3000);
    LinkAsCaller();
    FeedFrame(call_from("QRS"));
    ASSERT_TRUE(SendNext(200));
    ASSERT_EQ(GetLinkState(), LS_IND_LINKED_WAIT_ACK);
    FeedFrame(call_from(caller));
    EXPECT_EQ(GetLinkState(), LS_IND_LINKED_WAIT_COMPLETION_OF_RESPONSE);
    EXPECT_FALSE(IsLinkedStation(caller));
    EXPECT_EQ(Lines(std::string("[LINKED  ][") + caller), 0);
    const size_t before = g_tx_words.size();
    ASSERT_TRUE(SendNext(200));
    EXPECT_EQ(FirstTo(before), W(kPreambleTo, caller));
  }
}

// QRS's own call, its scanning part and all, heard while its late response
// could still come, is a call: it is answered.
TEST_F(CommandsInLink, ACallFromTheStationOfACallThatFailedIsAnswered) {
  Call("QRS");
  ASSERT_TRUE(SendNext(3000));
  for (int t = 0; t < 1000 && Lines("[FAILED  ][QRS") == 0; ++t) Advance(10);
  ASSERT_EQ(Lines("[FAILED  ][QRS"), 1);
  Advance(300);
  std::vector<uint32_t> call(5, W(kPreambleTo, "ABC"));
  call.push_back(W(kPreambleTis, "QRS"));
  FeedFrame(call);
  EXPECT_EQ(GetLinkState(), LS_IND_WAIT_COMPLETION_OF_RESPONSE);
}

// An allcall or anycall (console, window) given while this station's call
// to XYZ awaits its response is refused with its line: the call goes on to
// XYZ (the special address put in its place, the acknowledgement went to it).
TEST_F(CommandsInLink, ASpecialCallDuringACallIsRefusedAndLeavesItsAddresses) {
  for (void (*start)() : {+[] { StartGlobalAllcall(1, ""); }, +[] { StartSelectiveAnycall(1, "K", ""); }}) {
    KillLink();
    Advance(3000);
    Call("XYZ");
    ASSERT_TRUE(SendNext(3000));
    ASSERT_EQ(GetLinkState(), LS_IND_WAIT_RESPONSE);
    const int refused = Lines("* CALL IN PROGRESS");
    start();
    EXPECT_EQ(Lines("* CALL IN PROGRESS"), refused + 1);
    FeedFrame(FromXyz());
    const size_t before = g_tx_words.size();
    ASSERT_TRUE(SendNext(500));
    EXPECT_EQ(FirstTo(before), W(kPreambleTo, "XYZ"));
    EXPECT_EQ(GetLinkState(), LS_LINKED_IDLE);
  }
}

// An AMD for another station than the one of an AMD still waiting would
// be sent with it to that station's addresses: it is refused with its line.
TEST_F(CommandsInLink, AnAmdForOtherStationsWhileOneWaitsIsRefused) {
  LinkAsCaller();
  SetWordSync();
  PostLinkEvent(EV_RX_FRAME_BEGIN);
  ASSERT_EQ(CallAddressWhileLinked("XYZ", "ONE"), 1);
  EXPECT_EQ(CallAddressWhileLinked("QRS", "TWO"), 0);
  EXPECT_TRUE(front_.Printed("* CALL IN PROGRESS"));
  EXPECT_EQ(CallAddressWhileLinked("XYZ", "THREE"), 1);
}

// CLEAR, or the KORAL DISCONNECT, given during XYZ's in-link AMD exchange:
// once the exchange is over the termination goes to XYZ and the link ends
// in CLEARED; XYZ is never shown linked again after the clear.
TEST_F(CommandsInLink, AClearDuringThePeersExchangeEndsInCleared) {
  for (const bool koral : {false, true}) {
    for (const Moment at : {kWhileHeard, kBeforeTheResponse, kAwaitingTheAck}) {
      SCOPED_TRACE(std::string(koral ? "DISCONNECT " : "CLEAR ") + Name(at));
      KillLink();
      Advance(100);
      LinkAsCaller();
      const int linked = Lines("[LINKED  ][XYZ");
      const int cleared = Lines("[CLEARED ][XYZ");
      PeerExchange(at, [koral] { ClearXyz(koral); });
      const size_t before = g_tx_words.size();
      ASSERT_TRUE(SendNext(8000));
      EXPECT_EQ(FirstTo(before), W(kPreambleTo, "XYZ"));
      EXPECT_EQ(LastTxWord(), W(kPreambleTwas, "ABC"));
      EXPECT_EQ(GetLinkState(), LS_SCANNING_STOPPED);
      EXPECT_EQ(Lines("[CLEARED ][XYZ"), cleared + 1);
      EXPECT_EQ(Lines("[LINKED  ][XYZ"), linked);
    }
  }
}

// CLEAR right after this station's own in-link AMD (or a client's DISCONNECT
// after its AMD:), while the AMD is on the air or its answer is awaited, or
// together with it (as a script gives them): the AMD goes first, then the
// termination, and the link ends in CLEARED, with no FAILED for the message
// delivered.
TEST_F(CommandsInLink, AClearAfterOwnAmdGoesOutAfterIt) {
  enum When { kTogether, kOnTheAir, kAwaitingTheAnswer };
  for (const bool koral : {false, true}) {
    for (const When when : {kTogether, kOnTheAir, kAwaitingTheAnswer}) {
      SCOPED_TRACE(std::string(koral ? "DISCONNECT " : "CLEAR ") +
                   (when == kTogether ? "together" : when == kOnTheAir ? "on the air" : "awaiting the answer"));
      KillLink();
      Advance(100);
      LinkVia(koral);
      const int cleared = Lines("[CLEARED ][XYZ");
      const int failed = Lines("FAILED");
      auto clear = [koral] { ClearXyz(koral); };
      if (koral) {
        ASSERT_EQ(TextApiServer::OnCommand("AMD:HELLO"), "OK\n");
      } else {
        ASSERT_EQ(CallAddressWhileLinked("XYZ", "HELLO"), 1);
      }
      if (when == kTogether) clear();
      const size_t amd_at = g_tx_words.size();
      ASSERT_TRUE(AdvanceToTx(500));
      EXPECT_EQ(FirstTo(amd_at), W(kPreambleTo, "XYZ"));
      EXPECT_TRUE(Sent(AmdStart("HEL")));
      if (when == kOnTheAir) clear();
      CompleteTx();
      ASSERT_EQ(GetLinkState(), LS_IND_LINKED_WAIT_RESPONSE);
      if (when == kAwaitingTheAnswer) {
        Advance(500);
        clear();
        Advance(1000);
      }
      ASSERT_EQ(GetLinkState(), LS_IND_LINKED_WAIT_RESPONSE);  // the clear waits for the answer
      FeedFrame(FromXyz());  // XYZ's answer
      ASSERT_TRUE(SendNext(500));  // the acknowledgement
      const size_t clear_at = g_tx_words.size();
      ASSERT_TRUE(SendNext(3000));
      EXPECT_EQ(FirstTo(clear_at), W(kPreambleTo, "XYZ"));
      EXPECT_EQ(LastTxWord(), W(kPreambleTwas, "ABC"));
      EXPECT_EQ(GetLinkState(), LS_SCANNING_STOPPED);
      EXPECT_EQ(Lines("[CLEARED ][XYZ"), cleared + 1);
      Advance(3000);
      EXPECT_EQ(Lines("FAILED"), failed);
    }
  }
}

// CLEAR XYZ (or DISCONNECT) while this station's own call to XYZ is being
// placed: before it goes on the air the call is abandoned (nothing sent);
// once it is on the air the handshake ends and the link it made is cleared
// at once (abandoned, XYZ would take this station's next frame for the
// acknowledgement and hold a link alone). Never a LINKED left standing, a
// FAILED, or a frame to another address.
TEST_F(CommandsInLink, AClearDuringOwnCallAbandonsItOrClearsTheLink) {
  enum When { kWithTheCall, kListening, kCallOnTheAir, kAwaitingTheResponse, kAckOnTheAir };
  const char* const kNames[] = {"with the call", "listening", "call on the air", "awaiting the response",
                                "ack on the air"};
  for (const bool koral : {false, true}) {
    for (const When when : {kWithTheCall, kListening, kCallOnTheAir, kAwaitingTheResponse, kAckOnTheAir}) {
      SCOPED_TRACE(std::string(koral ? "CALLTI + DISCONNECT " : "CALL + CLEAR ") + kNames[when]);
      KillLink();
      Advance(100);
      g_tx_words.clear();
      const int abandoned = Lines("[CALL ABANDONED][XYZ");
      const int cleared = Lines("[CLEARED ][XYZ");
      const int failed = Lines("FAILED");
      auto clear = [koral] { ClearXyz(koral); };
      if (koral) {
        TextApiServer::OnCommand("CALLTI:XYZ");
      } else {
        Call("XYZ");
      }
      if (when == kWithTheCall) clear();
      Advance(100);
      if (when != kWithTheCall) {
        ASSERT_EQ(GetLinkState(), LS_LISTEN_FOR_ACTIVITY_BEFORE_CALL);
      }
      if (when == kListening) clear();
      const bool abandon = when <= kListening;
      if (!abandon) {
        ASSERT_TRUE(AdvanceToTx(3000));
        if (when == kCallOnTheAir) clear();
        CompleteTx();
        ASSERT_EQ(GetLinkState(), LS_IND_WAIT_RESPONSE);
        if (when == kAwaitingTheResponse) {
          clear();
          Advance(1500);
          ASSERT_EQ(GetLinkState(), LS_IND_WAIT_RESPONSE);
        }
        FeedFrame(FromXyz());
        ASSERT_TRUE(AdvanceToTx());
        if (when == kAckOnTheAir) clear();
        CompleteTx();
        ASSERT_TRUE(SendNext(3000));  // the termination
      }
      Advance(2000);
      if (abandon) {
        EXPECT_EQ(Lines("[CALL ABANDONED][XYZ"), abandoned + 1);
        EXPECT_TRUE(g_tx_words.empty());
      } else {
        EXPECT_EQ(Lines("[CLEARED ][XYZ"), cleared + 1);
        EXPECT_EQ(LastTxWord(), W(kPreambleTwas, "ABC"));
      }
      EXPECT_EQ(GetLinkState(), LS_SCANNING_STOPPED);
      EXPECT_EQ(Lines("FAILED"), failed);
      for (uint32_t w : TxWords()) {
        if ((w >> 21) == kPreambleTo) {
          EXPECT_EQ(w, W(kPreambleTo, "XYZ"));
        }
      }
    }
  }
}

// A clear with no link and no call says so, naming the station; a clear of
// a station not linked leaves the link with the one that is.
TEST_F(CommandsInLink, AClearOfAStationNotLinkedSaysSo) {
  ClearLinkWithAddress("XYZ", "");
  Advance(200);
  EXPECT_TRUE(front_.Printed("[NOT LINKED][XYZ            ]"));
  EXPECT_TRUE(g_tx_words.empty());
  LinkAsCaller();
  g_tx_words.clear();
  ClearLinkWithAddress("QRS", "");
  Advance(200);
  EXPECT_TRUE(front_.Printed("[NOT LINKED][QRS            ]"));
  EXPECT_TRUE(g_tx_words.empty());
  EXPECT_EQ(GetLinkState(), LS_LINKED_IDLE);
  EXPECT_TRUE(IsLinkedStation("XYZ"));
}

// A clear of a station not linked that waits for XYZ's exchange says NOT
// LINKED even when the link with XYZ ends first (XYZ's termination, or the
// TWA): the lines of that link's end name XYZ only.
TEST_F(CommandsInLink, AWaitingClearOfAStationNotLinkedSaysSoWhenTheLinkEnds) {
  for (const bool twa : {false, true}) {
    SCOPED_TRACE(twa ? "the TWA ends the link" : "XYZ's termination ends the link");
    KillLink();
    Advance(100);
    LinkAsCaller();
    const int not_linked = Lines("[NOT LINKED][QRS");
    const int cleared = Lines("[CLEARED ][XYZ");
    if (twa) {
      FeedFrame(FromXyz());  // XYZ's in-link call, answered
      ASSERT_EQ(GetLinkState(), LS_IND_LINKED_WAIT_COMPLETION_OF_RESPONSE);
      ClearLinkWithAddress("QRS", "");
      ASSERT_TRUE(SendNext(200));
      ASSERT_EQ(GetLinkState(), LS_IND_LINKED_WAIT_ACK);
      SetTwa(1);
      Advance(4000);
      SetTwa(0);
    } else {
      SetWordSync();  // XYZ's frame is heard
      PostLinkEvent(EV_RX_FRAME_BEGIN);
      ClearLinkWithAddress("QRS", "");
      Advance(200);
      ClearWordSync();
      FeedFrame(FromXyz(kPreambleTwas));
      Advance(500);
      EXPECT_EQ(Lines("[CLEARED ][XYZ"), cleared + 1);
    }
    EXPECT_EQ(GetLinkState(), LS_SCANNING_STOPPED);
    EXPECT_EQ(Lines("[NOT LINKED][QRS"), not_linked + 1);
    for (uint32_t w : TxWords()) EXPECT_NE(w, W(kPreambleTo, "QRS"));
  }
}

// The frame ending a KORAL client gives with its call is that call's: the
// next call from the console asks for an answer again, and links.
TEST_F(CommandsInLink, AClientsFrameEndingStaysWithItsCall) {
  EXPECT_EQ(TextApiServer::OnCommand("CALLTW:XYZ"), "OK\n");
  ASSERT_TRUE(SendNext(3000));
  EXPECT_EQ(LastTxWord(), W(kPreambleTwas, "ABC"));
  Advance(500);
  ASSERT_EQ(GetLinkState(), LS_SCANNING_STOPPED);
  Call("XYZ");
  ASSERT_TRUE(SendNext(3000));
  EXPECT_EQ(LastTxWord(), W(kPreambleTis, "ABC"));
  ASSERT_EQ(GetLinkState(), LS_IND_WAIT_RESPONSE);
  FeedFrame(FromXyz());
  ASSERT_TRUE(SendNext());
  EXPECT_EQ(GetLinkState(), LS_LINKED_IDLE);
  EXPECT_TRUE(front_.Printed("[LINKED  ][XYZ"));
}

// A client's CALLTW refused while a call is on the air leaves that call's
// ending alone: the call still waits for its answer.
TEST_F(CommandsInLink, ARefusedClientCallLeavesTheCallOnTheAirAlone) {
  Call("XYZ");
  ASSERT_TRUE(AdvanceToTx(3000));
  TextApiServer::OnCommand("CALLTW:QRS");
  EXPECT_TRUE(front_.Printed("* CALL IN PROGRESS"));
  CompleteTx();
  EXPECT_EQ(GetLinkState(), LS_IND_WAIT_RESPONSE);
}

// The AMD a client kept for its next call stays kept when that call is
// refused (a call under way): the client's next call carries it.
TEST_F(CommandsInLink, ARefusedClientCallKeepsTheClientsAmd) {
  for (const char* refused : {"CALLTI:QRS", "CALLTW:QRS"}) {
    SCOPED_TRACE(refused);
    KillLink();
    Advance(100);
    ASSERT_EQ(TextApiServer::OnCommand("AMD:KEPT TEXT"), "OK\n");
    Call("XYZ");
    ASSERT_TRUE(SendNext(3000));
    const int in_progress = Lines("* CALL IN PROGRESS");
    TextApiServer::OnCommand(refused);
    ASSERT_EQ(Lines("* CALL IN PROGRESS"), in_progress + 1);
    KillLink();
    Advance(100);
    g_tx_words.clear();
    ASSERT_EQ(TextApiServer::OnCommand("CALLTW:QRS"), "OK\n");  // its AMD goes in the call
    ASSERT_TRUE(AdvanceToTx(3000));
    EXPECT_EQ(FirstTo(0), W(kPreambleTo, "QRS"));
    EXPECT_TRUE(Sent(AmdStart("KEP")));
    CompleteTx();
  }
}

// A terminate whose frame its caller set up (the AQC in-link terminate)
// goes out as set up, after the exchange under way.
TEST_F(CommandsInLink, APreparedTerminateGoesOutAsSetUp) {
  LinkAsCaller();
  FeedFrame(FromXyz());
  ASSERT_EQ(GetLinkState(), LS_IND_LINKED_WAIT_COMPLETION_OF_RESPONSE);
  SendInlinkTerminate();
  SetReturnToScanAfterSend(0);  // an AQC link's flag; this one is 2G
  ASSERT_TRUE(SendNext(200));   // the response, to XYZ
  FeedFrame(FromXyz());
  ASSERT_EQ(GetLinkState(), LS_LINKED_IDLE);
  const size_t at = g_tx_words.size();
  ASSERT_TRUE(SendNext(3000));
  EXPECT_EQ(FirstTo(at), W(kPreambleTo, "?@?"));
  EXPECT_EQ(LastTxWord(), W(kPreambleTwas, "ABC"));
}

// KILL says what it ended: the linked stations, the call being made, or
// nobody.
TEST_F(CommandsInLink, KillPrintsALineNamingWhatItEnded) {
  KillLink();
  EXPECT_EQ(Lines("[KILLED  ][               ]"), 1);
  LinkAsCaller();
  KillLink();
  EXPECT_EQ(Lines("[KILLED  ][XYZ "), 1);
  Call("QRS");
  Advance(100);
  ASSERT_EQ(GetLinkState(), LS_LISTEN_FOR_ACTIVITY_BEFORE_CALL);
  KillLink();
  EXPECT_EQ(Lines("[KILLED  ][QRS "), 1);
  EXPECT_EQ(GetLinkState(), LS_SCANNING_STOPPED);
}

}  // namespace
