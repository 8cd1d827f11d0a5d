// The received-frame handler: what each kind of frame posts to the link state
// machine and leaves in the receive context.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include "ale/ale_timing.h"
#include "ale/link_sm_internal.h"
#include "ale/link_state_machine.h"
#include "frames_fixture.h"

namespace {

using Words = std::vector<uint32_t>;

class RxHandler : public FramesTest {};

TEST_F(RxHandler, IndividualCallForThisStation) {
  FeedFrame({W(kPreambleTo, "ABC"), W(kPreambleTo, "ABC"), W(kPreambleTis, "XYZ")});
  EXPECT_EQ(Posted(), (std::vector<EventId>{EV_RX_FRAME_BEGIN, EV_FRAME_FOR_ME}));
  EXPECT_EQ(GetRxCallType(), 1u);
  ASSERT_NE(GetCalledOwnAddress(), nullptr);
  EXPECT_STREQ(GetCalledOwnAddress()->name, "ABC");
  EXPECT_EQ(GetCalledStation(), FindOtherAddress("XYZ"));
  EXPECT_FALSE(IsFrameForMe());  // cleared once the frame is handed on
}

TEST_F(RxHandler, CallForAnotherStationIsRecognisedWhenItRepeats) {
  HandleRxFrameEvent(EV_RX_FRAME_BEGIN);
  Feed(W(kPreambleTo, "DEF"));
  Feed(W(kPreambleTo, "DEF"));
  Feed(W(kPreambleTis, "XYZ"));  // the second DEF address ends here
  EXPECT_EQ(Posted().back(), EV_FRAME_NOT_FOR_ME);
  g_rx_events.clear();
  EndFrame();
  // At the end: the monitor first, then the link state machine.
  ASSERT_EQ(g_rx_events.size(), 2u);
  EXPECT_EQ(g_rx_events[0], std::make_pair(EV_FRAME_NOT_FOR_ME, 1));
  EXPECT_EQ(g_rx_events[1], std::make_pair(EV_FRAME_NOT_FOR_ME, 0));
  EXPECT_TRUE(front_.Printed("[TO ][DEF"));
}

TEST_F(RxHandler, TwasEndedAllcallIsAGlobalClear) {
  EnableAllcalls();
  FeedFrame({W(kPreambleTo, "@?@"), W(kPreambleTo, "@?@"), W(kPreambleTwas, "XYZ")});
  EXPECT_EQ(Posted().back(), EV_FRAME_GLOBAL_CLEAR);
  DisableAllcalls();
  g_rx_events.clear();
  FeedFrame({W(kPreambleTo, "@?@"), W(kPreambleTwas, "XYZ")});
  EXPECT_TRUE(WasPosted(EV_FRAME_NOT_FOR_ME));
}

TEST_F(RxHandler, Ka1MakesTheResponseCarryLqa) {
  const uint32_t lqa = LqaCommandWord(1, 10, 20, 0);
  FeedFrame({W(kPreambleTo, "ABC"), W(kPreambleTo, "ABC"), lqa, W(kPreambleTis, "XYZ")});
  EXPECT_EQ(Posted().back(), EV_FRAME_FOR_ME);
  EXPECT_EQ(GetLqaInResponse(), 1u);
  // The reported BER code (10) is stored as sent; SINAD 20.
  const LqaEntry* e = FindLqaEntry("XYZ", 1);
  EXPECT_EQ(LqaBer(e->reported), 10u);
  EXPECT_EQ(LqaSinad(e->reported), 20u);
}

TEST_F(RxHandler, SecondFrameEndOnlyForwards) {
  FeedFrame({W(kPreambleTo, "ABC"), W(kPreambleTo, "ABC"), W(kPreambleTis, "XYZ")});
  g_rx_events.clear();
  HandleRxFrameEvent(EV_RX_FRAME_END);
  EXPECT_EQ(Posted(), (std::vector<EventId>{EV_RX_FRAME_END}));
}

TEST_F(RxHandler, CallerNotInTheDatabaseIsNeverANullRecord) {
  SetRxAutoFill(0);
  FeedFrame({W(kPreambleTo, "ABC"), W(kPreambleTo, "ABC"), W(kPreambleTis, "QQQ")});
  EXPECT_EQ(Posted().back(), EV_FRAME_FOR_ME);
  EXPECT_EQ(FindOtherAddress("QQQ"), nullptr);
  OtherAddressRecord* s = GetCalledStation();
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s->name, "QQQ");
  EXPECT_EQ(s->twr, kDefaultTwr);
  EXPECT_EQ(GetTwrtPeriod(), 3093);
}

