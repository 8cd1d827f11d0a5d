// Serial-tone modem: what a receiver hands over when a transmission stops
// without its end-of-message pattern, and when it is too weak to read.
//
// Cut: in every mode a transmission of several interleaver blocks is cut at
// 25, 50 and 75 % of its samples, on one path at 20 dB, with the channel's
// noise going on after the cut (12 s) or the recording ending in digital
// silence; eight seeds each (message, lead and noise). A byte delivered
// that differs from the one sent at its place, lies past the message, or
// comes in a later reception than the first that delivered any is wrong.
// Prints per mode the wrong bytes and the bytes of the right prefix
// delivered beside those of the interleaver blocks wholly on the air before
// the cut, then
// `modem110_cut_wrong_bytes: k (of n transmissions)` (goal 0) and
// `modem110_cut_prefix_bytes: d of w`.
//
// No end pattern: a sender that ends its message with flush bits and no
// end-of-message pattern (message, the encoder's 6 zero bits, zero bits to
// the end of the interleaver block), in every coded mode, four lengths,
// noise or silence after:
// `modem110_no_eom_message_bytes: d of n` (the message's bytes delivered
// right; goal n).
//
// Below threshold: 75 bps at -10 dB (75NL) and -9 dB (75NS), fading 5 ms
// 5 Hz and one path, 20 runs a point: bytes past the message's end or in a
// later reception, `modem110_75_below_threshold_extra_bytes: k (of n
// transmissions)` (goal 0).
//
// Sweep: in every mode, on three seeds of its own, cut points spread evenly
// over the whole transmission (40, offset by the seed), four inside the
// end-of-message pattern's air time, two within 10 ms after it, two
// inside the last interleaver block and four spread over the sender's
// flush and fill after the pattern (kind 4, numbered after all the
// others); on one path at 20 dB, on CCIR Poor
// (two 2 ms paths fading at 1 Hz) at 20 dB and at the rate's Table XVI SNR
// on its channel; the noise going on after the cut (7 s) or digital
// silence. A byte handed over is wrong when it differs from the one sent at
// its place or lies past the message; it is of a partly received block
// when its last bit lies in an interleaver block (a frame where there is
// no interleaving) of which part of the data was not on the air (in 4800S,
// with neither code nor interleaving, a frame cut only in the sender's
// flush after the whole pattern keeps its message bytes whole); it is the
// pattern as data when it lies past the message. Prints
// `modem110_cut_wrong_bytes: k of n` (bytes handed over at 20 dB, one path,
// and on CCIR Poor those of the blocks the cut fell in or past the message:
// a block received whole there may have the channel's errors; goal 0), `modem110_cut_partial_block_bytes: k of n` (at the
// table SNR; goal 0) and `modem110_eom_bytes_as_data: k of n` (every
// sweep; goal 0), each with the transmissions that had any and the 95 %
// upper bound on their share; and
// `modem110_table_silence_on_air_bytes: k of n` (at the table SNR with
// digital silence after: the message bytes of the blocks wholly on the
// air that were handed over; goal n).
//
// Cut then next: a transmission cut (at 25 to 95 % of it), then after a gap
// of 0 to 2 s of the channel's noise a whole one, for every ordered pair of
// six fast and slow modes, 20 dB one path, three seeds; the next counts
// when it is handed over whole in one reception and nothing wrong is
// handed over at all: `modem110_next_after_cut_whole: k of n` (goal n).
//
// MODEM110_CUT_THREADS sets the threads (default 8); MODEM110_CUT_VERBOSE=1
// prints each transmission; MODEM110_CUT_SEED_SHIFT=k runs the sweeps and
// the cut-then-next pairs on another set of seeds; MODEM110_CUT_CASE=i runs
// case i of the sweep alone (MODEM110_CUT_SHOW=1 prints the bytes handed
// over around the message's end), MODEM110_CUT_NEXT=i pair i of the
// cut-then-next runs (MODEM110_CUT_NEXT_FROM=s runs a fresh receiver from
// s seconds before the second transmission instead), MODEM110_CUT_FIXED=i
// cut i of the fixed points alone.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "dsp/modem110/serial_tone_modem.h"
#include "tools/channel/hf_channel.h"
#include "tools/modem110/modem_air.h"

