// Resampler: streaming sample-rate conversion of mono floats by any ratio,
// with a windowed-sinc kernel (about 90 dB down outside the band that both
// rates can carry). Used to bring capture files of any common rate to the
// sound card's 48 kHz.
#pragma once
#include <cstddef>
#include <vector>

namespace platform {

// Modified Bessel function of the first kind, order 0: the Kaiser window.
double BesselI0(double x);

class Resampler {
 public:
  // Rates in Hz, both > 0.
  Resampler(double in_rate, double out_rate);
  // Hands over input samples.
  void Push(const float* in, size_t n);
  // Gives up to max output samples that the input so far allows.
  size_t Pull(float* out, size_t max);
  // Output samples available now.
  size_t Available() const;

 private:
  double Kernel(double x) const;
  double step_;      // input samples per output sample
  double cutoff_;    // cycles per input sample
  int half_;         // kernel half-width in input samples
  std::vector<float> table_;  // kernel sampled kTableRes times per input sample
  std::vector<float> buf_;    // input still needed
  double pos_;       // position of the next output in buf_ coordinates
  bool passthrough_;
};

}  // namespace platform
