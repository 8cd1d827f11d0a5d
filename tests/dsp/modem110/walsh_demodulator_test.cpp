// The 75 bps demodulator on a known channel: two paths 5 ms apart (the
// second 0.7 of the first, turned), noise, the preamble of 75NS read by the
// preamble search and its correlation handed to the demodulator as the
// receiver does at data start; then every Walsh symbol's dibit must come
// out right, and the blocks must read as usable.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "dsp/modem110/modem_walsh_demodulator.h"
#include "raised_cosine.h"

namespace {

using modem_test::RaisedCosine;

struct AlwaysReceiving : DecodedBitSink {
  void TakeBit(uint32_t) override {}
  bool Receiving() const override { return true; }
};

}  // namespace

TEST(WalshDemodulator, KnownTwoPathChannelGivesTheDibitsBack) {
  constexpr int kBlocks = 6;
  constexpr long kStart = 700;  // the first symbol's sample
  const PreambleReferences& refs = ModemPreambleReferences();
  std::vector<Cpx> symbols;
  for (int c = 2; c >= 0; --c) {
    symbols.insert(symbols.end(), refs.sync, refs.sync + 288);
    symbols.insert(symbols.end(), refs.mode[kModem75NS], refs.mode[kModem75NS] + 64);
    symbols.insert(symbols.end(), refs.count[c], refs.count[c] + 96);
    symbols.insert(symbols.end(), refs.tail, refs.tail + 32);
  }
  // Walsh symbols as the transmitter sends them: dibit 00, 01, 11, 10 as
  // sequences 0..3, the last of each interleaver block (45) from the
  // exceptional set, scrambled.
  std::mt19937 rng(23);
  std::vector<int> dibits;
  const int32_t* scrambler = ModemDataScrambler().values;
  int si = 0;
  for (int w = 1; w <= 15 * kBlocks; ++w) {
    const int dibit = static_cast<int>(rng() & 3);
    dibits.push_back(dibit);
    static const int kSequence[4] = {0, 1, 3, 2};
    const int32_t* pattern = kPreamblePatterns[kSequence[dibit] + (w % 45 == 0 ? 4 : 0)];
    for (int i = 0; i < 32; ++i) {
      symbols.push_back(PskPoint((pattern[i % 8] + scrambler[si]) & 7));
      si = (si + 1) % 160;
    }
  }
  const Cpx second = Polar(2.0f) * 0.7f;
  std::vector<Cpx> air(2 * symbols.size() + kStart + 4000);
  for (size_t n = 0; n < symbols.size(); ++n)
    for (int k = -12; k <= 12; ++k) {
      const size_t t = static_cast<size_t>(kStart + 2 * static_cast<long>(n) + k);
      air[t] += symbols[n] * static_cast<float>(RaisedCosine(k));
      air[t + 24] += symbols[n] * second * static_cast<float>(RaisedCosine(k));
    }
  std::normal_distribution<float> noise(0.0f, 0.5f);  // about 2 dB per sample
  for (Cpx& y : air) y += Cpx{noise(rng), noise(rng)};

  // The receiver's buffer: the newest 5760 samples, the search reading the
  // newest 1920 of them.
  std::vector<Cpx> buffer(5760);
  auto fill = [&](long newest) {
    for (long i = 0; i < 5760; ++i) {
      const long t = newest - 5760 + i;
      buffer[static_cast<size_t>(i)] =
          t >= 0 && t < static_cast<long>(air.size()) ? air[static_cast<size_t>(t)] : Cpx{};
    }
  };
  PreambleSearch search;
  WalshDemodulator walsh(buffer.data());
  walsh.Configure(kModem75NS);
  long newest = 960;
  bool locked = false;
  for (; newest < 960L * 12 && !locked; newest += 960) {
    fill(newest);
    PreambleSearch::Detection det;
    if (search.Search(buffer.data() + 2880, det) && det.count == 0) {
      ASSERT_EQ(det.mode, kModem75NS);
      walsh.Train(search, det.position);
      locked = true;
      // Data follows the last repetition: 960 samples on, one block later.
      newest += 960;
      InterleaverBank bank;
      ConfigureInterleaver(bank, kModem2400V, true);  // sequential: read back in order
      AlwaysReceiving sink;
      for (int b = 0; b < kBlocks; ++b, newest += 960) {
        fill(newest);
        walsh.DemodBlock(2880 + det.position - 16, bank, sink);
        EXPECT_GT(walsh.BestEnergy(), 2.0f * walsh.OtherEnergy()) << "block " << b;
      }
      float centre = 0.0f;
      ASSERT_TRUE(walsh.ProfileCentre(&centre));
      // Between the paths: the peak is on one of them, 12 samples from the middle.
      EXPECT_NEAR(centre, WalshDemodulator::kRakeLead, 12.0f + 4.0f);
      int errors = 0;
      float weakest = 1e9f;
      for (int w = 0; w < 15 * kBlocks; ++w) {
        const float first = InterleaverFetchRx(bank), secondBit = InterleaverFetchRx(bank);
        weakest = std::min({weakest, std::fabs(first), std::fabs(secondBit)});
        errors += (first < 0.0f) != ((dibits[static_cast<size_t>(w)] >> 1) & 1);
        errors += (secondBit < 0.0f) != (dibits[static_cast<size_t>(w)] & 1);
      }
      EXPECT_EQ(errors, 0);
      // Every decision confident, the exceptional set's too (read with the
      // normal set they carry no energy and their bits are guesses).
      EXPECT_GT(weakest, 1.0f);
    }
  }
  EXPECT_TRUE(locked);
}
