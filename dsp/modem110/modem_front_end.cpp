// Serial-tone modem receive front end: mixer, gain controls, decimating
// filter, the correction's turn and the sender's-clock interpolator.
#include "dsp/modem110/modem_front_end.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float kTwoPi = 6.28318530718f;
constexpr float kMixStep = 1.1780972f;        // 2 pi 1800 / 9600
// Smallest power the gain control divides by, below 16-bit quantisation
// noise: digital silence would otherwise drive the estimate into denormals
// (slow) or, with flush-to-zero on the audio thread, to 0/0.
constexpr float kAgcFloor = 1e-12f;
// Gain control weight per sample: about 5 ms for the search and 75 bps,
// about 100 ms for the block equaliser. Fast, it would follow a fade inside
// the frames and make the channel the equaliser sees change faster than the
// estimates between the known symbols can follow. The slow gain runs all the
// time: taken up only when data starts, it would begin from the fast one's
// level of that moment (a fade, say) and take 100 ms to recover.
constexpr float kAgcWeight = 0.02f;
constexpr float kAgcDataWeight = 0.001f;

constexpr float kRxFilterHalf[10] = {0.001572f, 0.004287f, 0.004740f, -0.006294f, -0.028729f,
                                     -0.034880f, 0.015939f, 0.131216f, 0.257323f, 0.312500f};

constexpr float RxTap(int i) { return i < 10 ? kRxFilterHalf[i] : kRxFilterHalf[18 - i]; }

// Fractional delay interpolator of the sender's clock: a Kaiser-windowed
// sinc over 16 baseband samples, tabulated at 256 fractions of a sample.
// The signal fills 0.31 of the sample rate: the kernel passes it to within
// about -50 dB.
constexpr int kInterpTaps = 16;
constexpr int kInterpHalf = kInterpTaps / 2;
constexpr int kInterpPhases = 256;

struct InterpTable {
  float taps[kInterpPhases + 1][kInterpTaps];
  InterpTable() {
    const auto besselI0 = [](double x) {
      double sum = 1.0, term = 1.0;
      for (int k = 1; k < 40; ++k) {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
      }
      return sum;
    };
    constexpr double kBeta = 5.0;
    const double norm = besselI0(kBeta);
    for (int ph = 0; ph <= kInterpPhases; ++ph) {
      const double mu = static_cast<double>(ph) / kInterpPhases;
      double sum = 0.0;
      for (int k = 0; k < kInterpTaps; ++k) {
        const double d = static_cast<double>(k - (kInterpHalf - 1)) - mu;  // tap k at sample i0 - 7 + k
        const double sinc = std::fabs(d) < 1e-9 ? 1.0 : std::sin(M_PI * d) / (M_PI * d);
        const double u = d / kInterpHalf;
        const double w = std::fabs(u) >= 1.0 ? 0.0 : besselI0(kBeta * std::sqrt(1.0 - u * u)) / norm;
        taps[ph][k] = static_cast<float>(sinc * w);
        sum += sinc * w;
      }
      for (int k = 0; k < kInterpTaps; ++k) taps[ph][k] = static_cast<float>(taps[ph][k] / sum);
    }
  }
};

const InterpTable& Interp() {
  static const InterpTable table;
  return table;
}

}  // namespace

