// The AQC-ALE receiver with the link controller behind it. The frames fed
// in are made by the station's own AQC builders, as a peer XYZ would send
// them to this station ABC, and go through the word router as received
// records; what the station does (events, answers, link state, stored
// channels) is checked.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "ale/aqc_receiver.h"
#include "ale/aqc_requests.h"
#include "ale/aqc_words.h"
#include "ale/link/link_fixture.h"
#include "core/display/display.h"

namespace {

// Words as the peer's builders send them (kind bits dropped).
std::vector<uint32_t> PeerWords(const std::function<void()>& send) {
  g_tx_words.clear();
  send();
  std::vector<uint32_t> out;
  for (uint32_t w : g_tx_words) out.push_back(w & 0xFFFFFF);
  g_tx_words.clear();
  FlushTxSymbolQueue();
  return out;
}

std::vector<uint32_t> Words(const uint32_t* w, int n) {
  std::vector<uint32_t> out;
  for (int i = 0; i < n; ++i) out.push_back(w[i] & 0xFFFFFF);
  return out;
}

// An AMD message with its CRC word, as an AQC frame carries it.
std::vector<uint32_t> AmdMessage(const char* text) {
  SetFrameMode(1);
  CrcReset();
  uint32_t out[64];
  return Words(out, PutAmdText(text, out));
}

std::vector<uint32_t> FrequencyMessage(uint32_t channel, uint32_t rx_hz, uint32_t tx_hz) {
  uint32_t w[3], out[8];
  PackAqcFrequencyWords(channel, AqcFrequencyModeField(1, 1), rx_hz, tx_hz, w);
  CrcReset();
  int n = PutPreparedWords(w, 3, out);
  n += PutCrcWord(out + n);
  return Words(out, n);
}

std::vector<uint32_t> SlotMessage(uint32_t slot, uint32_t width) {
  const uint32_t w = PackAqcSlotWord(slot, width);
  uint32_t out[4];
  CrcReset();
  int n = PutPreparedWords(&w, 1, out);
  n += PutCrcWord(out + n);
  return Words(out, n);
}

// An in-link frame from XYZ, or the sender given (to ABC; to nobody for an
// empty address).
std::vector<uint32_t> InlinkFrame(int type, bool inlink, bool ack_this,
                                  const std::vector<std::vector<uint32_t>>& messages, const char* to = "ABC",
                                  int announced = -1, const char* from = "XYZ") {
  SetAqcMessageType(type);
  SetAqcInlinkFlag(inlink ? 1 : 0);
  SetAqcAckThisFlag(ack_this ? 1 : 0);
  SetAqcCommandCount(announced >= 0 ? announced : static_cast<int>(messages.size()));
  std::vector<uint32_t> frame = PeerWords([&] {
    const char* list[1] = {to};
    SendAqcInlinkList(list, to[0] ? 1 : 0, from);
  });
  for (const auto& m : messages) frame.insert(frame.end(), m.begin(), m.end());
  return frame;
}

std::vector<uint32_t> CallFrame(const char* called) {
  return PeerWords([&] { SendAqcCall(called, "XYZ", CountChannelsInCurrentGroup()); });
}

class AqcReceiverTest : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    SetAqcEnabled(1);
    ResetAqcReceiver();
    TakeConsoleText();
  }
  void TearDown() override {
    SetAqcReceiveMode(0);
    SetAqcEnabled(0);
    ResetAqcReceiver();
    LinkTest::TearDown();
  }

  static RxWordRecord Record(uint32_t word, int bad = 0, int mark = 0) {
    RxWordRecord r{};
    r.word = word & 0xFFFFFF;
    r.bad = bad;
    r.mark = mark;
    r.quality = 10.0;
    r.disagreements = 2;
    return r;
  }
  // A frame as the word acquisition hands it on: the frame begin, its words
  // (bad ones where asked), then nothing more.
  static void FeedAqc(const std::vector<uint32_t>& words, const std::vector<int>& bad = {}) {
    SetAqcReceiveMode(1);
    HandleRxFrameEvent(EV_AQC_FRAME_BEGIN);
    for (size_t i = 0; i < words.size(); ++i) {
      const bool is_bad = std::find(bad.begin(), bad.end(), int(i)) != bad.end();
      RxWordRecord r = Record(words[i], is_bad ? 1 : 0, i == 0 ? kRxMarkFrameStart : 0);
      OnAleWord(&r);
    }
    Dispatch();
  }
  static void SyncLost() {
    RxWordRecord r = Record(0, 1, kRxMarkSyncLost);
    OnAleWord(&r);
    Dispatch();
  }
  static std::vector<EventId> AqcEventsPosted() {
    std::vector<EventId> out;
    for (auto& e : g_rx_events)
      if (e.second == 0 && e.first >= EV_AQC_FRAME_END && e.first <= EV_AQC_TWS_SOUND_PROBE) out.push_back(e.first);
    return out;
  }
  // The DE of the PT2 word after the last INK word sent: the message type.
  static int SentMessageType() {
    int type = -1;
    for (size_t i = 0; i + 1 < g_tx_words.size(); ++i)
      if (AlePreamble(g_tx_words[i] & 0xFFFFFF) == 1) type = int(g_tx_words[i + 1] & 7);
    return type;
  }

  // XYZ calls ABC in AQC-ALE and the handshake completes: LINKED IDLE.
  void LinkAqc() {
    FeedAqc(CallFrame("ABC"));
    ASSERT_EQ(GetLinkState(), LS_IND_WAIT_COMPLETION_OF_RESPONSE);
    ASSERT_TRUE(AdvanceToTx());
    CompleteTx();
    ASSERT_EQ(GetLinkState(), LS_IND_WAIT_ACK);
    FeedAqc(PeerWords([] { SendAqcTisOnly("XYZ"); }));
    ASSERT_EQ(GetLinkState(), LS_LINKED_IDLE);
    ASSERT_TRUE(IsLinkedStation("XYZ"));
    g_rx_events.clear();
    g_tx_words.clear();
  }
};

