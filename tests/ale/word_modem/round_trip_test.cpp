// Word -> 49 symbols -> 8-FSK audio -> tone detector -> acquisition -> word.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "ale/word_acquisition.h"
#include "ale/word_coding.h"
#include "dsp/tones/tone_detector.h"
#include "dsp/tones/tone_transmitter.h"
#include "tools/alesig/offline_host.h"

namespace {

class Host : public alesig::OfflineHost {
 public:
  std::vector<std::string> calls;
  std::vector<RxWordRecord> posted;
  void FrameBegin() override { calls.push_back("begin"); }
  void PostWord(const RxWordRecord& r) override {
    calls.push_back("word");
    posted.push_back(r);
  }
};

const std::vector<AleWord> kFrame = {
    MakeAleWord(kPreambleTo, 'A', 'B', 'C'),
    MakeAleWord(kPreambleTo, 'A', 'B', 'C'),
    MakeAleWord(kPreambleTis, 'X', 'Y', 'Z'),
};

std::vector<uint8_t> FrameSymbols() {
  std::vector<uint8_t> symbols;
  for (AleWord w : kFrame) {
    SymbolBlock b;
    CodeWordSymbols(w, &b);
    symbols.insert(symbols.end(), b.symbols, b.symbols + kSymbolsPerWord);
  }
  return symbols;
}

// The transmitter's own tables at 48 kHz, taken down to 8 kHz by keeping
// every sixth sample, as the sound engine splits its capture.
std::vector<float> FromToneTable(const std::vector<uint8_t>& symbols) {
  BuildToneTable();
  std::vector<float> out;
  for (uint8_t s : symbols) {
    const int16_t* seg = ToneSegment(s);
    for (int n = 0; n < kToneSegmentSamples; n += 6) out.push_back(seg[n] / 32768.0f);
  }
  return out;
}

// Phase-continuous 8-FSK at 8 kHz with a frequency offset and a start time
// of a fraction of a sample.
std::vector<float> Synthesised(const std::vector<uint8_t>& symbols, double offset_hz, double fraction) {
  std::vector<float> out;
  double phase = 0;
  for (uint8_t s : symbols) {
    double hz = ToneBins[s] * 125.0 + offset_hz;
    for (int n = 0; n < 64; ++n) {
      out.push_back(static_cast<float>(0.5 * std::cos(phase + 2 * M_PI * hz * fraction / 8000)));
      phase += 2 * M_PI * hz / 8000;
    }
  }
  return out;
}

// The same FSK sampled by a receiver whose clock runs `ppm` fast.
std::vector<float> Drifting(const std::vector<uint8_t>& symbols, double ppm) {
  std::vector<double> start_phase(symbols.size() + 1, 0.0);
  for (size_t k = 0; k < symbols.size(); ++k)
    start_phase[k + 1] = start_phase[k] + 2 * M_PI * ToneBins[symbols[k]] * 125.0 * 0.008;
  std::vector<float> out;
  const double dt = 1.0 / (8000.0 * (1.0 + ppm * 1e-6));
  for (double t = 0; t < symbols.size() * 0.008; t += dt) {
    size_t k = static_cast<size_t>(t / 0.008);
    if (k >= symbols.size()) break;
    double hz = ToneBins[symbols[k]] * 125.0;
    out.push_back(static_cast<float>(0.5 * std::cos(start_phase[k] + 2 * M_PI * hz * (t - k * 0.008))));
  }
  return out;
}

struct Receiver {
  Host host;
  ToneDetector detector;
  WordAcquisition acquisition{&host};
  Receiver() { detector.SetSymbolSink(&acquisition); }
};

// Lead-in and tail of noise around the frame; feeds the detector in the sound
// engine's blocks of 210 samples.
void Receive(Receiver& run, const std::vector<float>& frame, int lead, double noise_rms, uint32_t seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> gauss(0.0, noise_rms);
  std::vector<int16_t> pcm;
  auto push = [&](double v) {
    v += gauss(rng);
    v = std::max(-1.0, std::min(1.0, v));
    pcm.push_back(static_cast<int16_t>(v * 32767));
  };
  for (int i = 0; i < lead; ++i) push(0);
  for (float x : frame) push(x);
  for (int i = 0; i < 2000; ++i) push(0);
  for (size_t i = 0; i < pcm.size(); i += 210)
    run.detector.DetectTones(pcm.data() + i, static_cast<int>(std::min<size_t>(210, pcm.size() - i)));
}

void ExpectFrame(const Receiver& run, const std::string& label) {
  ASSERT_GE(run.host.posted.size(), kFrame.size()) << label;
  ASSERT_EQ(run.host.calls.front(), "begin") << label;
  for (size_t i = 0; i < kFrame.size(); ++i) {
    EXPECT_EQ(run.host.posted[i].word, kFrame[i]) << label << " word " << i;
    EXPECT_EQ(run.host.posted[i].bad, 0) << label << " word " << i;
  }
  // By the third word the quality ring holds only the frame's symbols.
  EXPECT_GT(run.host.posted[2].quality, 1.5) << label;
}

TEST(WordRoundTrip, ThroughTheTransmitterTables) {
  Receiver run;
  Receive(run, FromToneTable(FrameSymbols()), 300, 0.0, 1);
  ExpectFrame(run, "tables");
  EXPECT_EQ(run.host.posted[0].disagreements, 0);
  EXPECT_EQ(run.host.posted[0].golay_errors, 0);
}

TEST(WordRoundTrip, FrequencyOffsets) {
  for (double offset : {0.0, 40.0, -40.0}) {
    Receiver run;
    Receive(run, Synthesised(FrameSymbols(), offset, 0.0), 137, 0.02, 7);
    ExpectFrame(run, "offset " + std::to_string(offset));
  }
}

TEST(WordRoundTrip, RandomTimingWithNoise) {
  std::mt19937 rng(20240601);
  std::uniform_int_distribution<int> lead(0, 2000);
  std::uniform_real_distribution<double> fraction(0.0, 1.0);
  std::uniform_real_distribution<double> offset(-40.0, 40.0);
  for (uint32_t trial = 0; trial < 24; ++trial) {
    Receiver run;
    const int l = lead(rng);
    const double f = fraction(rng);
    const double o = offset(rng);
    Receive(run, Synthesised(FrameSymbols(), o, f), l, 0.05, trial);
    ExpectFrame(run, "lead " + std::to_string(l) + " fraction " + std::to_string(f) + " offset " +
                         std::to_string(o));
  }
}

TEST(WordRoundTrip, TimingTrackerFollowsAClockOffset) {
  // 30 words (11.8 s) with the receiver's clock 1000 ppm off: the symbol
  // timing walks 47 samples, far beyond the +-8 samples the four phases
  // cover; only the tracker keeps the words.
  std::vector<AleWord> words;
  for (int i = 0; i < 30; ++i) words.push_back(MakeAleWord(i ? kPreambleData : kPreambleTo, 'A' + i % 26, 'Q', '7'));
  std::vector<uint8_t> symbols;
  for (AleWord w : words) {
    SymbolBlock b;
    CodeWordSymbols(w, &b);
    symbols.insert(symbols.end(), b.symbols, b.symbols + kSymbolsPerWord);
  }
  for (double ppm : {1000.0, -1000.0}) {
    Receiver run;
    Receive(run, Drifting(symbols, ppm), 500, 0.02, 3);
    ASSERT_GE(run.host.posted.size(), words.size()) << ppm;
    for (size_t i = 0; i < words.size(); ++i) {
      EXPECT_EQ(run.host.posted[i].word, words[i]) << ppm << " word " << i;
      EXPECT_EQ(run.host.posted[i].bad, 0) << ppm << " word " << i;
    }
  }
}

}  // namespace
