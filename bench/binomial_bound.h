// The exact one-sided 95 % upper bound (Clopper-Pearson) of a rate seen k
// times in n trials, as the benchmarks print it beside a count.
#pragma once
#include <cmath>

namespace bench {

// k: 0..n events; n >= 1 trials. Returns a rate in [k/n, 1].
inline double Upper95(int k, int n) {
  if (n <= 0 || k >= n) return 1.0;
  double lo = 0, hi = 1;
  for (int it = 0; it < 60; ++it) {
    const double p = (lo + hi) / 2;
    double cdf = 0, term = std::pow(1 - p, n);
    for (int i = 0; i <= k; ++i) {
      cdf += term;
      term *= (n - i) / static_cast<double>(i + 1) * p / (1 - p);
    }
    (cdf > 0.05 ? lo : hi) = p;
  }
  return hi;
}

}  // namespace bench
