// Serial-tone modem receive front end. Takes 200 ms blocks of real samples
// at 9600 Hz; mixes them from the 1800 Hz carrier to baseband, normalises
// the power with two gain controls (fast and slow), low-pass filters and
// decimates to two samples a symbol. Keeps the last 1.2 s of baseband in
// four buffers the receiver's objects read: the search's (fast gain, as
// received), the 75 bps demodulator's (fast gain) and the slow-gain one,
// both turned by the receiver's frequency correction, and the slow-gain
// baseband read at the sender's sample clock for the block equaliser (a
// fractional interpolator whose position and rate the receiver's clock
// loop steers).
#pragma once
#include <cstdint>

#include "dsp/modem110/modem_complex.h"

class ReceiveFrontEnd {
 public:
  static constexpr int32_t kBlockSamples = 1920;    // 200 ms at 9600 Hz
  static constexpr int32_t kBlockBaseband = 960;    // the same at 4800 Hz
  static constexpr int32_t kBasebandLength = 5760;  // six blocks
  static constexpr int32_t kNewest = kBasebandLength - kBlockBaseband;
  // The sender's clock starts this far behind the newest samples: room for
  // it to run slower than ours.
  static constexpr int32_t kAlignLag = 800;

  // One block: the buffers move a block older and the newest 960 samples
  // of each but the aligned one are filled. True when every input sample
  // was 0 (digital silence).
  bool Process(const float* block);
  // How many of the last block's samples, up to its end, were 0 (1920: all).
  int32_t TrailingZeros() const { return trailingZeros; }
  // Turns samples [first, first + n) of the slow-gain and the 75 bps
  // baseband by the correction, advancing its phase by frequency (radians
  // a baseband sample) a sample. The turn replaces any earlier one: the
  // samples are turned from what was received, so a reception that starts
  // on blocks the one before it turned has them as received.
  void Rotate(int32_t first, int32_t n, float frequency);
  // Data start: the sender's clock as ours, kAlignLag behind the newest
  // samples; the aligned buffer is the slow-gain baseband that much later.
  void StartClock();
  // The clock loop's correction: where the reading stands and its rate
  // (kept within 1e-3 of ours).
  void SteerClock(double positionStep, double rateStep);
  // The newest block of the aligned buffer, read at the sender's clock.
  void ProduceAligned();

  const Cpx* SearchBaseband() const { return searchBaseband; }
  const Cpx* WalshBaseband() const { return walshBaseband; }
  const Cpx* SlowBaseband() const { return baseband; }
  const Cpx* AlignedBaseband() const { return alignedBaseband; }
  float FastPower() const { return agcPower; }

 private:
  Cpx mixPrev[kBlockSamples];
  Cpx mixCur[kBlockSamples];
  Cpx mixPrevSlow[kBlockSamples];
  Cpx mixCurSlow[kBlockSamples];
  float agcPower = 1.0f;      // fast gain control
  int32_t trailingZeros = 0;
  float agcSlowPower = 1.0f;  // slow gain control
  float rxMixPhase = 0.0f;
  float rxCorrectionPhase = 0.0f;
  Cpx baseband[kBasebandLength];        // slow gain, turned by the correction
  Cpx slowReceived[kBasebandLength];    // slow gain, as received
  Cpx alignedBaseband[kBasebandLength]; // slow gain at the sender's clock: the block equaliser
  Cpx searchBaseband[kBasebandLength];  // fast gain: the search
  Cpx walshBaseband[kBasebandLength];   // fast gain, turned by the correction: 75 bps
  // The sender's clock in ours: where in baseband the next sample of
  // alignedBaseband lies, and baseband samples per sample of the sender's.
  double alignPosition = 0.0;
  double alignRate = 1.0;
};
