// Where a measured curve crosses a target: the benchmarks measure a figure
// (a percentage) at a set of SNRs and report the SNR it needs.
#pragma once
#include <cmath>
#include <map>

namespace bench {

// The lowest SNR from which figure(point) stays at or above target at every
// measured SNR above it, interpolated linearly between the last point below
// and the first point at or above; NAN when the highest point is below.
template <class Point, class Figure>
double SnrReaching(const std::map<double, Point>& points, double target, Figure figure) {
  double result = NAN;
  double above = NAN;
  for (auto it = points.rbegin(); it != points.rend(); ++it) {
    const double low = figure(it->second);
    if (low < target) {
      if (!std::isnan(above)) {
        const double high = figure(points.at(above));
        result = it->first + (target - low) / (high - low) * (above - it->first);
      }
      return result;
    }
    above = it->first;
    result = it->first;
  }
  return result;
}

}  // namespace bench
