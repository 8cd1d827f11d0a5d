#include "ale/golay.h"

#include <gtest/gtest.h>

#include <bit>
#include <map>

namespace {

uint32_t Codeword(uint32_t d) { return d << 12 | GolayEncode(d); }

TEST(Golay, EncodeTableFollowsTheGenerator) {
  EXPECT_EQ(GolayEncode(1), 0x5C7u);
  EXPECT_EQ(GolayEncode(0), 0u);
  EXPECT_EQ(GolayEncode(0x1001), 0x5C7u);  // only 12 data bits count
  // Independent check of the rule: polynomial remainder by long division on
  // the 23-bit product, then the parity bit.
  for (uint32_t d = 0; d < 4096; ++d) {
    uint32_t r = d << 11;
    for (int bit = 22; bit >= 11; --bit)
      if (r >> bit & 1) r ^= 0xAE3u << (bit - 11);
    uint32_t check = r << 1;
    if (std::popcount(d << 12 | check) & 1) check |= 1;
    ASSERT_EQ(GolayEncode(d), check) << d;
  }
}

TEST(Golay, CodeIsLinearWithMinimumDistanceEight) {
  std::map<int, int> weights;
  for (uint32_t d = 0; d < 4096; ++d) {
    ++weights[std::popcount(Codeword(d))];
    ASSERT_EQ(Codeword(d) ^ Codeword(0x5A5), Codeword(d ^ 0x5A5));
  }
  // The weight distribution of the extended Golay code; with linearity this
  // makes every pair of distinct codewords at least 8 apart.
  std::map<int, int> expected = {{0, 1}, {8, 759}, {12, 2576}, {16, 759}, {24, 1}};
  EXPECT_EQ(weights, expected);
}

TEST(Golay, EveryPatternUpToThreeErrorsIsCorrected) {
  const uint32_t data_values[] = {0x000, 0xFFF, 0x001, 0x800, 0xA5C, 0x3C3, 0x7E1};
  int patterns = 0;
  for (uint32_t e = 0; e < (1u << 24); ++e) {
    int w = std::popcount(e);
    if (w > 3) continue;
    ++patterns;
    for (uint32_t d : data_values) {
      uint32_t r = Codeword(d) ^ e;
      uint32_t corrected = 0;
      int32_t errors = -1;
      GolayDecode(r >> 12, r & 0xFFF, &corrected, &errors);
      ASSERT_EQ(corrected, d) << std::hex << e;
      ASSERT_EQ(errors, w) << std::hex << e;
    }
  }
  EXPECT_EQ(patterns, 2325);
}

TEST(Golay, FourErrorsAreDetected) {
  int patterns = 0;
  for (int a = 0; a < 24; ++a)
    for (int b = a + 1; b < 24; ++b)
      for (int c = b + 1; c < 24; ++c)
        for (int d = c + 1; d < 24; ++d) {
          uint32_t r = Codeword(0x9B4) ^ (1u << a | 1u << b | 1u << c | 1u << d);
          uint32_t corrected = 0;
          int32_t errors = 0;
          GolayDecode(r >> 12, r & 0xFFF, &corrected, &errors);
          ASSERT_EQ(errors, 4);
          ++patterns;
        }
  EXPECT_EQ(patterns, 10626);
}

TEST(Golay, DecodeTableHoldsLeastWeightPatterns) {
  std::map<int, int> by_weight;
  for (uint32_t s = 0; s < 4096; ++s) {
    uint16_t entry = GolayDecodeTable[s];
    int w = entry >> 12;
    ++by_weight[w];
    // The entry's data part with some check part of the same total weight
    // must give the syndrome.
    uint32_t ed = entry & 0xFFF;
    uint32_t ep = s ^ GolayEncode(ed);
    EXPECT_EQ(std::popcount(ed) + std::popcount(ep), w) << s;
  }
  std::map<int, int> expected = {{0, 1}, {1, 24}, {2, 276}, {3, 2024}, {4, 1771}};
  EXPECT_EQ(by_weight, expected);
}

TEST(Golay, WeightFourSyndromeKeepsSmallestDataPart) {
  // Of the six weight-4 patterns of a syndrome the table keeps the one with
  // the smallest data part.
  std::map<uint32_t, uint32_t> smallest;
  for (int a = 0; a < 24; ++a)
    for (int b = a + 1; b < 24; ++b)
      for (int c = b + 1; c < 24; ++c)
        for (int d = c + 1; d < 24; ++d) {
          uint32_t e = 1u << a | 1u << b | 1u << c | 1u << d;
          uint32_t s = (e & 0xFFF) ^ GolayEncode(e >> 12);
          auto it = smallest.find(s);
          if (it == smallest.end() || (e >> 12) < it->second) smallest[s] = e >> 12;
        }
  ASSERT_EQ(smallest.size(), 1771u);
  for (auto [s, ed] : smallest) {
    EXPECT_EQ(GolayDecodeTable[s] >> 12, 4);
    EXPECT_EQ(GolayDecodeTable[s] & 0xFFFu, ed);
  }
}

}  // namespace
