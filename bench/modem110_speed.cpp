// Serial-tone modem speed: how many times faster than real time the
// transmitter and the receiver run on one core, at 2400 bps and at 75 bps.
// The transmitter is timed by the CPU time of the thread that runs
// TransmitBytes; the receiver by the CPU time of feeding it the audio (the
// preamble search, equaliser and decoder included). Goal: receiver >= 50x.
#include <time.h>

#include <atomic>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

#include "dsp/modem110/serial_tone_modem.h"

namespace {

double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

struct Result {
  double airSeconds = 0, txCpu = 0, rxCpu = 0;
  size_t bytesOk = 0, bytesSent = 0;
};

Result Run(ModemMode mode, int messageBytes) {
  Result r;
  std::mt19937 rng(42);
  std::vector<uint8_t> msg(static_cast<size_t>(messageBytes));
  for (auto& b : msg) b = static_cast<uint8_t>(rng());

  SerialToneModem tx;
  tx.SetTxBlockSize(4000);
  tx.SetTxPollInterval(0);
  tx.StartTxMode(mode);
  tx.EnableTx();
  std::atomic<bool> done{false};
  std::thread t([&] {
    const double t0 = ThreadCpuSeconds();
    tx.TransmitBytes(msg.data(), static_cast<int32_t>(msg.size()));
    r.txCpu = ThreadCpuSeconds() - t0;
    done = true;
  });
  std::vector<int16_t> audio;
  for (;;) {
    const bool finished = done.load();
    while (float* b = tx.PopTxBuffer()) {
      for (int i = 0; i < 4000; ++i) audio.push_back(static_cast<int16_t>(b[i] * 32767.0f));
      tx.FreeTxBuffer(b);
    }
    if (finished) break;
    std::this_thread::yield();
  }
  t.join();
  audio.resize(audio.size() + 9600 * 6, 0);  // the receiver reads out its last block
  r.airSeconds = static_cast<double>(audio.size()) / 9600.0;

  SerialToneModem rx;
  std::vector<uint8_t> got;
  rx.SetRxByteCallback([&](uint8_t b) { got.push_back(b); });
  rx.EnableRx();
  const double t0 = ThreadCpuSeconds();
  for (size_t i = 0; i < audio.size(); i += 252) {
    const size_t n = std::min<size_t>(252, audio.size() - i);
    rx.ReceiveSamples(audio.data() + i, static_cast<int32_t>(n));
  }
  r.rxCpu = ThreadCpuSeconds() - t0;
  r.bytesSent = msg.size();
  for (size_t i = 0; i < msg.size() && i < got.size(); ++i) r.bytesOk += got[i] == msg[i];
  return r;
}

}  // namespace

int main() {
  struct Case { const char* name; ModemMode mode; int bytes; };
  const Case cases[] = {{"2400", kModem2400L, 12000}, {"75", kModem75NL, 300}};
  double rx[2], txs[2];
  int k = 0;
  for (const Case& c : cases) {
    const Result r = Run(c.mode, c.bytes);
    rx[k] = r.airSeconds / r.rxCpu;
    txs[k] = r.airSeconds / r.txCpu;
    std::printf("%-6s bps %-16s %6.1f s of audio: transmitter %.3f s CPU (%.0fx), receiver %.3f s CPU "
                "(%.0fx), %zu/%zu bytes decoded\n",
                c.name, ModemModeTable(c.mode).longName, r.airSeconds, r.txCpu, txs[k], r.rxCpu, rx[k],
                r.bytesOk, r.bytesSent);
    ++k;
  }
  std::printf("receiver goal: >= 50x real time at 2400 bps: %s\n", rx[0] >= 50 ? "met" : "NOT met");
  std::printf("modem110_rx_speed_2400: %.0f x realtime\n", rx[0]);
  std::printf("modem110_tx_speed_2400: %.0f x realtime\n", txs[0]);
  std::printf("modem110_rx_speed_75: %.0f x realtime\n", rx[1]);
  std::printf("modem110_tx_speed_75: %.0f x realtime\n", txs[1]);
  return 0;
}
