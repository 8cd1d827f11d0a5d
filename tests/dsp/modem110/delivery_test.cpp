// Byte delivery on known bits: the message and nothing after its
// end-of-message pattern; a start-stop stream's last byte completed with
// mark bits; the held-back bits released when the reception ends without
// the pattern; each byte held until its unit is judged, and bytes of an
// unusable unit until a usable one follows, or dropped.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dsp/modem110/modem_delivery.h"

namespace {

struct Collector : ByteSink {
  std::vector<uint8_t> bytes;
  int ends = 0;
  void TakeByte(uint8_t b) override { bytes.push_back(b); }
  bool Receiving() const override { return ends == 0; }
  void EndOfMessage() override { ++ends; }
};

void Bits(ByteDelivery& d, Collector& c, uint32_t value, int n) {
  for (int i = n - 1; i >= 0; --i) d.TakeBit((value >> i) & 1, c);
}

constexpr uint32_t kEom = 0x4B65A5B2u;

// A reception in 4800S (13) or 2400V (12), past the decoder's start-up;
// gives the row's name with the mode's.
std::string StartWithoutInterleaving(ByteDelivery& d, ModemMode mode, Collector& c, const char* row) {
  d.Configure(mode);
  if (mode == 12)
    for (int i = 0; i < 143; ++i) d.TakeBit(0, c);
  return std::string(row) + (mode == 13 ? " (4800S)" : " (2400V)");
}

}  // namespace

TEST(ByteDelivery, MessageEndsAtItsPatternAndAStartStopByteIsCompletedWithMarks) {
  struct Row {
    int tailBits;
    uint32_t tail;
    std::vector<uint8_t> expected;
  };
  for (const Row& r : {Row{0, 0, {'A', 'B'}}, Row{3, 0b010, {'A', 'B', 0x5F}}}) {
    ByteDelivery d;
    d.Configure(6);  // 600S: the decoder's first 143 bits are skipped
    Collector c;
    for (int i = 0; i < 143; ++i) d.TakeBit(0, c);
    Bits(d, c, 'A', 8);
    Bits(d, c, 'B', 8);
    Bits(d, c, r.tail, r.tailBits);
    EXPECT_TRUE(c.bytes.empty());  // the newest 32 bits are held back
    Bits(d, c, kEom, 32);
    EXPECT_EQ(c.bytes, r.expected) << r.tailBits;
    EXPECT_EQ(c.ends, 1);
  }
}

TEST(ByteDelivery, HeldBitsAreDataWhenTheReceptionEndsWithoutThePattern) {
  ByteDelivery d;
  d.Configure(13);  // 4800S: nothing skipped, a unit (frame) of 96 bits
  Collector c;
  d.EndUnit(true, true, c);
  Bits(d, c, 0x12345678, 32);
  Bits(d, c, 0x9A, 8);
  EXPECT_TRUE(c.bytes.empty());  // at 4800 bps the newest 96 bits are held back
  d.Finish(c);
  EXPECT_EQ(c.bytes, (std::vector<uint8_t>{0x12, 0x34, 0x56, 0x78, 0x9A}));
  EXPECT_EQ(c.ends, 0);
}

// At 4800 bps no code corrects the pattern: read with a few bit errors it
// still ends the message when the sender's zero flush follows it, read so
// too. Before, a fade over the pattern handed over the pattern and the
// flush after it as data, up to the cut or the signal's end. The same bits
// followed by data are data.
TEST(ByteDelivery, WithoutACodeAPatternWithBitErrorsBeforeTheFlushEndsTheMessage) {
  struct Row {
    const char* name;
    uint32_t pattern;
    uint64_t after;
    int ends;
  };
  const Row rows[] = {
      {"the pattern, the flush", kEom, 0, 1},
      {"three bit errors, the flush with eight", kEom ^ 0x01010100u, 0x0101010101010101ull, 1},
      {"one bit error, the flush", kEom ^ 0x00200000u, 0, 1},
      {"one bit error, then data", kEom ^ 0x00200000u, 0x5A5A5A5A5A5A5A5Aull, 0},
      {"four bit errors, the flush", kEom ^ 0x11010100u, 0, 0},
      {"one bit error, the flush with nine", kEom ^ 0x00200000u, 0x0101010101010103ull, 0},
  };
  for (const Row& r : rows) {
    ByteDelivery d;
    d.Configure(13);  // 4800S
    Collector c;
    d.EndUnit(true, true, c);
    Bits(d, c, 'A', 8);
    Bits(d, c, 'B', 8);
    // The receiver stops at the end of the message.
    const auto feed = [&](uint32_t v, int n) {
      for (int i = n - 1; i >= 0 && c.Receiving(); --i) d.TakeBit((v >> i) & 1, c);
    };
    feed(r.pattern, 32);
    feed(static_cast<uint32_t>(r.after >> 32), 32);
    feed(static_cast<uint32_t>(r.after), 32);
    EXPECT_EQ(c.ends, r.ends) << r.name;
    if (r.ends == 1) {
      EXPECT_EQ(c.bytes, (std::vector<uint8_t>{'A', 'B'})) << r.name;
    } else {
      d.EndUnit(true, true, c);
      d.Finish(c);
      ASSERT_EQ(c.bytes.size(), 14u) << r.name;
      EXPECT_EQ(c.bytes[2], r.pattern >> 24) << r.name;
    }
  }
  // Not after whole bytes: data.
  ByteDelivery d;
  d.Configure(13);
  Collector c;
  d.EndUnit(true, true, c);
  Bits(d, c, 'A', 8);
  Bits(d, c, 0, 3);
  Bits(d, c, kEom ^ 0x00200000u, 32);
  Bits(d, c, 0, 32);
  Bits(d, c, 0, 32);
  EXPECT_EQ(c.ends, 0);
}

