// Scanning, pausing on activity, soundings, the monitor, and the in-link
// exchanges of LINKED IDLE.
#include "link_fixture.h"

#include "core/display/display.h"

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

// A scan list of channels 1..count: the others leave scan group 0, and a
// quiet dwell takes the station onto the list, its step timer run out.
class ScanList : public Scanning {
 protected:
  static void KeepChannels(int count) {
    for (int n = count + 1; n <= 3; ++n) RemoveGroupsFromChannelRecord(GetChannelRecord(n), 1);
    PostLinkEvent(EV_SCAN_TIMER);
    Advance(30);
    ASSERT_EQ(GetLinkState(), LS_SCANNING);
    ASSERT_LE(GetCurrentChannel(), count);
  }
  // Digital silence into the station's tone detector, in sound card blocks.
  static void Hear(int blocks) {
    const std::vector<int16_t> silence(ToneDetector::kBlockSamples, 0);
    for (int b = 0; b < blocks; ++b) StationToneDetector().DetectTones(silence.data(), int(silence.size()));
  }
};

// Stepping from the only channel to itself retunes nothing: what the
// detector has taken in so far goes on counting.
TEST_F(ScanList, OneChannelKeepsTheReceiverThroughAQuietDwell) {
  KeepChannels(1);
  Hear(8);
  const uint32_t heard = StationToneDetector().SymbolCount();
  ASSERT_GT(heard, 0u);
  PostLinkEvent(EV_SCAN_TIMER);
  EXPECT_EQ(GetLinkState(), LS_SCANNING);
  EXPECT_EQ(GetCurrentChannel(), 1);
  Hear(1);
  EXPECT_GT(StationToneDetector().SymbolCount(), heard);
}

TEST_F(ScanList, TwoChannelsRestartTheReceiverOnEachStep) {
  KeepChannels(2);
  Hear(8);
  const uint32_t heard = StationToneDetector().SymbolCount();
  const int was = GetCurrentChannel();
  PostLinkEvent(EV_SCAN_TIMER);
  EXPECT_NE(GetCurrentChannel(), was);
  Hear(1);
  EXPECT_LT(StationToneDetector().SymbolCount(), heard);
}

// A call whose word sync comes just after a quiet dwell on the only channel
// is this channel's: it is answered, not dropped with the scan step.
TEST_F(ScanList, OneChannelAnswersACallBegunAsTheDwellEnds) {
  KeepChannels(1);
  PostLinkEvent(EV_SCAN_TIMER);
  HandleRxFrameEvent(EV_RX_FRAME_BEGIN);
  Feed(W(kPreambleTo, "ABC"));
  Feed(W(kPreambleTo, "ABC"));
  EXPECT_EQ(GetLinkState(), LS_PAUSE_SCAN_AFTER_WORD_SYNC);
  Advance(30);
  Feed(W(kPreambleTis, "XYZ"));
  EndFrame();
  EXPECT_EQ(GetLinkState(), LS_IND_WAIT_COMPLETION_OF_RESPONSE);
}

// Moving to another channel, a frame begun while the tuning was on its way
// was heard on the channel left: the scan goes on.
TEST_F(ScanList, TwoChannelsDropAFrameBegunAsTheRadioMoves) {
  KeepChannels(2);
  PostLinkEvent(EV_SCAN_TIMER);
  HandleRxFrameEvent(EV_RX_FRAME_BEGIN);
  Feed(W(kPreambleTo, "ABC"));
  EXPECT_EQ(GetLinkState(), LS_PAUSE_SCAN_AFTER_WORD_SYNC);
  Advance(30);
  EXPECT_EQ(GetLinkState(), LS_SCANNING);
}

