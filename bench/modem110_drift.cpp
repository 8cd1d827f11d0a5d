// Serial-tone modem against a sender's sample clock that is off, and two
// transmissions back to back.
//
// Drift: a message of about 120 s (at 4800 bps the longest the transmit
// buffer takes, 82 s) in the long-interleave mode of each rate (4800 bps
// uncoded) with the sender's clock 200 ppm fast and 200 ppm slow, once at 20
// dB on one fixed path and once on two 2 ms paths fading at 1 Hz at the
// table's SNR for the rate plus 3 dB. Counts the bytes delivered (errors or
// not: a reception that ends early loses the rest) and the bit errors.
// Prints `modem110_drift_200ppm_bytes: k of n`.
//
// Back to back: six pairs of transmissions with no gap between them, noise
// free; a pair counts when both messages come out whole. Prints
// `modem110_back_to_back: k of 6`.
//
// MODEM110_DRIFT_THREADS sets the threads (default 8); MODEM110_DRIFT_VERBOSE=1
// prints each message.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "dsp/modem110/serial_tone_modem.h"
#include "tools/channel/hf_channel.h"
#include "tools/modem110/modem_air.h"

namespace {

struct DriftCase {
  ModemMode mode;
  double ppm;
  bool fading;
  double snrDb;
};

struct DriftResult {
  long sent = 0, delivered = 0, bitErrors = 0;
  int receptions = 0;
};

DriftResult RunDrift(const DriftCase& c, uint32_t seed) {
  const long bps = SerialToneModem::BitsPer200ms(c.mode) * 5L;
  const size_t bytes = static_cast<size_t>(std::min<long>(120 * bps / 8, SerialToneModem::MaxMessageBytes(c.mode) - 64));
  const auto msg = modem110::RandomMessage(bytes, seed);
  std::vector<float> sent(4000 + seed % 1920, 0.0f);
  const auto audio = modem110::ModulateMessage(c.mode, msg);
  sent.insert(sent.end(), audio.begin(), audio.end());
  sent.resize(sent.size() + 9600 * 2, 0.0f);
  // The sender's clock runs ppm fast: its 9600 samples take 1 - ppm of our
  // seconds, so we hear them at a lower rate of ours per its sample.
  auto drifted = modem110::Resample(sent, 9600.0 * (1.0 + c.ppm * 1e-6), 9600.0);
  hfsim::ChannelParams p;
  p.sample_rate_hz = 9600;
  p.fading = c.fading;
  p.delay_ms = c.fading ? 2.0 : 0.0;
  p.spread_hz = c.fading ? 1.0 : 0.0;
  p.snr_db = c.snrDb;
  p.signal_power = hfsim::MeanPower(audio.data(), audio.size());
  p.seed = seed;
  auto heard = hfsim::ApplyChannel(p, drifted);
  const double rms = std::sqrt(hfsim::MeanPower(heard.data(), heard.size()));
  for (auto& x : heard) x = static_cast<float>(x * 0.15 / (rms > 0 ? rms : 1.0));
  const auto rx = modem110::DemodulateAudio(heard);
  DriftResult r;
  r.sent = static_cast<long>(msg.size());
  r.receptions = static_cast<int>(rx.size());
  if (!rx.empty()) {
    const auto& got = rx.front().bytes;
    const size_t n = std::min(got.size(), msg.size());
    r.delivered = static_cast<long>(n);
    for (size_t i = 0; i < n; ++i) r.bitErrors += __builtin_popcount(static_cast<unsigned>(got[i] ^ msg[i]));
  }
  return r;
}

// Both messages of a pair sent with no gap come out whole, in order.
bool RunPair(ModemMode first, ModemMode second, uint32_t seed, int* receptions) {
  const auto m1 = modem110::RandomMessage(120 + seed % 50, seed), m2 = modem110::RandomMessage(150 + seed % 70, seed + 1000);
  std::vector<float> audio(3000 + 97 * seed, 0.0f);
  for (const auto& part : {modem110::ModulateMessage(first, m1), modem110::ModulateMessage(second, m2)})
    audio.insert(audio.end(), part.begin(), part.end());
  audio.resize(audio.size() + 9600 * 2, 0.0f);
  const auto rx = modem110::DemodulateAudio(audio);
  *receptions = static_cast<int>(rx.size());
  const auto starts = [](const modem110::Reception& r, const std::vector<uint8_t>& m) {
    return r.bytes.size() >= m.size() && std::equal(m.begin(), m.end(), r.bytes.begin());
  };
  size_t i = 0;
  while (i < rx.size() && !starts(rx[i], m1)) ++i;
  if (i == rx.size() || rx[i].mode != first) return false;
  for (++i; i < rx.size(); ++i)
    if (rx[i].mode == second && starts(rx[i], m2)) return true;
  return false;
}

}  // namespace