// Without interleaving a fade over a frame can damage the pattern beyond
// that (4800 bps, and 2400 bps voice, whose code cannot fill in a frame
// lost in a fade): the sender's whole flush after it (144 zero bits) still
// marks the end, read with as few ones as the short check allows. Before,
// the flush after such a pattern was handed over as data, hundreds of
// bytes past the message. Data after the same bits, or a pattern damaged
// further, are data.
TEST(ByteDelivery, WithoutInterleavingThePatternBeforeTheWholeFlushEndsTheMessage) {
  struct Row {
    const char* name;
    uint32_t pattern;
    int flushOnes;  // spread over the 144 bits after the pattern
    bool dataAfter;
    int ends;
    bool signal = true;  // false: digital silence after a cut, read as zeros
  };
  const Row rows[] = {
      {"four bit errors, the flush", kEom ^ 0x80004101u, 0, false, 1},
      {"six bit errors, the flush with eighteen ones", kEom ^ 0x81104101u, 18, false, 1},
      {"seven bit errors, the flush", kEom ^ 0x81114101u, 0, false, 0},
      {"four bit errors, the flush with nineteen ones", kEom ^ 0x80004101u, 19, false, 0},
      {"four bit errors, then data", kEom ^ 0x80004101u, 0, true, 0},
      {"four bit errors, then silence", kEom ^ 0x80004101u, 0, false, 1, false},
  };
  for (ModemMode mode : {ModemMode{13}, ModemMode{12}}) {  // 4800S, 2400V
    for (const Row& r : rows) {
      ByteDelivery d;
      Collector c;
      const std::string name = StartWithoutInterleaving(d, mode, c, r.name);
      if (r.signal) d.EndUnit(true, true, c);
      const auto feed = [&](uint32_t v, int n) {
        for (int i = n - 1; i >= 0 && c.Receiving(); --i) d.TakeBit((v >> i) & 1, c);
      };
      feed('A', 8);
      feed('B', 8);
      feed(r.pattern, 32);
      for (int i = 0; i < 144; ++i) {
        // The flush's ones spread evenly over it.
        const bool one = r.dataAfter ? (i % 3 == 0) : (i * r.flushOnes) % 144 < r.flushOnes;
        feed(one ? 1 : 0, 1);
      }
      feed(0, 32);  // the flush goes on to the end of the frame
      // The units' verdicts come after their bits.
      for (int u = 0; u < 5 && c.Receiving(); ++u) d.EndUnit(r.signal, r.signal, c);
      EXPECT_EQ(c.ends, r.ends) << name;
      if (r.ends == 1) {
        // Without a signal nothing was judged good: nothing is data.
        EXPECT_EQ(c.bytes, r.signal ? (std::vector<uint8_t>{'A', 'B'}) : std::vector<uint8_t>{}) << name;
      } else {
        for (int u = 0; u < 4; ++u) d.EndUnit(true, true, c);
        d.Finish(c);
        ASSERT_GE(c.bytes.size(), 6u) << name;
        EXPECT_EQ(c.bytes[2], r.pattern >> 24) << name;
      }
    }
  }
}

