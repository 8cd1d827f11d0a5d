// Golay (24,12) tables, built at compile time from the generator polynomial.
#include "ale/golay.h"

#include <array>
#include <bit>

namespace {

constexpr uint32_t kGenerator = 0xAE3;  // x^11 + x^9 + x^7 + x^6 + x^5 + x + 1

constexpr uint16_t EncodeByRule(uint32_t d) {
  uint32_t r = d << 11;  // d * x^11, degree <= 22
  for (int bit = 22; bit >= 11; --bit)
    if (r & (1u << bit)) r ^= kGenerator << (bit - 11);
  uint32_t check = (r & 0x7FF) << 1;
  if ((std::popcount(d) + std::popcount(check)) & 1) check |= 1;
  return static_cast<uint16_t>(check);
}

struct Tables {
  std::array<uint16_t, 4096> encode{};
  std::array<uint16_t, 4096> decode{};
};

constexpr Tables BuildTables() {
  Tables t;
  for (uint32_t d = 0; d < 4096; ++d) t.encode[d] = EncodeByRule(d);
  std::array<bool, 4096> set{};
  // Error patterns e = ed << 12 | ep of weight w give syndrome ep ^ E[ed].
  auto syndrome = [&t](uint32_t e) { return (e & 0xFFF) ^ t.encode[e >> 12]; };
  auto offer = [&](uint32_t e, uint32_t w) {
    uint32_t s = syndrome(e);
    uint16_t entry = static_cast<uint16_t>((e >> 12) | (w << 12));
    if (!set[s]) {
      set[s] = true;
      t.decode[s] = entry;
    } else if ((t.decode[s] >> 12) == w && (e >> 12) < (t.decode[s] & 0xFFFu)) {
      t.decode[s] = entry;  // weight-4 tie: keep the smallest data part
    }
  };
  offer(0, 0);
  for (int a = 0; a < 24; ++a) offer(1u << a, 1);
  for (int a = 0; a < 24; ++a)
    for (int b = a + 1; b < 24; ++b) offer(1u << a | 1u << b, 2);
  for (int a = 0; a < 24; ++a)
    for (int b = a + 1; b < 24; ++b)
      for (int c = b + 1; c < 24; ++c) offer(1u << a | 1u << b | 1u << c, 3);
  for (int a = 0; a < 24; ++a)
    for (int b = a + 1; b < 24; ++b)
      for (int c = b + 1; c < 24; ++c)
        for (int d = c + 1; d < 24; ++d) offer(1u << a | 1u << b | 1u << c | 1u << d, 4);
  return t;
}

constexpr Tables kTables = BuildTables();
static_assert(kTables.encode[1] == 0x5C7);

}  // namespace

// Constant-initialised copies: no start-up code runs for them.
extern const std::array<uint16_t, 4096> GolayEncodeTable = kTables.encode;
extern const std::array<uint16_t, 4096> GolayDecodeTable = kTables.decode;

uint32_t GolayEncode(uint32_t data) { return GolayEncodeTable[data & 0xFFF]; }

void GolayDecode(uint32_t data, uint32_t check, uint32_t* corrected, int32_t* errors) {
  data &= 0xFFF;
  uint32_t entry = GolayDecodeTable[(check ^ GolayEncodeTable[data]) & 0xFFF];
  *corrected = data ^ (entry & 0xFFF);
  *errors = static_cast<int32_t>(entry >> 12);
}
