// Receive speed of the ALE word modem: seconds of 8 kHz audio that the tone
// detector and the word acquisition process per second of CPU on one core.
// The audio is a minute of band noise with ALE frames in it (half of the time
// a frame is on the air, at 10 dB SNR in 3 kHz), so the search over four
// timing phases and word-by-word reception both take their share; the frame
// parser's reset at a bad word is imitated.
// Then the whole receive chain on the same audio (ale_rx_chain_speed): the
// station's tone detector, word acquisition, modem event queue, frame parser
// and received-frame handler, as tools/alesig runs them, on one core.
// -t prints the chain's output instead (see PrintTrace).
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "ale/word_acquisition.h"
#include "tools/alesig/station_rx.h"
#include "ale/word_coding.h"
#include "dsp/tones/tone_detector.h"
#include "dsp/tones/tone_transmitter.h"

namespace {

double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

class BenchHost : public AcquisitionHost {
 public:
  ToneDetector* detector = nullptr;
  long words = 0;
  long good = 0;
  AcquisitionThresholds Thresholds() override { return {}; }
  void Unprotect(RxWordRecord&) override {}
  bool IsValidWord(uint32_t w) override {
    for (uint32_t c : {(w >> 14) & 0x7F, (w >> 7) & 0x7F, w & 0x7F})
      if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
  }
  bool IsAqcMode() override { return false; }
  bool IsDbmReceiving() override { return false; }
  void FrameBegin() override {}
  void PostWord(const RxWordRecord& r) override {
    ++words;
    if (r.bad)
      detector->ClearWordSync();  // the parser ends the frame and searching resumes
    else
      ++good;
  }
  void ShowWordLevels(int32_t, double) override {}
};

// offset_hz: the sender's carrier offset; snr: signal to noise in 3 kHz, as a ratio.
std::vector<int16_t> MakeAudio(int seconds, double offset_hz = 0.0, double snr = 10.0, unsigned seed = 42) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> gauss(0.0, 1.0);
  const double tone_amplitude = 0.25;
  // 10 dB in 3 kHz: noise power in 4 kHz of white noise is 4/3 of that in 3 kHz.
  const double signal_power = tone_amplitude * tone_amplitude / 2;
  const double noise_sigma = std::sqrt(signal_power / snr * 4.0 / 3.0);
  std::vector<int16_t> out;
  double phase = 0;
  const size_t total = static_cast<size_t>(seconds) * 8000;
  int word = 0;
  while (out.size() < total) {
    // 1.2 s frame of three words, then 1.2 s of noise only.
    for (int w = 0; w < 3; ++w, ++word) {
      SymbolBlock b;
      CodeWordSymbols(MakeAleWord(w < 2 ? kPreambleTo : kPreambleTis, 'A' + word % 26, 'B', 'C'), &b);
      for (uint8_t s : b.symbols)
        for (int n = 0; n < 64; ++n) {
          phase += 2 * M_PI * ToneBins[s] * 125.0 / 8000 + 2 * M_PI * offset_hz / 8000;
          double v = tone_amplitude * std::cos(phase) + noise_sigma * gauss(rng);
          out.push_back(static_cast<int16_t>(std::clamp(v, -1.0, 1.0) * 32767));
        }
    }
    for (int n = 0; n < 3 * 49 * 64; ++n)
      out.push_back(static_cast<int16_t>(std::clamp(noise_sigma * gauss(rng), -1.0, 1.0) * 32767));
  }
  out.resize(total);
  return out;
}

// Rounds are timed in thread CPU time, but other work on the machine still
// slows them (shared caches, the sibling hyperthread): the median is the
// figure, and the best, the slowest and the middle half are shown with it.
// Returns the median.
double PrintRounds(const char* name, std::vector<double> speeds) {
  std::sort(speeds.begin(), speeds.end());
  const size_t n = speeds.size();
  std::printf("%s over %zu rounds: median %.0f, best %.0f, slowest %.0f, middle half %.0f to %.0f x realtime\n",
              name, n, speeds[n / 2], speeds.back(), speeds.front(), speeds[n / 4], speeds[n - 1 - n / 4]);
  return speeds[n / 2];
}