// Without interleaving a fade can take the pattern and the flush after it
// both (the short checks above then fail), but the sender's zero fill goes
// on after the flush to the end of its transmission: a word on a byte
// boundary that is the pattern but for up to six bits, or has two of its
// bytes exact, followed past the flush by at least 256 bits of fill up to
// the signal's end, ends the message there. Zeros to the signal's end
// after a word nothing like the pattern are not handed over either: the
// sender's fill, or data up to a cut. Before, the pattern, the flush and
// the fill were handed over as data, up to the cut. Fill too short, or
// data after it: all data.
TEST(ByteDelivery, WithoutInterleavingThePatternIsKnownByTheFillToTheSignalsEnd) {
  struct Row {
    const char* name;
    uint32_t pattern;
    int flushOnes;   // spread over the 144 bits after the pattern
    int fillBits;    // zero bits after the flush
    bool dataAfter;  // 8 bytes of data after the fill
    size_t handed;   // bytes handed over: 'A' 'B', then those fed after them
  };
  const Row rows[] = {
      {"one bit error, the flush with forty ones", 0x4B45A5B2u, 40, 512, false, 2},
      {"eleven bit errors, two bytes exact", 0x4B658A6Fu, 0, 512, false, 2},
      {"six bit errors, the flush with thirty ones", kEom ^ 0x81104101u, 30, 256, false, 2},
      {"one bit error, fill too short", 0x4B45A5B2u, 40, 200, false, 2 + 4 + 18 + 25},
      {"one bit error, then data after the fill", 0x4B45A5B2u, 40, 512, true, 2 + 4 + 18 + 64 + 8},
      {"seven bit errors, one byte exact: the fill is not data", kEom ^ 0x81114101u, 40, 512, false, 2 + 4 + 18},
      {"sixteen bit errors: the fill is not data", kEom ^ 0x0F0F0F0Fu, 40, 512, false, 2 + 4 + 18},
      {"sixteen bit errors, the flush: it and the fill are not data", kEom ^ 0x0F0F0F0Fu, 0, 512, false, 2 + 4},
  };
  for (ModemMode mode : {ModemMode{13}, ModemMode{12}}) {  // 4800S, 2400V
    for (const Row& r : rows) {
      ByteDelivery d;
      Collector c;
      const std::string name = StartWithoutInterleaving(d, mode, c, r.name);
      std::vector<uint8_t> bits;
      const auto put = [&](uint32_t v, int n) {
        for (int i = n - 1; i >= 0; --i) bits.push_back((v >> i) & 1);
      };
      put('A', 8);
      put('B', 8);
      put(r.pattern, 32);
      for (int i = 0; i < 144; ++i) put((i * r.flushOnes) % 144 < r.flushOnes ? 1 : 0, 1);
      put(0, r.fillBits % 32);
      for (int i = 0; i < r.fillBits / 32; ++i) put(0, 32);
      if (r.dataAfter) put(0x5A5A5A5Au, 32), put(0x5A5A5A5Au, 32);
      for (uint8_t b : bits) d.TakeBit(b, c);
      // The units' verdicts come after their bits: all good.
      const size_t units = bits.size() / static_cast<size_t>(ByteDelivery::BitsPerUnit(mode)) + 1;
      for (size_t u = 0; u < units; ++u) d.EndUnit(true, true, c);
      d.Finish(c);  // the signal ends
      EXPECT_EQ(c.ends, 0) << name;
      std::vector<uint8_t> expected;
      for (size_t i = 0; i + 8 <= bits.size() && expected.size() < r.handed; i += 8) {
        uint8_t byte = 0;
        for (size_t k = 0; k < 8; ++k) byte = static_cast<uint8_t>(byte << 1 | bits[i + k]);
        expected.push_back(byte);
      }
      EXPECT_EQ(c.bytes, expected) << name;
    }
  }
}