int main() {
  unsigned workers = 8;
  if (const char* t = std::getenv("MODEM110_DRIFT_THREADS")) workers = static_cast<unsigned>(std::clamp(std::atoi(t), 1, 64));
  const bool verbose = std::getenv("MODEM110_DRIFT_VERBOSE") != nullptr;
  // The table's SNR of each rate on a 2 ms channel (at 300 bps and below
  // the table's channel is 5 ms at 5 Hz; its SNR stands).
  struct Rate {
    ModemMode mode;
    double snrDb;
  };
  const Rate rates[] = {{kModem75NL, 2},   {kModem150L, 5},   {kModem300L, 7}, {kModem600L, 7},
                        {kModem1200L, 11}, {kModem2400L, 18}, {kModem4800S, 27}};
  std::vector<DriftCase> cases;
  for (const Rate& r : rates)
    for (double ppm : {200.0, -200.0}) {
      cases.push_back({r.mode, ppm, false, 20.0});
      cases.push_back({r.mode, ppm, true, r.snrDb + 3.0});
    }
  struct Pair {
    ModemMode first, second;
  };
  const Pair pairs[] = {{kModem600S, kModem600S},   {kModem2400L, kModem2400L}, {kModem75NS, kModem2400S},
                        {kModem4800S, kModem4800S}, {kModem600L, kModem75NL},   {kModem1200S, kModem300L}};
  constexpr int kPairs = 6;

  const auto t0 = std::chrono::steady_clock::now();
  std::vector<DriftResult> drift(cases.size());
  bool pairOk[kPairs] = {};
  int pairReceptions[kPairs] = {};
  std::atomic<size_t> next{0};
  const size_t jobs = cases.size() + kPairs;
  std::vector<std::thread> pool;
  for (unsigned w = 0; w < workers; ++w)
    pool.emplace_back([&] {
      for (size_t j; (j = next++) < jobs;) {
        if (j < cases.size())
          drift[j] = RunDrift(cases[j], static_cast<uint32_t>(100 + j));
        else
          pairOk[j - cases.size()] = RunPair(pairs[j - cases.size()].first, pairs[j - cases.size()].second,
                                             static_cast<uint32_t>(j), &pairReceptions[j - cases.size()]);
      }
    });
  for (auto& t : pool) t.join();

  long sent = 0, delivered = 0, errors = 0;
  int whole = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    const DriftCase& c = cases[i];
    const DriftResult& r = drift[i];
    sent += r.sent;
    delivered += r.delivered;
    errors += r.bitErrors;
    whole += r.delivered == r.sent;
    if (verbose || r.delivered != r.sent)
      std::printf("drift %-16s %+4.0f ppm %-14s %2.0f dB: %ld of %ld bytes, %ld bit errors, %d receptions\n",
                  ModemModeTable(c.mode).longName, c.ppm, c.fading ? "2 ms 1 Hz" : "fixed", c.snrDb, r.delivered,
                  r.sent, r.bitErrors, r.receptions);
  }
  int pairsOk = 0;
  for (int i = 0; i < kPairs; ++i) {
    pairsOk += pairOk[i];
    std::printf("back to back %s then %s: %s (%d receptions)\n", ModemModeTable(pairs[i].first).shortName,
                ModemModeTable(pairs[i].second).shortName, pairOk[i] ? "both whole" : "NOT both", pairReceptions[i]);
  }
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("%zu drift messages (%d whole), %ld bit errors in %ld delivered bytes; %zu jobs on %u threads, %.0f s\n",
              cases.size(), whole, errors, delivered, jobs, workers, secs);
  std::printf("modem110_drift_200ppm_messages_whole: %d of %zu\n", whole, cases.size());
  std::printf("modem110_drift_200ppm_bytes: %ld of %ld\n", delivered, sent);
  std::printf("modem110_back_to_back: %d of %d\n", pairsOk, kPairs);
  return 0;
}