void PrintLoad(const char* when) {
  double load[3] = {0, 0, 0};
  if (getloadavg(load, 3) == 3) std::printf("load average %s: %.2f %.2f %.2f\n", when, load[0], load[1], load[2]);
}

// -t: every word record (with its disagreements, Golay count, quality and
// raw bits), event and report line of the whole chain, on this audio with
// carrier offsets and at lower SNRs, to show that a change to the chain left
// its output bit for bit the same (compare the output of two builds).
int PrintTrace() {
  alesig::SetUpStationRx({"ABC", "XYZ"});
  alesig::SetStationOwnAddress("XYZ");
  for (double offset : {0.0, 37.0, -80.0, 110.0}) {
    for (double snr_db : {10.0, 3.0, 0.0, -3.0}) {
      const std::vector<int16_t> audio =
          MakeAudio(40, offset, std::pow(10.0, snr_db / 10), static_cast<unsigned>(1000 + 7 * offset + snr_db));
      alesig::RxHooks hooks;
      hooks.word = [](const RxWordRecord& w) {
        std::printf("word %06x disagreements %d golay %d quality %a bad %d mark %d bits ", w.word, w.disagreements,
                    w.golay_errors, w.quality, w.bad, w.mark);
        for (int i = 0; i < kBitsPerWord; ++i) std::putchar('0' + w.raw_bits[i]);
        std::printf(" at %zu\n", alesig::ReceivePosition());
      };
      hooks.event = [](EventId e, int target) {
        std::printf("event %d to %d at %zu\n", static_cast<int>(e), target, alesig::ReceivePosition());
      };
      const alesig::RxRun run = alesig::ReceiveAudio(audio, {}, &hooks);
      for (const alesig::RxReport& r : run.reports)
        std::printf("report %d %d %u [%s] [%s] [%s]\n", static_cast<int>(r.event), r.target, r.call_type,
                    r.caller.c_str(), r.matched.c_str(), r.heard.c_str());
      std::printf("stream offset %+.0f Hz at %+.0f dB: %zu words, carrier offset at the end %a Hz\n", offset, snr_db,
                  run.words.size(), StationToneDetector().CarrierOffsetHz());
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "-t") == 0) return PrintTrace();
  PrintLoad("before");
  const int seconds = 60;
  const std::vector<int16_t> audio = MakeAudio(seconds);
  BenchHost host;
  ToneDetector detector;
  WordAcquisition acquisition(&host);
  host.detector = &detector;
  detector.SetSymbolSink(&acquisition);

  const int rounds = 15;
  std::vector<double> speeds;
  for (int r = 0; r < rounds; ++r) {
    const double t0 = ThreadCpuSeconds();
    for (size_t i = 0; i < audio.size(); i += 210)
      detector.DetectTones(audio.data() + i, static_cast<int>(std::min<size_t>(210, audio.size() - i)));
    const double cpu = ThreadCpuSeconds() - t0;
    speeds.push_back(seconds / cpu);
  }
  std::printf("audio per round: %d s at 8000 Hz, %d rounds\n", seconds, rounds);
  std::printf("words posted: %ld (%ld good)\n", host.words, host.good);
  const double detector_median = PrintRounds("tone detector and word acquisition", speeds);

  alesig::SetUpStationRx({"ABC", "XYZ"});
  alesig::SetStationOwnAddress("XYZ");
  std::vector<double> chain;
  size_t chain_words = 0;
  for (int r = 0; r < rounds; ++r) {
    const double t0 = ThreadCpuSeconds();
    const alesig::RxRun run = alesig::ReceiveAudio(audio, {});
    chain.push_back(seconds / (ThreadCpuSeconds() - t0));
    chain_words = run.words.size();
  }
  std::printf("whole chain: %zu words per round\n", chain_words);
  const double chain_median = PrintRounds("whole chain", chain);
  PrintLoad("after");
  std::printf("ale_rx_speed: %.0f x realtime\n", detector_median);
  std::printf("ale_rx_chain_speed: %.0f x realtime\n", chain_median);
  return 0;
}
