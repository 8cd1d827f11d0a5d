// Serial-tone modem coded bit error rate against MIL-STD-188-110 Table XVI:
// long interleave (4800 bps uncoded), SNR in 3 kHz, one fixed path or two
// equal Rayleigh-fading paths through the hfsim channel model. Each row sends
// several messages, each through its own channel realisation with noise
// before and after, and compares the decoded bytes with those sent; bits the
// receiver never delivered count as half wrong (a guess). Prints per row the
// measured BER, bits counted and pass/fail against the table's BER.
//
// MODEM110_BER_SCALE (default 1) multiplies the bit counts; at 1 the run
// takes a few minutes on one core.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "dsp/modem110/serial_tone_modem.h"
#include "tools/channel/hf_channel.h"

namespace {

struct Row {
  const char* rate;
  ModemMode mode;
  bool fading;
  double delayMs, spreadHz, snrDb;
  double maxBer;
  long bits;  // user bits to count at scale 1
};

struct Count {
  double errors = 0;
  long bits = 0;
  long lostBits = 0;
  int messages = 0, unlocked = 0;
};

std::vector<float> Modulate(ModemMode mode, const std::vector<uint8_t>& msg) {
  SerialToneModem tx;
  tx.SetTxBlockSize(4000);
  tx.SetTxPollInterval(0);
  tx.StartTxMode(mode);
  tx.EnableTx();
  std::vector<float> audio;
  std::thread t([&] { tx.TransmitBytes(msg.data(), static_cast<int32_t>(msg.size())); });
  while (tx.TxState() == 0) std::this_thread::yield();  // started
  for (;;) {
    while (float* b = tx.PopTxBuffer()) {
      audio.insert(audio.end(), b, b + 4000);
      tx.FreeTxBuffer(b);
    }
    if (tx.TxState() == 0) break;
    std::this_thread::yield();
  }
  t.join();
  while (float* b = tx.PopTxBuffer()) {
    audio.insert(audio.end(), b, b + 4000);
    tx.FreeTxBuffer(b);
  }
  return audio;
}

void RunMessage(const Row& row, int bytes, uint64_t seed, Count& count) {
  std::mt19937 rng(static_cast<uint32_t>(seed));
  std::vector<uint8_t> msg(static_cast<size_t>(bytes));
  for (auto& b : msg) b = static_cast<uint8_t>(rng());
  const std::vector<float> sent = Modulate(row.mode, msg);

  // Noise before (an arbitrary alignment) and after (the receiver reads out
  // its last interleaver block).
  const size_t lead = 4800 + rng() % 1920;
  std::vector<float> air(lead, 0.0f);
  air.insert(air.end(), sent.begin(), sent.end());
  air.resize(air.size() + 9600 * 6, 0.0f);

  hfsim::ChannelParams p;
  p.sample_rate_hz = 9600;
  p.fading = row.fading;
  p.delay_ms = row.delayMs;
  p.spread_hz = row.spreadHz;
  if (row.snrDb < 900) p.snr_db = row.snrDb;
  p.signal_power = hfsim::MeanPower(sent.data(), sent.size());
  p.seed = seed;
  const std::vector<float> heard = hfsim::ApplyChannel(p, air);

  // A level with headroom for the noise peaks.
  const double rms = std::sqrt(hfsim::MeanPower(heard.data(), heard.size()));
  const double gain = 0.15 * 32767.0 / (rms > 0 ? rms : 1.0);
  std::vector<int16_t> pcm(heard.size());
  for (size_t i = 0; i < heard.size(); ++i)
    pcm[i] = static_cast<int16_t>(std::lround(std::clamp(heard[i] * gain, -32768.0, 32767.0)));

  SerialToneModem rx;
  std::vector<uint8_t> got;
  got.reserve(msg.size() + 64);
  bool locked = false;
  rx.SetRxByteCallback([&](uint8_t b) {
    if (got.size() < msg.size()) got.push_back(b);
  });
  rx.SetStatusCallback([&](int32_t code, const void*) {
    if (code == kModemStatusRxLocked && !locked) {
      locked = true;
      got.clear();  // bytes belong to the first lock only
    }
  });
  rx.EnableRx();
  for (size_t i = 0; i < pcm.size(); i += 1260)
    rx.ReceiveSamples(pcm.data() + i, static_cast<int32_t>(std::min<size_t>(1260, pcm.size() - i)));

  count.messages++;
  if (!locked) count.unlocked++;
  for (size_t i = 0; i < msg.size(); ++i) {
    count.bits += 8;
    if (i < got.size()) {
      count.errors += __builtin_popcount(static_cast<unsigned>(got[i] ^ msg[i]));
    } else {
      count.errors += 4.0;
      count.lostBits += 8;
    }
  }
}

}  // namespace

