// The pulse the tests shape symbols with, written out here rather than taken
// from the modem's own filter: raised cosine, roll-off 0.25, two samples a
// symbol.
#pragma once
#include <cmath>

namespace modem_test {

// The pulse k samples from its peak.
inline double RaisedCosine(int k) {
  const double t = k / 2.0, b = 0.25;
  const double sinc = k == 0 ? 1.0 : std::sin(M_PI * t) / (M_PI * t);
  const double d = 1.0 - (2.0 * b * t) * (2.0 * b * t);
  return std::fabs(d) < 1e-9 ? sinc * M_PI / 4.0 : sinc * std::cos(M_PI * b * t) / d;
}

}  // namespace modem_test
