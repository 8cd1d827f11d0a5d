// Windowed-sinc resampler; see resampler.h.
#include "platform/resampler.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

constexpr int kTableRes = 512;
constexpr double kBeta = 9.0;  // Kaiser window, about 90 dB

}  // namespace

double BesselI0(double x) {
  double sum = 1.0, term = 1.0;
  for (int k = 1; k < 60; ++k) {
    term *= (x / (2.0 * k)) * (x / (2.0 * k));
    sum += term;
    if (term < 1e-12 * sum) break;
  }
  return sum;
}

Resampler::Resampler(double in_rate, double out_rate)
    : step_(in_rate / out_rate), passthrough_(in_rate == out_rate) {
  // Cut at the lower Nyquist frequency, with a transition of a fifth of it
  // on either side; the Kaiser length for that transition and 90 dB.
  const double r = std::min(1.0, out_rate / in_rate);
  cutoff_ = 0.5 * r;
  const double transition = 0.2 * r;
  half_ = static_cast<int>(std::ceil((90.0 - 7.95) / (14.36 * transition) / 2.0)) + 1;
  table_.resize(static_cast<size_t>(half_ * kTableRes + 2));
  const double i0 = BesselI0(kBeta);
  for (size_t i = 0; i < table_.size(); ++i) {
    const double x = static_cast<double>(i) / kTableRes;
    const double u = x / half_;
    const double w = u >= 1.0 ? 0.0 : BesselI0(kBeta * std::sqrt(1.0 - u * u)) / i0;
    const double a = 2.0 * M_PI * cutoff_ * x;
    const double s = x == 0.0 ? 2.0 * cutoff_ : std::sin(a) / (M_PI * x);
    table_[i] = static_cast<float>(s * w);
  }
  // Start with the kernel's left half in silence so output 0 is input 0.
  buf_.assign(static_cast<size_t>(half_), 0.0f);
  pos_ = half_;
}

double Resampler::Kernel(double x) const {
  x = std::fabs(x) * kTableRes;
  const size_t i = static_cast<size_t>(x);
  if (i + 1 >= table_.size()) return 0.0;
  const double f = x - static_cast<double>(i);
  return table_[i] + (table_[i + 1] - table_[i]) * f;
}

void Resampler::Push(const float* in, size_t n) { buf_.insert(buf_.end(), in, in + n); }

size_t Resampler::Available() const {
  if (passthrough_) return buf_.size() - static_cast<size_t>(half_);
  const double last = static_cast<double>(buf_.size()) - half_ - 1;
  if (last < pos_) return 0;
  return static_cast<size_t>((last - pos_) / step_) + 1;
}

size_t Resampler::Pull(float* out, size_t max) {
  size_t n = 0;
  if (passthrough_) {
    n = std::min(max, Available());
    std::copy(buf_.begin() + half_, buf_.begin() + half_ + static_cast<std::ptrdiff_t>(n), out);
    buf_.erase(buf_.begin() + half_, buf_.begin() + half_ + static_cast<std::ptrdiff_t>(n));
    return n;
  }
  const double last = static_cast<double>(buf_.size()) - half_ - 1;
  while (n < max && pos_ <= last) {
    const long centre = static_cast<long>(std::floor(pos_));
    const double frac = pos_ - static_cast<double>(centre);
    double acc = 0.0;
    for (int k = -half_ + 1; k <= half_; ++k) {
      const long j = centre + k;
      acc += buf_[static_cast<size_t>(j)] * Kernel(static_cast<double>(k) - frac);
    }
    out[n++] = static_cast<float>(acc);
    pos_ += step_;
  }
  // Drop input that no later output needs.
  const long keep_from = static_cast<long>(std::floor(pos_)) - half_;
  if (keep_from > 0) {
    buf_.erase(buf_.begin(), buf_.begin() + keep_from);
    pos_ -= static_cast<double>(keep_from);
  }
  return n;
}

}  // namespace platform
