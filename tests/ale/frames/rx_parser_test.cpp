// The receive frame parser: address assembly, the bad-word rule, message
// text limits, and garbled or hostile input.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "core/display/event_lines.h"
#include "core/event_ids.h"
#include "dsp/tones/tone_detector.h"
#include "frames_fixture.h"

namespace {

using Words = std::vector<uint32_t>;

class RxParser : public FramesTest {
 protected:
  static std::vector<std::string> Ring() {
    char ring[kToRingSlots][16];
    const int n = GetToRing(ring, kToRingSlots);
    return std::vector<std::string>(ring, ring + n);
  }
  // A received word with its vote disagreements and Golay corrections.
  // noise: the word came from noise, its copies' bits noise's.
  // vote_split: the copies' plain vote decoded another word.
  static void FeedScored(uint32_t word, int bad, int votes, int golay, bool noise = false,
                         Corrected how = Corrected::kByDefault, bool vote_split = false) {
    RxWordRecord r{};
    r.word = word & 0xFFFFFF;
    r.bad = bad;
    r.quality = 10.0;
    r.disagreements = votes;
    r.golay_errors = golay;
    r.vote_split = vote_split ? 1 : 0;
    FillRawBits(r, noise, how);
    ParseRxWord(r);
  }
  // The slot after a frame's caller: a bad word of `disagreements`, its
  // copies `word`'s code, for the case to spoil.
  static RxWordRecord SlotAfterCaller(uint32_t word, int disagreements) {
    RxWordRecord r{};
    r.bad = 1;
    r.quality = 1.0;
    r.disagreements = disagreements;
    r.golay_errors = 4;
    r.word = word & 0xFFFFFF;
    CodeWordBits(r.word, r.raw_bits);
    return r;
  }
  // The lines a case's frame is judged against: those naming its caller and
  // every [TIS] line.
  struct CallerLines {
    int shown = 0, tis = 0;
  };
  CallerLines CountCallerLines(const char* shown) {
    return {shown[0] != '\0' ? front_.CountContaining(shown) : 0, front_.CountContaining("[TIS]")};
  }
  // The call of KWX57 up to its caller's first word, CRO; faded: a called
  // word came near the limits.
  static void FeedCallUpToCro(bool faded) {
    HandleRxFrameEvent(EV_RX_FRAME_BEGIN);
    for (int copy = 0; copy < 2; ++copy) {
      FeedScored(W(kPreambleTo, "KWX"), 0, 4, 0);
      FeedScored(W(kPreambleData, "57@"), 0, 4, 0);
    }
    if (faded) FeedScored(W(kPreambleTo, "KWX"), 0, 20, 2);
    FeedScored(MakeWord(kPreambleCmd, 'a', '?', 0), 0, 4, 0);
    FeedScored(W(kPreambleTis, "CRO"), 0, 4, 0);
  }
  // Ends the frame with `after` and `second` (a word of noise where null):
  // one new line names `shown`, or, where it is "", no new [TIS] line came.
  void EndWithSlotAfterCaller(const RxWordRecord& after, const char* shown, CallerLines before,
                              const RxWordRecord* second = nullptr) {
    ParseRxWord(after);
    if (second != nullptr)
      ParseRxWord(*second);
    else
      FeedScored(MakeWord(kPreambleThru, '.', 'K', '"'), 1, 36, 4, true);
    if (GetRxParserState() != kRxIdle) EndFrame();
    if (shown[0] != '\0')
      EXPECT_EQ(front_.CountContaining(shown) - before.shown, 1);
    else
      EXPECT_EQ(front_.CountContaining("[TIS]") - before.tis, 0);
  }
  // A good word as the acquisition posts it, with its frame mark.
  static RxWordRecord GoodWord(uint32_t w, int mark) {
    RxWordRecord r{};
    r.word = w;
    r.quality = 10.0;
    r.disagreements = 4;
    r.mark = mark;
    return r;
  }
  // A word as the acquisition scores it: bad, vote disagreements, Golay
  // corrections.
  struct Word {
    uint32_t word;
    int bad, votes, golay;
    Corrected how = Corrected::kByDefault;
    bool vote_split = false;
  };
  static Word Noise() { return Word{MakeWord(kPreambleThru, '.', 'K', '"'), 1, 36, 4}; }
  static Word Clean(uint32_t w) { return Word{w, 0, 4, 0}; }
  // One frame of scored words and what its lines show: `absent` in no new
  // line, `present` in one new line, or with "" no new line holding `kind`.
  struct LineCase {
    const char* name;
    std::vector<Word> words;
    const char* absent;
    const char* present;
  };
  void ExpectLines(const std::vector<LineCase>& cases, const char* kind) {
    for (const LineCase& c : cases) {
      SCOPED_TRACE(c.name);
      const int absent_before = front_.CountContaining(c.absent);
      const int present_before = c.present[0] != '\0' ? front_.CountContaining(c.present) : 0;
      const int lines_before = front_.CountContaining(kind);
      HandleRxFrameEvent(EV_RX_FRAME_BEGIN);
      for (const Word& w : c.words) FeedScored(w.word, w.bad, w.votes, w.golay, false, w.how, w.vote_split);
      if (GetRxParserState() != kRxIdle) EndFrame();
      EXPECT_EQ(front_.CountContaining(c.absent) - absent_before, 0);
      if (c.present[0] != '\0')
        EXPECT_EQ(front_.CountContaining(c.present) - present_before, 1);
      else
        EXPECT_EQ(front_.CountContaining(kind) - lines_before, 0);
    }
  }
};

TEST_F(RxParser, AddressRunsAcrossDataAndRep) {
  FeedFrame({W(kPreambleTo, "ABC"), W(kPreambleData, "DEF"), W(kPreambleRep, "GHI"), W(kPreambleTis, "XYZ")});
  EXPECT_EQ(Ring(), (std::vector<std::string>{"ABCDEFGHI"}));
  EXPECT_STREQ(GetRxCallerAddress(), "XYZ");
  // Another station's call: not for this station, handed to the monitor too.
  EXPECT_EQ(Posted().back(), EV_FRAME_NOT_FOR_ME);
  EXPECT_EQ(g_rx_events.back(), std::make_pair(EV_FRAME_NOT_FOR_ME, 0));
  EXPECT_EQ(GetRxParserState(), kRxIdle);
}

TEST_F(RxParser, ToThenRepAreTwoAddresses) {
  FeedFrame({W(kPreambleTo, "ABC"), W(kPreambleRep, "DEF"), W(kPreambleTis, "XYZ")});
  EXPECT_EQ(Ring(), (std::vector<std::string>{"ABC", "DEF"}));
}

TEST_F(RxParser, ScanningPartMergesIntoTheHeardAddress) {
  FeedFrame({W(kPreambleTo, "ABC"), W(kPreambleTo, "ABC"), W(kPreambleTo, "ABC"), W(kPreambleData, "DEF"),
             W(kPreambleTis, "XYZ")},
            false);
  EXPECT_STREQ(GetHeardAddressText(), "ABCDEF ");
}

TEST_F(RxParser, FillIsTrimmedButSpecialAddressesStayWhole) {
  FeedFrame({W(kPreambleTo, "AB@"), W(kPreambleTis, "XYZ")});
  EXPECT_EQ(Ring(), (std::vector<std::string>{"AB"}));
  EnableAllcalls();
  FeedFrame({W(kPreambleTo, "@?@"), W(kPreambleTis, "XYZ")});
  EXPECT_EQ(Posted().back(), EV_FRAME_FOR_ME);  // allcall for this station
  EXPECT_EQ(GetRxCallType(), 5u);
}

TEST_F(RxParser, FiveBadWordsAreParsedTheSixthEndsTheFrame) {
  // Bad words that fit the address (DATA, REP, ...) are taken as they come.
  HandleRxFrameEvent(EV_RX_FRAME_BEGIN);
  Feed(W(kPreambleTo, "DEF"));
  for (int i = 0; i < 5; ++i) Feed(W(i % 2 == 0 ? kPreambleData : kPreambleRep, "GHI"), 1);
  EXPECT_NE(GetRxParserState(), kRxIdle);
  EXPECT_FALSE(WasPosted(EV_RX_FRAME_END));
  Feed(W(kPreambleRep, "GHI"), 1);
  EXPECT_EQ(GetRxParserState(), kRxIdle);
  EXPECT_TRUE(WasPosted(EV_RX_FRAME_END));

  // After a TIS the first bad word ends it; for another station's call from
  // an address its words do not show whole, once the next slot holds noise.
  g_rx_events.clear();
  HandleRxFrameEvent(EV_RX_FRAME_BEGIN);
  Feed(W(kPreambleTo, "DEF"));
  Feed(W(kPreambleTo, "DEF"));
  Feed(W(kPreambleTis, "XYZ"));
  Feed(0, 1, kNoiseDisagreements);
  EXPECT_FALSE(WasPosted(EV_RX_FRAME_END));
  Feed(W(kPreambleCmd, "a?x"), 0, 29);  // noise that passes the loose limits
  EXPECT_EQ(GetRxParserState(), kRxIdle);
  EXPECT_EQ(Posted().back(), EV_FRAME_NOT_FOR_ME);
  EXPECT_STREQ(GetRxCallerAddress(), "XYZ");
}

// What a receiver hears after a frame's ending, and what must become of it.
// Each stream is a call for this station (TO XYZ, TO XYZ, TIS ABC) with
// something after the TIS; no bad word follows, as none reaches the parser
// once word sync is cleared.
TEST_F(RxParser, TheFrameEndsAtTheFirstWordPastItsEnding) {
  AddOwn("XYZ");
  struct Case {
    const char* name;
    uint32_t after;  // the word that follows the TIS
    int marginal;    // its disagreements: 2 clean, 28 at the loose limit
  } cases[] = {
      {"noise taken as a CMD word", W(kPreambleCmd, "a?x"), 2},
      {"noise DATA word of characters no address holds", MakeWord(kPreambleData, 'a', '{', 'x'), 2},
      {"DATA word of address characters at the loose limit", W(kPreambleRep, "QQQ"), 28},
      {"the next call's TO word", W(kPreambleTo, "DEF"), 2},
      {"a FROM word", W(kPreambleFrom, "DEF"), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_rx_events.clear();
    HandleRxFrameEvent(EV_RX_FRAME_BEGIN);
    Feed(W(kPreambleTo, "XYZ"));
    Feed(W(kPreambleTo, "XYZ"));
    Feed(W(kPreambleTis, "ABC"));
    RxWordRecord r{};
    r.word = c.after & 0xFFFFFF;
    r.quality = 10.0;
    r.disagreements = c.marginal;
    ParseRxWord(r);
    EXPECT_EQ(Posted().back(), EV_FRAME_FOR_ME);
    EXPECT_STREQ(GetRxCallerAddress(), "ABC");
    EXPECT_EQ(GetRxParserState(), kRxIdle);
  }
  // The words that continue the ending still do.
  FeedFrame({W(kPreambleTo, "XYZ"), W(kPreambleTo, "XYZ"), W(kPreambleTis, "ABC"), W(kPreambleData, "DEF"),
             W(kPreambleRep, "G@@")});
  EXPECT_STREQ(GetRxCallerAddress(), "ABCDEFG");
}

// A frame left open when word sync was lost: the next acquisition drops it
// without a word, and no frame found after the loss ends it as a bad word
// would.
TEST_F(RxParser, AFrameLeftOpenIsClosedWithoutItsAddresses) {
  auto feed_marked = [](uint32_t word, int32_t mark) {
    RxWordRecord r{};
    r.word = word & 0xFFFFFF;
    r.quality = 10.0;
    r.mark = mark;
    OnAleWord(&r);
  };
  // A call for DEF whose ending was lost; the parser sits in the TO address,
  // or in a command state a noise CMD word opened.
  for (uint32_t last : {W(kPreambleTo, "DEF"), MakeWord(kPreambleCmd, 'd', 0x7F, 0x7F)}) {
    g_rx_events.clear();
    HandleRxFrameEvent(EV_RX_FRAME_BEGIN);
    feed_marked(W(kPreambleTo, "DEF"), kRxMarkFrameStart);
    feed_marked(last, 0);
    // The next call, for this station.
    HandleRxFrameEvent(EV_RX_FRAME_BEGIN);
    feed_marked(W(kPreambleTo, "ABC"), kRxMarkFrameStart);
    feed_marked(W(kPreambleTo, "ABC"), 0);
    feed_marked(W(kPreambleTis, "XYZ"), 0);
    feed_marked(0, 0);  // the word after the ending
    EXPECT_EQ(Ring(), (std::vector<std::string>{"ABC"}));
    EXPECT_EQ(Posted().back(), EV_FRAME_FOR_ME);
  }

  // No frame follows: the open call ends, reported as nothing.
  g_rx_events.clear();
  HandleRxFrameEvent(EV_RX_FRAME_BEGIN);
  feed_marked(W(kPreambleTo, "DEF"), kRxMarkFrameStart);
  feed_marked(W(kPreambleTo, "DEF"), 0);
  EXPECT_FALSE(WasPosted(EV_RX_FRAME_END));
  feed_marked(0, kRxMarkSyncLost);
  EXPECT_EQ(GetRxParserState(), kRxIdle);
  EXPECT_EQ(Posted().back(), EV_RX_FRAME_END);
  // With no frame open the mark does nothing.
  g_rx_events.clear();
  feed_marked(0, kRxMarkSyncLost);
  EXPECT_TRUE(g_rx_events.empty());
}

// A word that passed the loose limits right after the caller's address with
// most of its positions disagreeing and three Golay corrections (noise, as a
// rule) goes on the address only when the frame's words before it were as
// unsure: a call for this station from "XYZE82" would be answered, and no
// such station was on the air. A call for this station names the caller as
// it stood; another station's call, whose caller may then miss a word, is
// not shown.
TEST_F(RxParser, AnUnsureWordIsNoPartOfTheCallersAddress) {
  struct Case {
    const char* name;
    const char* called;
    int votes, golay;  // of the frame's words
    int word_votes, word_golay;  // of the DATA word after the TIS
    const char* caller;  // "" for no call line
  };
  const Case cases[] = {
      {"a noise word after a call for this station", "ABC", 6, 1, 30, 3, "XYZ"},
      {"a noise word after another station's call", "DEF", 6, 1, 30, 3, ""},
      {"a word as sure as the frame's", "ABC", 6, 1, 12, 1, "XYZE82"},
      {"many disagreements, but few corrections", "ABC", 6, 1, 30, 2, "XYZE82"},
      {"a frame as unsure as the word", "ABC", 28, 3, 30, 3, "XYZE82"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_rx_events.clear();
    HandleRxFrameEvent(EV_RX_FRAME_BEGIN);
    for (int i = 0; i < 2; ++i) FeedScored(W(kPreambleTo, c.called), 0, c.votes, c.golay);
    FeedScored(W(kPreambleTis, "XYZ"), 0, c.votes, c.golay);
    FeedScored(W(kPreambleData, "E82"), 0, c.word_votes, c.word_golay);
    EndFrame();
    const bool for_me = std::string(c.called) == "ABC";
    const bool shown = std::count(g_rx_events.begin(), g_rx_events.end(),
                                  std::make_pair(for_me ? EV_FRAME_FOR_ME : EV_FRAME_NOT_FOR_ME, for_me ? 0 : 1)) > 0;
    EXPECT_EQ(shown, c.caller[0] != '\0');
    if (shown) {
      EXPECT_STREQ(GetRxCallerAddress(), c.caller);
    }
  }
}

// Other stations' callers cut short at CCIR Poor 0 dB (bench/rx_report_lines,
// the seed in each case's name): the word after the caller's address has the
// preamble the address goes on with and came from a signal (Golay corrected
// it with far fewer disagreements than noise has), or the slot the ending
// waits for holds the address's next word: the address went on and lost a
// word to the fade, and no call line names the caller. Noise after a whole
// address keeps its line.
TEST_F(RxParser, ACallerThatMayMissAWordIsNotNamed) {
  struct After {
    uint32_t word;
    int bad, votes, golay;
    bool noise = false;  // decoded from noise
  };
  struct Case {
    const char* name;
    Words caller;
    std::vector<After> after;  // the words after the caller, before the noise
    const char* shown;         // the caller named, "" for no call line
  };
  const Case cases[] = {
      {"5155: its caller's last word decoded with a wrong character", {W(kPreambleTis, "CRO")},
       {{MakeWord(kPreambleData, 'N', 'P', 't'), 0, 28, 3}, {MakeWord(kPreambleTis, 'f', '*', '#'), 1, 36, 3}}, ""},
      {"5072: its caller's last word decoded garbled", {W(kPreambleTis, "SHA"), W(kPreambleData, "EEN")},
       {{W(kPreambleRep, "Q3 "), 0, 27, 3}, {W(kPreambleRep, "puY"), 0, 30, 3}}, ""},
      {"105005: a word of its caller lost, the last one heard after it", {W(kPreambleTis, "SHA")},
       {{MakeWord(kPreambleData, 'O', '`', 'c'), 1, 31, 4}, {W(kPreambleRep, "Q2@"), 0, 20, 3}}, ""},
      {"5029: noise decoded after the caller", {W(kPreambleTis, "XYZ")},
       {{MakeWord(kPreambleData, '.', ':', '&'), 0, 30, 3, true}}, "XYZ"},
      {"105041: noise decoded after the caller", {W(kPreambleTis, "XYZ"), W(kPreambleData, "NPR")},
       {{MakeWord(kPreambleThru, 'l', '#', 'Z'), 0, 28, 3, true}}, "XYZNPR"},
      {"noise after the caller", {W(kPreambleTis, "XYZ"), W(kPreambleData, "NPR")}, {}, "XYZNPR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetRxParser();
    g_rx_events.clear();
    HandleRxFrameEvent(EV_RX_FRAME_BEGIN);
    for (int i = 0; i < 3; ++i) FeedScored(W(kPreambleTo, "DEF"), 0, 8, 1);
    for (uint32_t w : c.caller) FeedScored(w, 0, 8, 1);
    for (const After& a : c.after) FeedScored(a.word, a.bad, a.votes, a.golay, a.noise);
    EndFrame();
    const bool shown = std::count(g_rx_events.begin(), g_rx_events.end(), std::make_pair(EV_FRAME_NOT_FOR_ME, 1)) > 0;
    EXPECT_EQ(shown, c.shown[0] != '\0');
    if (shown) {
      EXPECT_STREQ(GetRxCallerAddress(), c.shown);
    }
  }
}

// A bad word may keep the frame's structure, but its characters never make
// an address; a bad or marginal word that does not fit is not parsed (a
// parser error would clear word sync and lose the frame).
TEST_F(RxParser, BadWordsNeverMakeAddresses) {
  HandleRxFrameEvent(EV_RX_FRAME_BEGIN);
  Feed(W(kPreambleTo, "DEF"));
  Feed(W(kPreambleTo, "DAN"), 1);                     // bad, fits: parsed, not reported
  Feed(MakeWord(kPreambleTo, '!', 'b', 'C'), 1);      // bad, does not fit: skipped
  Feed(W(kPreambleTo, "DEF"));
  Feed(W(kPreambleTis, "ABC"));
  EXPECT_STREQ(GetHeardAddressText(), "DEF ");
  EndFrame();
  EXPECT_FALSE(WasPosted(EV_PARSER_ERROR));
  EXPECT_EQ(Ring(), (std::vector<std::string>{"DEF"}));
  EXPECT_EQ(Posted().back(), EV_FRAME_NOT_FOR_ME);
}

// Another station's call HIJKLMNO from QRSTUVW, with a word slot lost
// (noise taken for a bad word that fits nowhere) or a word cut: an address is
// reported only when no word of it can be missing; the frame's last address,
// when its words do not show it whole, only once the next slot shows that
// the transmission ended there.
TEST_F(RxParser, AddressesThatMayMissAWordAreNotReported) {
  const uint32_t lost = MakeWord(kPreambleData, '!', 'b', 'C');
  const Words call = {W(kPreambleTo, "HIJ"), W(kPreambleData, "KLM"), W(kPreambleRep, "NO@")};
  const Words from = {W(kPreambleTis, "QRS"), W(kPreambleData, "TUV"), W(kPreambleRep, "W@@")};
  auto join = [](std::initializer_list<Words> parts) {
    Words out;
    for (const Words& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  struct Case {
    const char* name;
    Words words;    // bad where the word is `lost` or marked below
    size_t bad_at;  // index of a word fed as bad (its own preamble), or npos
    const char* caller;  // the call line's caller (its called list HIJKLMNO only), "" for no line
  } cases[] = {
      {"its DATA word lost: the REP after it begins no address", join({{call[0], lost, call[2]}, call, from}),
       std::string::npos, "QRSTUVW"},
      {"its REP word lost: HIJKLM is not the address", join({{call[0], call[1], lost}, call, from}),
       std::string::npos, "QRSTUVW"},
      {"the fill shows it whole though the slot after it was lost", join({call, {lost}, call, from}),
       std::string::npos, "QRSTUVW"},
      {"the caller cut by a bad word, its last word after it", join({call, call, from}), 7, ""},
      // (QRSTUV itself would be QRSTUVW's first words, heard in the cases above.)
      {"the caller ended by the end of the transmission",
       join({call, call, {W(kPreambleTis, "RST"), W(kPreambleData, "UVW")}}), std::string::npos, "RSTUVW"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string line = std::string("[TO ][HIJKLMNO       ][TIS][") + c.caller + " ";
    const int lines_before = front_.CountContaining("[TIS]");
    const int line_before = front_.CountContaining(line);
    g_rx_events.clear();
    HandleRxFrameEvent(EV_RX_FRAME_BEGIN);
    for (size_t i = 0; i < c.words.size(); ++i) Feed(c.words[i], c.words[i] == lost || i == c.bad_at ? 1 : 0);
    EndFrame();
    EXPECT_EQ(GetRxParserState(), kRxIdle);
    const int lines = front_.CountContaining("[TIS]") - lines_before;
    if (c.caller[0] != '\0') {
      EXPECT_EQ(lines, 1);
      EXPECT_EQ(front_.CountContaining(line) - line_before, 1);
    } else {
      EXPECT_EQ(lines, 0);
    }
  }
}

// Fill shows an address whole only where it ends the address: an '@' in the
// middle of its last word (a stray character) says nothing of the word
// after it, and when that word is lost the address may be cut short.
TEST_F(RxParser, FillInsideTheLastWordDoesNotShowTheAddressWhole) {
  const uint32_t lost = MakeWord(kPreambleData, '!', 'b', 'C');
  HandleRxFrameEvent(EV_RX_FRAME_BEGIN);
  for (uint32_t w : {W(kPreambleTo, "HIJ"), W(kPreambleData, "KLM"), W(kPreambleRep, "N@O")}) Feed(w);
  Feed(lost, 1);
  for (uint32_t w : {W(kPreambleTis, "QRS"), W(kPreambleData, "TUV"), W(kPreambleRep, "W@@")}) Feed(w);
  EndFrame();
  EXPECT_EQ(GetRxParserState(), kRxIdle);
  EXPECT_EQ(front_.CountContaining("HIJKLMN"), 0);
}

// Another station's caller whose words do not show it whole, met by a word
// that does not continue it: a word with the preamble that would continue it
// and few disagreements (a fade took its characters, not the signal) shows
// the caller misses a word; noise after it, or the next transmission's first
// word, does not.
TEST_F(RxParser, ACallerCutByAFadedWordIsNotReported) {
  const Words call = {W(kPreambleTo, "KWX"), W(kPreambleData, "57@"), W(kPreambleTo, "KWX"), W(kPreambleData, "57@")};
  struct Case {
    const char* name;
    Words from;
    uint32_t after;    // the word after the caller's last, fed as bad
    int disagreements;  // of that word
    const char* caller;  // "" for no call line
  } cases[] = {
      {"its DATA word faded", {W(kPreambleTis, "CRO")}, W(kPreambleData, "NPR"), 20, ""},
      {"its REP word faded", {W(kPreambleTis, "SHA"), W(kPreambleData, "EEN")}, W(kPreambleRep, "Q2@"), 22, ""},
      {"noise with the continuing preamble", {W(kPreambleTis, "CRO")}, W(kPreambleData, "x!~"),
       kNoiseDisagreements, "CRO"},
      // A word from a signal that Golay lost: its preamble may be wrong, and
      // the slot may have held the caller's last word.
      {"a bad word from a signal of another preamble", {W(kPreambleTis, "CRO")}, W(kPreambleTo, "ABC"), 10, ""},
      {"a faded word of another kind", {W(kPreambleTis, "SHA"), W(kPreambleData, "EEN")},
       W(kPreambleData, "ABC"), 20, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int lines_before = front_.CountContaining("[TIS]");
    const std::string line = std::string("[TO ][KWX57          ][TIS][") + c.caller + " ";
    const int line_before = front_.CountContaining(line);
    HandleRxFrameEvent(EV_RX_FRAME_BEGIN);
    for (uint32_t w : call) Feed(w);
    for (uint32_t w : c.from) Feed(w);
    Feed(c.after, 1, c.disagreements);
    EndFrame();
    EXPECT_EQ(GetRxParserState(), kRxIdle);
    const bool shown = c.caller[0] != '\0';
    EXPECT_EQ(front_.CountContaining("[TIS]") - lines_before, shown ? 1 : 0);
    if (shown) {
      EXPECT_EQ(front_.CountContaining(line) - line_before, 1);
    }
  }
}

// The scanning part sends a long address's first word only: that word is the
// called address only while no longer address began with it. When the longer
// one is lost in both copies (a word after its first, or its first word, the
// clean words after it showing that it went on), the call line names no
// called address rather than the first word.
TEST_F(RxParser, AScanningPartWordIsNoCalledAddressWhenItsLongerAddressIsLost) {
  struct Case {
    const char* name;
    Words call;
    std::vector<size_t> bad;  // indexes fed as bad
    const char* line;
  } cases[] = {
      {"USMANQ7 lost in both copies",
       {W(kPreambleTo, "USM"), W(kPreambleTo, "USM"), W(kPreambleTo, "USM"), W(kPreambleData, "ANQ"),
        W(kPreambleRep, "7@@"), W(kPreambleTo, "USM"), W(kPreambleData, "ANQ"), W(kPreambleRep, "7@@")},
       {4, 7}, "[TO ][               ][TIS][SHAEENQ2"},
      {"its first word lost in both copies",
       {W(kPreambleTo, "USM"), W(kPreambleTo, "USM"), W(kPreambleTo, "USM"), W(kPreambleTo, "USM"),
        W(kPreambleData, "ANQ"), W(kPreambleRep, "7@@"), W(kPreambleTo, "USM"), W(kPreambleData, "ANQ"),
        W(kPreambleRep, "7@@")},
       {3, 6}, "[TO ][               ][TIS][SHAEENQ2"},
      {"a three-character address", {W(kPreambleTo, "USM"), W(kPreambleTo, "USM"), W(kPreambleTo, "USM")}, {},
       "[TO ][USM            ][TIS][SHAEENQ2"},
      {"the longer address confirmed",
       {W(kPreambleTo, "USM"), W(kPreambleTo, "USM"), W(kPreambleData, "ANQ"), W(kPreambleRep, "7@@"),
        W(kPreambleTo, "USM"), W(kPreambleData, "ANQ"), W(kPreambleRep, "7@@")},
       {}, "[TO ][USMANQ7        ][TIS][SHAEENQ2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = front_.CountContaining(c.line);
    HandleRxFrameEvent(EV_RX_FRAME_BEGIN);
    for (size_t i = 0; i < c.call.size(); ++i)
      Feed(c.call[i], std::find(c.bad.begin(), c.bad.end(), i) != c.bad.end() ? 1 : 0);
    for (uint32_t w : {W(kPreambleTis, "SHA"), W(kPreambleData, "EEN"), W(kPreambleRep, "Q2@")}) Feed(w);
    EndFrame();
    EXPECT_EQ(front_.CountContaining(c.line) - before, 1);
  }
}

// One word without fill is shown as the called address when the call went on
// from it; a word near the loose limits after it (a TO word of the scanning
// part miscorrected into FROM) does not show that.
TEST_F(RxParser, AMarginalWordDoesNotShowTheCallWentOnFromOneWord) {
  struct Case {
    const char* name;
    bool marginal;  // the FROM word after the address
    const char* line;
  } cases[] = {
      {"a clean word", false, "[TO ][USM            ][TIS][SHAEENQ2"},
      {"a word near the loose limits", true, "[TO ][               ][TIS][SHAEENQ2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = front_.CountContaining(c.line);
    HandleRxFrameEvent(EV_RX_FRAME_BEGIN);
    Feed(W(kPreambleTo, "USM"));
    Feed(W(kPreambleTo, "USM"));
    Feed(W(kPreambleFrom, "USM"), 0, c.marginal ? GetFrameVotes() : 2);
    for (uint32_t w : {W(kPreambleTis, "SHA"), W(kPreambleData, "EEN"), W(kPreambleRep, "Q2@")}) Feed(w);
    EndFrame();
    EXPECT_EQ(front_.CountContaining(c.line) - before, 1);
  }
}

// A TO address made only of a word near the loose limits (as a miscorrected
// word comes) is shown among the called addresses only when heard again.
TEST_F(RxParser, AMarginalWordAloneIsACalledAddressOnlyWhenRepeated) {
  auto feed = [](uint32_t word, bool marginal) {
    RxWordRecord r{};
    r.word = word;
    r.quality = 10.0;
    r.disagreements = marginal ? GetFrameVotes() : 2;
    ParseRxWord(r);
  };
  const uint32_t ghi = W(kPreambleTo, "GHI");
  const uint32_t gai = W(kPreambleTo, "GAI");
  // A scanning-part word alone is shown only where the frame shows it whole
  // (the call went on from it), whether or not the station was heard before.
  struct Case {
    const char* name;
    std::vector<std::pair<uint32_t, bool>> call;  // (word, marginal)
    const char* line;
  } cases[] = {
      {"a miscorrected word once among clean ones", {{ghi, false}, {gai, true}, {ghi, false}, {ghi, false}},
       "[TO ][GHI            ][TIS][XYZ"},
      {"the same marginal word twice", {{ghi, false}, {gai, true}, {gai, true}}, "[TO ][GAI            ][TIS][XYZ"},
      {"the called address in marginal words only", {{ghi, true}, {ghi, true}}, "[TO ][GHI            ][TIS][XYZ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = front_.CountContaining(c.line);
    HandleRxFrameEvent(EV_RX_FRAME_BEGIN);
    for (const auto& [w, marginal] : c.call) feed(w, marginal);
    feed(W(kPreambleTis, "XYZ"), false);
    EndFrame();
    EXPECT_EQ(front_.CountContaining(c.line) - before, 1);
  }
}

// Two copies of a long address that differ in a word near the loose limits in
// one copy and clean in the other (a miscorrected word, three Golay
// corrections): the clean copy is the called address, in either order. A copy
// heard twice, or two copies that differ in clean words, are both listed.
TEST_F(RxParser, ACopyOfAnAddressWithAMiscorrectedWordIsNotASecondCalledAddress) {
  auto feed = [](uint32_t word, bool marginal) {
    RxWordRecord r{};
    r.word = word;
    r.quality = 10.0;
    r.disagreements = marginal ? GetFrameVotes() - 4 : 2;
    r.golay_errors = marginal ? 3 : 0;
    ParseRxWord(r);
  };
  using Call = std::vector<std::pair<uint32_t, bool>>;  // (word, marginal)
  auto copy = [](const char* a, const char* b, const char* c, int marginal_word) {
    const char* w[3] = {a, b, c};
    const uint32_t p[3] = {kPreambleTo, kPreambleData, kPreambleRep};
    Call out;
    for (int i = 0; i < 3; ++i) out.push_back({W(p[i], w[i]), i == marginal_word});
    return out;
  };
  auto join = [](std::initializer_list<Call> parts) {
    Call out;
    for (const Call& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
  };
  const Call scanning = {{W(kPreambleTo, "HIJ"), false}, {W(kPreambleTo, "HIJ"), false}};
  struct Case {
    const char* name;
    Call call;
    const char* list;
  } cases[] = {
      {"middle word miscorrected in the first copy",
       join({scanning, copy("HIJ", "KDI", "NO@", 1), copy("HIJ", "KLM", "NO@", -1)}), "HIJKLMNO "},
      {"first word miscorrected in the second copy",
       join({scanning, copy("HIJ", "KLM", "NO@", -1), copy("HAI", "KLM", "NO@", 0)}), "HIJKLMNO "},
      {"fill word miscorrected", join({copy("HIJ", "KLM", "G@@", 2), copy("HIJ", "KLM", "NO@", -1)}), "HIJKLMNO "},
      {"the other copy heard twice",
       join({copy("HIJ", "KLM", "NO@", -1), copy("HIJ", "KDI", "NO@", 1), copy("HIJ", "KDI", "NO@", 1)}),
       "HIJKLMNO HIJKDINO "},
      {"two addresses that differ in clean words",
       join({copy("HIJ", "KLM", "NO@", -1), copy("HIJ", "KDI", "NO@", -1)}), "HIJKLMNO HIJKDINO "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char line[64];
    snprintf(line, sizeof line, "[TO ][%-15s][TIS][XYZ", c.list);
    const int before = front_.CountContaining(line);
    const int lines_before = front_.CountContaining("[TIS]");
    HandleRxFrameEvent(EV_RX_FRAME_BEGIN);
    for (const auto& [w, marginal] : c.call) feed(w, marginal);
    feed(W(kPreambleCmd, "a?x"), false);
    feed(W(kPreambleTis, "XYZ"), false);
    EndFrame();
    EXPECT_EQ(front_.CountContaining("[TIS]") - lines_before, 1);
    EXPECT_EQ(front_.CountContaining(line) - before, 1) << line;
  }
}

// A REP or DATA word of the called address miscorrected (three Golay
// corrections) into a CMD word that opens no known message: taken, it ended
// the addresses (the partial "USMANQ" became a called address) and the next
// TO word was a parser error, whose word-sync reset lost the frame. A command
// the station knows is taken all the same.
TEST_F(RxParser, AMiscorrectedCommandWordDoesNotEndTheCallsAddresses) {
  auto feed = [](uint32_t word, int golay_errors) {
    RxWordRecord r{};
    r.word = word;
    r.quality = 10.0;
    r.disagreements = golay_errors > 0 ? 26 : 2;
    r.golay_errors = golay_errors;
    ParseRxWord(r);
  };
  struct Case {
    const char* name;
    uint32_t cmd;
    bool taken;
  } cases[] = {
      {"no command character", MakeWord(kPreambleCmd, 0x17, '@', '@'), false},
      {"text with a character outside the text set", MakeWord(kPreambleCmd, 'G', 0x05, 'X'), false},
      {"an LQA command", MakeWord(kPreambleCmd, 'a', '?', 'x'), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const char* line = "[TO ][USMANQ7        ][TIS][SHAEENQ2";
    const int before = front_.CountContaining(line);
    const int lines_before = front_.CountContaining("[TIS]");
    g_rx_events.clear();
    ResetRxParser();
    HandleRxFrameEvent(EV_RX_FRAME_BEGIN);
    for (int i = 0; i < 3; ++i) feed(W(kPreambleTo, "USM"), 0);
    feed(W(kPreambleData, "ANQ"), 0);
    SetWordSync();
    feed(c.cmd, 3);
    EXPECT_EQ(GetRxParserState() >= kRxCommand, c.taken);  // a message begins
    if (c.taken) continue;
    for (uint32_t w : {W(kPreambleTo, "USM"), W(kPreambleData, "ANQ"), W(kPreambleRep, "7@@")}) feed(w, 0);
    EXPECT_TRUE(IsWordSync());  // no parser error
    for (uint32_t w : {W(kPreambleCmd, "a?x"), W(kPreambleTis, "SHA"), W(kPreambleData, "EEN"), W(kPreambleRep, "Q2@")})
      feed(w, 0);
    EndFrame();
    EXPECT_EQ(front_.CountContaining("[TIS]") - lines_before, 1);
    EXPECT_EQ(front_.CountContaining(line) - before, 1);
  }
}

// This station's own address next to a lost slot is still taken: the call
// for it is answered.
TEST_F(RxParser, OwnAddressNextToALostSlotStillMakesTheCall) {
  HandleRxFrameEvent(EV_RX_FRAME_BEGIN);
  Feed(W(kPreambleTo, "ABC"));
  Feed(MakeWord(kPreambleData, '!', 'b', 'C'), 1);  // noise, fits nowhere
  Feed(W(kPreambleTis, "XYZ"));
  EndFrame();
  EXPECT_EQ(Posted().back(), EV_FRAME_FOR_ME);
  EXPECT_STREQ(GetRxCallerAddress(), "XYZ");
}

// A fade through a response (TO ABC, TO ABC, TIS XYZ on CCIR Poor at 20
// dB): the second TO word arrives uncorrectable with a CMD preamble, or
// miscorrected (two Golay corrections) into a FROM word of no address
// characters. Parsed, either raised a parser error (the CMD as a text of
// characters outside the text set), whose word-sync reset made the TIS a
// frame of its own and lost the response.
TEST_F(RxParser, AFadedWordInTheAddressDoesNotLoseTheFrame) {
  AddOwn("ABC");
  struct Case {
    const char* what;
    uint32_t word;
    int bad;
    int golay_errors;
  };
  const Case cases[] = {
      {"uncorrectable, CMD preamble", 0xD171C3, 1, 4},
      {"miscorrected into FROM", 0x970CDA, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_rx_events.clear();
    HandleRxFrameEvent(EV_RX_FRAME_BEGIN);
    SetWordSync();
    Feed(W(kPreambleTo, "ABC"));
    RxWordRecord r{};
    r.word = c.word;
    r.bad = c.bad;
    r.golay_errors = c.golay_errors;
    r.disagreements = 19;
    r.quality = 10.0;
    ParseRxWord(r);
    Feed(W(kPreambleTis, "XYZ"));
    // No parser error: its word-sync reset would have the TIS acquired as a
    // frame of its own.
    EXPECT_TRUE(IsWordSync());
    Feed(0, 1);
    EXPECT_EQ(Posted().back(), EV_FRAME_FOR_ME);
    EXPECT_STREQ(GetRxCallerAddress(), "XYZ");
  }
}

// A repeated TO word miscorrected (three Golay corrections) into address
// characters with the fill inside the word: taken, it named a called
// station "A" that was never sent. Fill only ends an address, so the word is
// counted as bad and the repetitions around it keep the call's address.
TEST_F(RxParser, FillInsideAWordIsNoAddress) {
  HandleRxFrameEvent(EV_RX_FRAME_BEGIN);
  Feed(W(kPreambleTo, "ABC"));
  Feed(W(kPreambleTo, "ABC"));
  RxWordRecord r{};
  r.word = MakeWord(kPreambleTo, 'A', '@', 'I');
  r.golay_errors = 3;
  r.disagreements = 26;
  r.quality = 10.0;
  EXPECT_FALSE(RxParserTakesWord(r));
  ParseRxWord(r);
  Feed(W(kPreambleTis, "DEF"));
  EXPECT_STREQ(GetHeardAddressText(), "ABC ");
  EndFrame();
  EXPECT_FALSE(WasPosted(EV_PARSER_ERROR));
  // Special addresses keep their '@'.
  EnableAllcalls();
  FeedFrame({W(kPreambleTo, "@?@"), W(kPreambleTis, "XYZ")});
  EXPECT_EQ(GetRxCallType(), 5u);
}

TEST_F(RxParser, AmdTextLengthLimits) {
  AddOwn("XYZ");
  auto frame_with_text = [](int length) {
    Words w = {W(kPreambleTo, "XYZ"), W(kPreambleTo, "XYZ")};
    std::string text(static_cast<size_t>(length), 'A');
    for (int i = 0; i < length; i += 3)
      w.push_back(W(i == 0 ? kPreambleCmd : ((i / 3) % 2 == 1 ? kPreambleData : kPreambleRep), "AAA"));
    w.push_back(W(kPreambleTis, "ABC"));
    return w;
  };
  FeedFrame(frame_with_text(90));
  ASSERT_NE(GetLastRxText(), nullptr);
  EXPECT_EQ(strlen(GetLastRxText()), 90u);
  HandleRxFrameEvent(EV_RX_FRAME_BEGIN);
  FeedFrame(frame_with_text(93));  // 31 words: over 90 characters, no text
  EXPECT_EQ(strlen(GetLastRxText()), 90u);
  EXPECT_EQ(Posted().back(), EV_FRAME_FOR_ME);
}

// Whatever comes off the air, the parser stays inside its buffers and its
// states, and every frame ends.
TEST_F(RxParser, GarbledInputNeverOverruns) {
  AddOwn("XYZ");
  EnableWildcards();
  EnableAnycalls();
  EnableAllcalls();
  EnableTraceCommands();
  std::mt19937 random(12345);
  const char kChars[] = "ABCXYZ@?019 !a{x~\x00\x7F";
  auto any_char = [&] { return kChars[random() % (sizeof kChars - 1)]; };
  auto random_word = [&](uint32_t preamble) {
    return MakeWord(preamble, any_char(), any_char(), any_char());
  };
  struct Pattern {
    const char* name;
    std::function<Words()> make;
  } patterns[] = {
      {"random words", [&] {
         Words w;
         for (int i = 0; i < 200; ++i) w.push_back(random() & 0xFFFFFF);
         return w;
       }},
      {"long address run", [&] {
         Words w = {W(kPreambleTo, "ABC")};
         for (int i = 0; i < 60; ++i) w.push_back(W(i % 2 ? kPreambleRep : kPreambleData, "DEF"));
         return w;
       }},
      {"long text", [&] {
         Words w = {W(kPreambleTo, "XYZ"), W(kPreambleTo, "XYZ"), W(kPreambleCmd, "HEL")};
         for (int i = 0; i < 100; ++i) w.push_back(random_word(i % 2 ? kPreambleRep : kPreambleData));
         w.push_back(W(kPreambleTis, "ABC"));
         return w;
       }},
      {"long data block", [&] {
         Words w = {W(kPreambleTo, "XYZ"), W(kPreambleTo, "XYZ"), MakeWord(kPreambleCmd, 'd', 0x7F, 0x7F)};
         for (int i = 0; i < 300; ++i) w.push_back(random() & 0xFFFFFF);
         return w;
       }},
      {"wrong preamble order", [&] {
         Words w;
         const uint32_t order[] = {kPreambleTis, kPreambleFrom, kPreambleTo, kPreambleCmd, kPreambleThru,
                                   kPreambleRep,  kPreambleData, kPreambleTwas};
         for (int k = 0; k < 40; ++k) w.push_back(random_word(order[random() % 8]));
         return w;
       }},
      {"many TO addresses", [&] {
         Words w;
         for (int i = 0; i < 40; ++i) {
           char a[4] = {static_cast<char>('A' + i % 26), static_cast<char>('A' + i / 26), 'Q', 0};
           w.push_back(W(kPreambleTo, a));
         }
         w.push_back(W(kPreambleTis, "ABC"));
         return w;
       }},
      {"many texts", [&] {
         Words w = {W(kPreambleTo, "XYZ"), W(kPreambleTo, "XYZ")};
         for (int i = 0; i < 40; ++i) w.push_back(W(kPreambleCmd, "HI!"));
         w.push_back(W(kPreambleTis, "ABC"));
         return w;
       }},
  };
  for (const auto& p : patterns) {
    for (int round = 0; round < 20; ++round) {
      const Words words = p.make();
      // Truncated at a random place, or whole; with or without its end.
      const size_t cut = round % 3 == 0 ? words.size() : random() % (words.size() + 1);
      HandleRxFrameEvent(EV_RX_FRAME_BEGIN);
      for (size_t i = 0; i < cut; ++i) {
        Feed(words[i], random() % 7 == 0);
        ASSERT_LE(GetRxTextLength(), kRxTextLimit) << p.name;
        ASSERT_LT(strlen(GetRxTextBuffer()), static_cast<size_t>(kRxTextBufferSize)) << p.name;
        const int s = GetRxParserState();
        ASSERT_TRUE(s >= 0 && s <= 18 && s != 7) << p.name;
      }
      if (round % 2 == 0) Feed(0, 1);
      ASSERT_LE(Ring().size(), static_cast<size_t>(kToRingSlots)) << p.name;
      if (const char* t = GetLastRxText()) {
        ASSERT_LE(strlen(t), 90u) << p.name;
      }
    }
  }
  // A clean frame still works afterwards.
  ResetRxParser();
  g_rx_events.clear();
  FeedFrame({W(kPreambleTo, "XYZ"), W(kPreambleTo, "XYZ"), W(kPreambleTis, "ABC")});
  EXPECT_EQ(Posted().back(), EV_FRAME_FOR_ME);
}

// Names the air never carried, as a fade at CCIR Poor 0 dB leaves them in
// another station's call: each kind shown nowhere, and beside it the frame
// heard whole that still names its station. A word is (votes, Golay
// corrections); {22, 3} lies at the very limits, {36, 4} is noise.
// The receiver has never heard these stations (first contact): whether a name
// was heard whole is judged from the frame alone.
TEST_F(RxParser, NamesNeverSentAreNotShown) {
  const Word noise = Noise();
  auto clean = Clean;
  const Words hijklmno = {W(kPreambleTo, "HIJ"), W(kPreambleData, "KLM"), W(kPreambleRep, "NO@")};
  auto call = [&](std::vector<Word> tail, bool faded = true) {
    std::vector<Word> out;
    for (int copy = 0; copy < 2; ++copy)
      for (uint32_t w : hijklmno) out.push_back(clean(w));
    if (faded) out[1].votes = 20, out[1].golay = 2;  // a fade came near the limits
    out.push_back(clean(MakeWord(kPreambleCmd, 'a', '?', 0)));
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
  };
  const std::vector<LineCase> cases = {
      {"a single TIS word at the limits, a station never heard",
       call({{W(kPreambleTis, "DWK"), 0, 22, 3}, noise, noise}), "DWK", ""},
      {"the same word naming a station heard before", call({{W(kPreambleTis, "XYZ"), 0, 22, 3}, noise, noise}),
       "[TIS][XYZ", ""},
      // ABC is also ABCDEFG's first word: the slot after it a spread short of
      // noise's disagreements may have held DEF.
      {"a cut-short caller that is another station's address",
       call({clean(W(kPreambleTis, "ABC")), {MakeWord(kPreambleTis, '.', 'E', 'F'), 1, 32, 4}, noise}), "[TIS][ABC ",
       ""},
      {"the same caller with noise after it", call({clean(W(kPreambleTis, "ABC")), noise, noise}), "@@",
       "[TO ][HIJKLMNO       ][TIS][ABC "},
      {"a caller cut short to its first two words, its last word faded", call({clean(W(kPreambleTis, "ABC")),
       clean(W(kPreambleData, "DEF")), {MakeWord(kPreambleRep, 'G', '`', '@'), 1, 29, 4}, noise}), "[TIS][ABCDEF ", ""},
      {"a caller whose last word came as a bad word of its own preamble",
       call({clean(W(kPreambleTis, "CRO")), {W(kPreambleData, "NPR"), 1, 28, 4}, noise}, false), "[TIS][CRO ", ""},
      {"that known station whole", call({clean(W(kPreambleTis, "CRO")), clean(W(kPreambleData, "NPR")), noise, noise}),
       "@@", "[TO ][HIJKLMNO       ][TIS][CRONPR "},
      // (The seeds of bench/rx_report_lines with -s 1, 3, 4.)
      {"1/105001: a longer address's first word, then a word from a signal of another preamble",
       call({clean(W(kPreambleTis, "ABC")), {MakeWord(kPreambleFrom, 'l', 'e', 'F'), 0, 22, 3}, noise}, false),
       "[TIS][ABC ", ""},
      {"1/5041: a longer address's first word, its last word bad in the slot after the next",
       call({clean(W(kPreambleTis, "ABC")), {MakeWord(kPreambleData, 'F', 1, 2), 1, 34, 4},
             {W(kPreambleRep, "G@@"), 1, 38, 3}}),
       "[TIS][ABC ", ""},
      {"3/5054: the same with that word's preamble lost",
       call({clean(W(kPreambleTis, "ABC")), {MakeWord(kPreambleData, 1, 'T', 2), 1, 34, 3},
             {MakeWord(kPreambleCmd, 3, '@', '@'), 1, 27, 4}}),
       "[TIS][ABC ", ""},
      {"6/105108: the same in a frame no fade came near, that word's middle character lost too",
       call({clean(W(kPreambleTis, "ABC")), {MakeWord(kPreambleThru, 1, 'q', 'V'), 1, 34, 4},
             {MakeWord(kPreambleCmd, 2, '`', '@'), 1, 31, 3}}, false),
       "[TIS][ABC ", ""},
      {"3/5200: a caller's last word miscorrected into the next ending's first",
       call({clean(W(kPreambleTis, "SHA")), clean(W(kPreambleData, "EEN")), {W(kPreambleTis, "R2@"), 0, 23, 3},
             noise}),
       "[TIS][SHAEEN ", ""},
      {"that station heard in clean words", call({clean(W(kPreambleTis, "SHA")), clean(W(kPreambleData, "EGD")),
                                                  clean(W(kPreambleRep, "Q2@")), noise, noise}),
       "@@", "[TO ][HIJKLMNO       ][TIS][SHAEGDQ2"},
      {"4/205226: the called address's TO word miscorrected into TWAS",
       {clean(W(kPreambleTo, "KWX")), clean(W(kPreambleTo, "KWX")), clean(W(kPreambleData, "57@")),
        {W(kPreambleTwas, "KWX"), 0, 26, 3}, clean(W(kPreambleData, "57@")), {MakeWord(kPreambleCmd, 'a', '?', 1), 0, 24, 2},
        noise, noise},
       "[TWS][KWX57", ""},
      // (-s 91000000, seed 91205119, CCIR Poor.) A TWS sounding's first TWAS
      // word read as TO with three corrections: the frame calls its own caller.
      {"a sounding whose first word came as a TO word",
       {{W(kPreambleTo, "CRO"), 0, 17, 3}, clean(W(kPreambleData, "NPR")), {W(kPreambleTwas, "CRO"), 0, 14, 1},
        {W(kPreambleData, "NPR"), 0, 17, 0}, noise, noise},
       "[TWS][CRONPR", ""},
      // Words of many disagreements that needed few corrections come right
      // (a third of those with three corrections are miscorrected at AWGN
      // -8 dB, hardly any with two): the caller is named.
      {"a caller's words far from the limits of corrections, a station never heard",
       call({clean(W(kPreambleTis, "SHA")), {W(kPreambleData, "EEN"), 0, 25, 2}, {W(kPreambleRep, "Q2@"), 0, 24, 1},
             noise, noise}),
       "@@", "[TO ][HIJKLMNO       ][TIS][SHAEENQ2"},
      {"a miscorrected word in a caller never heard",
       call({clean(W(kPreambleTis, "SHA")), {W(kPreambleData, "ELO"), 0, 18, 3}, clean(W(kPreambleRep, "Q2@")), noise,
             noise}),
       "SHAELO", ""},
      {"a called address whose one word at the limits makes a station never heard",
       {{W(kPreambleTo, "HQB"), 0, 22, 3}, clean(hijklmno[1]), clean(hijklmno[2]),
        clean(MakeWord(kPreambleCmd, 'a', '?', 0)), clean(W(kPreambleTis, "XYZ")), noise, noise},
       "HQBKLMNO", "[TO ][               ][TIS][XYZ"},
      // Its last word G@@ miscorrected into a TO word that ends it.
      {"a called address cut short to a known station's first words",
       {clean(W(kPreambleTo, "ABC")), clean(W(kPreambleData, "DEF")), {W(kPreambleTo, "6@@"), 0, 22, 3},
        clean(MakeWord(kPreambleCmd, 'a', '?', 0)), clean(W(kPreambleTis, "XYZ")), noise, noise},
       "ABCDEF ", "[TO ][               ][TIS][XYZ"},
      // KLM miscorrected into a TO word: the REP word after it goes on
      // HIJKLMNO rather than begin an address of its own.
      {"a REP word after a word at the limits naming a station never heard",
       {clean(W(kPreambleTo, "HIJ")), {W(kPreambleTo, "ILM"), 0, 22, 3}, clean(hijklmno[2]),
        clean(MakeWord(kPreambleCmd, 'a', '?', 0)), clean(W(kPreambleTis, "XYZ")), noise, noise},
       "[TO ][NO ", "[TO ][               ][TIS][XYZ"},
      {"a TO word read as DATA is no called address",
       {clean(W(kPreambleTo, "HIJ")), {W(kPreambleData, "HIJ"), 0, 29, 3}, clean(hijklmno[0]), clean(hijklmno[1]),
        clean(hijklmno[2]), clean(W(kPreambleTis, "XYZ")), noise, noise},
       "HIJHIJ", "[TO ][HIJKLMNO       ][TIS][XYZ"},
      {"the called address's own words after a miscorrected CMD",
       {clean(W(kPreambleTo, "USM")), clean(W(kPreambleTo, "USM")), {MakeWord(kPreambleCmd, 'V', ' ', '@'), 0, 12, 2},
        clean(W(kPreambleData, "ANQ")), clean(W(kPreambleRep, "7@@")), clean(W(kPreambleTis, "XYZ")), noise, noise},
       "ANQ7@@]", "[TO ][USMANQ7        ][TIS][XYZ"},
      {"the scanning part's word whose longer address lost its word twice",
       {clean(W(kPreambleTo, "KWX")), clean(W(kPreambleTo, "KWX")), {W(kPreambleData, "57@"), 1, 32, 3},
        clean(W(kPreambleTo, "KWX")), {MakeWord(kPreambleData, '&', 1, 2), 1, 27, 4},
        clean(MakeWord(kPreambleCmd, 'a', '?', 0)), clean(W(kPreambleTis, "XYZ")), noise, noise},
       "[KWX ", "[TO ][               ][TIS][XYZ"},
      // The frame never shows the word whole (no fill; the copy that went on
      // lost its next word): it may be any longer address's first word.
      {"the scanning part's word of a station never heard, its longer address lost once",
       {clean(W(kPreambleTo, "KWX")), clean(W(kPreambleTo, "KWX")), clean(W(kPreambleTo, "KWX")),
        {W(kPreambleData, "57@"), 1, 32, 3}, clean(MakeWord(kPreambleCmd, 'a', '?', 0)), clean(W(kPreambleTis, "XYZ")),
        noise, noise},
       "[KWX ", "[TO ][               ][TIS][XYZ"},
      // (-s 29000000, seed 29205174, AWGN -8 dB.) KLM miscorrected into KDG
      // with two corrections; the next copy has KLM, its last word lost.
      {"two copies of a called address differing in a corrected word",
       {clean(W(kPreambleTo, "HIJ")), {W(kPreambleTo, "HIJ"), 0, 14, 1}, {W(kPreambleData, "KDG"), 0, 22, 2},
        {W(kPreambleRep, "NO@"), 0, 21, 2}, {W(kPreambleTo, "HIJ"), 0, 17, 1}, {W(kPreambleData, "KLM"), 0, 21, 3},
        {MakeWord(kPreambleRep, 'N', 'U', 0x1F), 0, 27, 3}, {MakeWord(kPreambleCmd, 'a', '?', 0x1F), 1, 24, 4},
        clean(W(kPreambleTis, "XYZ")), noise, noise},
       "HIJKDGNO", "[TO ][               ][TIS][XYZ"},
  };
  ExpectLines(cases, "[TIS]");
}

// A word of two or three Golay corrections whose copies disagree more than a
// strong signal's names a station, and one of three shows that a call went
// on, when the copies bear the corrections out (each corrected bit carried
// by two copies against the third: the word lies far nearer them than any
// other), not when the word sent lies about as near them (a vote with more
// errors than the code corrects), nor when one copy's tone energy outvoted
// the other two. AWGN -8 dB and CCIR Poor 0 dB frames.
TEST_F(RxParser, CorrectedWordsNameAStationWhereTheirCopiesBearThemOut) {
  const Word noise = Noise();
  const Word cmd = Clean(MakeWord(kPreambleCmd, 'a', '?', 0));
  const Word to_usm = Clean(W(kPreambleTo, "USM")), anq = Clean(W(kPreambleData, "ANQ")),
             rep7 = Clean(W(kPreambleRep, "7@@"));
  const std::vector<Word> usmanq7 = {to_usm, to_usm, anq, rep7, to_usm, anq, rep7, cmd};
  auto call = [&](std::vector<Word> caller) {
    std::vector<Word> out = usmanq7;
    out.insert(out.end(), caller.begin(), caller.end());
    out.push_back(noise);
    out.push_back(noise);
    return out;
  };
  const auto right = Corrected::kRight, wrong = Corrected::kMiscorrected;
  const std::vector<LineCase> cases = {
      {"a caller of three-correction words that came right",
       call({{W(kPreambleTis, "SHA"), 0, 17, 3, right}, {W(kPreambleData, "EEN"), 0, 20, 3, right},
             {W(kPreambleRep, "Q2@"), 0, 28, 2, right}}),
       "@@", "[TO ][USMANQ7        ][TIS][SHAEENQ2"},
      // The tone energy of one copy outvoted the other two, whose plain
      // vote decodes another word: the copies bear out no correction.
      {"the same with its last word carried by one copy's tone energy",
       call({{W(kPreambleTis, "SHA"), 0, 17, 3, right}, {W(kPreambleData, "EEN"), 0, 20, 3, right},
             {W(kPreambleRep, "Q2@"), 0, 28, 2, right, true}}),
       "SHAEENQ2", ""},
      {"the same with its middle word miscorrected",
       call({{W(kPreambleTis, "SHA"), 0, 17, 3, right}, {W(kPreambleData, "ELO"), 0, 20, 3, wrong},
             {W(kPreambleRep, "Q2@"), 0, 28, 2, right}}),
       "SHAELO", ""},
      // A TWS sounding's second copy, its TWAS word CRO miscorrected into
      // CPI with two corrections.
      {"a sounding's copy with a word of two corrections miscorrected",
       {Clean(W(kPreambleTwas, "CRO")), Clean(W(kPreambleData, "NPR")), {W(kPreambleTwas, "CPI"), 0, 25, 2, wrong},
        Clean(W(kPreambleData, "NPR")), noise, noise},
       "CPINPR", ""},
      // A one-word called address is whole where the call went on from it.
      {"a called word, then a command word of three corrections that came right",
       {Clean(W(kPreambleTo, "BBB")), Clean(W(kPreambleTo, "BBB")), {cmd.word, 0, 20, 3, right},
        Clean(W(kPreambleTis, "DEF")), noise, noise},
       "@@", "[TO ][BBB            ][TIS][DEF"},
      {"the same with the command word miscorrected",
       {Clean(W(kPreambleTo, "BBB")), Clean(W(kPreambleTo, "BBB")), {cmd.word, 0, 20, 3, wrong},
        Clean(W(kPreambleTis, "DEF")), noise, noise},
       "[BBB ", "[TO ][               ][TIS][DEF"},
  };
  ExpectLines(cases, "[TIS]");
  ExpectLines({cases[2]}, "[TWS]");
}

// The end of a caller without fill after a frame that came strong in every
// word: the slot after it disagrees as noise does, its bits a little nearer
// a word that could go on the address than noise's mostly lie (as noise's do
// one time in twelve), the slot after that far from any: the transmission
// ended, and the caller is named (at +20 dB such callers were lost so). Where
// a fade came near the frame's words the slot may have held a faded last
// word: no line. A caller's word of three corrections whose copies agreed as
// a strong signal's do came right.
TEST_F(RxParser, AStrongFramesCallerIsNamedOverNearNoise) {
  const Words hijklmno = {W(kPreambleTo, "HIJ"), W(kPreambleData, "KLM"), W(kPreambleRep, "NO@")};
  struct Case {
    const char* name;
    bool faded;             // a fade came near the limits in a called word
    std::vector<Word> caller;
    bool near_noise;        // the slot after the caller lies near a DATA word
    const char* shown;      // the line's caller, "" for none
  };
  const Case cases[] = {
      {"a strong frame, noise near a word after its caller", false, {Clean(W(kPreambleTis, "BBB"))}, true,
       "[TIS][BBB "},
      {"a faded frame, the same slot after", true, {Clean(W(kPreambleTis, "BBB"))}, true, ""},
      {"a faded frame, noise far from any word after", true, {Clean(W(kPreambleTis, "BBB"))}, false, "[TIS][BBB "},
      {"a caller's word of three corrections, its copies agreeing", false,
       {Clean(W(kPreambleTis, "SHA")), {W(kPreambleData, "EEN"), 0, 10, 3}, Clean(W(kPreambleRep, "Q2@"))}, false,
       "[TIS][SHAEENQ2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetRxParser();
    const CallerLines before = CountCallerLines(c.shown);
    HandleRxFrameEvent(EV_RX_FRAME_BEGIN);
    for (int copy = 0; copy < 2; ++copy)
      for (uint32_t w : hijklmno) FeedScored(w, 0, 4, 0);
    if (c.faded) FeedScored(W(kPreambleTo, "HIJ"), 0, 20, 2);
    FeedScored(MakeWord(kPreambleCmd, 'a', '?', 0), 0, 4, 0);
    for (const Word& w : c.caller) FeedScored(w.word, w.bad, w.votes, w.golay);
    RxWordRecord r = SlotAfterCaller(W(kPreambleData, "QRS"), 36);
    if (c.near_noise) {  // the word's code with 42 of its 144 bits wrong
      for (int p = 0; p < 42; ++p) r.raw_bits[p + 49 * (p % 3)] ^= 1;
    } else {
      FillRawBits(r, true);
    }
    EndWithSlotAfterCaller(r, c.shown, before);
  }
}

// The slot after a caller without fill, as far over its 144 bits from any
// word that could go on it as noise mostly lies, but two of its copies near
// one: a fade took the rest of a last word (CRO of CRONPR, the slot after
// it NPR's code in two copies, noise in the third). After a frame a fade
// came near, two copies less near show it too. Noise as far, spread evenly
// over its copies, ended the transmission.
TEST_F(RxParser, ASlotTwoOfWhoseCopiesLieNearAWordEndsNoCaller) {
  struct Case {
    const char* name;
    bool faded;                // a fade came near the limits in a called word
    int flips[3];              // bits of NPR's code wrong in each copy
    const char* shown;         // the line's caller, "" for none
  };
  const Case cases[] = {
      {"two copies near, the third noise", false, {9, 9, 30}, ""},
      {"after a faded frame, two copies less near", true, {11, 11, 26}, ""},
      {"as far, spread over the copies", false, {16, 16, 16}, "[TIS][CRO "},
      {"the same after a faded frame", true, {16, 16, 16}, "[TIS][CRO "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetRxParser();
    const CallerLines before = CountCallerLines(c.shown);
    FeedCallUpToCro(c.faded);
    RxWordRecord r = SlotAfterCaller(W(kPreambleData, "NPR"), 30);
    for (int copy = 0; copy < 3; ++copy)
      for (int k = 0; k < c.flips[copy]; ++k) r.raw_bits[49 * copy + (k * 7 + copy * 5) % 48] ^= 1;
    EndWithSlotAfterCaller(r, c.shown, before);
  }
}

// The two slots after a caller without fill, both as far from any word as
// noise: where the first carries clearly more tone than the second, a fade
// took a last word whole there (CRO of CRONPR); noise's two slots carry
// about the same, and a louder second slot is the next transmission.
TEST_F(RxParser, ASlotAfterTheCallerLouderThanTheNextEndsNoCaller) {
  struct Case {
    const char* name;
    float first, second;  // the slots' tone levels
    const char* shown;    // the line's caller, "" for none
  };
  const Case cases[] = {
      {"two slots of noise", 2.4f, 2.3f, "[TIS][CRO "},
      {"the first a fifth louder", 2.8f, 2.3f, ""},
      {"the second louder", 2.3f, 5.0f, "[TIS][CRO "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetRxParser();
    const CallerLines before = CountCallerLines(c.shown);
    FeedCallUpToCro(false);
    RxWordRecord first = SlotAfterCaller(W(kPreambleData, "QRS"), 36);
    FillRawBits(first, true);
    first.level = c.first;
    RxWordRecord second = SlotAfterCaller(W(kPreambleRep, "TUV"), 37);
    FillRawBits(second, true);
    second.level = c.second;
    EndWithSlotAfterCaller(first, c.shown, before, &second);
  }
}

// A word near the loose limits that begins another ending address after a
// sounding's last copy (noise, most often) holds no slot: the frame ends, and
// its line comes, with the first bad word after it (bench/rx_report_lines
// -s 1, seed 205240: the line came three word times after the frame).
TEST_F(RxParser, AnUnsureWordAfterASoundingsLastCopyHoldsNoSlot) {
  GetConfig()->display_sounds = 1;
  const char* line = "[SND][               ][TWS][CRONPR         ]";
  const int shown = front_.CountContaining(line);
  HandleRxFrameEvent(EV_RX_FRAME_BEGIN);
  // The copies' words as AWGN -6 dB left them: a word of three corrections
  // among them lets the one at the limits after them be taken.
  for (const Word& w : {Word{W(kPreambleTwas, "CRO"), 0, 17, 1}, Word{W(kPreambleData, "NPR"), 0, 6, 0},
                        Word{W(kPreambleTwas, "CRO"), 0, 21, 1}, Word{W(kPreambleData, "NPR"), 0, 15, 3},
                        Word{W(kPreambleTwas, "XH0"), 0, 30, 3}, Noise()})
    FeedScored(w.word, w.bad, w.votes, w.golay);
  EXPECT_EQ(GetRxParserState(), kRxIdle);
  EXPECT_EQ(front_.CountContaining(line) - shown, 1);
  EXPECT_EQ(front_.CountContaining("XH0"), 0);
}

// A frame acquired on the word timing of one open short of its ending, or of
// one that lost its word sync there, may be that frame's tail: its one copy
// of an ending address is no sounding. Off that timing it is another
// transmission. So may a frame whose slot before it held a call's word from
// a signal, too unsure to be taken (a word of noise there shows nothing).
// The tail is a TWAS one (a clear's), whose one copy alone may be a TWS
// sounding; a TIS copy alone is none (RxHandler's single-copy cases).
TEST_F(RxParser, TheTailOfALostCallIsNoSounding) {
  const Words tail = {W(kPreambleTwas, "QRS"), W(kPreambleData, "TUV"), W(kPreambleRep, "W@@")};
  struct Case {
    const char* name;
    bool call_before;  // TO HIJ DATA KLM acquired before the tail
    bool sync_lost;    // and its word sync lost before the tail was acquired
    bool off_timing;   // the tail lies off that call's word timing
    int before_votes;  // the unsure CMD word in the slot before the tail: its disagreements (0: none)
    int lines;
  } cases[] = {
      {"alone", false, false, false, 0, 1},
      {"after an open call", true, false, false, 0, 0},
      {"after a call that lost its sync", true, true, false, 0, 0},
      {"off the timing of a call that lost its sync", true, true, true, 0, 1},
      {"after a call's command word from a signal", false, false, false, 23, 0},
      {"after a command word of noise", false, false, false, kNoiseDisagreements, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = front_.CountContaining("QRSTUVW");
    if (c.call_before) {
      for (uint32_t w : {W(kPreambleTo, "HIJ"), W(kPreambleData, "KLM")}) {
        RxWordRecord r = GoodWord(w, w == W(kPreambleTo, "HIJ") ? kRxMarkFrameStart : 0);
        OnAleWord(&r);
      }
    }
    if (c.sync_lost) {
      RxWordRecord lost{};
      lost.mark = kRxMarkSyncLost;
      lost.bad = 1;
      OnAleWord(&lost);
      ASSERT_EQ(GetRxParserState(), kRxIdle);
    }
    for (size_t i = 0; i < tail.size(); ++i) {
      RxWordRecord r = GoodWord(tail[i], i == 0 ? kRxMarkFrameStart : 0);
      r.off_last_timing = i == 0 && c.off_timing ? 1 : 0;
      if (i == 0 && c.before_votes > 0) {
        r.unsure_word_before = MakeWord(kPreambleCmd, 'a', '?', 0x7F);
        r.unsure_before_disagreements = c.before_votes;
      }
      OnAleWord(&r);
    }
    RxWordRecord end = GoodWord(MakeWord(kPreambleThru, '.', 'K', '"'), 0);
    end.bad = 1;
    end.disagreements = kNoiseDisagreements;
    OnAleWord(&end);
    if (GetRxParserState() != kRxIdle) OnAleWord(&end);
    EXPECT_EQ(front_.CountContaining("QRSTUVW") - before, c.lines);
  }
}

// A sounding's copy is shown whole by the next ending address that begins
// right after it only when that word is sure of its preamble or begins the
// copy's address again: one near the loose limits is most often a word of
// the copy miscorrected (bench/rx_report_lines -s 1, seeds 5130 and 205008).
TEST_F(RxParser, AMarginalEndingWordShowsNoCopyWhole) {
  AddOtherAddress("31303BURGDORFDL", 0, 2048, 1045);
  AddOtherAddress("KWX57", 0, 2048, 1045);
  GetConfig()->display_sounds = 1;
  const Word noise = Noise();
  auto clean = Clean;
  const std::vector<LineCase> cases = {
      {"5130: a long address's first word, then a TIS word at the limits",
       {clean(W(kPreambleTwas, "313")), {W(kPreambleTis, "X4@"), 0, 24, 3}, noise, noise}, "[TWS][313 ", ""},
      {"205008: a copy cut by a TWAS word at the limits",
       {clean(W(kPreambleTis, "KWX")), clean(W(kPreambleData, "57@")), clean(W(kPreambleTis, "KWX")),
        {MakeWord(kPreambleFrom, '6', 'w', '@'), 1, 28, 4}, clean(W(kPreambleTis, "KWX")),
        {W(kPreambleTwas, "77@"), 0, 24, 3}, clean(W(kPreambleTis, "KWX")), clean(W(kPreambleData, "57@")), noise,
        noise},
       "[TIS][KWX  ", "[SND][               ][TIS][KWX57 "},
      {"the copy's own first word again at the limits",
       {clean(W(kPreambleTis, "KWX")), clean(W(kPreambleData, "57@")), {W(kPreambleTis, "KWX"), 0, 24, 3},
        clean(W(kPreambleData, "57@")), noise, noise},
       "[TIS][KWX  ", "[SND][               ][TIS][KWX57 "},
  };
  ExpectLines(cases, "[SND]");
}

// The receiver started afresh in the middle of another station's clear (the
// listener gives the frame up and scans on) while words of that frame were
// still on their way to the parser: they are the frame's tail, its called
// address forgotten, and are dropped; no frame is left open for the next
// call to end, and none is shown that was not on the air (the clear's
// ending address as a sounding). The next frame acquired is received whole.
TEST_F(RxParser, WordsQueuedBeforeARestartOpenNoFrame) {
  g_rx_events.clear();
  const int named = front_.CountContaining("XYZ");
  for (uint32_t w : {W(kPreambleTo, "DEF"), W(kPreambleTo, "DEF")}) {
    RxWordRecord r = GoodWord(w, w == W(kPreambleTo, "DEF") && GetRxParserState() == kRxIdle ? kRxMarkFrameStart : 0);
    OnAleWord(&r);
  }
  ASSERT_NE(GetRxParserState(), kRxIdle);
  RestartRxParser();
  // Still queued: the clear's ending address, then the acquisition's report
  // that it lost the frame (it was restarted too).
  for (uint32_t w : {W(kPreambleTwas, "XYZ"), W(kPreambleTwas, "XYZ")}) {
    RxWordRecord r = GoodWord(w, 0);
    OnAleWord(&r);
    EXPECT_EQ(GetRxParserState(), kRxIdle);
  }
  RxWordRecord lost{};
  lost.mark = kRxMarkSyncLost;
  lost.bad = 1;
  lost.no_signal_after = 1;  // the transmission ended with the frame's last word
  OnAleWord(&lost);
  EXPECT_EQ(GetRxParserState(), kRxIdle);
  EXPECT_EQ(front_.CountContaining("XYZ"), named);
  for (EventId e : Posted()) EXPECT_NE(e, EV_RX_THIS_WAS_SOUND);
  // The next call, acquired after the restart.
  const Words call = {W(kPreambleTo, "HIJ"), W(kPreambleTo, "HIJ"), W(kPreambleTis, "QRS")};
  for (size_t i = 0; i < call.size(); ++i) {
    RxWordRecord r = GoodWord(call[i], i == 0 ? kRxMarkFrameStart : 0);
    OnAleWord(&r);
  }
  OnAleWord(&lost);
  EXPECT_EQ(GetRxParserState(), kRxIdle);
  ASSERT_FALSE(Posted().empty());
  EXPECT_EQ(Posted().back(), EV_FRAME_NOT_FOR_ME);
  EXPECT_STREQ(GetRxCallerAddress(), "QRS");
}

// An AMD text for this station that lost a word slot or held a doubtful word
// is shown with the gap marked and said to be incomplete; the word after a
// lost slot goes on by the word clock (DATA and REP alternate over the gap).
TEST_F(RxParser, ATextMissingAWordIsShownWithTheGapMarked) {
  auto clean = Clean;
  // A bad word of no fitting preamble where the text stands: not taken.
  const Word lost_data = {W(kPreambleData, "E Q"), 1, 30, 4};
  const Word lost_rep = {W(kPreambleRep, " TH"), 1, 30, 4};
  struct Case {
    const char* name;
    std::vector<Word> text;  // after CMD "MSG"
    const char* shown;
  } cases[] = {
      {"whole", {clean(W(kPreambleData, " 12")), clean(W(kPreambleRep, " TH")), clean(W(kPreambleData, "E Q"))},
       "[MSG 12 THE Q]"},
      {"two slots lost, the alternation kept",
       {clean(W(kPreambleData, " 12")), lost_data, lost_rep, clean(W(kPreambleRep, "UIC"))},
       "[MSG 12~~~~~~UIC (incomplete)]"},
      {"a bad word whose characters fit",
       {clean(W(kPreambleData, " BR")), {W(kPreambleRep, "K7N"), 1, 28, 4}, clean(W(kPreambleData, " FO"))},
       "[MSG BR~~~ FO (incomplete)]"},
      {"a word at the limits", {clean(W(kPreambleData, " BR")), {W(kPreambleRep, "RK7"), 0, 22, 3}},
       "[MSG BR~~~ (incomplete)]"},
      {"the last word lost before the caller", {clean(W(kPreambleData, " BR")), lost_data},
       "[MSG BR~~~ (incomplete)]"},
      {"ended by a word at the limits that may have been one of it",
       {clean(W(kPreambleData, " BR")), {MakeWord(kPreambleCmd, 'O', 'W', 'N'), 0, 24, 3}},
       "[MSG BR~~~ (incomplete)]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = front_.CountContaining(c.shown);
    HandleRxFrameEvent(EV_RX_FRAME_BEGIN);
    for (int i = 0; i < 2; ++i) FeedScored(W(kPreambleTo, "ABC"), 0, 2, 0);
    FeedScored(W(kPreambleCmd, "MSG"), 0, 2, 0);
    for (const Word& w : c.text) FeedScored(w.word, w.bad, w.votes, w.golay);
    FeedScored(W(kPreambleTis, "XYZ"), 0, 2, 0);
    EndFrame();
    EXPECT_EQ(front_.CountContaining(c.shown) - before, 1);
  }
  EXPECT_EQ(ShownReceivedText("ALL HERE"), "ALL HERE");
  // QAMD codes have no gap to show: a doubtful word keeps the text back.
  const int amd_lines = front_.CountContaining("[AMD]");
  HandleRxFrameEvent(EV_RX_FRAME_BEGIN);
  for (int i = 0; i < 2; ++i) FeedScored(W(kPreambleTo, "ABC"), 0, 2, 0);
  FeedScored(MakeWord(kPreambleCmd, 0, 5, 6), 0, 2, 0);
  FeedScored(MakeWord(kPreambleData, 7, 8, 9), 0, 22, 3);
  FeedScored(W(kPreambleTis, "XYZ"), 0, 2, 0);
  EndFrame();
  EXPECT_EQ(front_.CountContaining("[AMD]"), amd_lines);
}


// An allcall carrying an AMD, every word good: a command word that needed
// Golay corrections after the call's addresses opens the text where the
// address before it is complete by its own words ("@?@" is), so no word of
// it can follow. After an address that may go on, it is skipped
// (NamesNeverSentAreNotShown: the called address's own words after a
// miscorrected CMD); so is one near the loose limits after any address: at
// AWGN -8 dB a TO word of USMANQ7's next copy, miscorrected into a CMD
// word, showed that copy as a text never sent (-s 200000, seed 205173).
TEST_F(RxParser, AnAllcallsTextOpenedByACorrectedCommandWordIsShown) {
  struct Case {
    const char* name;
    Word command;
    bool shown;
  } cases[] = {
      {"one correction, copies disagreeing", {W(kPreambleCmd, "HEL"), 0, 14, 1}, true},
      {"two corrections", {W(kPreambleCmd, "HEL"), 0, 8, 2}, true},
      {"near the loose limits", {W(kPreambleCmd, "HEL"), 0, 23, 3}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int texts = front_.CountContaining("[AMD]");
    const int hello = front_.CountContaining("[AMD]HELLO ALL");
    const int before = front_.CountContaining("[TO ][@?@            ][TWS][KWX57          ][AL0] BER");
    HandleRxFrameEvent(EV_RX_FRAME_BEGIN);
    for (int i = 0; i < 4; ++i) FeedScored(W(kPreambleTo, "@?@"), 0, 4, 0);
    FeedScored(c.command.word, c.command.bad, c.command.votes, c.command.golay);
    for (const Word& w : {Clean(W(kPreambleData, "LO ")), Clean(W(kPreambleRep, "ALL")), Clean(W(kPreambleTwas, "KWX")),
                          Clean(W(kPreambleData, "57@"))})
      FeedScored(w.word, w.bad, w.votes, w.golay);
    EndFrame();
    EXPECT_EQ(front_.CountContaining("[AMD]HELLO ALL") - hello, c.shown ? 1 : 0);
    if (c.shown) {
      EXPECT_EQ(front_.CountContaining("[TO ][@?@            ][TWS][KWX57          ][AL0] BER") - before, 1);
    } else {
      EXPECT_EQ(front_.CountContaining("[AMD]"), texts);
    }
  }
}

// Word sync lost right after another station's ending address, before the
// slot that would show whether the transmission went on (a parser error or
// the end of the signal stopped the reception): no slot will come, so the
// frame ends there and its line is shown at once, not when the next frame
// comes on the air.
TEST_F(RxParser, SyncLostAfterAnEndingAddressEndsTheFrameAtOnce) {
  struct Case {
    const char* name;
    Words words;
    EventId posted;
    const char* caller;
  } cases[] = {
      {"a call", {W(kPreambleTo, "DEF"), W(kPreambleTo, "DEF"), W(kPreambleTis, "XYZ")}, EV_FRAME_NOT_FOR_ME, "XYZ"},
      {"a link's clear", {W(kPreambleTo, "DEF"), W(kPreambleTo, "DEF"), W(kPreambleTwas, "XYZ")},
       EV_FRAME_NOT_FOR_ME_CLEAR, "XYZ"},
      {"a sounding", {W(kPreambleTwas, "XYZ"), W(kPreambleTwas, "XYZ")}, EV_RX_THIS_WAS_SOUND, "XYZ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_rx_events.clear();
    HandleRxFrameEvent(EV_RX_FRAME_BEGIN);
    for (uint32_t w : c.words) Feed(w);
    ASSERT_NE(GetRxParserState(), kRxIdle);
    RxWordRecord lost{};
    lost.mark = kRxMarkSyncLost;
    lost.bad = 1;
    lost.no_signal_after = 1;  // the acquisition heard the transmission end there
    OnAleWord(&lost);
    EXPECT_EQ(GetRxParserState(), kRxIdle);
    ASSERT_FALSE(Posted().empty());
    EXPECT_EQ(Posted().back(), c.posted);
    EXPECT_STREQ(GetRxCallerAddress(), c.caller);
  }
}

}  // namespace
namespace {

// A third station hears an in-link AMD call, AAA <- BBB "MSG THE QUICK BROWN
// FOX", at CCIR Poor (bench/rx_report_lines, its listener rows): the call
// line shows AAA called where the words show it. A bad word that decoded to
// the TO address's own first word is its next copy, not a lost word of it;
// a command word with one Golay correction whose copies mostly agreed opens
// the text. (A miscorrected one, with more corrections or disagreements,
// opens none: NamesNeverSentAreNotShown.)
TEST_F(RxParser, AThirdStationShowsTheCalledAddressOfAnInLinkCall) {
  AddOtherAddress("AAA", 0, 2048, 1045);
  AddOtherAddress("BBB", 0, 2048, 1045);
  auto clean = Clean;
  const Word noise = Noise();
  auto call = [&](Word second_to, Word cmd) {
    std::vector<Word> out = {clean(W(kPreambleTo, "AAA")), second_to, cmd};
    for (const char* t : {" TH", "E Q", "UIC", "K B", "ROW", "N F", "OX "})
      out.push_back(clean(W(out.size() % 2 == 1 ? kPreambleData : kPreambleRep, t)));
    out.push_back(clean(W(kPreambleTis, "BBB")));
    out.push_back(noise);
    out.push_back(noise);
    return out;
  };
  const Word msg = clean(W(kPreambleCmd, "MSG"));
  struct Case {
    const char* name;
    std::vector<Word> words;
  } cases[] = {
      {"115004: the second TO word bad", call({W(kPreambleTo, "AAA"), 1, 23, 4}, msg)},
      {"15050: the command word with one correction", call(clean(W(kPreambleTo, "AAA")), {W(kPreambleCmd, "MSG"), 0, 2, 1})},
      {"115078: the same with a few more disagreements",
       call(clean(W(kPreambleTo, "AAA")), {W(kPreambleCmd, "MSG"), 0, 11, 1})},
  };
  const char* line = "[TO ][AAA            ][TIS][BBB ";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = front_.CountContaining(line);
    HandleRxFrameEvent(EV_RX_FRAME_BEGIN);
    for (const Word& w : c.words) FeedScored(w.word, w.bad, w.votes, w.golay);
    if (GetRxParserState() != kRxIdle) EndFrame();
    EXPECT_EQ(front_.CountContaining(line) - before, 1);
  }
}

}  // namespace
