// The SNR a benchmark reports for a measured curve: where the figure stays
// at or above its target from there up.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "bench/snr_reaching.h"

namespace {

double Reaching(const std::map<double, double>& points, double target) {
  return bench::SnrReaching(points, target, [](double p) { return p; });
}

TEST(SnrReaching, InterpolatesBelowTheLowestPointThatHoldsFromThereUp) {
  // 90 at 0 dB and 100 at 2 dB: 95 is crossed half way.
  EXPECT_DOUBLE_EQ(Reaching({{-2, 10}, {0, 90}, {2, 100}, {4, 100}}, 95), 1.0);
  // A dip above the crossing counts: from 4 dB up only.
  EXPECT_DOUBLE_EQ(Reaching({{0, 100}, {2, 90}, {4, 100}}, 95), 3.0);
  // Met at every point: the lowest measured.
  EXPECT_DOUBLE_EQ(Reaching({{-4, 99}, {0, 100}}, 95), -4.0);
  EXPECT_TRUE(std::isnan(Reaching({{0, 10}, {10, 90}}, 95)));
  EXPECT_TRUE(std::isnan(Reaching({}, 95)));
}

}  // namespace
