// The receive front end on known input: a tone at a known offset from the
// carrier and a known level comes out as baseband turning at the offset,
// normalised by both gain controls; the correction's turn takes the offset
// out, and a later turn replaces it; the copy at the sender's clock is the baseband kAlignLag later, and
// read half a sample on and at a faster rate it is the tone at those
// instants.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "dsp/modem110/modem_front_end.h"

namespace {

constexpr int32_t kNewest = ReceiveFrontEnd::kNewest;
constexpr int32_t kBlockBaseband = ReceiveFrontEnd::kBlockBaseband;

struct Tone {
  double offsetHz, amplitude;
  long next = 0;  // the next sample's index
  std::vector<float> Block() {
    std::vector<float> b(ReceiveFrontEnd::kBlockSamples);
    for (float& x : b) x = static_cast<float>(amplitude * std::cos(2.0 * M_PI * (1800.0 + offsetHz) * next++ / 9600.0));
    return b;
  }
};

// Mean turn (Hz) and mean magnitude of the block that starts at first (the
// newest).
void Measure(const Cpx* buffer, double* hz, double* level, int32_t first = kNewest) {
  double turn = 0.0, sum = 0.0;
  for (int32_t i = first; i < first + kBlockBaseband; ++i) {
    if (i > first) turn += Arg(MulConj(buffer[i], buffer[i - 1]));
    sum += Abs(buffer[i]);
  }
  *hz = turn / (kBlockBaseband - 1) * 4800.0 / (2.0 * M_PI);
  *level = sum / kBlockBaseband;
}

Cpx ToneAt(const Cpx* buffer, double position, double radiansPerSample) {
  const int32_t i = static_cast<int32_t>(std::floor(position));
  return buffer[i] * Polar(static_cast<float>(radiansPerSample * (position - i)));
}

}  // namespace

TEST(ReceiveFrontEnd, AToneOffTheCarrierComesOutAtItsOffsetAndNormalised) {
  // Half the tone's power is the image the filter removes: 1/sqrt(2).
  constexpr double kLevel = 0.70710678;
  const struct { double hz, amplitude; } cases[] = {{0.0, 0.25}, {-75.0, 0.02}, {40.0, 0.6}, {-120.0, 1.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hz);
    auto fe = std::make_unique<ReceiveFrontEnd>();
    Tone tone{c.hz, c.amplitude};
    for (int b = 0; b < 8; ++b) EXPECT_FALSE(fe->Process(tone.Block().data()));
    double hz, level;
    Measure(fe->SearchBaseband(), &hz, &level);
    EXPECT_NEAR(hz, c.hz, 0.1);
    EXPECT_NEAR(level, kLevel, 0.03 * kLevel);
    Measure(fe->SlowBaseband(), &hz, &level);
    EXPECT_NEAR(hz, c.hz, 0.1);
    EXPECT_NEAR(level, kLevel, 0.01 * kLevel);
    for (int32_t i = kNewest; i < kNewest + kBlockBaseband; ++i) {
      ASSERT_EQ(fe->WalshBaseband()[i].re, fe->SearchBaseband()[i].re);
      ASSERT_EQ(fe->WalshBaseband()[i].im, fe->SearchBaseband()[i].im);
    }

    // The correction at minus the offset stops the turn in the two
    // buffers it applies to; the search's stays as received.
    const double step = 2.0 * M_PI * c.hz / 4800.0;
    fe->Rotate(kNewest, kBlockBaseband, static_cast<float>(-step));
    Measure(fe->SlowBaseband(), &hz, &level);
    EXPECT_NEAR(hz, 0.0, 0.1);
    Measure(fe->WalshBaseband(), &hz, &level);
    EXPECT_NEAR(hz, 0.0, 0.1);
    Measure(fe->SearchBaseband(), &hz, &level);
    EXPECT_NEAR(hz, c.hz, 0.1);

  }
}

