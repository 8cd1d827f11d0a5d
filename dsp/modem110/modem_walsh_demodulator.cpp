// Serial-tone modem 75 bps demodulator.
#include "dsp/modem110/modem_walsh_demodulator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Patterns 0..3 (the normal set) and 4..7 (the exceptional set, which ends
// each interleaver block), each repeated four times, as 8-PSK points.
struct WalshReferences {
  Cpx normal[4][32];
  Cpx last[4][32];
  WalshReferences() {
    for (int k = 0; k < 4; ++k) {
      for (int i = 0; i < 32; ++i) {
        normal[k][i] = PskPoint(kPreamblePatterns[k][i % 8]);
        last[k][i] = PskPoint(kPreamblePatterns[k + 4][i % 8]);
      }
    }
  }
};

const WalshReferences& References() {
  static const WalshReferences refs;
  return refs;
}

}  // namespace

WalshDemodulator::WalshDemodulator(const Cpx* x) : baseband(x) {}

void WalshDemodulator::Configure(ModemMode mode) {
  framesPerBlock = ModemModeTable(mode).framesPerBlock;
  scramblerIndex = 0;
  noise = 0.0f;
}

void WalshDemodulator::Train(const PreambleSearch& search, int32_t lockedPosition) {
  const int first = std::max(lockedPosition - kRakeLead, PreambleSearch::kFirst);
  const int last = std::min(lockedPosition - kRakeLead + kRakeDelays - 1, PreambleSearch::kLast);
  floor = 0.0f;
  for (int p = first; p <= last; ++p) {
    const float v = search.Correlation(p);
    floor = p == first ? v : std::min(floor, v);
  }
  for (int k = 0; k < kRakeDelays; ++k) {
    const int p = lockedPosition - kRakeLead + k;
    profile[k] = (p >= first && p <= last) ? search.Correlation(p) : floor;
  }
  frameCount = 0;
}

void WalshDemodulator::DemodBlock(int32_t offset, InterleaverBank& bank, const DecodedBitSink& sink) {
  bestEnergy = otherEnergy = 0.0f;
  int32_t pos = offset;
  for (int t = 0; t < 15 && sink.Receiving(); ++t) {
    bool exceptional = false;
    if (++frameCount == framesPerBlock) {
      exceptional = true;
      frameCount = 0;
    }
    DemodSymbol(pos, exceptional, bank);
    scramblerIndex = (scramblerIndex + 32) % 160;
    pos += 64;
  }
}

bool WalshDemodulator::ProfileCentre(float* centre) const {
  float energy = 0.0f, moment = 0.0f;
  for (int k = 0; k < kRakeDelays; ++k) {
    const float e = std::max(profile[k] - floor, 0.0f);
    energy += e;
    moment += e * static_cast<float>(k);
  }
  if (!(energy > 0.0f) || !std::isfinite(moment)) return false;
  *centre = moment / energy;
  return true;
}

void WalshDemodulator::ShiftProfile(int step) {
  if (step > 0) {
    std::memmove(profile, profile + 1, (kRakeDelays - 1) * sizeof(float));
    profile[kRakeDelays - 1] = floor;
  } else {
    std::memmove(profile + 1, profile, (kRakeDelays - 1) * sizeof(float));
    profile[0] = floor;
  }
}

void WalshDemodulator::DemodSymbol(int32_t pos, bool exceptional, InterleaverBank& bank) {
  const Cpx(*set)[32] = exceptional ? References().last : References().normal;
  const int32_t scramblerPos = scramblerIndex;
  const Cpx* scramblerPoints = ModemDataScrambler().points;
  float c[4][kRakeDelays];
  float energy[4];
  // Delays are weighted by their signal power above the noise level: most of
  // the delays carry noise only, and weighting them by the raw profile would
  // add their noise to every decision.
  float weight[kRakeDelays];
  float weightSum = 0.0f;
  for (int d = 0; d < kRakeDelays; ++d) {
    weight[d] = std::max(profile[d] - floor, 0.0f);
    weightSum += weight[d];
  }
  if (!(weightSum > 0.0f)) std::copy(profile, profile + kRakeDelays, weight);
  for (int k = 0; k < 4; ++k) {
    Cpx e[32];
    for (int i = 0; i < 32; ++i) e[i] = set[k][i] * scramblerPoints[(i + scramblerPos) % 160];
    energy[k] = 0.0f;
    // Delay d lies d - (kRakeLead - 16) samples from the data window's
    // start, which itself lies 16 before the preamble's peak.
    for (int d = 0; d < kRakeDelays; ++d) {
      Cpx acc;
      const Cpx* w = baseband + pos - (kRakeLead - 16) + d;
      for (int i = 0; i < 32; ++i) acc += MulConj(w[2 * i], e[i]);
      c[k][d] = Norm(acc);
      energy[k] += c[k][d] * weight[d];
    }
  }
  int decision = 0;
  float best = 0.0f, total = 0.0f;
  for (int k = 0; k < 4; ++k) {
    total += energy[k];
    if (energy[k] > best) {
      best = energy[k];
      decision = k;
    }
  }
  for (int d = 0; d < kRakeDelays; ++d) profile[d] = 0.99f * profile[d] + 0.01f * c[decision][d];
  float others = 0.0f;
  for (int k = 0; k < 4; ++k)
    if (k != decision)
      for (int d = 0; d < kRakeDelays; ++d) others += c[k][d];
  floor += 0.01f * (others / (3.0f * kRakeDelays) - floor);
  // The three sequences not sent carry noise only: their mean energy is the
  // running noise energy the likelihood ratios are measured in.
  const float other = (total - best) / 3.0f;
  noise = noise > 0.0f ? noise + 0.05f * (other - noise) : other;
  bestEnergy += best;
  otherEnergy += other;
  lastBest = best;
  lastOther = other;
  // Sequences 0..3 carry the dibits 00, 01, 11, 10; per bit, the strongest
  // sequence with the bit 0 against the strongest with the bit 1.
  const float scale = noise > 0.0f ? 1.0f / noise : 0.0f;
  const float first = (std::max(energy[0], energy[1]) - std::max(energy[2], energy[3])) * scale;
  const float second = (std::max(energy[0], energy[3]) - std::max(energy[1], energy[2])) * scale;
  InterleaverLoadRx(bank, std::isfinite(first) ? first : 0.0f);
  InterleaverLoadRx(bank, std::isfinite(second) ? second : 0.0f);
}
