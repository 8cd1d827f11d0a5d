// KORAL commands that act on the link, run against the link controller of a
// station of its own (own address ABC, the station XYZ) with time driven by
// hand.
#include "ale/link/link_fixture.h"
#include "core/api/text_api_server.h"

namespace {

class KoralLink : public LinkTest {};

// DISCONNECT sends the termination to the station linked, whichever side
// called, so the other side leaves the link at once; one addressed to "@?@"
// left it linked until its time-out.
TEST_F(KoralLink, DisconnectClearsTheLinkWithTheLinkedStation) {
  for (const bool caller : {true, false}) {
    SCOPED_TRACE(caller ? "this station called" : "XYZ called");
    if (caller) LinkAsCaller();
    else LinkAsCallee();
    ASSERT_TRUE(IsLinkedStation("XYZ"));
    g_tx_words.clear();
    EXPECT_EQ(TextApiServer::OnCommand("DISCONNECT"), "OK\n");
    Advance(100);
    ASSERT_EQ(GetLinkState(), LS_LINKED_BRINGING_DOWN_LINK);
    ASSERT_TRUE(AdvanceToTx());
    EXPECT_TRUE(Sent(W(kPreambleTo, "XYZ")));
    EXPECT_FALSE(Sent(W(kPreambleTo, "@?@")));
    EXPECT_EQ(LastTxWord(), W(kPreambleTwas, "ABC"));
    CompleteTx();
    EXPECT_EQ(GetLinkState(), LS_SCANNING_STOPPED);
    EXPECT_TRUE(front_.Printed("[CLEARED ][XYZ "));
    EXPECT_EQ(CountLinkedStations(), 0);
  }
}

// "AMD:" inside the link while the other side's in-link call is being
// answered ("Linked TWX"): the AMD goes out as soon as the exchange is over,
// to the station of CALLTI:, instead of waiting for a later AMD or the link's
// end.
TEST_F(KoralLink, AmdGivenDuringAnExchangeGoesOutAfterIt) {
  GetConfig()->linked_twx = 1;
  EXPECT_EQ(TextApiServer::OnCommand("CALLTI:XYZ"), "OK\n");
  ASSERT_TRUE(AdvanceToTx());
  CompleteTx();
  FeedFrame({W(kPreambleTo, "ABC"), W(kPreambleTo, "ABC"), W(kPreambleTis, "XYZ")});
  ASSERT_TRUE(AdvanceToTx());
  CompleteTx();
  ASSERT_EQ(GetLinkState(), LS_LINKED_IDLE);
  FeedFrame({W(kPreambleTo, "ABC"), W(kPreambleTo, "ABC"), W(kPreambleTis, "XYZ")});
  ASSERT_EQ(GetLinkState(), LS_IND_LINKED_WAIT_COMPLETION_OF_RESPONSE);
  EXPECT_EQ(TextApiServer::OnCommand("AMD:PONG"), "OK\n");
  ASSERT_TRUE(AdvanceToTx(200));
  CompleteTx();
  ASSERT_EQ(GetLinkState(), LS_IND_LINKED_WAIT_ACK);
  FeedFrame({W(kPreambleTo, "ABC"), W(kPreambleTo, "ABC"), W(kPreambleTis, "XYZ")});
  ASSERT_EQ(GetLinkState(), LS_LINKED_IDLE);
  g_tx_words.clear();
  ASSERT_TRUE(AdvanceToTx(2000));
  EXPECT_TRUE(Sent(W(kPreambleTo, "XYZ")));
  EXPECT_TRUE(Sent(MakeWord(kPreambleCmd, 'P', 'O', 'N')));
  CompleteTx();
}

}  // namespace
