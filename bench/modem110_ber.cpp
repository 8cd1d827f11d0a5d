// Serial-tone modem coded bit error rate against MIL-STD-188-110 Table XVI:
// long interleave (4800 bps uncoded), SNR in 3 kHz, one fixed path or two
// equal Rayleigh-fading paths through the hfsim channel model. Each row sends
// several messages, each through its own channel realisation with noise
// before and after, and compares the decoded bytes with those sent; bits the
// receiver never delivered count as half wrong (a guess). Prints per row the
// measured BER beside the table's, the bits counted and whether the row is
// met, then `modem110_rows_met: k of 11`.
//
// MODEM110_BER_SCALE (default 1) multiplies the bit counts; the messages run
// on all cores, at 1 the run takes a minute or two. MODEM110_BER_VERBOSE=1
// prints each message's count, =2 also the runs of wrong bytes in it, =3 also
// the receiver's status reports.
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

void RunMessage(const Row& row, int bytes, uint64_t seed, Count& count) {
  std::mt19937 rng(static_cast<uint32_t>(seed));
  std::vector<uint8_t> msg(static_cast<size_t>(bytes));
  for (auto& b : msg) b = static_cast<uint8_t>(rng());
  const std::vector<float> sent = modem110::ModulateMessage(row.mode, msg);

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
  size_t fed = 0;
  const char* verboseEnv = std::getenv("MODEM110_BER_VERBOSE");
  const int verbose = verboseEnv ? std::max(1, std::atoi(verboseEnv)) : 0;
  rx.SetStatusCallback([&](int32_t code, const void* arg) {
    if (verbose >= 3) {
      std::fprintf(stderr, "  seed %llu at %.2f s (signal %.2f..%.2f s): status %d", static_cast<unsigned long long>(seed),
                   static_cast<double>(fed) / 9600, static_cast<double>(lead) / 9600,
                   static_cast<double>(lead + sent.size()) / 9600, code);
      if (code == kModemStatusText) std::fprintf(stderr, " %s", static_cast<const char*>(arg));
      if (code == kModemStatusRxLocked) std::fprintf(stderr, " %s", rx.RxModeName());
      std::fprintf(stderr, "\n");
    }
    if (code == kModemStatusRxLocked && !locked) {
      locked = true;
      got.clear();  // bytes belong to the first lock only
    }
  });
  rx.EnableRx();
  for (size_t i = 0; i < pcm.size(); i += 1260) {
    fed = i;
    rx.ReceiveSamples(pcm.data() + i, static_cast<int32_t>(std::min<size_t>(1260, pcm.size() - i)));
  }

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
  size_t firstError = 0;
  while (firstError < msg.size() && firstError < got.size() && got[firstError] == msg[firstError]) ++firstError;
  if (verbose >= 1) {
    std::fprintf(stderr, "mode %d seed %llu: %zu of %zu bytes, %.0f bit errors, first at byte %zu\n",
                 row.mode, static_cast<unsigned long long>(seed), got.size(), msg.size(), count.errors, firstError);
    // At 2: the runs of wrong bytes (a burst is one fade or one slip).
    if (verbose >= 2) {
      for (size_t i = 0; i < got.size();) {
        if (got[i] == msg[i]) {
          ++i;
          continue;
        }
        size_t j = i, last = i;
        int bits = 0;
        for (; j < got.size() && j < last + 8; ++j)
          if (got[j] != msg[j]) {
            bits += __builtin_popcount(static_cast<unsigned>(got[j] ^ msg[j]));
            last = j;
          }
        std::fprintf(stderr, "  seed %llu: bytes %zu-%zu wrong, %d bits\n", static_cast<unsigned long long>(seed), i,
                     last, bits);
        i = last + 1;
      }
    }
  }
}

}  // namespace

