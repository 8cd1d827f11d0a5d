// Fft: in-place radix-2 complex FFT of a fixed power-of-two size, with its
// twiddles computed once. Forward is e^{-j}, inverse e^{+j} and unscaled.
#pragma once
#include <complex>
#include <cstddef>
#include <vector>

namespace hfsim {

class Fft {
 public:
  // size: a power of two, 2 or more.
  explicit Fft(size_t size);
  size_t size() const { return n_; }
  void Forward(std::complex<float>* data) const { Run(data, false); }
  void Inverse(std::complex<float>* data) const { Run(data, true); }

 private:
  void Run(std::complex<float>* data, bool inverse) const;
  size_t n_;
  std::vector<std::complex<float>> twiddle_;  // e^{-j 2 pi k / n}, k < n/2
  std::vector<size_t> bitrev_;
};

}  // namespace hfsim
