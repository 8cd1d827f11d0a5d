// Tone and AQC-burst tables of the ALE transmitter.
#include "dsp/tones/tone_transmitter.h"

#include <cmath>

namespace {

constexpr float kPiF = 3.1415927f;

// The sound engine's float-to-sample rule: x * 32767 truncated toward zero.
// Every value built here lies within -1.0..1.0.
int16_t ToPcm16(float x) { return static_cast<int16_t>(static_cast<int32_t>(x * 32767.0f)); }

void BuildTone(int16_t* segment, int32_t k) {
  for (int32_t n = 0; n < kToneSegmentSamples; ++n) {
    // 2kn is formed as an integer: each tone makes exactly k cycles in 8 ms,
    // so segments join without a phase step.
    float arg = static_cast<float>(2 * k * n) * kPiF * 125.0f / 48000.0f;
    segment[n] = ToPcm16(0.5f * std::cos(arg));
  }
}

}  // namespace

const int32_t ToneBins[8] = {6, 8, 12, 10, 20, 18, 14, 16};

int16_t ToneTable[kToneSegments * kToneSegmentSamples];
int16_t AqcBurstTable[kAqcBurstSamples];

void BuildToneSegments(int16_t* destination) {
  for (int s = 0; s < 8; ++s) BuildTone(destination + s * kToneSegmentSamples, ToneBins[s]);
  BuildTone(destination + 8 * kToneSegmentSamples, 6);  // tune tone: 750 Hz
  for (int n = 0; n < kToneSegmentSamples; ++n) destination[9 * kToneSegmentSamples + n] = 0;
}

void BuildToneTable() { BuildToneSegments(ToneTable); }

const int16_t* ToneSegment(int symbol) {
  if (symbol < 0 || symbol >= kToneSegments) symbol = 9;
  return ToneTable + symbol * kToneSegmentSamples;
}

void AqcBurstSymbols(uint8_t symbols[64]) {
  uint8_t r[16] = {1, 0, 0, 0, 1, 0, 0, 1, 1, 1, 0, 1, 0, 1, 0, 1};
  for (int i = 0; i < 64; ++i) {
    symbols[i] = static_cast<uint8_t>(r[0] + 2 * r[1] + 4 * r[2]);
    for (int step = 0; step < 3; ++step) {
      uint8_t b = r[0] ^ r[5] ^ r[14] ^ r[15];
      for (int j = 0; j < 15; ++j) r[j] = r[j + 1];
      r[15] = b;
    }
  }
}

void BuildAqcBurst(int16_t* destination) {
  uint8_t symbols[64];
  AqcBurstSymbols(symbols);
  int16_t* out = destination;
  for (int n = 0; n < 384; ++n) *out++ = 0;
  const float two_pi = 2.0f * kPiF;
  const float step = 0.23561944901923448f;  // 2 pi 1800 / 48000 per sample
  for (int i = 0; i < 64; ++i) {
    const float phi = static_cast<float>(symbols[i]) * two_pi / 8.0f;
    // Each symbol restarts the carrier at phase 0: it covers three quarters
    // of a carrier cycle, so the burst's phase steps are part of its form.
    float theta = 0.0f;
    for (int n = 0; n < 20; ++n) {
      *out++ = ToPcm16(0.999999f * std::cos(phi + theta));
      theta += step;
      if (theta >= two_pi) theta -= two_pi;
    }
  }
  for (int n = 0; n < 1024; ++n) *out++ = 0;
}