// A reception turns each new block by its correction; one that starts next
// turns the whole buffer by its own. Its turn replaces the first one's:
// before, the blocks the first had turned were turned twice, and a
// transmission that followed a cut one began with its preamble's first
// repetitions turned by the correction the first had drifted to on the
// noise after its cut (4800S lost its first bytes).
TEST(ReceiveFrontEnd, ATurnReplacesTheOneBefore) {
  constexpr double kHz = 30.0, kDrifted = -9.0;
  const double step = 2.0 * M_PI * kHz / 4800.0;
  auto fe = std::make_unique<ReceiveFrontEnd>();
  Tone tone{kHz, 0.3};
  for (int b = 0; b < 8; ++b) {
    fe->Process(tone.Block().data());
    if (b >= 5) fe->Rotate(kNewest, kBlockBaseband, static_cast<float>(2.0 * M_PI * kDrifted / 4800.0));
  }
  fe->Rotate(0, ReceiveFrontEnd::kBasebandLength, static_cast<float>(-step));
  for (int32_t first = 0; first < ReceiveFrontEnd::kBasebandLength; first += kBlockBaseband) {
    SCOPED_TRACE(first);
    double hz, level;
    Measure(fe->SlowBaseband(), &hz, &level, first);
    EXPECT_NEAR(hz, 0.0, 0.1);
    Measure(fe->WalshBaseband(), &hz, &level, first);
    EXPECT_NEAR(hz, 0.0, 0.1);
  }
}

TEST(ReceiveFrontEnd, TheSendersClockReadsTheBasebandWhereTheLoopPutsIt) {
  constexpr double kHz = 55.0;
  const double step = 2.0 * M_PI * kHz / 4800.0;
  auto fe = std::make_unique<ReceiveFrontEnd>();
  Tone tone{kHz, 0.3};
  for (int b = 0; b < 6; ++b) fe->Process(tone.Block().data());
  fe->StartClock();
  const Cpx* slow = fe->SlowBaseband();
  const Cpx* aligned = fe->AlignedBaseband();
  constexpr int32_t lag = ReceiveFrontEnd::kAlignLag;
  for (int32_t i = lag; i < ReceiveFrontEnd::kBasebandLength; ++i) {
    ASSERT_EQ(aligned[i].re, slow[i - lag].re);
    ASSERT_EQ(aligned[i].im, slow[i - lag].im);
  }

  // Position: where in the (newest) slow baseband sample j of the newest
  // aligned block is read; each block moves it a block older.
  double position = ReceiveFrontEnd::kBasebandLength - lag - kBlockBaseband;
  double rate = 1.0;
  const struct { double positionStep, rateStep; } steps[] = {{0.0, 0.0}, {0.5, 0.0}, {0.25, 1.0}, {-0.6, -5e-4}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.positionStep);
    fe->SteerClock(s.positionStep, s.rateStep);
    position += s.positionStep;
    rate = std::clamp(rate + s.rateStep, 1.0 - 1e-3, 1.0 + 1e-3);
    fe->Process(tone.Block().data());
    fe->ProduceAligned();
    double worst = 0.0;
    for (int32_t j = 0; j < kBlockBaseband; ++j) {
      const Cpx want = ToneAt(slow, position + j * rate, step);
      worst = std::max(worst, static_cast<double>(Abs(aligned[kNewest + j] - want)));
    }
    EXPECT_LT(worst, 3e-3);  // the kernel's -50 dB against a level of 0.7
    position += kBlockBaseband * rate - kBlockBaseband;
  }
}

TEST(ReceiveFrontEnd, DigitalSilenceIsReported) {
  auto fe = std::make_unique<ReceiveFrontEnd>();
  const std::vector<float> zeros(ReceiveFrontEnd::kBlockSamples, 0.0f);
  EXPECT_TRUE(fe->Process(zeros.data()));
  std::vector<float> one = zeros;
  one[1000] = 1.0f / 32768.0f;
  EXPECT_FALSE(fe->Process(one.data()));
  EXPECT_TRUE(fe->Process(zeros.data()));
}
