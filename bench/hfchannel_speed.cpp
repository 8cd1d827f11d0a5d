// Speed of the HF channel model offline: seconds of audio run through a Poor
// channel with noise and an offset per second of CPU, at the rates the modems
// and the sound engine use.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "tools/channel/hf_channel.h"

namespace {

double TimesRealTime(double fs, hfsim::Profile profile, double seconds) {
  hfsim::ChannelParams p = hfsim::ProfileParams(profile, fs);
  p.snr_db = 10;
  p.offset_hz = 5;
  p.signal_power = 0.125;
  hfsim::HfChannel ch(p);
  const size_t block = 1260;
  std::vector<float> in(block), out(block);
  for (size_t i = 0; i < block; ++i) in[i] = static_cast<float>(0.5 * std::sin(0.3 * i));
  const size_t blocks = static_cast<size_t>(seconds * fs / block);
  const auto t0 = std::chrono::steady_clock::now();
  volatile float sink = 0;
  for (size_t b = 0; b < blocks; ++b) {
    ch.Process(in.data(), out.data(), block);
    sink = sink + out[b % block];
  }
  const double cpu = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return static_cast<double>(blocks * block) / fs / cpu;
}

}  // namespace

int main() {
  const double rates[] = {8000, 9600, 48000};
  double poor[3], awgn[3];
  for (int i = 0; i < 3; ++i) {
    poor[i] = TimesRealTime(rates[i], hfsim::Profile::kPoor, 600);
    awgn[i] = TimesRealTime(rates[i], hfsim::Profile::kAwgn, 600);
    std::printf("%6.0f Hz: poor %.0f x realtime, awgn %.0f x realtime\n", rates[i], poor[i], awgn[i]);
  }
  std::printf("hfchannel_poor_8000: %.0f x realtime\n", poor[0]);
  std::printf("hfchannel_poor_9600: %.0f x realtime\n", poor[1]);
  std::printf("hfchannel_poor_48000: %.0f x realtime\n", poor[2]);
  std::printf("hfchannel_awgn_48000: %.0f x realtime\n", awgn[2]);
  return 0;
}
