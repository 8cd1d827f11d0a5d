// The block equaliser on a known channel: two paths 2 ms apart (the second
// 0.6 of the first, turned by a radian) at 20 dB, trained on a short
// preamble; after the first block it must decide every data symbol, and its
// known-symbol quality must show a clean channel.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "dsp/modem110/modem_block_equalizer.h"
#include "raised_cosine.h"

namespace {

constexpr int kBuffer = 5760;  // the receiver's baseband buffer
constexpr int kOffset = 2880;  // where the last preamble repetition starts in it
constexpr int kRepetitions = 3;
constexpr int kBlocks = 6;

using modem_test::RaisedCosine;

struct Sent {
  std::vector<Cpx> symbols;    // preamble, then data frames with their probes
  std::vector<uint32_t> bits;  // the data tribits, high bit first
};

// A short-interleave transmission of mode (2400S or 4800S) as the
// transmitter arranges it: the preamble's repetitions counting down, then
// frames of 32 data and 16 probe symbols, scrambled.
Sent Arrange(ModemMode mode, std::mt19937& rng) {
  Sent s;
  const PreambleReferences& refs = ModemPreambleReferences();
  for (int c = kRepetitions - 1; c >= 0; --c) {
    s.symbols.insert(s.symbols.end(), refs.sync, refs.sync + 288);
    s.symbols.insert(s.symbols.end(), refs.mode[mode], refs.mode[mode] + 64);
    s.symbols.insert(s.symbols.end(), refs.count[c], refs.count[c] + 96);
    s.symbols.insert(s.symbols.end(), refs.tail, refs.tail + 32);
  }
  const ModemModeInfo& info = ModemModeTable(mode);
  const int32_t* scrambler = ModemDataScrambler().values;
  int si = 0, frame = 0;
  auto emit = [&](int value) {
    s.symbols.push_back(PskPoint((value + scrambler[si]) & 7));
    si = (si + 1) % 160;
  };
  for (int f = 0; f < kBlocks * 10; ++f) {
    for (int k = 0; k < 32; ++k) {
      const int tribit = static_cast<int>(rng() & 7);
      for (int b = 2; b >= 0; --b) s.bits.push_back((tribit >> b) & 1);
      emit(kGray8[tribit]);
    }
    ++frame;
    const int32_t* probe = nullptr;
    if (frame == info.framesPerBlock - 1) probe = kPreamblePatterns[info.d1];
    if (frame == info.framesPerBlock) probe = kPreamblePatterns[info.d2], frame = 0;
    for (int k = 0; k < 16; ++k) emit(probe ? probe[k % 8] : 0);
  }
  return s;
}

struct BitCollector : DecodedBitSink {
  std::vector<uint32_t> bits;
  void TakeBit(uint32_t bit) override { bits.push_back(bit); }
  bool Receiving() const override { return true; }
};

}  // namespace

TEST(BlockEqualizer, KnownTwoPathChannelIsEqualisedAfterTraining) {
  for (ModemMode mode : {kModem4800S, kModem2400S}) {
    SCOPED_TRACE(ModemModeTable(mode).shortName);
    std::mt19937 rng(17);
    const Sent sent = Arrange(mode, rng);
    // The channel's response to one symbol, at tap offsets from a symbol's
    // window start: the first path 16 samples in (where the receiver puts
    // the preamble's peak), the second 10 samples (2 ms) later.
    std::vector<Cpx> g(BlockEqualizer::kBlkTaps);
    const Cpx second = Polar(1.0f) * 0.6f;
    for (int i = 0; i < BlockEqualizer::kBlkTaps; ++i) {
      const int d = i + BlockEqualizer::kBlkLo;
      g[i] = Cpx{static_cast<float>(RaisedCosine(d - 16)), 0.0f} + second * static_cast<float>(RaisedCosine(d - 26));
    }
    std::normal_distribution<float> noise(0.0f, 0.05f);
    std::vector<Cpx> air(2 * sent.symbols.size() + 2 * BlockEqualizer::kBlkTaps);
    for (size_t n = 0; n < sent.symbols.size(); ++n)
      for (int i = 0; i < BlockEqualizer::kBlkTaps; ++i) {
        const long t = 2 * static_cast<long>(n) + i + BlockEqualizer::kBlkLo;
        if (t >= 0) air[static_cast<size_t>(t)] += sent.symbols[n] * g[i];
      }
    for (Cpx& y : air) y += Cpx{noise(rng), noise(rng)};

    std::vector<Cpx> buffer(kBuffer);
    // The buffer as the receiver holds it after `blocks` more 200 ms blocks.
    auto fill = [&](int blocks) {
      const long shift = 960L * (kRepetitions - 1 + blocks) - kOffset;
      for (int i = 0; i < kBuffer; ++i) {
        const long t = i + shift;
        buffer[i] = t >= 0 && t < static_cast<long>(air.size()) ? air[static_cast<size_t>(t)] : Cpx{};
      }
    };
    BlockEqualizer eq(buffer.data());
    eq.Configure(mode);
    SoftDemapper demapper;
    demapper.Configure(mode);
    fill(0);
    eq.Train(kOffset, mode, kRepetitions);
    BitCollector sink;
    std::vector<uint32_t> decided;
    for (int b = 0; b < kBlocks; ++b) {
      fill(b + 1);
      // Soft values in a sequential bank (that of 2400V), read back in order.
      InterleaverBank bank;
      ConfigureInterleaver(bank, kModem2400V, true);
      eq.DemodBlock(kOffset, demapper, bank, sink);
      if (mode != kModem4800S)
        while (bank.count > 0) decided.push_back(InterleaverFetchRx(bank) < 0.0f ? 1 : 0);
      ASSERT_EQ(eq.QualityCount(), 10) << "block " << b;
      // Noise over channel power, per sample: 0.005 over about 1.36.
      EXPECT_LT(eq.QualitySum() / 10.0f, 0.02f) << "block " << b;
      EXPECT_TRUE(eq.Finite());
    }
    if (mode == kModem4800S) decided = sink.bits;
    ASSERT_EQ(decided.size(), sent.bits.size());
    int errors = 0;
    for (size_t i = 960; i < decided.size(); ++i) errors += decided[i] != sent.bits[i];  // after the first block
    EXPECT_EQ(errors, 0);
  }
}
