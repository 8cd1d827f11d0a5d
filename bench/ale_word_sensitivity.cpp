// Word sensitivity of the ALE receiver: the share of sent words that the
// tone detector and word acquisition give back correctly (good and equal to
// what was sent), against SNR in 3 kHz, on AWGN, CCIR Good (two Rayleigh
// paths 0.5 ms apart, 0.1 Hz) and CCIR Poor (2.2 ms, 1 Hz), through the hfsim
// channel model with fixed seeds.
//
// Each trial is a call frame of 8 words (7 TO words and a TIS, 3.1 s) from
// the transmitter's own tone tables, with a random lead-in of noise, heard by
// a fresh receiver with the default thresholds (SVOTES 10, SERRORS 0, FVOTES
// 30, FERRORS 3); the receiver searches again after six bad words in a row,
// as the frame parser makes it. A frame counts as received when all 8 words
// are. MIL-STD-188-141B's linking-probability figures are printed beside the
// measurement at their SNRs (a link needs a whole call and its handshake, so
// frame success is the closer figure).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "ale/word_acquisition.h"
#include "bench/snr_reaching.h"
#include "ale/word_coding.h"
#include "dsp/tones/tone_detector.h"
#include "dsp/tones/tone_transmitter.h"
#include "tools/alesig/air_path.h"
#include "tools/alesig/offline_host.h"
#include "tools/channel/hf_channel.h"

namespace {

constexpr int kWordsPerFrame = 8;
constexpr int kTrials = 250;
constexpr double kSampleRate = 8000;
constexpr double kSignalPower = 0.125;  // tone amplitude 0.5

class Receiver : public alesig::OfflineHost {
 public:
  Receiver() { detector_.SetSymbolSink(&acquisition_); }
  void Feed(const std::vector<int16_t>& pcm) {
    for (size_t i = 0; i < pcm.size(); i += 210)
      detector_.DetectTones(pcm.data() + i, static_cast<int>(std::min<size_t>(210, pcm.size() - i)));
  }
  std::set<uint32_t> good;

  void FrameBegin() override { bad_run_ = 0; }
  void PostWord(const RxWordRecord& r) override {
    if (!r.bad) {
      good.insert(r.word);
      bad_run_ = 0;
    } else if (++bad_run_ >= 6) {
      detector_.ClearWordSync();
    }
  }

 private:
  ToneDetector detector_;
  WordAcquisition acquisition_{this};
  int bad_run_ = 0;
};

std::vector<AleWord> FrameWords(int trial) {
  std::vector<AleWord> words;
  for (int i = 0; i < kWordsPerFrame; ++i)
    words.push_back(MakeAleWord(i + 1 < kWordsPerFrame ? kPreambleTo : kPreambleTis, 'A' + i,
                                'A' + trial % 26, '0' + trial / 26 % 10));
  return words;
}

struct Point {
  double word_success = 0;
  double frame_success = 0;
};

Point Measure(hfsim::Profile profile, double snr_db) {
  int words_ok = 0;
  int frames_ok = 0;
  std::mt19937 rng(static_cast<uint32_t>(1000 + static_cast<int>(profile) * 100 + std::lround(snr_db * 10)));
  std::uniform_int_distribution<int> lead(800, 4000);
  for (int trial = 0; trial < kTrials; ++trial) {
    const auto words = FrameWords(trial);
    std::vector<float> sent(static_cast<size_t>(lead(rng)), 0.0f);
    const auto frame = alesig::WordAudio(words);
    sent.insert(sent.end(), frame.begin(), frame.end());
    sent.resize(sent.size() + 4000, 0.0f);

    hfsim::ChannelParams p = hfsim::ProfileParams(profile, kSampleRate);
    p.snr_db = snr_db;
    p.signal_power = kSignalPower;
    p.seed = rng();
    const std::vector<int16_t> pcm = alesig::OverTheAir(p, sent);

    Receiver rx;
    rx.Feed(pcm);
    int ok = 0;
    for (AleWord w : words) ok += rx.good.count(w) ? 1 : 0;
    words_ok += ok;
    frames_ok += ok == kWordsPerFrame ? 1 : 0;
  }
  return {100.0 * words_ok / (kTrials * kWordsPerFrame), 100.0 * frames_ok / kTrials};
}

struct Channel {
  const char* name;
  const char* label;
  hfsim::Profile profile;
  // MIL-STD-188-141B: linking probability (%) required at these SNRs.
  std::vector<std::pair<double, int>> reference;
};

// The lowest SNR from which the word success stays at or above 99 %.
double SnrAt99(const std::map<double, Point>& points) {
  return bench::SnrReaching(points, 99.0, [](const Point& p) { return p.word_success; });
}

}  // namespace

