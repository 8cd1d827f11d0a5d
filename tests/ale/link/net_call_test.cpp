// Calls to several stations: the slotted response of a net member, the
// caller collecting responses and acknowledging the responders, allcalls;
// and a net of all twenty slots from both sides.
#include <cstdio>
#include <string>
#include <vector>

#include "link_fixture.h"

namespace {

class NetCall : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    AddOtherAddress("DEF", 0, 2048, 1045);
    // NET1: XYZ in slot 0, this station in slot 1. NET2: this station first.
    const char* net1[] = {"NET1", "XYZ", "ABC"};
    ASSERT_EQ(DefineNet(net1, 3), 1);
    const char* net2[] = {"NET2", "ABC", "XYZ", "DEF"};
    ASSERT_EQ(DefineNet(net2, 4), 1);
  }
  static void FeedNetCall(const char* ending_preamble_caller = "XYZ", uint32_t ending = kPreambleTis) {
    FeedFrame({W(kPreambleTo, "NET"), W(kPreambleData, "1@@"), W(kPreambleTo, "NET"), W(kPreambleData, "1@@"),
               W(ending, ending_preamble_caller)});
  }
};

TEST_F(NetCall, MemberRespondsInItsSlot) {
  SetPttDelay(100);
  FeedNetCall();
  ASSERT_EQ(GetLinkState(), LS_NET_WAIT_COMPLETION_OF_RESPONSE);
  // Slot 1 after a one-word caller: (14 + 14 - 3) Tw, the keying PTT-delay
  // earlier, the frame itself on the slot.
  const int slot_ms = int(25 * kTw);
  ASSERT_EQ(SwtPeriod(), slot_ms - 100);
  Advance(slot_ms - 40);
  EXPECT_TRUE(g_tx_words.empty());
  ASSERT_TRUE(AdvanceToTx(100));
  EXPECT_EQ(LastTxWord(), W(kPreambleTis, "ABC"));
  CompleteTx();
  ASSERT_EQ(GetLinkState(), LS_NET_WAIT_ACK);
  // The caller's acknowledgement links.
  FeedFrame({W(kPreambleTo, "ABC"), W(kPreambleTo, "ABC"), W(kPreambleTis, "XYZ")});
  EXPECT_EQ(GetLinkState(), LS_LINKED_IDLE);
  EXPECT_TRUE(front_.Printed("[LINKED  ][XYZ            ]"));
}

TEST_F(NetCall, TwanEndingBeforeTheResponseReturnsToScanning) {
  FeedNetCall();
  ASSERT_EQ(GetLinkState(), LS_NET_WAIT_COMPLETION_OF_RESPONSE);
  TimerService::Stop(EV_SWT_TIMER);  // never our turn
  Advance(GetTwanPeriod() + 20);
  EXPECT_EQ(GetLinkState(), LS_SCANNING);
}

TEST_F(NetCall, CallerCollectsTheRespondersAndAcknowledgesExactlyThem) {
  PlaceCallToAddress("NET2", "");
  ASSERT_TRUE(AdvanceToTx());
  EXPECT_EQ(GetLinkState(), LS_NET_WAIT_COMPLETION_OF_CALL);
  EXPECT_TRUE(Sent(W(kPreambleTo, "NET")));
  CompleteTx();
  ASSERT_EQ(GetLinkState(), LS_NET_WAIT_RESPONSE);
  ASSERT_TRUE(TimerService::IsRunning(EV_TWRN_TIMER));
  // Only XYZ answers in the window.
  FeedFrame({W(kPreambleTo, "ABC"), W(kPreambleTo, "ABC"), W(kPreambleTis, "XYZ")});
  EXPECT_TRUE(front_.Printed("[LINKED  ][XYZ            ]"));
  EXPECT_EQ(GetLinkState(), LS_NET_WAIT_RESPONSE);
  g_tx_words.clear();
  ASSERT_TRUE(AdvanceTo(LS_NET_WAIT_COMPLETION_OF_ACK, GetTwrnPeriod() + 100));
  ASSERT_TRUE(AdvanceToTx());
  EXPECT_TRUE(Sent(W(kPreambleTo, "XYZ")));
  EXPECT_FALSE(Sent(W(kPreambleTo, "DEF")));
  CompleteTx();
  EXPECT_EQ(GetLinkState(), LS_LINKED_IDLE);
  EXPECT_EQ(CountLinkedStations(), 1);
}