TEST_F(RxHandler, NetCallComputesTheSlotWait) {
  // Net NET1 of this station (own slot 0) and XYZ.
  const char* names[] = {"NET1", "ABC", "XYZ"};
  ASSERT_EQ(DefineNet(names, 3), 1);
  NetRecord* net = FindNet("NET1");
  ASSERT_NE(net, nullptr);
  SetPttDelay(100);
  FeedFrame({W(kPreambleTo, "NET"), W(kPreambleData, "1@@"), W(kPreambleTo, "NET"), W(kPreambleData, "1@@"),
             W(kPreambleTis, "XYZ")});
  EXPECT_EQ(Posted().back(), EV_FRAME_FOR_ME);
  EXPECT_EQ(GetRxCallType(), 2u);
  EXPECT_EQ(GetCurrentNet(), net);
  // Own slot 0, 1-word caller, no LQA: FrameLengthTw(XYZ, XYZ) - 3 = 3 x 3 + 5 - 3 = 11 Tw.
  ASSERT_EQ(net->own_slot_0, 0u);
  EXPECT_EQ(SwtPeriod(), static_cast<int>(11 * kTw) - 100);
}

TEST_F(RxHandler, AmdForAnotherStationIsNotStored) {
  FeedFrame({W(kPreambleTo, "DEF"), W(kPreambleTo, "DEF"), W(kPreambleCmd, "HI "), W(kPreambleTis, "XYZ")});
  EXPECT_EQ(GetAmdStore()[0].used, 0u);
  EXPECT_STREQ(GetLastRxText(), "HI ");
}

// A call line shows a text only when its own frame carried one: the last
// received text belongs to an earlier frame, between other stations.
TEST_F(RxHandler, CallLineShowsOnlyTheTextOfItsOwnFrame) {
  FeedFrame({W(kPreambleTo, "DEF"), W(kPreambleTo, "DEF"), W(kPreambleCmd, "HI "), W(kPreambleTis, "XYZ")});
  EXPECT_TRUE(front_.Printed("[TO ][DEF            ][TIS][XYZ"));
  EXPECT_EQ(front_.CountContaining("[AMD]HI "), 1);
  for (const char* to : {"GGG", "DEF"}) {
    FeedFrame({W(kPreambleTo, to), W(kPreambleTo, to), W(kPreambleTis, "XYZ")});
    EXPECT_EQ(front_.CountContaining(std::string("[TO ][") + to), to[0] == 'G' ? 1 : 2);
    EXPECT_EQ(front_.CountContaining("[AMD]"), 1) << to;
  }
  EXPECT_STREQ(GetLastRxText(), "HI ");  // still there for those who ask for it
}