bool ReceiveFrontEnd::Process(const float* block) {
  // Mix to baseband and normalise the power, twice: a fast gain for the
  // preamble search and 75 bps, a slow one for the block equaliser.
  bool silent = true;
  trailingZeros = 0;
  for (int i = 0; i < kBlockSamples; ++i) {
    mixPrev[i] = mixCur[i];
    mixPrevSlow[i] = mixCurSlow[i];
    const float x = block[i];
    silent = silent && x == 0.0f;
    trailingZeros = x == 0.0f ? trailingZeros + 1 : 0;
    const Cpx z{x * std::cos(rxMixPhase), -x * std::sin(rxMixPhase)};
    rxMixPhase += kMixStep;
    if (rxMixPhase >= kTwoPi) rxMixPhase -= kTwoPi;
    const float power = Norm(z);
    agcPower = std::max((1.0f - kAgcWeight) * agcPower + kAgcWeight * power, kAgcFloor);
    agcSlowPower = std::max((1.0f - kAgcDataWeight) * agcSlowPower + kAgcDataWeight * power, kAgcFloor);
    mixCur[i] = z * (1.0f / std::sqrt(agcPower));
    mixCurSlow[i] = z * (1.0f / std::sqrt(agcSlowPower));
  }

  // Low-pass and decimate by two into the newest 960 baseband samples.
  auto decimate = [](const Cpx* prev, const Cpx* cur, Cpx* out) {
    std::memmove(out, out + kBlockBaseband, kNewest * sizeof(Cpx));
    for (int n = 0; n < kBlockBaseband; ++n) {
      Cpx acc;
      for (int t = 0; t < 19; ++t) {
        const int k = 2 * n + t;
        acc += (k < kBlockSamples ? prev[k] : cur[k - kBlockSamples]) * RxTap(t);
      }
      out[kNewest + n] = acc;
    }
  };
  decimate(mixPrev, mixCur, searchBaseband);
  decimate(mixPrevSlow, mixCurSlow, slowReceived);
  // The copies the frequency correction turns: the slow-gain one, and the
  // 75 bps correlator's of the fast-gain baseband; the search's own and
  // the slow-gain one as received stay, so that a turn always starts from
  // what was received.
  std::memmove(baseband, baseband + kBlockBaseband, kNewest * sizeof(Cpx));
  std::memcpy(baseband + kNewest, slowReceived + kNewest, kBlockBaseband * sizeof(Cpx));
  std::memmove(walshBaseband, walshBaseband + kBlockBaseband, kNewest * sizeof(Cpx));
  std::memcpy(walshBaseband + kNewest, searchBaseband + kNewest, kBlockBaseband * sizeof(Cpx));
  return silent;
}

void ReceiveFrontEnd::Rotate(int32_t first, int32_t n, float frequency) {
  for (int32_t i = first; i < first + n; ++i) {
    const Cpx turn = Polar(rxCorrectionPhase);
    baseband[i] = slowReceived[i] * turn;
    walshBaseband[i] = searchBaseband[i] * turn;
    rxCorrectionPhase += frequency;
    if (rxCorrectionPhase >= kTwoPi) rxCorrectionPhase -= kTwoPi;
    if (rxCorrectionPhase <= -kTwoPi) rxCorrectionPhase += kTwoPi;
  }
}

void ReceiveFrontEnd::StartClock() {
  std::fill(alignedBaseband, alignedBaseband + kAlignLag, Cpx{});
  std::copy(baseband, baseband + kBasebandLength - kAlignLag, alignedBaseband + kAlignLag);
  alignPosition = static_cast<double>(kBasebandLength - kAlignLag);
  alignRate = 1.0;
}

void ReceiveFrontEnd::SteerClock(double positionStep, double rateStep) {
  alignPosition += positionStep;
  alignRate = std::clamp(alignRate + rateStep, 1.0 - 1e-3, 1.0 + 1e-3);
}

// baseband read at the sender's clock (alignPosition advancing by alignRate
// a sample), interpolated between samples, so the channel stays still in
// the block equaliser's window however the clocks differ. At the ends of
// baseband (a clock far off over many minutes) the reading holds at the
// last samples it can reach.
void ReceiveFrontEnd::ProduceAligned() {
  std::memmove(alignedBaseband, alignedBaseband + kBlockBaseband, kNewest * sizeof(Cpx));
  alignPosition -= static_cast<double>(kBlockBaseband);
  const InterpTable& table = Interp();
  const double lowest = kInterpHalf, highest = kBasebandLength - 1 - kInterpHalf;
  for (int32_t j = 0; j < kBlockBaseband; ++j) {
    const double p = std::clamp(alignPosition, lowest, highest);
    const int32_t i0 = static_cast<int32_t>(std::floor(p));
    const int phase = static_cast<int>(std::lround((p - i0) * kInterpPhases));
    const float* taps = table.taps[phase];
    const Cpx* x = baseband + i0 - (kInterpHalf - 1);
    Cpx acc;
    for (int k = 0; k < kInterpTaps; ++k) acc += x[k] * taps[k];
    alignedBaseband[kNewest + j] = acc;
    alignPosition += alignRate;
  }
}