// A net or group call carrying an AMD links from idle: the AMD went out in
// the acknowledgement, and its AMD SENT line names the station it went to
// then, not at the link's next exchange.
TEST_F(NetCall, AnAmdInANetOrGroupCallIsReportedSentWithTheAcknowledgement) {
  for (const bool group : {false, true}) {
    SCOPED_TRACE(group ? "group" : "net");
    KillLink();
    Advance(100);
    const int sent_before = front_.CountContaining("[AMD SENT][XYZ            ]");
    if (group) {
      char xyz[] = "XYZ", def[] = "DEF";
      char* list[] = {xyz, def};
      PlaceCall(list, 2, "HELLO");
    } else {
      PlaceCallToAddress("NET2", "HELLO");
    }
    ASSERT_TRUE(AdvanceToTx());
    CompleteTx();
    ASSERT_EQ(GetLinkState(), LS_NET_WAIT_RESPONSE);
    FeedFrame({W(kPreambleTo, "ABC"), W(kPreambleTo, "ABC"), W(kPreambleTis, "XYZ")});
    ASSERT_TRUE(AdvanceTo(LS_NET_WAIT_COMPLETION_OF_ACK, GetTwrnPeriod() + 100));
    ASSERT_TRUE(AdvanceToTx());
    EXPECT_EQ(front_.CountContaining("[AMD SENT]"), sent_before);  // not before it is on the air
    CompleteTx();
    ASSERT_EQ(GetLinkState(), LS_LINKED_IDLE);
    EXPECT_EQ(front_.CountContaining("[AMD SENT][XYZ            ]"), sent_before + 1);
  }
}

// The keying restarts the link's inactivity time (TWA), but a net call's
// handshake is no link yet: a response window longer than the TWA (a large
// net) is waited out, and the TWA applies once the link is up.
TEST_F(NetCall, InactivityTimeDoesNotEndTheHandshakeOfANetCall) {
  SetTwa(1);
  PlaceCallToAddress("NET2", "");
  ASSERT_TRUE(AdvanceToTx());
  StartTwaTimer();  // as the transmitter's keying does
  CompleteTx();
  ASSERT_EQ(GetLinkState(), LS_NET_WAIT_RESPONSE);
  ASSERT_GT(GetTwrnPeriod(), 1200);
  Advance(1200);
  EXPECT_EQ(GetLinkState(), LS_NET_WAIT_RESPONSE);
  FeedFrame({W(kPreambleTo, "ABC"), W(kPreambleTo, "ABC"), W(kPreambleTis, "XYZ")});
  ASSERT_TRUE(AdvanceTo(LS_NET_WAIT_COMPLETION_OF_ACK, GetTwrnPeriod() + 100));
  ASSERT_TRUE(AdvanceToTx());
  StartTwaTimer();
  CompleteTx();
  ASSERT_EQ(GetLinkState(), LS_LINKED_IDLE);
  EXPECT_FALSE(front_.Printed("[TIME OUT]"));
  Advance(1100);
  EXPECT_TRUE(front_.Printed("[TIME OUT]"));
}

TEST_F(NetCall, AResponseStillArrivingWhenTheWindowEndsIsWaitedFor) {
  PlaceCallToAddress("NET2", "");
  ASSERT_TRUE(AdvanceToTx());
  CompleteTx();
  ASSERT_EQ(GetLinkState(), LS_NET_WAIT_RESPONSE);
  // The window the members count with: no LQA in their responses (the call
  // did not ask for it), whatever this station's LQA option.
  const int twrn = GetTwrnPeriod();
  EXPECT_EQ(twrn, int(4 * 14 * kTw));
  FeedFrame({W(kPreambleTo, "ABC"), W(kPreambleTo, "ABC"), W(kPreambleTis, "XYZ")});
  // DEF's response has begun when TWRN runs out.
  HandleRxFrameEvent(EV_RX_FRAME_BEGIN);
  SetWordSync();
  Advance(twrn);
  EXPECT_EQ(GetLinkState(), LS_NET_WAIT_RESPONSE);
  ClearWordSync();
  for (uint32_t w : {W(kPreambleTo, "ABC"), W(kPreambleTo, "ABC"), W(kPreambleTis, "DEF")}) Feed(w);
  Feed(0, 1);
  EXPECT_EQ(GetLinkState(), LS_NET_WAIT_COMPLETION_OF_ACK);
  EXPECT_EQ(CountLinkedStations(), 2);
}

TEST_F(NetCall, NoResponderFailsTheNetCall) {
  PlaceCallToAddress("NET2", "");
  ASSERT_TRUE(AdvanceToTx());
  CompleteTx();
  Advance(GetTwrnPeriod() + 20);
  EXPECT_EQ(GetLinkState(), LS_SCANNING_STOPPED);
  EXPECT_TRUE(front_.Printed("[FAILED  ]"));
}

TEST_F(NetCall, AllcallLinksWithoutResponses) {
  PlaceCallToAddress("@A", "");
  ASSERT_TRUE(AdvanceToTx());
  EXPECT_EQ(GetLinkState(), LS_NET_WAIT_COMPLETION_OF_CALL);
  EXPECT_TRUE(Sent(W(kPreambleTo, "@?@")));
  CompleteTx();
  EXPECT_EQ(GetLinkState(), LS_LINKED_IDLE);
  EXPECT_TRUE(front_.Printed("[LINKED  ][@?@            ]"));
}

