// The preamble search on a known preamble: the standard's long preamble of
// 600L, on frequency and 40 Hz either way (the other hypotheses'), in noise, at a timing the test chooses. Every block
// whose window holds a whole repetition must read the mode, and a position
// and count that put the last repetition where it is; the frequency within
// a hertz; and each reading must agree with the one before (the lock rule).
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "dsp/modem110/modem_preamble_search.h"
#include "raised_cosine.h"
#include "standard_preamble.h"

using modem_test::RaisedCosine;

TEST(PreambleSearch, LongPreambleOffFrequencyIsReadBlockByBlock) {
  constexpr int kReps = 24;
  constexpr long kStart = 1000;  // the first symbol's sample
  for (double offsetHz : {0.0, 40.0, -40.0}) {
    SCOPED_TRACE(offsetHz);
    const std::vector<int> symbols = modem_test::StandardPreamble(4, 6, kReps);  // 600L
    std::vector<Cpx> air(2 * symbols.size() + kStart + 4000);
    for (size_t n = 0; n < symbols.size(); ++n) {
      const Cpx s = PskPoint(symbols[n]);
      for (int k = -12; k <= 12; ++k)
        air[static_cast<size_t>(kStart + 2 * static_cast<long>(n) + k)] += s * static_cast<float>(RaisedCosine(k));
    }
    std::mt19937 rng(3);
    std::normal_distribution<float> noise(0.0f, 0.3f);  // about 7 dB per sample
    for (size_t t = 0; t < air.size(); ++t) {
      air[t] = air[t] * Polar(static_cast<float>(2.0 * M_PI * offsetHz * static_cast<double>(t) / 4800.0));
      air[t] += Cpx{noise(rng), noise(rng)};
    }
    const long lastStart = kStart + 2L * 480 * (kReps - 1);  // the count-0 repetition
    PreambleSearch search;
    int readings = 0;
    for (long window = 0; window + 1920 <= static_cast<long>(air.size()); window += 960) {
      PreambleSearch::Detection det;
      const bool found = search.Search(&air[static_cast<size_t>(window)], det);
      // A whole repetition (sync, mode, count) inside the window, after the
      // first: the correlation runs over two blocks.
      const long first = kStart - window;
      const bool whole = window >= kStart && first + 2L * 480 * (kReps - 1) >= PreambleSearch::kFirst;
      if (!whole) continue;
      SCOPED_TRACE(window);
      ASSERT_TRUE(found);
      EXPECT_EQ(det.mode, 7);  // 600L
      EXPECT_NEAR(static_cast<double>(window + det.position + 960L * det.count), static_cast<double>(lastStart), 1.0);
      EXPECT_NEAR(-det.correction * 4800.0 / (2.0 * M_PI), offsetHz, 1.0);
      EXPECT_GT(search.Correlation(det.position), 10.0f * search.Correlation(det.position + 101));
      if (readings > 0) {
        const PreambleSearch::Reading* agreeing = search.Agreeing(det);
        ASSERT_NE(agreeing, nullptr);
        EXPECT_EQ(agreeing->det.count, det.count + 1);
      }
      search.Remember(det);
      ++readings;
    }
    EXPECT_GE(readings, kReps - 2);
  }
}