int main() {
  double scale = 1.0;
  if (const char* s = std::getenv("MODEM110_BER_SCALE")) scale = std::max(0.01, std::atof(s));
  // Bits per row at scale 1: at least 100 errors' worth at the threshold of
  // the 1e-3 rows, about ten at the 1e-5 rows at 2400 and 1200 bps, and as
  // many as the five minutes allow at the slow rates (300 bps and below: a
  // pass there shows at most a few errors in the bits counted).
  const Row rows[] = {
      {"4800", kModem4800S, false, 0, 0, 17, 1e-3, 120000},
      {"4800", kModem4800S, true, 2, 0.5, 27, 1e-3, 400000},
      {"2400", kModem2400L, false, 0, 0, 10, 1e-5, 1200000},
      {"2400", kModem2400L, true, 2, 1, 18, 1e-5, 1500000},
      {"2400", kModem2400L, true, 2, 5, 30, 1e-3, 400000},
      {"2400", kModem2400L, true, 5, 1, 30, 1e-5, 1200000},
      {"1200", kModem1200L, true, 2, 1, 11, 1e-5, 1000000},
      {"600", kModem600L, true, 2, 1, 7, 1e-5, 600000},
      {"300", kModem300L, true, 5, 5, 7, 1e-5, 400000},
      {"150", kModem150L, true, 5, 5, 5, 1e-5, 300000},
      {"75", kModem75NL, true, 5, 5, 2, 1e-5, 150000},
  };
  if (const char* only = std::getenv("MODEM110_BER_ROW")) {
    // One row of one's own: MODEM110_BER_ROW="mode fading(0/1) delay-ms
    // spread-Hz snr-dB bits [message-bytes]" (an SNR of 999 or more adds no
    // noise).
    Row r{"-", 0, false, 0, 0, 0, 1e-5, 0};
    int fading = 0, messageBytes = 0;
    std::sscanf(only, "%d %d %lf %lf %lf %ld %d", &r.mode, &fading, &r.delayMs, &r.spreadHz, &r.snrDb,
                &r.bits, &messageBytes);
    r.mode = std::clamp(r.mode, 0, kModemDataModeCount - 1);
    r.fading = fading != 0;
    if (messageBytes <= 0) messageBytes = static_cast<int>(std::clamp<long>(r.bits / 8, 1, 40000));
    Count c;
    uint64_t seed = 1;
    while (c.bits < r.bits) RunMessage(r, messageBytes, seed++, c);
    std::printf("BER %.3e bits %ld lost %ld messages %d never locked %d\n", c.errors / c.bits, c.bits,
                c.lostBits, c.messages, c.unlocked);
    return 0;
  }
  const auto t0 = std::chrono::steady_clock::now();
  int passed = 0, total = 0;
  std::printf("%-5s %-16s %-14s %5s  %-9s %-10s %-9s %-8s %s\n", "bps", "mode", "channel", "SNR", "max BER",
              "BER", "bits", "lost", "result");
  for (const Row& row : rows) {
    Count count;
    const long target = static_cast<long>(static_cast<double>(row.bits) * scale);
    // Messages of about 60 s of air time, at least 4 per row.
    const int bps = SerialToneModem::BitsPer200ms(row.mode) * 5;
    const long perMessage = std::clamp<long>(std::min<long>(target / 4, 60L * bps), 800, 320000);
    uint64_t seed = 1000 * static_cast<uint64_t>(row.mode) + static_cast<uint64_t>(row.snrDb * 10 + row.spreadHz);
    while (count.bits < target) RunMessage(row, static_cast<int>(perMessage / 8), seed++, count);
    const double ber = count.errors / static_cast<double>(count.bits);
    const bool pass = ber <= row.maxBer;
    passed += pass;
    ++total;
    char channel[32];
    if (row.fading)
      std::snprintf(channel, sizeof channel, "%.0f ms %.1f Hz", row.delayMs, row.spreadHz);
    else
      std::snprintf(channel, sizeof channel, "fixed");
    std::printf("%-5s %-16s %-14s %3.0f dB  %-9.0e %-10.2e %-9ld %-8ld %s%s\n", row.rate,
                ModemModeTable(row.mode).longName, channel, row.snrDb, row.maxBer, ber, count.bits,
                count.lostBits, pass ? "pass" : "FAIL",
                count.unlocked ? " (some messages never locked)" : "");
    std::fflush(stdout);
  }
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("%d of %d rows pass, %.0f s\n", passed, total, secs);
  std::printf("modem110_ber_rows_passed: %d of %d rows\n", passed, total);
  return 0;
}