// A net of twenty slots, the largest a net record holds: N00 calls, this
// station (ABC) takes slot own_slot and N01.. the others.
class LargeNet : public LinkTest {
 protected:
  void DefineBigNet(int own_slot) {
    std::vector<std::string> names = {"BIGNET"};
    int other = 0;
    for (int slot = 0; slot < kNetMembers; ++slot) {
      if (slot == own_slot) {
        names.push_back("ABC");
        continue;
      }
      char name[16];
      std::snprintf(name, sizeof name, "N%02d", other++);
      AddOtherAddress(name, 0, 2048, 1045);
      names.push_back(name);
    }
    std::vector<const char*> list;
    for (const std::string& n : names) list.push_back(n.c_str());
    ASSERT_EQ(DefineNet(list.data(), static_cast<int>(list.size())), 1);
    members_ = std::vector<std::string>(names.begin() + 1, names.end());
  }
  // The acknowledgement of every responder (all members but the caller N00):
  // the list twice, one-word addresses alternating TO and REP, then TIS.
  std::vector<uint32_t> AcknowledgementOfAll() const {
    std::vector<uint32_t> words;
    for (int pass = 0; pass < 2; ++pass)
      for (const std::string& m : members_) {
        if (m == "N00") continue;
        words.push_back(W(words.size() % 2 == 0 ? kPreambleTo : kPreambleRep, m.c_str()));
      }
    words.push_back(W(kPreambleTis, "N00"));
    return words;
  }
  std::vector<std::string> members_;
};

struct MemberCase {
  int own_slot;
  int words_missed;  // at the start of the acknowledgement (receiver not yet in sync)
};

class LargeNetMember : public LargeNet, public ::testing::WithParamInterface<MemberCase> {};

// Every member links when the caller acknowledges all nineteen responders,
// wherever its slot, and when it missed the acknowledgement's first words:
// its address comes again in the second pass.
TEST_P(LargeNetMember, LinksOnTheAcknowledgementOfAllResponders) {
  const MemberCase c = GetParam();
  DefineBigNet(c.own_slot);
  FeedFrame({W(kPreambleTo, "BIG"), W(kPreambleData, "NET"), W(kPreambleTo, "BIG"), W(kPreambleData, "NET"),
             W(kPreambleTis, "N00")});
  ASSERT_EQ(GetLinkState(), LS_NET_WAIT_COMPLETION_OF_RESPONSE);
  ASSERT_TRUE(AdvanceToTx(40000));
  EXPECT_EQ(LastTxWord(), W(kPreambleTis, "ABC"));
  CompleteTx();
  ASSERT_EQ(GetLinkState(), LS_NET_WAIT_ACK);
  const std::vector<uint32_t> ack = AcknowledgementOfAll();
  FeedFrame(std::vector<uint32_t>(ack.begin() + c.words_missed, ack.end()));
  EXPECT_EQ(GetLinkState(), LS_LINKED_IDLE);
  EXPECT_TRUE(front_.Printed("[LINKED  ][N00            ]"));
}

INSTANTIATE_TEST_SUITE_P(Slots, LargeNetMember,
                         ::testing::Values(MemberCase{1, 0}, MemberCase{7, 0}, MemberCase{12, 0},
                                           MemberCase{19, 0}, MemberCase{1, 2}, MemberCase{2, 2},
                                           MemberCase{5, 4}),
                         [](const auto& info) {
                           return "slot" + std::to_string(info.param.own_slot) + "_missed" +
                                  std::to_string(info.param.words_missed);
                         });

// The caller of a twenty-slot net acknowledges all nineteen responders.
TEST_F(LargeNet, CallerAcknowledgesAllNineteenResponders) {
  DefineBigNet(0);
  PlaceCallToAddress("BIGNET", "");
  ASSERT_TRUE(AdvanceToTx());
  CompleteTx();
  ASSERT_EQ(GetLinkState(), LS_NET_WAIT_RESPONSE);
  for (const std::string& m : members_) {
    if (m == "ABC") continue;
    FeedFrame({W(kPreambleTo, "ABC"), W(kPreambleTo, "ABC"), W(kPreambleTis, m.c_str())});
  }
  EXPECT_EQ(CountLinkedStations(), 19);
  g_tx_words.clear();
  ASSERT_TRUE(AdvanceTo(LS_NET_WAIT_COMPLETION_OF_ACK, GetTwrnPeriod() + 100));
  ASSERT_TRUE(AdvanceToTx());
  for (const std::string& m : members_) {
    if (m == "ABC") continue;
    EXPECT_TRUE(Sent(W(kPreambleTo, m.c_str())) || Sent(W(kPreambleRep, m.c_str()))) << m;
  }
  EXPECT_EQ(LastTxWord(), W(kPreambleTis, "ABC"));
  CompleteTx();
  EXPECT_EQ(GetLinkState(), LS_LINKED_IDLE);
  EXPECT_EQ(CountLinkedStations(), 19);
}

}  // namespace