// A byte waits for the verdict on the unit its last bit came in; the bytes
// of unusable units wait for a usable one (a fade), or are dropped when the
// reception ends.
TEST(ByteDelivery, BytesWaitForTheirUnitsVerdict) {
  struct Row {
    const char* name;
    // Per unit: 2 whole, 1 usable but not whole (the signal left part of
    // it), 0 not usable, -1 none yet.
    std::vector<int> verdicts;
    int delivered;  // units delivered when the reception ends
  };
  const Row rows[] = {
      {"all whole", {2, 2, 2}, 3},
      {"a fade", {2, 0, 2}, 3},
      {"noise after a cut", {2, 2, 0}, 2},
      {"the last unit never judged", {2, 2, -1}, 2},
      {"a fade at the first unit", {0, 2, 2}, 3},
      {"a cut inside the last unit", {2, 2, 1}, 2},
      {"a cut inside a unit, noise after it", {2, 1, 0}, 1},
      {"a short fade inside a unit", {2, 1, 2}, 3},
      {"a short fade, then a cut", {2, 1, 1}, 2},
  };
  for (const Row& r : rows) {
    ByteDelivery d;
    d.Configure(13);  // 4800S: a unit is 96 bits, 12 bytes
    Collector c;
    for (size_t u = 0; u < r.verdicts.size(); ++u) {
      for (int i = 0; i < 12; ++i) Bits(d, c, 0x10 + static_cast<uint32_t>(u), 8);
      // Until its verdict, nothing of a unit comes out.
      EXPECT_LE(c.bytes.size(), 12 * u) << r.name;
      if (r.verdicts[u] >= 0) d.EndUnit(r.verdicts[u] >= 1, r.verdicts[u] == 2, c);
    }
    d.Finish(c);  // the reception ends
    EXPECT_FALSE(d.HoldingNoise()) << r.name;
    // Whole units, in order: the held-back bits belong to the last one.
    std::vector<uint8_t> expected;
    for (size_t u = 0; u < r.verdicts.size(); ++u) {
      const bool kept = r.verdicts[u] == 2 || (r.verdicts[u] >= 0 && u + 1 < r.verdicts.size() && r.verdicts[u + 1] >= 1);
      if (kept) expected.insert(expected.end(), 12, static_cast<uint8_t>(0x10 + u));
    }
    EXPECT_EQ(c.bytes, expected) << r.name;
    EXPECT_EQ(c.bytes.size(), static_cast<size_t>(12 * r.delivered)) << r.name;
  }
}

// A reception that ends without its pattern after the pattern's first bits
// (a transmission cut inside it): bits that may be its start are not data,
// a whole byte of it or more from a byte boundary; fewer, bits that go on
// otherwise, or a run that starts within a byte, are.
TEST(ByteDelivery, ThePatternsFirstBytesAreNotDataWhenTheReceptionEnds) {
  struct Row {
    const char* name;
    uint64_t tail;
    int tailBits;
    std::vector<uint8_t> expected;  // after 'A' 'B'
  };
  const Row rows[] = {
      {"nothing of it", 0, 0, {'A', 'B'}},
      {"4B", 0x4B, 8, {'A', 'B'}},
      {"4B 65", 0x4B65, 16, {'A', 'B'}},
      {"4B 65 A5", 0x4B65A5, 24, {'A', 'B'}},
      {"4B 65 A5 and 7 bits", 0x25B2D2D9, 31, {'A', 'B'}},
      {"4B 65 and 3 bits", 0x25B2D, 19, {'A', 'B'}},
      {"5 bits of it", 0x09, 5, {'A', 'B'}},
      {"4B then other bits", 0x4B00, 16, {'A', 'B', 0x4B, 0x00}},
      {"a byte that is not it", 0x4C, 8, {'A', 'B', 0x4C}},
      // The sender puts the pattern after whole bytes: a run like its start
      // from elsewhere is data (before, the byte it touched was dropped).
      {"4B after 3 bits", 0b101'0100'1011, 11, {'A', 'B', 0xA9}},
      {"4B 65 after 5 bits", 0b10110'0100'1011'0110'0101, 21, {'A', 'B', 0xB2, 0x5B}},
      {"4B 65 A5 after 1 bit", 0b1'0100'1011'0110'0101'1010'0101, 25, {'A', 'B', 0xA5, 0xB2, 0xD2}},
  };
  for (const Row& r : rows) {
    ByteDelivery d;
    d.Configure(13);  // 4800S: a unit is 96 bits
    Collector c;
    Bits(d, c, 'A', 8);
    Bits(d, c, 'B', 8);
    for (int i = r.tailBits - 1; i >= 0; --i) d.TakeBit((r.tail >> i) & 1, c);
    d.EndUnit(true, true, c);
    d.Finish(c);
    EXPECT_EQ(c.bytes, r.expected) << r.name;
    EXPECT_EQ(c.ends, 0) << r.name;
  }
  // The units after the last whole one are dropped, and the pattern's start
  // is looked for where the whole ones end: 'K' at the end of a whole unit,
  // the noise after it in a unit the signal left.
  ByteDelivery d;
  d.Configure(13);
  Collector c;
  for (int i = 0; i < 11; ++i) Bits(d, c, 'A', 8);
  Bits(d, c, 0x4B, 8);  // the unit's last byte
  d.EndUnit(true, true, c);
  for (int i = 0; i < 12; ++i) Bits(d, c, 0x3C, 8);
  d.EndUnit(true, false, c);
  d.Finish(c);
  EXPECT_EQ(c.bytes, std::vector<uint8_t>(11, 'A'));
}