int main() {
  double scale = 1.0;
  if (const char* s = std::getenv("MODEM110_BER_SCALE")) scale = std::max(0.01, std::atof(s));
  // Bits per row at scale 1: at least 100 errors' worth at the threshold of
  // the 1e-3 rows and about ten at the 1e-5 rows (a pass there shows at most
  // a few errors in the bits counted).
  const Row rows[] = {
      {"4800", kModem4800S, false, 0, 0, 17, 1e-3, 200000},
      {"4800", kModem4800S, true, 2, 0.5, 27, 1e-3, 400000},
      {"2400", kModem2400L, false, 0, 0, 10, 1e-5, 1200000},
      {"2400", kModem2400L, true, 2, 1, 18, 1e-5, 1500000},
      {"2400", kModem2400L, true, 2, 5, 30, 1e-3, 400000},
      {"2400", kModem2400L, true, 5, 1, 30, 1e-5, 1200000},
      {"1200", kModem1200L, true, 2, 1, 11, 1e-5, 1000000},
      {"600", kModem600L, true, 2, 1, 7, 1e-5, 1000000},
      {"300", kModem300L, true, 5, 5, 7, 1e-5, 1000000},
      {"150", kModem150L, true, 5, 5, 5, 1e-5, 800000},
      {"75", kModem75NL, true, 5, 5, 2, 1e-5, 600000},
  };
  std::vector<Row> selected(std::begin(rows), std::end(rows));
  uint64_t firstSeed = 0;
  if (const char* only = std::getenv("MODEM110_BER_ROW")) {
    // One row of one's own: MODEM110_BER_ROW="mode fading(0/1) delay-ms
    // spread-Hz snr-dB bits [first-seed]" (an SNR of 999 or more adds no
    // noise).
    Row r{"-", 0, false, 0, 0, 0, 1e-5, 0};
    int fading = 0;
    unsigned long long first = 0;
    std::sscanf(only, "%d %d %lf %lf %lf %ld %llu", &r.mode, &fading, &r.delayMs, &r.spreadHz, &r.snrDb, &r.bits,
                &first);
    firstSeed = first;
    r.mode = std::clamp(r.mode, 0, kModemDataModeCount - 1);
    r.fading = fading != 0;
    r.bits = std::max(r.bits, 8L);
    selected.assign(1, r);
  }

  // Every row runs as at least kSeeds messages, each through its own channel
  // realisation; the messages of all rows share the machine's cores.
  constexpr int kSeeds = 10;
  struct Job {
    size_t row;
    int bytes;
    uint64_t seed;
  };
  std::vector<Job> jobs;
  for (size_t i = 0; i < selected.size(); ++i) {
    const Row& row = selected[i];
    const long target = std::max(8L, static_cast<long>(static_cast<double>(row.bits) * scale));
    // Messages of at most about 60 s of air time.
    const long bps = SerialToneModem::BitsPer200ms(row.mode) * 5L;
    const long messages = std::max<long>(kSeeds, (target + 60 * bps - 1) / (60 * bps));
    const int bytes = static_cast<int>(std::max<long>(1, target / messages / 8));
    const uint64_t base =
        firstSeed ? firstSeed : 1000003ull * (i + 1) + static_cast<uint64_t>(row.mode) * 7919ull;
    for (long m = 0; m < messages; ++m) jobs.push_back({i, bytes, base + static_cast<uint64_t>(m)});
  }
  // Longest first, so the cores finish together.
  std::stable_sort(jobs.begin(), jobs.end(), [&](const Job& a, const Job& b) {
    const auto air = [&](const Job& j) {
      return static_cast<double>(j.bytes) * 8 / SerialToneModem::BitsPer200ms(selected[j.row].mode);
    };
    return air(a) > air(b);
  });

  const auto t0 = std::chrono::steady_clock::now();
  std::vector<Count> counts(selected.size());
  std::mutex countsMutex;
  std::atomic<size_t> next{0};
  unsigned workers = std::max(1u, std::min(16u, std::thread::hardware_concurrency()));
  if (const char* t = std::getenv("MODEM110_BER_THREADS")) workers = std::clamp(std::atoi(t), 1, 64);
  std::vector<std::thread> pool;
  for (unsigned w = 0; w < workers; ++w) {
    pool.emplace_back([&] {
      for (size_t j; (j = next++) < jobs.size();) {
        Count c;
        RunMessage(selected[jobs[j].row], jobs[j].bytes, jobs[j].seed, c);
        std::lock_guard<std::mutex> lock(countsMutex);
        Count& total = counts[jobs[j].row];
        total.errors += c.errors;
        total.bits += c.bits;
        total.lostBits += c.lostBits;
        total.messages += c.messages;
        total.unlocked += c.unlocked;
      }
    });
  }
  for (auto& t : pool) t.join();

  int met = 0;
  std::printf("%-5s %-16s %-14s %5s  %-9s %-10s %-9s %-8s %-4s %s\n", "bps", "mode", "channel", "SNR",
              "target", "BER", "bits", "lost", "msgs", "result");
  for (size_t i = 0; i < selected.size(); ++i) {
    const Row& row = selected[i];
    const Count& count = counts[i];
    const double ber = count.errors / static_cast<double>(count.bits);
    const bool pass = ber <= row.maxBer;
    met += pass;
    char channel[32];
    if (row.fading)
      std::snprintf(channel, sizeof channel, "%.0f ms %.1f Hz", row.delayMs, row.spreadHz);
    else
      std::snprintf(channel, sizeof channel, "fixed");
    std::printf("%-5s %-16s %-14s %3.0f dB  %-9.0e %-10.2e %-9ld %-8ld %-4d %s%s\n", row.rate,
                ModemModeTable(row.mode).longName, channel, row.snrDb, row.maxBer, ber, count.bits,
                count.lostBits, count.messages, pass ? "met" : "NOT met",
                count.unlocked ? " (some messages never locked)" : "");
  }
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("%zu messages on %u threads, %.0f s\n", jobs.size(), workers, secs);
  std::printf("modem110_rows_met: %d of %zu\n", met, selected.size());
  return 0;
}