// Another pair's in-link frame (an AMD, then the clear) heard on the only
// channel while this station scans without listening to calls, listens, or
// waits for the response to its own call: the machine gives the frame up at
// its second TO (it is not for this station) and returns to scan on the
// channel it is on. The receiver keeps the frame, whose other words still
// come: its line names the called station heard, with the text.
TEST_F(ScanList, AnotherPairsFrameGivenUpHalfWayNamesItsCalledStation) {
  enum class Doing { kScanning, kListening, kWaitingForAResponse };
  for (const Doing doing : {Doing::kScanning, Doing::kListening, Doing::kWaitingForAResponse}) {
    SCOPED_TRACE(doing == Doing::kScanning ? "scanning" : doing == Doing::kListening ? "listening" : "waiting");
    KeepChannels(1);
    GetConfig()->listen_calls = doing == Doing::kListening ? 1 : 0;
    if (doing == Doing::kWaitingForAResponse) {
      AddOtherAddress("QRS", 0, 2048, 1045);
      Call("QRS");
      ASSERT_TRUE(AdvanceToTx());
      CompleteTx();
      ASSERT_EQ(GetLinkState(), LS_IND_WAIT_RESPONSE);
    }
    const size_t before = front_.Lines().size();
    // Each frame in word sync, as the acquisition holds it while its words come.
    SetWordSync();
    FeedFrame({W(kPreambleTo, "GHI"), W(kPreambleTo, "GHI"), MakeWord(kPreambleCmd, 'H', 'E', 'L'),
               MakeWord(kPreambleData, 'L', 'O', ' '), W(kPreambleTis, "DEF")});
    SetWordSync();
    FeedFrame({W(kPreambleTo, "GHI"), W(kPreambleTo, "GHI"), W(kPreambleTwas, "DEF")});
    ClearWordSync();
    EXPECT_EQ(GetCurrentChannel(), 1);
    std::string lines;
    const std::vector<std::string> all = front_.Lines();
    for (size_t i = before; i < all.size(); ++i) lines += all[i];
    EXPECT_NE(lines.find("[TO ][GHI            ][TIS][DEF            ]"), std::string::npos) << lines;
    EXPECT_NE(lines.find("[AMD]HELLO"), std::string::npos) << lines;
    EXPECT_NE(lines.find("[TO ][GHI            ][TWS][DEF            ]"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("[TO ][               ]"), std::string::npos) << lines;
    PostLinkEvent(EV_STOP_SCAN);
    Advance(3000);
    PostLinkEvent(EV_START_SCAN);
  }
}

// A frame whose words stopped coming (word sync lost before its ending, the
// loss not yet heard by the parser) on the only channel: the return to scan
// starts the receiver afresh, the parser and the tone detector both, as for
// a frame that ended; only a frame still arriving keeps them. The next call
// is heard from its own first word.
TEST_F(ScanList, AFrameWithoutWordSyncIsDroppedByTheReturnToScan) {
  auto heard = [](uint32_t word, int32_t mark) {
    RxWordRecord r{};
    r.word = word & 0xFFFFFF;
    r.quality = 10.0;
    r.disagreements = 2;
    r.mark = mark;
    OnAleWord(&r);
  };
  KeepChannels(1);
  SetWordSync();
  heard(W(kPreambleTo, "GHI"), kRxMarkFrameStart);
  heard(W(kPreambleTo, "GHI"), 0);
  ASSERT_NE(GetRxParserState(), kRxIdle);
  ClearWordSync();
  Hear(8);
  const uint32_t symbols = StationToneDetector().SymbolCount();
  ASSERT_TRUE(AdvanceTo(LS_SCANNING, 30000));
  EXPECT_EQ(GetRxParserState(), kRxIdle) << "the return to scan kept a frame that was no longer arriving";
  Hear(1);
  EXPECT_LT(StationToneDetector().SymbolCount(), symbols) << "the return to scan did not start the tone detector afresh";
  SetWordSync();
  heard(W(kPreambleTo, "ABC"), kRxMarkFrameStart);
  heard(W(kPreambleTo, "ABC"), 0);
  heard(W(kPreambleTis, "XYZ"), 0);
  EndFrame();
  EXPECT_EQ(GetLinkState(), LS_IND_WAIT_COMPLETION_OF_RESPONSE);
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

// A long scanning call between two other stations (TO USM for 14 s of
// calling cycle, then TO USMANQ7 twice and TIS SHAEENQ2), word by word at
// the word period, heard through fades: after the first repeats every other
// word slot is lost, so no later repeat tells the monitor that the call goes
// on. The listening monitor keeps the station on the channel while the frame
// is arriving and reports the call at its end; then its own times apply.
TEST_F(Scanning, ListeningMonitorFollowsALongCallToItsEnd) {
  GetConfig()->listen_calls = 1;
  const uint32_t lost = MakeWord(kPreambleData, '!', 'b', 'C');  // noise, fits nowhere
  std::vector<std::pair<uint32_t, int>> words;  // word, bad
  for (int i = 0; i < 36; ++i) {
    words.push_back({W(kPreambleTo, "USM"), 0});
    if (i >= 3) words.push_back({lost, 1});
  }
  for (int i = 0; i < 2; ++i)
    for (uint32_t w : {W(kPreambleTo, "USM"), W(kPreambleData, "ANQ"), W(kPreambleRep, "7@@")}) words.push_back({w, 0});
  for (uint32_t w : {W(kPreambleTis, "SHA"), W(kPreambleData, "EEN"), W(kPreambleRep, "Q2@")}) words.push_back({w, 0});
  Advance(1000);  // the radio has taken its scan step
  SetWordSync();
  PostLinkEvent(EV_RX_FRAME_BEGIN);
  ASSERT_EQ(GetLinkState(), LS_PAUSE_SCAN_AFTER_WORD_SYNC);
  const int channel = GetCurrentChannel();
  int elapsed = 0;
  for (size_t i = 0; i < words.size(); ++i) {
    Feed(words[i].first, words[i].second);
    const int next = static_cast<int>((i + 1) * 392 / 10 * 10);  // one word: 392 ms
    Advance(next - elapsed);
    elapsed = next;
    ASSERT_EQ(GetLinkState(), LS_PAUSE_SCAN_AFTER_WORD_SYNC) << "after " << elapsed << " ms";
    ASSERT_EQ(GetCurrentChannel(), channel);
  }
  ASSERT_GT(elapsed, 25000);
  EndFrame();
  EXPECT_TRUE(front_.Printed("[TO ][USMANQ7        ][TIS][SHAEENQ2       ]"));
  // The monitor waits for the answer for its own time, then scans on.
  EXPECT_EQ(GetLinkState(), LS_PAUSE_SCAN_AFTER_WORD_SYNC);
  ClearWordSync();
  EXPECT_EQ(GetMonitorState(), 3u);
  Advance(9000);
  EXPECT_EQ(GetLinkState(), LS_PAUSE_SCAN_AFTER_WORD_SYNC);
  Advance(16000);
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

// The tune bar shows the frame mode from the start, before a call or a
// received frame sets it.
class Start : public LinkTest {};

TEST_F(Start, TheFrameModeIsShownFromTheStart) {
  ShowFrameMode("");
  linksm::ResetLinkControllerForTest();
  StartLinkController();
  Dispatch();
  EXPECT_EQ(GetFrameModeText(), "NORMAL");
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

// An in-link call whose text came with a gap is not answered: the sender
// would take the answer for the text's delivery. The text is shown marked.
TEST_F(LinkedIdle, AnInLinkTextWithAGapIsNotAnswered) {
  GetConfig()->linked_twx = 1;
  LinkAsCallee();
  const std::vector<uint32_t> head = {W(kPreambleTo, "ABC"), W(kPreambleTo, "ABC"), W(kPreambleCmd, "MSG"),
                                      W(kPreambleData, " 12")};
  HandleRxFrameEvent(EV_RX_FRAME_BEGIN);
  for (uint32_t w : head) Feed(w);
  Feed(W(kPreambleData, "E Q"), 1, 30);  // a lost REP slot
  Feed(W(kPreambleData, "E Q"));
  Feed(W(kPreambleTis, "XYZ"));
  EndFrame();
  EXPECT_EQ(GetLinkState(), LS_LINKED_IDLE);
  EXPECT_EQ(front_.CountContaining("[MSG 12~~~E Q (incomplete)]"), 1);
  // The same text heard whole is answered.
  HandleRxFrameEvent(EV_RX_FRAME_BEGIN);
  for (uint32_t w : head) Feed(w);
  Feed(W(kPreambleRep, " TH"));
  Feed(W(kPreambleData, "E Q"));
  Feed(W(kPreambleTis, "XYZ"));
  EndFrame();
  EXPECT_EQ(GetLinkState(), LS_IND_LINKED_WAIT_COMPLETION_OF_RESPONSE);
  EXPECT_EQ(front_.CountContaining("[MSG 12 THE Q]"), 1);
}

}  // namespace
