#include "dsp/tones/tone_transmitter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Power of a frequency in a segment (a single DFT bin).
double Power(const int16_t* x, int n, double hz, double rate) {
  double re = 0, im = 0;
  for (int i = 0; i < n; ++i) {
    re += x[i] * std::cos(2 * M_PI * hz * i / rate);
    im -= x[i] * std::sin(2 * M_PI * hz * i / rate);
  }
  return re * re + im * im;
}

TEST(ToneTransmitter, SegmentsCarryTheGrayCodedTones) {
  BuildToneTable();
  const double expected_hz[10] = {750, 1000, 1500, 1250, 2500, 2250, 1750, 2000, 750, 0};
  for (int s = 0; s < 8; ++s) {
    const int16_t* seg = ToneSegment(s);
    // Measured: the strongest of the 125 Hz grid from 125 to 3500 Hz, and
    // the zero-crossing count (2 per cycle, exact for whole cycles).
    double best_hz = 0, best = -1;
    for (double hz = 125; hz <= 3500; hz += 125) {
      double p = Power(seg, kToneSegmentSamples, hz, kToneSampleRate);
      if (p > best) best = p, best_hz = hz;
    }
    EXPECT_EQ(best_hz, expected_hz[s]) << s;
    int crossings = 0;
    for (int n = 1; n < kToneSegmentSamples; ++n) crossings += (seg[n - 1] < 0) != (seg[n] < 0);
    EXPECT_EQ(crossings, static_cast<int>(2 * expected_hz[s] * 0.008)) << s;
    EXPECT_EQ(seg[0], 16383) << s;
    // Whole cycles: the sample after the last one would be sample 0 again.
    double next = 0.5 * 32767 * std::cos(2 * M_PI * expected_hz[s] * kToneSegmentSamples / kToneSampleRate);
    EXPECT_NEAR(next, seg[0], 2.0) << s;
    EXPECT_NEAR(seg[383], 0.5 * 32767 * std::cos(2 * M_PI * expected_hz[s] * 383 / kToneSampleRate), 2.0);
  }
  // 8 ms per symbol at 48 kHz; a word of 49 symbols is 392 ms.
  EXPECT_EQ(kToneSegmentSamples * 1000 / kToneSampleRate, 8);
  for (int n = 0; n < kToneSegmentSamples; ++n) {
    ASSERT_EQ(ToneSegment(8)[n], ToneSegment(0)[n]);  // tune tone = 750 Hz
    ASSERT_EQ(ToneSegment(9)[n], 0);
  }
  EXPECT_EQ(ToneSegment(16), ToneSegment(9));
  EXPECT_EQ(ToneSegment(-1), ToneSegment(9));
}

TEST(ToneTransmitter, AqcBurstSequenceAndLayout) {
  uint8_t symbols[64];
  AqcBurstSymbols(symbols);
  const uint8_t expected[64] = {1, 2, 6, 5, 2, 5, 0, 2, 1, 1, 6, 2, 3, 5, 6, 5, 5, 1, 7, 3, 4, 4,
                                1, 1, 7, 4, 2, 2, 0, 4, 5, 1, 4, 7, 4, 0, 7, 3, 4, 2, 1, 1, 7, 1,
                                3, 1, 7, 0, 2, 5, 6, 4, 1, 2, 0, 5, 6, 0, 0, 6, 5, 2, 0, 1};
  for (int i = 0; i < 64; ++i) EXPECT_EQ(symbols[i], expected[i]) << i;

  std::vector<int16_t> burst(kAqcBurstSamples, 1);
  BuildAqcBurst(burst.data());
  for (int n = 0; n < 384; ++n) ASSERT_EQ(burst[n], 0) << n;
  for (int n = 1664; n < kAqcBurstSamples; ++n) ASSERT_EQ(burst[n], 0) << n;
  EXPECT_EQ(burst[384], static_cast<int16_t>(0.999999 * std::cos(M_PI / 4) * 32767));
  // Each symbol restarts the 1800 Hz carrier at its own phase.
  for (int i = 0; i < 64; ++i)
    for (int n = 0; n < 20; ++n) {
      double v = 0.999999 * 32767 * std::cos(expected[i] * M_PI / 4 + 2 * M_PI * 1800 * n / 48000);
      ASSERT_NEAR(burst[384 + 20 * i + n], v, 2.0) << i << " " << n;
    }
}

}  // namespace
