// ALE character classes, address and word checks, LQA texts, frame length.
#include "core/ale_utils.h"

#include <gtest/gtest.h>

#include <string>

namespace {

uint32_t Word(int preamble, int c1, int c2, int c3) {
  return uint32_t(preamble) << 21 | uint32_t(c1) << 14 | uint32_t(c2) << 7 | uint32_t(c3);
}

TEST(AleUtils, CharacterClasses) {
  int basic = 0, other = 0;
  for (int c = 0; c < 128; ++c) {
    basic += IsBasicAleChar(c);
    other += IsAleChar(c) && !IsBasicAleChar(c);
  }
  EXPECT_EQ(basic, 38);
  EXPECT_EQ(other, 26);
  EXPECT_TRUE(IsAleChar(' '));
  EXPECT_TRUE(IsAleChar('_'));
  EXPECT_FALSE(IsAleChar('a'));
  EXPECT_FALSE(IsAleChar('`'));
  EXPECT_FALSE(IsAleChar(0xC1));  // codes of 128 and above are class 0
  EXPECT_FALSE(IsAleChar(-5));
  EXPECT_TRUE(IsBasicAleChar('@'));
  EXPECT_FALSE(IsBasicAleChar('#'));
}

TEST(AleUtils, Addresses) {
  EXPECT_TRUE(IsValidAddress("@@@"));
  EXPECT_TRUE(IsValidAddress("ABCDEFGHIJKLMNO"));
  EXPECT_FALSE(IsValidAddress(""));
  EXPECT_FALSE(IsValidAddress("ABCDEFGHIJKLMNOP"));
  EXPECT_FALSE(IsValidAddress("ABc"));
  EXPECT_FALSE(IsValidAddress("AB C"));
  EXPECT_FALSE(IsValidAddress(nullptr));
  EXPECT_EQ(WordsForText(""), 0);
  EXPECT_EQ(WordsForText("A"), 1);
  EXPECT_EQ(WordsForText("ABC"), 1);
  EXPECT_EQ(WordsForText("ABCD"), 2);
  EXPECT_EQ(WordsForText("ABCDEFGHIJKLMNO"), 5);
  EXPECT_TRUE(IsSameAddress("K1ABC", "K1ABC"));
  EXPECT_FALSE(IsSameAddress("K1AB", "K1ABC"));
  EXPECT_FALSE(IsSameAddress("", ""));
  EXPECT_TRUE(IsWildcardAddress("K?ABC"));
  EXPECT_FALSE(IsWildcardAddress("@?@"));
  EXPECT_FALSE(IsWildcardAddress("KABC"));
  EXPECT_FALSE(IsWildcardAddress(" ?"));
  char s[] = "k1abc";
  MakeUpperCase(s);
  EXPECT_STREQ(s, "K1ABC");
}

TEST(AleUtils, Words) {
  EXPECT_TRUE(IsValidTextWord(Word(0, 'A', ' ', '_')));
  EXPECT_TRUE(IsValidTextWord(Word(6, 'A', 'B', 'C')));
  EXPECT_TRUE(IsValidTextWord(Word(7, 'A', 'B', 'C')));
  EXPECT_FALSE(IsValidTextWord(Word(2, 'A', 'B', 'C')));  // TO
  EXPECT_FALSE(IsValidTextWord(Word(0, 'A', 'b', 'C')));
  EXPECT_TRUE(IsCrcWord(Word(6, 120, 0, 0)));
  EXPECT_TRUE(IsCrcWord(Word(6, 123, 5, 9)));
  EXPECT_FALSE(IsCrcWord(Word(6, 124, 0, 0)));
  EXPECT_FALSE(IsCrcWord(Word(7, 120, 0, 0)));
  // Outside scanning, in normal frame mode: three basic characters only.
  EXPECT_TRUE(IsValidReceivedWord(Word(2, 'K', '1', '@')));
  EXPECT_FALSE(IsValidReceivedWord(Word(2, 'K', ' ', 'A')));
  EXPECT_FALSE(IsValidReceivedWord(Word(2, 'K', 'a', 'A')));
}

TEST(AleUtils, LinkQualityTextsAndFrameLength) {
  struct Case {
    std::string got;
    const char* want;
  } cases[] = {
      {FormatLqaCode(49), " -"}, {FormatLqaCode(50), " F"}, {FormatLqaCode(7), " 7"},
      {FormatLqaCode(23), "23"}, {FormatLqaCode(0), " 0"},  {FormatLqaScore(49), " -"},
      {FormatLqaScore(50), "50"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
  EXPECT_EQ(ClampSinad(29.9), 29);
  EXPECT_EQ(ClampSinad(30.0), 30);
  EXPECT_EQ(ClampSinad(100.0), 30);
  EXPECT_EQ(ClampSinad(-3.0), 0);
  EXPECT_EQ(ComplementTo30(31), 0);
  EXPECT_EQ(ComplementTo30(30), 0);
  EXPECT_EQ(ComplementTo30(4), 26);
  EXPECT_EQ(FrameLengthTw("ABC", "ABCDEF", 0), 17);
  EXPECT_EQ(FrameLengthTw("ABCDEF", "ABC", 0), 20);
  EXPECT_EQ(FrameLengthTw("ABC", "ABCDEF", 1), 20);
}

}  // namespace