TEST_F(AqcReceiverTest, FramesHeardWhileScanningRaiseTheirEvent) {
  struct Case {
    const char* name;
    std::function<std::vector<uint32_t>()> frame;
    std::vector<EventId> events;
    const char* from;
  };
  const std::vector<Case> cases = {
      {"call to this station", [] { return CallFrame("ABC"); }, {EV_AQC_CALL_PROBE, EV_AQC_FRAME_END}, "XYZ"},
      {"call to another station", [] { return CallFrame("QRS"); }, {EV_AQC_FRAME_END}, ""},
      {"allcall", [] { return CallFrame("@?@"); }, {EV_AQC_ALLCALL_PROBE, EV_AQC_FRAME_END}, "XYZ"},
      {"selective allcall on the last character", [] { return CallFrame("@C@"); },
       {EV_AQC_ALLCALL_PROBE, EV_AQC_FRAME_END}, "XYZ"},
      // Complete at its second pair, of four.
      {"TWS sounding", [] { return PeerWords([] { SendAqcTwsSounding("XYZ"); }); },
       {EV_AQC_TWS_SOUND_PROBE, EV_AQC_FRAME_END}, "XYZ"},
      {"in-link frame while scanning", [] { return InlinkFrame(2, true, false, {}); },
       {EV_AQC_NOT_FOR_ME, EV_AQC_FRAME_END}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint32_t> frame = c.frame();
    linksm::ResetLinkControllerForTest();
    StartLinkController();
    Dispatch();
    ResetAqcReceiver();
    g_rx_events.clear();
    FeedAqc(frame);
    std::vector<EventId> events = AqcEventsPosted();
    if (events.size() > c.events.size()) events.resize(c.events.size());  // the sounding's later pairs
    EXPECT_EQ(events, c.events);
    if (c.from[0]) {
      const bool sounding = c.events[0] == EV_AQC_TWS_SOUND_PROBE;
      EXPECT_STREQ(sounding ? GetAqcSoundRecord().from : GetAqcCallRecord().from, c.from);
    }
    TimerService::ClearAll();
    DrainEventQueue();
  }
}

TEST_F(AqcReceiverTest, FourBadWordsEndAFrameThreeDoNot) {
  // The call's TO pairs, then bad words, then its TIS pair.
  const std::vector<uint32_t> call = CallFrame("ABC");
  const size_t tis = call.size() - 2;
  for (int bad : {3, 4}) {
    SCOPED_TRACE(bad);
    ResetAqcReceiver();
    g_rx_events.clear();
    std::vector<uint32_t> words(call.begin(), call.begin() + tis);
    std::vector<int> bad_at;
    for (int i = 0; i < bad; ++i) {
      bad_at.push_back(int(words.size()));
      words.push_back(0);
    }
    words.insert(words.end(), call.begin() + tis, call.end());
    FeedAqc(words, bad_at);
    const std::vector<EventId> events = AqcEventsPosted();
    ASSERT_FALSE(events.empty());
    // Three: still one call. Four: the call part ended as nothing, and the
    // lone TIS pair that follows is no call either.
    EXPECT_EQ(events[0], bad == 3 ? EV_AQC_CALL_PROBE : EV_AQC_FRAME_END);
    linksm::ResetLinkControllerForTest();
    StartLinkController();
    Dispatch();
    TimerService::ClearAll();
  }
}

TEST_F(AqcReceiverTest, AqcIndividualCallLinksAndAnInlinkAmdIsStored) {
  LinkAqc();
  EXPECT_NE(TakeConsoleText().find("AQC"), std::string::npos);
  FeedAqc(InlinkFrame(1, true, false, {AmdMessage("MEET AT 1200")}));
  SyncLost();
  Advance(3000);
  EXPECT_EQ(GetLinkState(), LS_LINKED_IDLE);
  const AqcInlinkRecord& r = GetAqcInlinkRecord();
  EXPECT_STREQ(r.from, "XYZ");
  EXPECT_EQ(r.crc_result, 1);
  EXPECT_EQ(r.message_type, 1);
  const AmdRecord& stored = GetAmdStore()[(GetAmdRingIndex() + kAmdSlots - 1) % kAmdSlots];
  EXPECT_STREQ(stored.text, "MEET AT 1200");
  EXPECT_STREQ(stored.sender, "XYZ");
}

TEST_F(AqcReceiverTest, AGarbledCommandAfterATextStoresItOnce) {
  LinkAqc();
  std::vector<uint32_t> amd = AmdMessage("MEET AT 1200");
  const uint32_t garbled = (6u << 21) | (5u << 14);  // a CMD word that starts nothing
  amd.insert(amd.end() - 1, {garbled, garbled});
  const int before = GetAmdRingIndex();
  FeedAqc(InlinkFrame(1, true, false, {amd}));
  SyncLost();
  EXPECT_EQ((GetAmdRingIndex() - before + kAmdSlots) % kAmdSlots, 1);
}

TEST_F(AqcReceiverTest, TheReplyCarriesAckOrNakOfTheMessageCrc) {
  for (bool corrupt : {false, true}) {
    SCOPED_TRACE(corrupt ? "bad CRC" : "good CRC");
    LinkAqc();
    std::vector<uint32_t> amd = AmdMessage("QSL");
    if (corrupt) amd.back() ^= 1;
    FeedAqc(InlinkFrame(6, true, true, {amd}));
    ASSERT_EQ(GetAqcInlinkRecord().ack_this, 1);
    ASSERT_TRUE(AdvanceToTx());
    EXPECT_EQ(SentMessageType(), corrupt ? 3 : 2);
    CompleteTx();
    KillLink();
    Dispatch();
    TimerService::ClearAll();
    ResetAqcReceiver();
  }
}

TEST_F(AqcReceiverTest, ControlMessagesActOnlyWhenEveryMessageCheckedGood) {
  const auto frequency = [] { return FrequencyMessage(5, 7100000, 7100050); };
  struct Case {
    const char* name;
    std::function<std::vector<std::vector<uint32_t>>()> messages;
    bool applied;
  };
  const std::vector<Case> cases = {
      {"both good", [&] { return std::vector<std::vector<uint32_t>>{frequency(), SlotMessage(3, 40)}; }, true},
      {"first CRC bad",
       [&] {
         auto f = frequency();
         f.back() ^= 4;
         return std::vector<std::vector<uint32_t>>{f, SlotMessage(3, 40)};
       },
       false},
      {"second CRC bad",
       [&] {
         auto s = SlotMessage(3, 40);
         s.back() ^= 4;
         return std::vector<std::vector<uint32_t>>{frequency(), s};
       },
       false},
      {"second message missing", [&] { return std::vector<std::vector<uint32_t>>{frequency()}; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LinkAqc();
    GetChannelRecord(5)->used = 0;
    ResetSlotWidths();
    const uint32_t width_before = GetSlotWidthEntry(3);
    auto messages = c.messages();
    FeedAqc(InlinkFrame(6, true, false, messages, "ABC", 2));
    if (messages.size() == 1) SyncLost();
    const ChannelRecord* ch = GetChannelRecord(5);
    EXPECT_EQ(ch->used == 1 && ch->rx_frequency == 7100000, c.applied);
    EXPECT_EQ(GetSlotWidthEntry(3) == 40, c.applied) << width_before;
    if (c.applied) {
      EXPECT_EQ(ch->tx_frequency, 7100000u);  // cut to 100 Hz
    }
    KillLink();
    Dispatch();
    TimerService::ClearAll();
    ResetAqcReceiver();
  }
}

TEST_F(AqcReceiverTest, ATerminateLeavesNoHalfLinkedState) {
  // From LINKED IDLE and from the in-link exchanges that answer an AQC
  // in-link frame: back to scanning with the link-down actions run.
  for (uint32_t state : {uint32_t(LS_LINKED_IDLE), uint32_t(LS_IND_LINKED_WAIT_ACK),
                         uint32_t(LS_IND_LINKED_WAIT_RESPONSE), uint32_t(LS_NET_LINKED_WAIT_ACK),
                         uint32_t(LS_NET_LINKED_WAIT_RESPONSE)}) {
    for (bool directed : {true, false}) {
      SCOPED_TRACE(std::to_string(state) + (directed ? " directed" : " in-link"));
      LinkAqc();
      AddLinkedStation("QRS");  // another station stays linked: the terminate still ends the link
      linksm::SetState(static_cast<LinkState>(state));
      g_hooks.clear();
      // Directed: type 4 to this station; in-link: "?@?" leaving the link.
      FeedAqc(directed ? InlinkFrame(4, true, false, {}) : InlinkFrame(4, false, false, {}, ""));
      EXPECT_LE(GetLinkState(), 4u);
      EXPECT_EQ(CountLinkedStations(), 0);
      EXPECT_EQ(g_hooks, std::vector<int>{0});
      Advance(100);
      EXPECT_LE(GetLinkState(), 4u);  // no leftover exchange keys the radio
      TimerService::ClearAll();
      ResetAqcReceiver();
    }
  }
}

TEST_F(AqcReceiverTest, AnotherPairsFramesEndNothingHere) {
  // Linked with XYZ; QRS, linked with someone else, terminates its link,
  // leaves its link ("?@?") and asks for an acknowledgement: none of it is
  // ours to clear or answer.
  struct Case {
    const char* name;
    int type;
    bool inlink;
    bool ack_this;
    const char* to;
  };
  for (const Case& c : {Case{"terminate", 4, true, false, "ABC"}, Case{"leaving", 4, false, false, ""},
                        Case{"ack asked", 6, true, true, "ABC"}}) {
    SCOPED_TRACE(c.name);
    LinkAqc();
    TakeConsoleText();
    FeedAqc(InlinkFrame(c.type, c.inlink, c.ack_this, {}, c.to, -1, "QRS"));
    Advance(3000);
    EXPECT_EQ(GetLinkState(), LS_LINKED_IDLE);
    EXPECT_TRUE(IsLinkedStation("XYZ"));
    EXPECT_EQ(TakeConsoleText().find("CLEARED"), std::string::npos);
    EXPECT_TRUE(g_tx_words.empty()) << "another pair's frame was answered";
    // The linked station's own terminate still ends the link.
    FeedAqc(InlinkFrame(4, true, false, {}));
    EXPECT_LE(GetLinkState(), 4u);
    EXPECT_NE(TakeConsoleText().find("CLEARED"), std::string::npos);
    TimerService::ClearAll();
    ResetAqcReceiver();
  }
}

TEST_F(AqcReceiverTest, BoundsHoldOnOverlongAndMisorderedMessages) {
  LinkAqc();
  std::vector<uint32_t> data_first = InlinkFrame(6, true, false, {}, "ABC", 7);
  const uint32_t data = 0x012345, rep = (7u << 21) | 0x0ABCDE;
  // Message words before any command, then more commands than the store
  // holds, one of them with more words than an entry holds.
  for (int i = 0; i < 5; ++i) data_first.push_back(data);
  for (int c = 0; c < 14; ++c) {
    data_first.push_back((6u << 21) | (1u << 16) | 0x0500);
    for (int i = 0; i < (c == 2 ? 200 : 2); ++i) data_first.push_back(i % 2 ? rep : data);
  }
  FeedAqc(data_first);
  SyncLost();
  EXPECT_EQ(GetChannelRecord(5)->used, 0u);
  EXPECT_EQ(GetLinkState(), LS_LINKED_IDLE);
}

// Random word streams, impossible DE sequences and cut frames, scanning and
// linked: nothing crashes (run under ASan) and no link comes of them.
TEST_F(AqcReceiverTest, FuzzedWordStreamsNeverLink) {
  std::mt19937 rng(22);
  const std::vector<uint32_t> call = CallFrame("ABC");
  const std::vector<uint32_t> inlink = InlinkFrame(6, true, true, {FrequencyMessage(0, 7100000, 7100000)});
  for (int round = 0; round < 400; ++round) {
    std::vector<uint32_t> words;
    const int kind = round % 4;
    const int n = 1 + int(rng() % 40);
    for (int i = 0; i < n; ++i) {
      uint32_t w = rng() & 0xFFFFFF;
      if (kind == 1) w = (w & ~(1u << 20)) | (((w >> 19) & 1) << 20);  // AQC words only
      words.push_back(w);
    }
    if (kind == 2) {  // a real call cut short, with noise in its place
      words.assign(call.begin(), call.begin() + int(rng() % (call.size() - 1)));
      words.push_back(rng() & 0xFFFFFF);
    }
    if (kind == 3) {  // an in-link frame with random DEs and words flipped
      words = inlink;
      for (auto& w : words)
        if (rng() % 3 == 0) w ^= 1u << (rng() % 24);
    }
    std::vector<int> bad;
    for (int i = 0; i < n; ++i)
      if (rng() % 8 == 0) bad.push_back(i);
    FeedAqc(words, bad);
    if (rng() % 2) SyncLost();
    Advance(10);
    ASSERT_EQ(CountLinkedStations(), 0) << round;
    ASSERT_NE(GetLinkState(), uint32_t(LS_LINKED_IDLE)) << round;
    if (GetLinkState() > 4) {
      linksm::ResetLinkControllerForTest();
      StartLinkController();
      Dispatch();
    }
    TimerService::ClearAll();
    DrainEventQueue();
    FlushTxSymbolQueue();
  }
}

}  // namespace

namespace {

// The operator's AQC requests, on a linked station.
class AqcRequestTest : public AqcReceiverTest {
 protected:
  static bool SentAmdText(const char* text) {
    const uint32_t w = MakeWord(kPreambleCmd, text[0], text[1], text[2]);
    for (uint32_t s : g_tx_words)
      if ((s & 0xFFFFFF) == w) return true;
    return false;
  }
  // Runs the machine for ms, completing every transmission it starts.
  static void RunFor(int ms) {
    for (int t = 0; t < ms / 10; ++t) {
      const size_t before = g_tx_words.size();
      Advance(10);
      if (g_tx_words.size() > before) CompleteTx();
    }
  }
};

TEST_F(AqcRequestTest, AnEmptyAddressStartsNothing) {
  LinkAqc();
  SendOperatorAckRequest("");
  SendDirectedLinkTerminate("");
  const char* none[1] = {"XYZ"};
  EXPECT_FALSE(SendQuickAmd(none, 0, nullptr, 0, false));
  Advance(500);
  EXPECT_TRUE(g_tx_words.empty());
  EXPECT_EQ(GetLinkState(), LS_LINKED_IDLE);
}

TEST_F(AqcRequestTest, FrequencyCommandCarriesHundredHzUnitsAndTakesTheTemporaryChannel) {
  LinkAqc();
  const char* list[1] = {"XYZ"};
  ASSERT_TRUE(SendAqcFrequencyCommand({list, 1, false, 0, 1, 1, 7100000, 7100050}));
  ASSERT_TRUE(AdvanceToTx());
  uint32_t want[3];
  PackAqcFrequencyWords(0, 0, 7100000, 7100050, want);
  EXPECT_EQ(want[1] & 0x1FFFFF, 71000u);
  EXPECT_EQ(want[2] & 0x1FFFFF, 71000u);
  for (uint32_t w : want) EXPECT_TRUE(Sent(w)) << std::hex << w;
  const ChannelRecord* temp = GetChannelRecord(0);
  EXPECT_EQ(temp->rx_frequency, 7100000u);
  EXPECT_EQ(GetQsyState(), 1u);
  // Control message, no acknowledgement asked: type 6, DON'T ACK THIS.
  EXPECT_EQ(SentMessageType(), 6);
}

TEST_F(AqcRequestTest, AReceivedRequestIsNakedOnlyWhenTheOperatorStaysSilent) {
  for (bool answer : {true, false}) {
    SCOPED_TRACE(answer ? "answered" : "unanswered");
    LinkAqc();
    FeedAqc(InlinkFrame(5, true, true, {AmdMessage("REQ")}));
    EXPECT_NE(TakeConsoleText().find("SEND OPERATOR ACK NOW"), std::string::npos);
    if (answer) SendOperatorAck();
    RunFor(16000);
    EXPECT_EQ(SentAmdText("ACK"), answer);
    EXPECT_EQ(SentAmdText("NAK"), !answer);
    KillLink();
    Dispatch();
    TimerService::ClearAll();
    ResetAqcReceiver();
  }
}

}  // namespace