namespace {

// What one reception run handed over against the message.
struct Outcome {
  long wrong = 0;   // bytes delivered wrong (see above)
  long prefix = 0;  // leading bytes delivered right
  long extra = 0;   // bytes past the message's end or in later receptions
};

// The first reception that delivered anything is the message's (a lock on
// the edge of the preamble or on noise that gives way to the real one
// delivers nothing); the bytes of any other are wrong.
Outcome Judge(const std::vector<modem110::Reception>& rx, const std::vector<uint8_t>& msg) {
  Outcome o;
  bool first = true;
  for (size_t r = 0; r < rx.size(); ++r) {
    const auto& got = rx[r].bytes;
    if (got.empty()) continue;
    if (!first) {
      o.wrong += static_cast<long>(got.size());
      o.extra += static_cast<long>(got.size());
      continue;
    }
    for (size_t i = 0; i < got.size(); ++i) {
      if (i >= msg.size()) {
        ++o.wrong;
        ++o.extra;
      } else if (got[i] != msg[i]) {
        ++o.wrong;
      }
    }
    while (o.prefix < static_cast<long>(std::min(got.size(), msg.size())) && got[o.prefix] == msg[o.prefix]) ++o.prefix;
    first = false;
  }
  return o;
}

// One path, or two 5 ms apart fading at 5 Hz.
std::vector<float> Channel(const std::vector<float>& audio, const std::vector<float>& whole, size_t lead, size_t tail,
                           bool fading, double snrDb, uint64_t seed) {
  hfsim::ChannelParams p;
  p.fading = fading;
  p.delay_ms = fading ? 5.0 : 0.0;
  p.spread_hz = fading ? 5.0 : 0.0;
  p.snr_db = snrDb;
  p.seed = seed;
  return modem110::OverTheAir(audio, whole, lead, tail, p);
}

struct CutCase {
  ModemMode mode;
  double fraction;
  bool noiseAfter;
  uint32_t seed;
};

struct CutResult {
  Outcome o;
  long whole = 0;  // bytes of the blocks wholly on the air before the cut
};

CutResult RunCut(const CutCase& c) {
  const ModemModeInfo& info = ModemModeTable(c.mode);
  const double bps = info.bitsPer200ms * 5.0, blockSeconds = info.bitsPerBlock / bps;
  const double dataSeconds = std::max(12.0, 3.0 * blockSeconds);
  const auto msg = modem110::RandomMessage(static_cast<size_t>(dataSeconds * bps / 8), 500 + c.seed * 31 + c.mode);
  const auto sent = modem110::ModulateMessage(c.mode, msg);
  const size_t cut = static_cast<size_t>(static_cast<double>(sent.size()) * c.fraction);
  std::vector<float> part(sent.begin(), sent.begin() + static_cast<long>(cut));
  std::mt19937 rng(c.seed * 7 + 1);
  const size_t lead = 4800 + rng() % 1920;
  auto heard = Channel(part, sent, lead, c.noiseAfter ? 9600 * 12 : 0, false, 20.0, 900 + c.seed * 17 + c.mode);
  const auto rx = modem110::DemodulateAudio(heard);  // digital silence follows
  CutResult r;
  r.o = Judge(rx, msg);
  r.whole = static_cast<long>(modem110::BytesInBlocksBefore(c.mode, cut, msg.size()));
  return r;
}

struct NoEomCase {
  ModemMode mode;
  size_t bytes;
  bool noiseAfter;
};

Outcome RunNoEom(const NoEomCase& c, uint32_t seed) {
  const auto msg = modem110::RandomMessage(c.bytes, 700 + seed);
  auto bits = modem110::BitsOf(msg);
  bits.resize(bits.size() + 6, 0);  // the encoder's flush
  const auto sent = modem110::ModulateBits(c.mode, bits);
  auto heard = Channel(sent, sent, 5000 + seed * 97 % 1920, c.noiseAfter ? 9600 * 12 : 0, false, 20.0, seed);
  const auto rx = modem110::DemodulateAudio(heard);
  // The flush bits come out as zero bytes: what follows the message is not
  // judged.
  Outcome o = Judge(rx, msg);
  return o;
}

Outcome RunBelow(ModemMode mode, double snrDb, bool fading, uint32_t seed) {
  const auto msg = modem110::RandomMessage(40, 800 + seed);
  const auto sent = modem110::ModulateMessage(mode, msg);
  std::mt19937 rng(seed);
  auto heard = Channel(sent, sent, 4800 + rng() % 1920, 9600 * 12, fading, snrDb, 1200 + seed);
  return Judge(modem110::DemodulateAudio(heard), msg);
}

void RunAll(size_t jobs, unsigned workers, const std::function<void(size_t)>& job) {
  std::atomic<size_t> next{0};
  std::vector<std::thread> pool;
  for (unsigned w = 0; w < workers; ++w)
    pool.emplace_back([&] {
      for (size_t j; (j = next++) < jobs;) job(j);
    });
  for (auto& t : pool) t.join();
}


// 95 % upper bound on a share of k events in n independent trials
// (Clopper-Pearson, found by bisection).
double UpperBound95(long k, long n) {
  if (n <= 0) return 1.0;
  if (k >= n) return 1.0;
  auto tail = [&](double p) {  // P(X <= k) for X ~ Binomial(n, p)
    double term = std::pow(1.0 - p, static_cast<double>(n)), sum = term;
    for (long i = 1; i <= k; ++i) {
      term *= (static_cast<double>(n - i + 1) / static_cast<double>(i)) * (p / (1.0 - p));
      sum += term;
    }
    return sum;
  };
  double lo = static_cast<double>(k) / static_cast<double>(n), hi = 1.0;
  for (int it = 0; it < 60; ++it) {
    const double mid = 0.5 * (lo + hi);
    (tail(mid) > 0.05 ? lo : hi) = mid;
  }
  return hi;
}

// Seeds no other benchmark or test uses; MODEM110_CUT_SEED_SHIFT=k moves
// the sweeps and the cut-then-next runs to another set of them (k 1 .. 15).
uint32_t sweepSeedBase = 0x6110C000u;
constexpr uint32_t kSweepSeeds = 3;

enum class SweepChannel { kOnePath20, kPoor20, kTable };

struct SweepCase {
  ModemMode mode;
  SweepChannel channel;
  bool noiseAfter;
  uint32_t seed;
  double cutFraction;  // of the transmission's samples
  int kind;            // 0 even, 1 inside the pattern, 2 just after it, 3 last block, 4 in the flush and fill
};

struct SweepResult {
  long handed = 0;   // bytes handed over
  long wrong = 0;    // differing from the message or past it
  long partial = 0;  // of a block not wholly on the air
  long past = 0;     // past the message (the pattern as data)
  long wrongPartial = 0;  // wrong, and of a block not wholly on the air or past the message
  long onAir = 0;         // message bytes of the blocks wholly on the air
  long onAirHanded = 0;   // of those, handed over by the first reception that handed over any
  std::vector<modem110::Reception> rx;
};

// The rate's first Table XVI row: its channel and SNR.
const modem110::TableXviRow& TableRowFor(ModemMode mode) {
  for (const auto& t : modem110::TableXviRows())
    if (ModemModeTable(t.mode).bitsPer200ms == ModemModeTable(mode).bitsPer200ms) return t;
  return modem110::TableXviRows().front();
}

// Message length of a sweep: two or three interleaver blocks and a seeded
// remainder, so that the pattern falls anywhere in its block.
std::vector<uint8_t> SweepMessage(ModemMode mode, uint32_t seed) {
  const int32_t block = ModemModeTable(mode).bitsPerBlock;
  const bool longMode = mode % 2 == 1 && mode <= kModem2400L;
  std::mt19937 rng(sweepSeedBase + seed * 977 + static_cast<uint32_t>(mode));
  const long bits = (longMode ? 2 : 3) * block + static_cast<long>(rng() % static_cast<uint32_t>(block));
  return modem110::RandomMessage(static_cast<size_t>(std::max(8L, bits / 8)), sweepSeedBase + seed * 131 + static_cast<uint32_t>(mode));
}

int32_t UnitBits(ModemMode mode) {
  if (mode == kModem4800S) return 96;
  if (mode == kModem2400V) return 48;
  return ModemModeTable(mode).bitsPerBlock;
}

SweepResult RunSweep(const SweepCase& c, const std::vector<uint8_t>& msg, const std::vector<float>& sent) {
  const size_t cut = std::min(sent.size(), static_cast<size_t>(c.cutFraction * static_cast<double>(sent.size())));
  std::vector<float> part(sent.begin(), sent.begin() + static_cast<long>(cut));
  hfsim::ChannelParams p;
  double snr = 20.0;
  if (c.channel == SweepChannel::kPoor20) {
    p.fading = true;
    p.delay_ms = 2.0;
    p.spread_hz = 1.0;
  } else if (c.channel == SweepChannel::kTable) {
    const auto& t = TableRowFor(c.mode);
    p.fading = t.fading;
    p.delay_ms = t.delayMs;
    p.spread_hz = t.spreadHz;
    snr = t.snrDb;
  }
  p.snr_db = snr;
  const uint32_t tag = sweepSeedBase + c.seed * 7919 + static_cast<uint32_t>(c.mode) * 101 +
                       static_cast<uint32_t>(c.cutFraction * 1e6);
  p.seed = tag;
  std::mt19937 rng(tag);
  const size_t lead = 4800 + rng() % 1920;
  const auto heard = modem110::OverTheAir(part, sent, lead, c.noiseAfter ? 9600 * 7 : 0, p);
  const auto rx = modem110::DemodulateAudio(heard);
  const double bps = ModemModeTable(c.mode).bitsPer200ms * 5.0;
  const double unitSamples = 9600.0 * UnitBits(c.mode) / bps;
  // A unit's data end before the known symbols of its last frame: a cut
  // among those leaves its data whole.
  const double probeSamples = c.mode <= kModem75NL ? 0.0 : 4.0 * (c.mode <= kModem1200L ? 20 : 16);
  const double wholeUnits =
      std::floor((static_cast<double>(cut) + probeSamples - modem110::DataStartSample(c.mode)) / unitSamples);
  // In 4800S data bit b is in data symbol (b mod 96) / 3 of frame b / 96
  // (32 data and 16 known symbols a frame, four samples a symbol).
  const double cutSymbol = (static_cast<double>(cut) - modem110::DataStartSample(c.mode)) / 4.0;
  const long patternLastBit = 8L * static_cast<long>(msg.size()) + 31;
  const double patternEndSymbol = 48.0 * static_cast<double>(patternLastBit / 96) +
                                  static_cast<double>((patternLastBit % 96) / 3 + 1);
  SweepResult r;
  if (std::getenv("MODEM110_CUT_SHOW")) r.rx = rx;
  r.onAir = static_cast<long>(std::min<double>(static_cast<double>(msg.size()),
                                               std::floor(std::max(0.0, wholeUnits) * UnitBits(c.mode) / 8.0)));
  for (const auto& got : rx) {
    if (got.bytes.empty()) continue;
    r.onAirHanded = std::min(r.onAir, static_cast<long>(got.bytes.size()));
    break;
  }
  for (const auto& got : rx) {
    for (size_t i = 0; i < got.bytes.size(); ++i) {
      ++r.handed;
      const double unit = std::floor((8.0 * static_cast<double>(i) + 7.0) / UnitBits(c.mode));
      if (i >= msg.size()) {
        ++r.wrong;
        ++r.past;
      } else if (got.bytes[i] != msg[i]) {
        ++r.wrong;
      }
      // Without interleaving or a code a bit is carried by its own symbol:
      // a frame cut only past the pattern's last bit (in the sender's
      // flush) lost none of the message or the pattern, and its message
      // bytes were on the air whole.
      const bool onAirWhole = c.mode == kModem4800S && i < msg.size() && cutSymbol >= patternEndSymbol;
      const bool partial = i >= msg.size() || (unit >= wholeUnits && !onAirWhole);
      r.partial += partial;
      r.wrongPartial += partial && (i >= msg.size() || got.bytes[i] != msg[i]);
    }
  }
  return r;
}

struct NextCase {
  ModemMode first, second;
  double gapSeconds, cutFraction;
  uint32_t seed;
};

struct NextResult {
  bool whole = false;
  long wrong = 0;
  std::vector<std::string> receptions;  // what each handed over
};

NextResult RunNext(const NextCase& c) {
  const uint32_t tag = sweepSeedBase + 0x800u + c.seed * 389 + static_cast<uint32_t>(c.first) * 17 +
                       static_cast<uint32_t>(c.second) * 3 + static_cast<uint32_t>(c.gapSeconds * 100);
  const auto msgA = modem110::RandomMessage(static_cast<size_t>(ModemModeTable(c.first).bitsPer200ms * 5 * 3 / 8 + 8), tag);
  const auto msgB = modem110::RandomMessage(static_cast<size_t>(ModemModeTable(c.second).bitsPer200ms * 5 * 3 / 8 + 8), tag + 1);
  const auto sentA = modem110::ModulateMessage(c.first, msgA);
  const auto sentB = modem110::ModulateMessage(c.second, msgB);
  const size_t cut = static_cast<size_t>(c.cutFraction * static_cast<double>(sentA.size()));
  std::vector<float> air(sentA.begin(), sentA.begin() + static_cast<long>(cut));
  air.resize(air.size() + static_cast<size_t>(c.gapSeconds * 9600), 0.0f);
  air.insert(air.end(), sentB.begin(), sentB.end());
  hfsim::ChannelParams p;
  p.snr_db = 20.0;
  p.seed = tag;
  const auto heard = modem110::OverTheAir(air, sentA, 4800 + tag % 1920, 9600 * 7, p);
  auto rx = modem110::DemodulateAudio(heard);
  if (const char* from = std::getenv("MODEM110_CUT_NEXT_FROM")) {
    const size_t startB = 4800 + tag % 1920 + cut + static_cast<size_t>(c.gapSeconds * 9600);
    const size_t s0 = startB - static_cast<size_t>(std::atof(from) * 9600);
    rx = modem110::DemodulateAudio(std::vector<float>(heard.begin() + static_cast<long>(s0), heard.end()));
  }
  NextResult r;
  auto prefixOf = [](const std::vector<uint8_t>& got, const std::vector<uint8_t>& msg) {
    if (got.size() > msg.size()) return false;
    return std::equal(got.begin(), got.end(), msg.begin());
  };
  for (const auto& got : rx) {
    {
      std::string d = std::string(got.mode >= 0 ? ModemModeTable(got.mode).shortName : "?") + ": " +
                      std::to_string(got.bytes.size()) + " bytes";
      const auto& msg = got.mode == c.first ? msgA : msgB;
      int shown = 0;
      for (size_t k = 0; k < std::min(got.bytes.size(), msg.size()) && shown < 8; ++k)
        if (got.bytes[k] != msg[k]) {
          d += ", byte " + std::to_string(k) + " differs by " + std::to_string(got.bytes[k] ^ msg[k]);
          ++shown;
        }
      r.receptions.push_back(d);
    }
    if (got.bytes.empty()) continue;
    if (got.mode == c.second && got.bytes == msgB) {
      r.whole = true;
      continue;
    }
    const bool right = (got.mode == c.first && prefixOf(got.bytes, msgA)) || (got.mode == c.second && prefixOf(got.bytes, msgB));
    if (!right) r.wrong += static_cast<long>(got.bytes.size());
  }
  r.whole = r.whole && r.wrong == 0;
  return r;
}

void PrintFigure(const char* name, long k, long n, long withAny, long trials, const char* what) {
  std::printf("%s: %ld of %ld (%s; in %ld of %ld transmissions, 95 %% bound %.2f %%)\n", name, k, n, what, withAny,
              trials, 100.0 * UpperBound95(withAny, trials));
}

void RunSweeps(unsigned workers, bool verbose, std::chrono::steady_clock::time_point t0) {
  // One message and transmission per mode and seed.
  std::vector<std::vector<uint8_t>> msgs(kModemDataModeCount * kSweepSeeds);
  std::vector<std::vector<float>> sents(msgs.size());
  RunAll(msgs.size(), workers, [&](size_t j) {
    const ModemMode m = static_cast<ModemMode>(j / kSweepSeeds);
    msgs[j] = SweepMessage(m, static_cast<uint32_t>(j % kSweepSeeds));
    sents[j] = modem110::ModulateMessage(m, msgs[j]);
  });
  std::vector<SweepCase> cases;
  std::vector<size_t> which;  // message of each case
  for (ModemMode m = 0; m < kModemDataModeCount; ++m) {
    const double bps = ModemModeTable(m).bitsPer200ms * 5.0;
    for (uint32_t s = 0; s < kSweepSeeds; ++s) {
      const size_t j = static_cast<size_t>(m) * kSweepSeeds + s;
      const double n = static_cast<double>(sents[j].size());
      const double eomStart = modem110::DataStartSample(m) + 9600.0 * 8.0 * static_cast<double>(msgs[j].size()) / bps;
      const double eomEnd = eomStart + 9600.0 * 32.0 / bps;
      const double lastBlock = n - 9600.0 * ModemModeTable(m).bitsPerBlock / bps;
      std::vector<std::pair<double, int>> points;
      const double offset = (s + 0.5) / kSweepSeeds;
      for (int k = 0; k < 40; ++k) points.push_back({(k + offset) / 40.0, 0});
      for (int k = 0; k < 4; ++k) points.push_back({(eomStart + (eomEnd - eomStart) * (k + offset) / 4.0) / n, 1});
      for (int k = 0; k < 2; ++k) points.push_back({(eomEnd + 96.0 * (k + offset)) / n, 2});
      for (int k = 0; k < 2; ++k) points.push_back({(lastBlock + (n - lastBlock) * (k + offset) / 2.0) / n, 3});
      for (SweepChannel ch : {SweepChannel::kOnePath20, SweepChannel::kPoor20, SweepChannel::kTable})
        for (size_t k = 0; k < points.size(); ++k) {
          // Noise or silence after, alternately along the sweep.
          const bool noise = ((k + s + static_cast<size_t>(ch)) % 2) == 0;
          cases.push_back({m, ch, noise, s, std::clamp(points[k].first, 0.0, 1.0), points[k].second});
          which.push_back(j);
        }
    }
  }
  // After the cases above (their numbers stay): four cuts spread over the
  // sender's flush and zero fill after the pattern, the last of them up to
  // the transmission's end.
  for (ModemMode m = 0; m < kModemDataModeCount; ++m) {
    const double bps = ModemModeTable(m).bitsPer200ms * 5.0;
    for (uint32_t s = 0; s < kSweepSeeds; ++s) {
      const size_t j = static_cast<size_t>(m) * kSweepSeeds + s;
      const double n = static_cast<double>(sents[j].size());
      const double eomEnd = modem110::DataStartSample(m) + 9600.0 * (8.0 * static_cast<double>(msgs[j].size()) + 32.0) / bps;
      const double offset = (s + 0.5) / kSweepSeeds;
      for (SweepChannel ch : {SweepChannel::kOnePath20, SweepChannel::kPoor20, SweepChannel::kTable})
        for (int k = 0; k < 4; ++k) {
          const bool noise = ((static_cast<size_t>(k) + s + static_cast<size_t>(ch)) % 2) == 0;
          cases.push_back({m, ch, noise, s, std::clamp((eomEnd + (n - eomEnd) * (k + offset) / 4.0) / n, 0.0, 1.0), 4});
          which.push_back(j);
        }
    }
  }
  std::vector<SweepResult> res(cases.size());
  if (const char* one = std::getenv("MODEM110_CUT_CASE")) {
    // One case of the sweep by its number (as the verbose lines give it).
    const size_t i = std::min(cases.size() - 1, static_cast<size_t>(std::atol(one)));
    const SweepResult r = RunSweep(cases[i], msgs[which[i]], sents[which[i]]);
    std::printf("%s %ld handed, %ld wrong, %ld partial, %ld past (message %zu bytes, %ld of %ld on the air whole)\n",
                ModemModeTable(cases[i].mode).shortName, r.handed, r.wrong, r.partial, r.past, msgs[which[i]].size(),
                r.onAirHanded, r.onAir);
    if (std::getenv("MODEM110_CUT_SHOW")) {
      const auto& sentMsg = msgs[which[i]];
      std::printf("  sent, from %zu:", sentMsg.size() > 4 ? sentMsg.size() - 4 : 0);
      for (size_t k = sentMsg.size() > 4 ? sentMsg.size() - 4 : 0; k < sentMsg.size(); ++k) std::printf(" %02X", sentMsg[k]);
      std::printf(" 4B 65 A5 B2, then zeros\n");
      const auto heardRx = r.rx;
      for (const auto& g : heardRx) {
        const size_t from = msgs[which[i]].size() > 4 ? msgs[which[i]].size() - 4 : 0;
        std::printf("  reception %zu bytes, from %zu:", g.bytes.size(), from);
        for (size_t k = from; k < std::min(g.bytes.size(), from + 40); ++k) std::printf(" %02X", g.bytes[k]);
        std::printf("\n");
      }
    }
    return;
  }
  if (!std::getenv("MODEM110_CUT_NEXT"))
    RunAll(cases.size(), workers, [&](size_t i) { res[i] = RunSweep(cases[i], msgs[which[i]], sents[which[i]]); });

  const char* chName[] = {"20 dB one path", "CCIR Poor 20 dB", "table SNR"};
  long wrongBytes = 0, handed20 = 0, wrongTx = 0, tx20 = 0;
  long partialBytes = 0, handedTable = 0, partialTx = 0, txTable = 0;
  long pastBytes = 0, handedAll = 0, pastTx = 0;
  long onAirBytes = 0, onAirHanded = 0, onAirShortTx = 0, onAirTx = 0;
  std::printf("\nsweep: %zu cut transmissions, %u seeds from 0x%x, per mode: wrong / partial-block / past-message bytes of those handed over\n",
              cases.size(), kSweepSeeds, sweepSeedBase);
  for (ModemMode m = 0; m < kModemDataModeCount; ++m) {
    std::printf("%-6s", ModemModeTable(m).shortName);
    for (int ch = 0; ch < 3; ++ch) {
      SweepResult sum;
      for (size_t i = 0; i < cases.size(); ++i) {
        if (cases[i].mode != m || static_cast<int>(cases[i].channel) != ch) continue;
        const SweepResult& r = res[i];
        sum.handed += r.handed;
        sum.wrong += r.wrong;
        sum.partial += r.partial;
        sum.past += r.past;
        handedAll += r.handed;
        pastBytes += r.past;
        pastTx += r.past > 0;
        if (ch == 2 && !cases[i].noiseAfter) {
          onAirBytes += r.onAir;
          onAirHanded += r.onAirHanded;
          onAirShortTx += r.onAirHanded < r.onAir;
          ++onAirTx;
        }
        // On CCIR Poor a byte of a block received whole may be wrong: that
        // is the channel (4800S has no code at all); those of the blocks
        // the cut fell in are the receiver's.
        const long wrong = ch == 0 ? r.wrong : r.wrongPartial;
        if (ch < 2) {
          wrongBytes += wrong;
          handed20 += r.handed;
          wrongTx += wrong > 0;
          ++tx20;
        } else {
          partialBytes += r.partial;
          handedTable += r.handed;
          partialTx += r.partial > 0;
          ++txTable;
        }
        const bool bad = (ch < 2 && wrong > 0) || (ch == 2 && r.partial > 0) || r.past > 0;
        if (verbose || bad)
          std::fprintf(stderr, "  sweep case %zu: %s %s seed %u cut %.4f (kind %d) %s after: %ld handed, %ld wrong, %ld partial, %ld past\n",
                       i, ModemModeTable(m).shortName, chName[ch], cases[i].seed, cases[i].cutFraction, cases[i].kind,
                       cases[i].noiseAfter ? "noise" : "silence", r.handed, r.wrong, r.partial, r.past);
      }
      std::printf("  %s: %ld/%ld/%ld of %6ld", chName[ch], sum.wrong, sum.partial, sum.past, sum.handed);
    }
    std::printf("\n");
  }

  const ModemMode pairModes[] = {kModem75NS, kModem150L, kModem600S, kModem1200L, kModem2400S, kModem4800S};
  const double gaps[] = {0.0, 0.4, 0.8, 1.2, 1.6, 2.0};
  std::vector<NextCase> next;
  for (ModemMode a : pairModes)
    for (ModemMode b : pairModes)
      for (size_t g = 0; g < std::size(gaps); ++g)
        for (uint32_t s = 0; s < kSweepSeeds; ++s) {
          const double cutFraction = 0.25 + 0.7 * ((g * kSweepSeeds + s + 0.5) / (std::size(gaps) * kSweepSeeds));
          next.push_back({a, b, gaps[g], cutFraction, s});
        }
  std::vector<NextResult> nres(next.size());
  if (const char* one = std::getenv("MODEM110_CUT_NEXT")) {
    // One cut-then-next pair by its number (as the verbose lines give it).
    const size_t i = std::min(next.size() - 1, static_cast<size_t>(std::atol(one)));
    const NextResult r = RunNext(next[i]);
    std::printf("%s cut at %.3f, gap %.1f s, then %s: %s, %ld wrong bytes\n", ModemModeTable(next[i].first).shortName,
                next[i].cutFraction, next[i].gapSeconds, ModemModeTable(next[i].second).shortName,
                r.whole ? "whole" : "NOT whole", r.wrong);
    for (const auto& d : r.receptions) std::printf("  %s\n", d.c_str());
    return;
  }
  RunAll(next.size(), workers, [&](size_t i) { nres[i] = RunNext(next[i]); });
  long whole = 0, nextWrong = 0, nextWrongTx = 0;
  for (size_t i = 0; i < next.size(); ++i) {
    whole += nres[i].whole;
    nextWrong += nres[i].wrong;
    nextWrongTx += nres[i].wrong > 0;
    if (verbose || !nres[i].whole)
      std::fprintf(stderr, "  next pair %zu: %s cut at %.2f, gap %.1f s, then %s seed %u: %s, %ld wrong bytes\n", i,
                   ModemModeTable(next[i].first).shortName, next[i].cutFraction, next[i].gapSeconds,
                   ModemModeTable(next[i].second).shortName, next[i].seed, nres[i].whole ? "whole" : "NOT whole",
                   nres[i].wrong);
  }
  std::printf("cut then next: %zu pairs, %ld wrong bytes in %ld of them\n", next.size(), nextWrong, nextWrongTx);
  std::printf("%.0f s in all on %u threads\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(),
              workers);

  PrintFigure("modem110_cut_wrong_bytes", wrongBytes, handed20, wrongTx, tx20, "bytes handed over at 20 dB");
  PrintFigure("modem110_cut_partial_block_bytes", partialBytes, handedTable, partialTx, txTable,
              "bytes handed over at the table SNR");
  PrintFigure("modem110_eom_bytes_as_data", pastBytes, handedAll, pastTx, static_cast<long>(cases.size()),
              "bytes handed over in every sweep");
  std::printf("modem110_table_silence_on_air_bytes: %ld of %ld (message bytes of the blocks wholly on the air handed over, "
              "table SNR, digital silence after; %ld of %ld transmissions held some back, 95 %% bound %.2f %%)\n",
              onAirHanded, onAirBytes, onAirShortTx, onAirTx, 100.0 * UpperBound95(onAirShortTx, onAirTx));
  std::printf("modem110_next_after_cut_whole: %ld of %zu (95 %% bound on the share lost %.2f %%)\n", whole, next.size(),
              100.0 * UpperBound95(static_cast<long>(next.size()) - whole, static_cast<long>(next.size())));
}

}  // namespace