// A sounding is reported under an address a whole repetition carried: its
// last repetition may be cut short by the word that ends the frame.
TEST_F(RxHandler, SoundingNamesTheAddressOfAWholeRepetition) {
  GetConfig()->display_sounds = 1;
  SetRxAutoFill(0);
  const Words whole = {W(kPreambleTis, "313"), W(kPreambleData, "03B"), W(kPreambleRep, "URG"),
                       W(kPreambleData, "DOR"), W(kPreambleRep, "FDL")};
  const Words kwx = {W(kPreambleTis, "KWX"), W(kPreambleData, "57@")};
  struct Case {
    const char* name;
    Words words;
    const char* shown;
  } cases[] = {
      {"three repetitions, the last cut after two words", {}, "31303BURGDORFDL"},
      {"one whole repetition, then its first word", {}, "KWX57"},
  };
  cases[0].words = whole;
  cases[0].words.insert(cases[0].words.end(), whole.begin(), whole.end());
  cases[0].words.insert(cases[0].words.end(), whole.begin(), whole.begin() + 2);
  cases[1].words = kwx;
  cases[1].words.push_back(W(kPreambleTis, "KWX"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_rx_events.clear();
    FeedFrame(c.words);
    EXPECT_EQ(Posted().back(), EV_RX_THIS_IS_SOUND);
    EXPECT_STREQ(GetRxCallerAddress(), c.shown);
    char line[64];
    std::snprintf(line, sizeof line, "[SND][               ][TIS][%-15s]", c.shown);
    EXPECT_TRUE(front_.Printed(line));
  }
  EXPECT_FALSE(front_.Printed("[TIS][31303B "));
  EXPECT_FALSE(front_.Printed("[TIS][KWX   "));
}

// One copy of a sounding (the others lost to the acquisition or split off by
// a bad word) is shown when it shows itself whole: its fill or full length,
// or the word before it, the last word of an earlier repetition, is its own
// last. A copy nothing confirms, or a call's tail, shows no sounding. A TIS
// copy alone is what every call's tail is (bench/rx_report_lines showed
// ABCDEFG and SHAEENQ2 soundings from calls whose call part was lost): it
// shows a sounding only after a frame that was a lone copy of it, on the
// same word timing (a TIS sounding split by a bad word).
TEST_F(RxHandler, SingleCopySoundingIsShownWhenItShowsItselfWhole) {
  GetConfig()->display_sounds = 1;
  SetRxAutoFill(0);
  const uint32_t cmd = LqaCommandWord(0, 10, 20, 0);
  struct Case {
    const char* name;
    std::vector<Words> frames;
    const char* line;  // nullptr: no sounding
    int lines;
  } cases[] = {
      {"TWS copy after an earlier one's last word",
       {{W(kPreambleData, "NPR"), W(kPreambleTwas, "CRO"), W(kPreambleData, "NPR")}},
       "[SND][               ][TWS][CRONPR         ]", 1},
      {"four-fold TIS split into two frames by a bad word",
       {{W(kPreambleTis, "KWX"), W(kPreambleData, "57@")}, {W(kPreambleTis, "KWX"), W(kPreambleData, "57@")}},
       "[SND][               ][TIS][KWX57          ]", 1},
      {"a call's tail: one TIS copy alone",
       {{W(kPreambleTis, "HIJ"), W(kPreambleData, "KLM"), W(kPreambleRep, "NO@")}}, nullptr, 0},
      {"two calls' tails of two callers",
       {{W(kPreambleTis, "ABC"), W(kPreambleData, "DEF"), W(kPreambleRep, "G@@")},
        {W(kPreambleTis, "SHA"), W(kPreambleData, "EEN"), W(kPreambleRep, "Q2@")}},
       nullptr, 0},
      {"a call's tail after the whole call from the same caller",
       {{W(kPreambleTo, "XYZ"), W(kPreambleTo, "XYZ"), W(kPreambleTis, "ABC"), W(kPreambleData, "DEF"),
         W(kPreambleRep, "G@@")},
        {W(kPreambleTis, "ABC"), W(kPreambleData, "DEF"), W(kPreambleRep, "G@@")}},
       nullptr, 0},
      {"fifteen characters once",
       {{W(kPreambleTwas, "313"), W(kPreambleData, "03B"), W(kPreambleRep, "URG"), W(kPreambleData, "DOR"),
         W(kPreambleRep, "FDL")}},
       "[SND][               ][TWS][31303BURGDORFDL]", 1},
      {"one copy alone", {{W(kPreambleTwas, "CRO"), W(kPreambleData, "NPR")}}, nullptr, 0},
      {"a copy cut after its first word", {{W(kPreambleData, "NPR"), W(kPreambleTwas, "CRO")}}, nullptr, 0},
      {"the tail of a call whose call part was lost",
       {{cmd, W(kPreambleTis, "SHA"), W(kPreambleData, "EEN"), W(kPreambleRep, "Q2@")}}, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_rx_events.clear();
    const int shown = front_.CountContaining("[SND]");
    const int shown_line = c.line != nullptr ? front_.CountContaining(c.line) : 0;
    for (const Words& f : c.frames) FeedFrame(f);
    int sounds = 0;
    for (EventId e : Posted()) sounds += e == EV_RX_THIS_IS_SOUND || e == EV_RX_THIS_WAS_SOUND ? 1 : 0;
    EXPECT_EQ(sounds, c.lines);
    EXPECT_EQ(front_.CountContaining("[SND]") - shown, c.lines);
    if (c.line != nullptr) {
      EXPECT_EQ(front_.CountContaining(c.line) - shown_line, c.lines);
    }
  }
}

// A TIS sounding of one copy (a long address on a short scan list) is the
// same three words as a call's tail; it begins the transmission, where the
// tail follows the call's words. The copy is shown when the acquisition
// heard no signal in the slots before its first word, and no call word from
// a signal came just before it.
TEST_F(RxHandler, OneCopyTisSoundingIsShownWhenItBeganTheTransmission) {
  GetConfig()->display_sounds = 1;
  SetRxAutoFill(0);
  struct Case {
    const char* name;
    int no_signal_before;
    int unsure_before_votes;  // 0: no unsure word before
    int mark;
    int lines;
  } cases[] = {
      {"no signal before its first word", 1, 0, kRxMarkFrameStart, 1},
      {"a signal before it: a call's tail", 0, 0, kRxMarkFrameStart, 0},
      {"a call word from a signal just before it", 1, 20, kRxMarkFrameStart, 0},
      {"not where the acquisition found a frame's start", 1, 0, 0, 0},
  };
  const std::vector<uint32_t> copy = {W(kPreambleTis, "HIJ"), W(kPreambleData, "KLM"), W(kPreambleRep, "NO@")};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RestartRxParser();  // nothing of the case before is remembered
    g_rx_events.clear();
    const int shown = front_.CountContaining("[SND][               ][TIS][HIJKLMNO       ]");
    HandleRxFrameEvent(EV_RX_FRAME_BEGIN);
    for (size_t i = 0; i < copy.size(); ++i) {
      RxWordRecord r{};
      r.word = copy[i];
      r.quality = 10.0;
      r.disagreements = 2;
      r.mark = i == 0 ? kRxMarkFrameStart : 0;
      if (i == 0) {
        r.no_signal_before = c.no_signal_before;
        r.unsure_word_before = c.unsure_before_votes > 0 ? W(kPreambleCmd, "a?z") : 0;
        r.unsure_before_disagreements = c.unsure_before_votes;
      }
      // A frame the parser opened on a word the acquisition did not mark.
      if (i == 0 && c.mark == 0) {
        RxWordRecord start = r;
        start.word = W(kPreambleData, "XYZ");
        start.no_signal_before = 0;
        OnAleWord(&start);
        r.mark = 0;
      }
      OnAleWord(&r);
    }
    EndFrame();
    int sounds = 0;
    for (EventId e : Posted()) sounds += e == EV_RX_THIS_IS_SOUND ? 1 : 0;
    EXPECT_EQ(sounds, c.lines);
    EXPECT_EQ(front_.CountContaining("[SND][               ][TIS][HIJKLMNO       ]") - shown, c.lines);
  }
}

// A TWS sounding heard while scanning a list of several channels is shown
// at its second address, so that the scanner moves on at once; should it
// stay (following other stations' link), the frame's end shows it no second
// time. On a scan list of one, where the scan step would come back and hear
// the rest of the sounding as a frame of its own, the frame's end shows it.
TEST_F(RxHandler, TwsSoundingWhileScanningIsShownOnce) {
  GetConfig()->display_sounds = 1;
  const uint32_t scan_mode = GetScanMode();
  linksm::SetScanMode(2);
  for (int channels : {3, 1}) {
    SCOPED_TRACE(channels);
    for (int n = channels + 1; n <= 3; ++n) RemoveGroupsFromChannelRecord(GetChannelRecord(n), 1);
    g_rx_events.clear();
    const int shown = front_.CountContaining("[SND][               ][TWS][CRONPR         ]");
    FeedFrame({W(kPreambleTwas, "CRO"), W(kPreambleData, "NPR"), W(kPreambleTwas, "CRO"), W(kPreambleData, "NPR"),
               W(kPreambleTwas, "CRO"), W(kPreambleData, "NPR")});
    const std::vector<EventId> posted = Posted();
    int sounds = 0;
    for (EventId e : posted) sounds += e == EV_RX_THIS_WAS_SOUND ? 1 : 0;
    EXPECT_EQ(sounds, 1);
    EXPECT_EQ(posted.back(), channels > 1 ? EV_RX_FRAME_END : EV_RX_THIS_WAS_SOUND);
    EXPECT_EQ(front_.CountContaining("[SND][               ][TWS][CRONPR         ]") - shown, 1);
  }
  linksm::SetScanMode(scan_mode);
}

}  // namespace

namespace {

// Frame begins arrive on the audio thread while the worker parses; run under
// ThreadSanitizer this shows any unguarded part of the receive context.
TEST_F(RxHandler, FrameBeginFromAnotherThreadWhileParsing) {
  SetRxEventObserver(nullptr);
  std::atomic<bool> stop{false};
  std::thread audio([&] {
    while (!stop) HandleRxFrameEvent(EV_RX_FRAME_BEGIN);
  });
  for (int i = 0; i < 200; ++i) {
    for (uint32_t w : {W(kPreambleTo, "ABC"), W(kPreambleTo, "ABC"), W(kPreambleCmd, "HI "), W(kPreambleTis, "XYZ")})
      Feed(w);
    EndFrame();
    (void)GetRxCallType();
    (void)GetCalledStation();
    (void)GetRxCallerAddress();
  }
  stop = true;
  audio.join();
  EXPECT_EQ(GetRxParserState(), kRxIdle);
}

}  // namespace
