// The receive frame parser: address assembly, the bad-word rule, message
// text limits, and garbled or hostile input.
#include <gtest/gtest.h>

#include <random>

#include "ale/event_ids.h"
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

  // After a TIS the first bad word ends it.
  g_rx_events.clear();
  HandleRxFrameEvent(EV_RX_FRAME_BEGIN);
  Feed(W(kPreambleTo, "DEF"));
  Feed(W(kPreambleTo, "DEF"));
  Feed(W(kPreambleTis, "XYZ"));
  Feed(0, 1);
  EXPECT_EQ(GetRxParserState(), kRxIdle);
  EXPECT_EQ(Posted().back(), EV_FRAME_NOT_FOR_ME);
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

}  // namespace