int main() {
  unsigned workers = 8;
  if (const char* t = std::getenv("MODEM110_CUT_THREADS")) workers = static_cast<unsigned>(std::clamp(std::atoi(t), 1, 64));
  const bool verbose = std::getenv("MODEM110_CUT_VERBOSE") != nullptr;
  if (const char* shift = std::getenv("MODEM110_CUT_SEED_SHIFT"))
    sweepSeedBase += static_cast<uint32_t>(std::clamp(std::atoi(shift), 0, 15)) * 0x100000u;
  const auto t0 = std::chrono::steady_clock::now();
  if (std::getenv("MODEM110_CUT_CASE") || std::getenv("MODEM110_CUT_NEXT")) {
    RunSweeps(workers, verbose, t0);
    return 0;
  }

  constexpr uint32_t kSeeds = 8;
  const double fractions[] = {0.25, 0.5, 0.75};
  std::vector<CutCase> cuts;
  for (ModemMode m = 0; m < kModemDataModeCount; ++m)
    for (double f : fractions)
      for (bool noise : {true, false})
        for (uint32_t s = 0; s < kSeeds; ++s) cuts.push_back({m, f, noise, s});
  if (const char* one = std::getenv("MODEM110_CUT_FIXED")) {
    const CutResult r = RunCut(cuts[static_cast<size_t>(std::atoi(one))]);
    std::printf("fixed %s: wrong %ld prefix %ld whole %ld\n", ModemModeTable(cuts[static_cast<size_t>(std::atoi(one))].mode).shortName, r.o.wrong, r.o.prefix, r.whole);
    return 0;
  }
  std::vector<CutResult> cut(cuts.size());
  RunAll(cuts.size(), workers, [&](size_t j) { cut[j] = RunCut(cuts[j]); });

  long wrong = 0, prefix = 0, whole = 0;
  int withWrong = 0;
  std::printf("cut at 25/50/75 %%, 20 dB one path, %u seeds each: wrong bytes, prefix delivered of whole blocks\n",
              kSeeds);
  for (ModemMode m = 0; m < kModemDataModeCount; ++m) {
    std::printf("%-6s", ModemModeTable(m).shortName);
    for (bool noise : {true, false}) {
      long w = 0, p = 0, h = 0;
      for (size_t j = 0; j < cuts.size(); ++j) {
        if (cuts[j].mode != m || cuts[j].noiseAfter != noise) continue;
        w += cut[j].o.wrong;
        p += cut[j].o.prefix;
        h += cut[j].whole;
        withWrong += cut[j].o.wrong > 0;
        if (verbose || cut[j].o.wrong > 0)
          std::fprintf(stderr, "  %s cut at %.0f %% seed %u, %s after: %ld wrong, prefix %ld (whole blocks %ld)\n",
                       ModemModeTable(m).shortName, cuts[j].fraction * 100, cuts[j].seed, noise ? "noise" : "silence",
                       cut[j].o.wrong, cut[j].o.prefix, cut[j].whole);
      }
      wrong += w;
      prefix += p;
      whole += h;
      std::printf("  %s after: %5ld wrong, %6ld of %6ld", noise ? "noise" : "silence", w, p, h);
    }
    std::printf("\n");
  }

  // Sizes that end the message at different places in its last block.
  std::vector<NoEomCase> noEom;
  for (ModemMode m = 0; m < kModem4800S; ++m)
    for (size_t bytes : {10, 54, 100, 200})
      for (bool noise : {true, false}) noEom.push_back({m, bytes, noise});
  std::vector<Outcome> eom(noEom.size());
  RunAll(noEom.size(), workers, [&](size_t j) { eom[j] = RunNoEom(noEom[j], static_cast<uint32_t>(j)); });
  long eomGot = 0, eomSent = 0;
  for (size_t j = 0; j < noEom.size(); ++j) {
    eomGot += eom[j].prefix;
    eomSent += static_cast<long>(noEom[j].bytes);
    if (verbose || eom[j].prefix != static_cast<long>(noEom[j].bytes))
      std::printf("no end pattern %s %zu bytes, %s after: %ld delivered right\n", ModemModeTable(noEom[j].mode).shortName,
                  noEom[j].bytes, noEom[j].noiseAfter ? "noise" : "silence", eom[j].prefix);
  }

  struct Below {
    ModemMode mode;
    double snrDb;
    bool fading;
  };
  const Below below[] = {{kModem75NL, -10, true}, {kModem75NL, -10, false}, {kModem75NS, -9, true},
                         {kModem75NS, -9, false}};
  constexpr int kBelowRuns = 20;
  std::vector<Outcome> low(std::size(below) * kBelowRuns);
  RunAll(low.size(), workers, [&](size_t j) {
    const Below& b = below[j / kBelowRuns];
    low[j] = RunBelow(b.mode, b.snrDb, b.fading, static_cast<uint32_t>(j));
  });
  long extra = 0;
  for (size_t i = 0; i < std::size(below); ++i) {
    long e = 0, right = 0;
    int runs = 0;
    for (int k = 0; k < kBelowRuns; ++k) {
      const Outcome& o = low[i * kBelowRuns + static_cast<size_t>(k)];
      e += o.extra;
      right += o.prefix;
      runs += o.extra > 0;
    }
    extra += e;
    std::printf("below threshold %s %+.0f dB %s: %ld bytes past the message in %d of %d runs; %ld of %d bytes right\n",
                ModemModeTable(below[i].mode).shortName, below[i].snrDb, below[i].fading ? "5 ms 5 Hz" : "one path", e,
                runs, kBelowRuns, right, 40 * kBelowRuns);
  }

  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("%zu cut, %zu no-end-pattern and %zu below-threshold transmissions on %u threads, %.0f s\n", cuts.size(),
              noEom.size(), low.size(), workers, secs);
  std::printf("modem110_cut_transmissions_with_wrong_bytes: %d of %zu\n", withWrong, cuts.size());
  std::printf("modem110_cut_prefix_bytes: %ld of %ld\n", prefix, whole);
  std::printf("modem110_no_eom_message_bytes: %ld of %ld\n", eomGot, eomSent);
  std::printf("modem110_75_below_threshold_extra_bytes: %ld (of %zu transmissions)\n", extra, low.size());
  std::printf("modem110_cut_fixed_points_wrong_bytes: %ld (of %zu transmissions)\n", wrong, cuts.size());
  RunSweeps(workers, verbose, t0);
  return 0;
}
