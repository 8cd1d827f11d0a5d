// Bit-exact words of the frame builders and composers, and the same frames
// parsed back by the receive parser.
#include <gtest/gtest.h>

#include "ale/ale_timing.h"
#include "core/crc16.h"
#include "frames_fixture.h"

namespace {

using Words = std::vector<uint32_t>;

uint32_t Crc(const Words& words) {
  uint32_t reg;
  Crc16Init(reg);
  for (uint32_t w : words) Crc16Unit24(w, reg);
  return ~reg & 0xFFFF;
}

class FrameWords : public FramesTest {};

TEST_F(FrameWords, AddressAndCallWords) {
  SetTxWordKind(kKindCall);
  PutAddressWords(kPreambleTo, "ABCDEFG");
  EXPECT_EQ(TxWords(), (Words{W(kPreambleTo, "ABC"), W(kPreambleData, "DEF"), W(kPreambleRep, "G@@")}));

  g_tx_words.clear();
  const char* list[] = {"AB", "CD", "EFGH", "IJ"};
  PutCallWords(4, list);
  EXPECT_EQ(TxWords(), (Words{W(kPreambleTo, "AB@"), W(kPreambleRep, "CD@"), W(kPreambleTo, "EFG"),
                              W(kPreambleData, "H@@"), W(kPreambleTo, "IJ@"), W(kPreambleRep, "AB@"),
                              W(kPreambleTo, "CD@"), W(kPreambleTo, "EFG"), W(kPreambleData, "H@@"),
                              W(kPreambleTo, "IJ@")}));
  // The first call word is kind 3, all others 4.
  EXPECT_EQ(TxKinds().front(), kKindFirstCall);
  for (size_t i = 1; i < g_tx_words.size(); ++i) EXPECT_EQ(TxKinds()[i], kKindCall);
}

TEST_F(FrameWords, IndividualCallFrameGoesOutAndParsesBack) {
  SetScanCallLength(0);  // no scanning part
  DisableLqa();
  SetCallAddress("XYZ");
  SetFrameOwnAddress("ABC");
  SetFrameEndTis();
  ComposeFixedScanCall();
  const Words call = {W(kPreambleTo, "XYZ"), W(kPreambleTo, "XYZ"), W(kPreambleTis, "ABC")};
  ASSERT_EQ(TxWords(), call);
  EXPECT_EQ(TxKinds(), (Words{kKindFirstCall, kKindCall, kKindCall}));
  EXPECT_EQ(call[0], 0x562CDAu);  // TO X Y Z
  EXPECT_EQ(call[2], 0xB06143u);  // TIS A B C

  // The same frame heard by station XYZ.
  AddOwn("XYZ");
  FeedFrame(call);
  EXPECT_EQ(Posted().back(), EV_FRAME_FOR_ME);
  EXPECT_EQ(GetRxCallType(), 1u);
  EXPECT_STREQ(GetRxCallerAddress(), "ABC");
}

TEST_F(FrameWords, SoundingRepeatsTheOwnAddressForTheScanGroup) {
  // Dwell 1000 ms (scan rate 0), 3 channels: (3 x 3 + 2) / 1 word = 11 words.
  SetScanRate(0);
  ComposeTisSound();
  ASSERT_EQ(g_tx_words.size(), 11u);
  for (size_t i = 0; i < g_tx_words.size(); ++i) {
    EXPECT_EQ(g_tx_words[i] & 0xFFFFFF, W(kPreambleTis, "ABC"));
    EXPECT_EQ(WordKind(g_tx_words[i]), i % 2 == 0 ? kKindScanA : kKindScanB);
  }
  // Heard by another station: a TIS sounding of ABC, a station it does not
  // know and does not add.
  SetRxAutoFill(0);
  FeedFrame(TxWords());
  EXPECT_EQ(Posted().back(), EV_RX_THIS_IS_SOUND);
  EXPECT_EQ(GetCalledStation(), nullptr);
}

TEST_F(FrameWords, LqaWordWithAndWithoutKa1) {
  SetCallAddress("XYZ");
  uint32_t w[2];
  ASSERT_EQ(PutLqaWord(0, w), 1);
  EXPECT_EQ(w[0] & 0xFFFFFF, 0xD85FFFu);  // no measurement: MP 7, SINAD 31, BER 31
  EXPECT_EQ(WordKind(w[0]), kKindCommand);
  PutLqaWord(1, w);
  EXPECT_EQ(w[0] & 0xFFFFFF, 0xD87FFFu);

  // Measured BER code 10 (20 disagreements), SINAD 20, multipath 2.
  FindLqaEntry("XYZ", 1)->measured = MakeLqaWord(10, 20, 2);
  PutLqaWord(1, w);
  EXPECT_EQ(w[0] & 0xFFFFFF, 0xD84000u | 1u << 13 | 2u << 10 | 20u << 5 | 20u);
}

TEST_F(FrameWords, AmdTextWithItsCrcWord) {
  uint32_t out[kMaxSectionWords];
  CrcReset();
  const int n = PutAmdText("HELLO", out);
  ASSERT_EQ(n, 2);
  const Words amd = {out[0] & 0xFFFFFF, out[1] & 0xFFFFFF};
  EXPECT_EQ(amd, (Words{W(kPreambleCmd, "HEL"), W(kPreambleData, "LO ")}));
  EXPECT_EQ(WordKind(out[0]), kKindCommand);
  EXPECT_EQ(WordKind(out[1]), kKindMessage);
  PutCrcWord(out);
  const uint32_t crc_word = out[0] & 0xFFFFFF;
  EXPECT_EQ(crc_word, 0xDE0000u | Crc(amd));
  EXPECT_EQ(GetTxCrc(), 0xFFFFu);  // the next message starts afresh

  EXPECT_EQ(PutAmdText(std::string(90, 'A').c_str(), out), 30);
  EXPECT_EQ(PutAmdText(std::string(91, 'A').c_str(), out), 0);
}

TEST_F(FrameWords, CallWithAmdIsReceivedWithItsCrcChecked) {
  AddOwn("XYZ");
  uint32_t out[4];
  CrcReset();
  PutAmdText("HELLO", out);
  PutCrcWord(out + 2);
  Words frame = {W(kPreambleTo, "XYZ"), W(kPreambleTo, "XYZ"), out[0] & 0xFFFFFF, out[1] & 0xFFFFFF,
                 out[2] & 0xFFFFFF, W(kPreambleTis, "ABC")};
  FeedFrame(frame);
  EXPECT_EQ(Posted().back(), EV_FRAME_FOR_ME);
  EXPECT_STREQ(GetLastRxText(), "HELLO ");  // with the blank that filled the word
  EXPECT_EQ(GetRxCrcResult(), kRxCrcGood);
  const AmdRecord& stored = GetAmdStore()[0];
  EXPECT_EQ(stored.used, 1u);
  EXPECT_STREQ(stored.text, "HELLO ");
  EXPECT_STREQ(stored.sender, "ABC");
  EXPECT_EQ(stored.channel, 1u);

  frame[4] ^= 1;  // one CRC bit wrong
  FeedFrame(frame);
  EXPECT_EQ(GetRxCrcResult(), kRxCrcBad);
}

TEST_F(FrameWords, ScanningPartLength) {
  SetScanRate(1);  // 500 ms dwell: 2 words a channel
  EXPECT_EQ(ScanningCallLength(10), 21);
  SetScanRate(0);
  EXPECT_EQ(ScanningCallLength(10), 31);
  // Several addresses: THRU and REP in strict alternation, whole passes.
  const char* list[] = {"AAA", "BBB", "@@@"};
  SetScanRate(1);
  PutScanningCallWords(3, list, 1);  // 3 words: two passes of 2
  EXPECT_EQ(TxWords(), (Words{W(kPreambleThru, "AAA"), W(kPreambleRep, "BBB"), W(kPreambleThru, "AAA"),
                              W(kPreambleRep, "BBB")}));
}

TEST_F(FrameWords, SectionsOfOneQueueAllReachTheAir) {
  // Two records queued for one frame are laid out one after the other.
  SetCallAddress("XYZ");
  SetFrameOwnAddress("ABC");
  SetFrameEndTws();
  SetScanCallLength(0);
  DisableLqa();
  ASSERT_EQ(PushCallSection(NewAmdSection("ONE")), 1);
  ASSERT_EQ(PushCallSection(NewPreparedSection((const uint32_t[]){0xDD3B80u | 34u}, 1)), 1);
  ASSERT_EQ(PushCallSection(NewAmdSection("TWO")), 1);
  ComposeFixedScanCall();
  EXPECT_EQ(TxWords(), (Words{W(kPreambleTo, "XYZ"), W(kPreambleTo, "XYZ"), W(kPreambleCmd, "ONE"),
                              0xDD3B80u | 34u, W(kPreambleCmd, "TWO"), W(kPreambleTwas, "ABC")}));
  EXPECT_FALSE(AnySectionQueued());
}

TEST_F(FrameWords, TwasCallWithLqaCarriesKa1BeforeTheMessage) {
  SetCallAddress("XYZ");
  SetFrameOwnAddress("ABC");
  SetFrameEndTws();
  SetScanCallLength(0);
  EnableLqa();
  PushCallSection(NewAmdSection("HI"));
  ComposeFixedScanCall();
  const Words tx = TxWords();
  ASSERT_EQ(tx.size(), 5u);
  EXPECT_EQ(tx[2], 0xD87FFFu);
  EXPECT_EQ(tx[3], W(kPreambleCmd, "HI "));
  EXPECT_EQ(tx[4], W(kPreambleTwas, "ABC"));
}

TEST_F(FrameWords, InLinkCallSendsTrafficThenClearSections) {
  SetCallAddress("XYZ");
  SetFrameOwnAddress("ABC");
  SetFrameEndTis();
  PushTrafficAmd("FIRST");
  PushClearSection(NewAmdSection("SECOND"));
  ComposeLinkedCall();
  const Words tx = TxWords();
  ASSERT_EQ(tx.size(), 7u);
  EXPECT_EQ(tx[2], W(kPreambleCmd, "FIR"));
  EXPECT_EQ(tx[3], W(kPreambleData, "ST "));
  EXPECT_EQ(tx[4], W(kPreambleCmd, "SEC"));
  EXPECT_EQ(tx[5], W(kPreambleData, "OND"));
  EXPECT_EQ(tx[6], W(kPreambleTis, "ABC"));
}

TEST_F(FrameWords, ALongCallListIsRefusedNotLeftStale) {
  const char* two[] = {"AAA", "BBB"};
  ASSERT_EQ(SetCallAddressList(two, 2), 1);
  std::vector<const char*> many(16, "CCC");
  EXPECT_EQ(SetCallAddressList(many.data(), 16), 0);
  EXPECT_EQ(GetCallAddressCount(), 0);
  EXPECT_TRUE(front_.Printed("CALL LIST REFUSED"));
}

TEST_F(FrameWords, SlotWidthCodes) {
  struct Case {
    uint32_t tw, code;
  } cases[] = {{15, 15}, {16, 34}, {135, 47}, {136, 65}, {20656, 97}, {31u * 82656u, 127}, {0xFFFFFFFFu, 127}};
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeSlotWidth(c.tw), c.code) << c.tw;
    if (c.tw <= 31u * 82656u) {
      EXPECT_GE(DecodeSlotWidth(c.code), c.tw) << c.tw;
    }
  }
  EXPECT_EQ(DecodeSlotWidth(34), 18u);
  SetCallSlotWidthFromCode(34);
  EXPECT_EQ(SlotWidthWord(), 0xDD3B80u | 34u);
}

}  // namespace
