// Calls the station cannot place: each prints why and changes nothing.
#include <string>

#include "link_fixture.h"

namespace {

class BadInput : public LinkTest {
 protected:
  // Nothing of the call set-up moved: no initiate timer, no section queued,
  // the previous call address and the state kept.
  void ExpectNothingChanged(uint32_t state, const char* call_address) {
    for (EventId id : {EV_INITIATE_INDIVIDUAL_CALL, EV_INITIATE_NET_CALL, EV_INITIATE_GROUP_CALL,
                       EV_INITIATE_ANYCALL, EV_INITIATE_ALLCALL})
      EXPECT_FALSE(TimerService::IsRunning(id)) << id;
    EXPECT_FALSE(AnySectionQueued());
    EXPECT_STREQ(GetFirstCallAddress(), call_address);
    EXPECT_EQ(GetLinkState(), state);
  }
};

TEST_F(BadInput, CallsThatCannotBePlaced) {
  SetCallAddress("KEEP");
  const std::string long_text(91, 'A');
  struct Row {
    const char* address;
    std::string message;
    const char* line;
  } rows[] = {
      {"QQQ", "", "[FAILED  ] - UNKNOWN ADDRESS QQQ"},
      {"", "", "[FAILED  ] - UNKNOWN ADDRESS "},
      {"ABCDEFGHIJKLMNOPQ", "", "[FAILED  ] - UNKNOWN ADDRESS "},
      {"?@?", "", "[FAILED  ] - UNKNOWN ADDRESS ?@?"},
      {"XYZ", long_text, "[FAILED  ] - MESSAGE OVER 90 CHARACTERS"},
  };
  for (const Row& row : rows) {
    Call(row.address, row.message.c_str());
    EXPECT_TRUE(front_.Printed(row.line)) << row.line;
    ExpectNothingChanged(LS_SCANNING_STOPPED, "KEEP");
  }
}

TEST_F(BadInput, CallWhileAnotherCallIsUnderWayOrLinked) {
  Call("XYZ", "FIRST");
  ASSERT_TRUE(AdvanceToTx());
  ASSERT_EQ(GetLinkState(), LS_IND_WAIT_COMPLETION_OF_CALL);
  Call("XYZ", "SECOND");
  EXPECT_TRUE(front_.Printed("CALL IN PROGRESS"));
  EXPECT_FALSE(TimerService::IsRunning(EV_INITIATE_INDIVIDUAL_CALL));
  EXPECT_EQ(GetLinkState(), LS_IND_WAIT_COMPLETION_OF_CALL);
  // The acknowledgement still carries the first call's message only.
  CompleteTx();
  FeedFrame({W(kPreambleTo, "ABC"), W(kPreambleTo, "ABC"), W(kPreambleTis, "XYZ")});
  g_tx_words.clear();
  ASSERT_TRUE(AdvanceToTx());
  EXPECT_TRUE(Sent(MakeWord(kPreambleCmd, 'F', 'I', 'R')));
  EXPECT_FALSE(Sent(MakeWord(kPreambleCmd, 'S', 'E', 'C')));
  CompleteTx();
  ASSERT_EQ(GetLinkState(), LS_LINKED_IDLE);
  Call("XYZ");
  EXPECT_TRUE(front_.Printed("NOT WHILE CONNECTED"));
  EXPECT_FALSE(TimerService::IsRunning(EV_INITIATE_INDIVIDUAL_CALL));
}

TEST_F(BadInput, AListWithoutAddressFailsTheCall) {
  PlaceCall(nullptr, 0, "");
  EXPECT_TRUE(front_.Printed("[FAILED  ]"));
  EXPECT_EQ(GetLinkState(), LS_SCANNING_STOPPED);
}

TEST_F(BadInput, ClearWithNoLinkReportsTheLinkDown) {
  // A failed call leaves the queued-message machine clearing a link that
  // never came up; it must hear that the link is down.
  DrainEventQueue();
  ClearLinkWithAddress("XYZ", "");
  bool link_down = false;
  QueueForEach(EventQueue(), [&](void* p) { link_down |= static_cast<EventRecord*>(p)->type == kEventLinkDown; });
  EXPECT_TRUE(link_down);
  Advance(100);
  EXPECT_EQ(GetLinkState(), LS_SCANNING_STOPPED);
}

}  // namespace