int main() {
  BuildToneTable();
  const std::vector<Channel> channels = {
      {"awgn", "AWGN", hfsim::Profile::kAwgn, {{-2.5, 25}, {-1.5, 50}, {-0.5, 85}, {0.0, 95}}},
      {"good", "CCIR Good", hfsim::Profile::kGood, {{0.5, 25}, {2.5, 50}, {5.5, 85}, {8.5, 95}}},
      {"poor", "CCIR Poor", hfsim::Profile::kPoorAle, {{1.0, 25}, {3.0, 50}, {6.0, 85}, {11.0, 95}}},
  };
  std::printf("ALE word success vs SNR in 3 kHz: %d frames of %d words per point, fixed seeds\n", kTrials,
              kWordsPerFrame);
  std::printf("(word %% = words received correctly; frame %% = frames with all %d words)\n\n", kWordsPerFrame);

  std::vector<std::map<double, Point>> results(channels.size());
  for (size_t c = 0; c < channels.size(); ++c) {
    for (int snr = -10; snr <= 10; ++snr) results[c][snr] = Measure(channels[c].profile, snr);
    for (auto [snr, prob] : channels[c].reference)
      if (!results[c].count(snr)) results[c][snr] = Measure(channels[c].profile, snr);
    // Fading channels may need more than +10 dB for 99 %.
    for (int snr = 12; snr <= 30 && results[c].rbegin()->second.word_success < 99.0; snr += 2)
      results[c][snr] = Measure(channels[c].profile, snr);
  }

  std::printf(" SNR dB |  AWGN word  frame | Good word  frame | Poor word  frame\n");
  std::printf("--------+-------------------+------------------+-----------------\n");
  std::set<double> rows;
  for (int snr = -10; snr <= 10; ++snr) rows.insert(snr);
  for (const auto& r : results)
    for (const auto& [snr, p] : r)
      if (snr > 10) rows.insert(snr);
  for (double snr : rows) {
    std::printf(" %+6.1f |", snr);
    for (size_t c = 0; c < channels.size(); ++c) {
      auto it = results[c].find(snr);
      if (it == results[c].end())
        std::printf("          -      -  %s", c + 1 < channels.size() ? "|" : "");
      else
        std::printf("     %5.1f  %5.1f %s", it->second.word_success, it->second.frame_success,
                    c + 1 < channels.size() ? "|" : "");
    }
    std::printf("\n");
  }

  std::printf("\nMIL-STD-188-141B required linking probability, and this receiver at that SNR:\n");
  std::printf(" channel    SNR dB  required  word %%  frame %%\n");
  for (size_t c = 0; c < channels.size(); ++c)
    for (auto [snr, prob] : channels[c].reference) {
      const Point& p = results[c].at(snr);
      std::printf(" %-9s  %+5.1f    %3d %%    %5.1f   %5.1f\n", channels[c].label, snr, prob, p.word_success,
                  p.frame_success);
    }
  std::printf("\n(An ideal hard-decision receiver of this waveform links 95 %% at about -7 dB on AWGN.)\n\n");

  for (size_t c = 0; c < channels.size(); ++c) {
    const double snr = SnrAt99(results[c]);
    if (std::isnan(snr))
      std::printf("ale_word_sensitivity_%s: nan dB (99 %% not reached by %+.0f dB)\n", channels[c].name,
                  results[c].rbegin()->first);
    else
      std::printf("ale_word_sensitivity_%s: %.1f dB\n", channels[c].name, snr);
  }
  return 0;
}
