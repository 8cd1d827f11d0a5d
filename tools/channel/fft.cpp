// Iterative decimation-in-time FFT; see fft.h.
#include "tools/channel/fft.h"

#include <cmath>
#include <utility>

namespace hfsim {

Fft::Fft(size_t size) : n_(size), twiddle_(size / 2), bitrev_(size) {
  size_t bits = 0;
  while ((size_t{1} << bits) < n_) ++bits;
  for (size_t i = 0; i < n_; ++i) {
    size_t r = 0;
    for (size_t b = 0; b < bits; ++b)
      if (i & (size_t{1} << b)) r |= size_t{1} << (bits - 1 - b);
    bitrev_[i] = r;
  }
  for (size_t k = 0; k < n_ / 2; ++k) {
    const double a = -2.0 * M_PI * static_cast<double>(k) / static_cast<double>(n_);
    twiddle_[k] = {static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))};
  }
}

void Fft::Run(std::complex<float>* data, bool inverse) const {
  for (size_t i = 0; i < n_; ++i)
    if (i < bitrev_[i]) std::swap(data[i], data[bitrev_[i]]);
  for (size_t len = 2; len <= n_; len <<= 1) {
    const size_t half = len / 2;
    const size_t step = n_ / len;
    for (size_t start = 0; start < n_; start += len) {
      for (size_t k = 0; k < half; ++k) {
        std::complex<float> w = twiddle_[k * step];
        if (inverse) w = std::conj(w);
        std::complex<float>& a = data[start + k];
        std::complex<float>& b = data[start + k + half];
        // Written out: std::complex multiply checks for NaN/Inf and is slow.
        const float tr = b.real() * w.real() - b.imag() * w.imag();
        const float ti = b.real() * w.imag() + b.imag() * w.real();
        const std::complex<float> t{tr, ti};
        b = a - t;
        a = a + t;
      }
    }
  }
}

}  // namespace hfsim
