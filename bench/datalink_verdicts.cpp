// Data-link verdicts: ARQ messages between two stations, each with its own
// serial-tone modem, through the hfsim channel on a simulated clock, at
// AWGN -2, 0, 5 and 10 dB and CCIR Good and Poor 5, 8 and 15 dB, 25
// messages a point, each on its own seeds (message, channel); and, at the
// steady point (CCIR Good 15 dB), 20 messages of about 40 kB that take over
// 1000 s at a rate that changes once.
// Every message must end at the sender in a confirm or a failure (the data
// link lets a message go DataLink::StallBoundSeconds without a byte
// acknowledged; each runs for twice that at most); a confirm counts only
// when the receiver delivered the message byte for byte.
// Prints per point the messages delivered intact and the net bytes/s of
// the confirmed ones (message bytes over the time from queueing to the
// confirm), then datalink_false_confirms and datalink_without_verdict
// (goal 0 of n for both) with a 95 % upper bound on the rate behind each,
// and datalink_false_disconnects: the confirmed messages during whose
// transfer either station reported the link lost, of those whose transfer
// outlasted the 1000 s the link may go without a frame from the peer (the
// only ones that can show it; goal 0).
//
// DATALINK_VERDICTS_POINT=name runs one point, DATALINK_VERDICTS_MESSAGES=n
// sets the messages a point (DATALINK_VERDICTS_STEADY_MESSAGES at the
// steady point), DATALINK_VERDICTS_SEED the first seed,
// DATALINK_VERDICTS_THREADS the workers; DATALINK_SIM_TRACE=1 (or 2) traces.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/binomial_bound.h"
#include "tests/dsp/datalink/datalink_sim.h"

using namespace datalink_sim;
using namespace DataLinkProtocol;

namespace {

struct Point {
  const char* name;
  Condition condition;
  int index;  // its place in the whole table: its seeds do not depend on which points run
  bool steady = false;  // long messages over a link that keeps one rate for most of the way
};

struct Result {
  bool confirmed = false, failed = false, intact = false, disconnected = false;
  uint32_t bytes = 0;
  double verdictSeconds = 0;  // simulated time to the sender's verdict
};

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && v[0] != '\0' ? std::atoi(v) : fallback;
}

}  // namespace

int main() {
  const Point points[] = {
      {"awgn-2", {hfsim::Profile::kAwgn, -2}, 0}, {"awgn0", {hfsim::Profile::kAwgn, 0}, 1},
      {"awgn5", {hfsim::Profile::kAwgn, 5}, 2},   {"awgn10", {hfsim::Profile::kAwgn, 10}, 3},
      {"good5", {hfsim::Profile::kGood, 5}, 4},   {"good8", {hfsim::Profile::kGood, 8}, 5},
      {"good15", {hfsim::Profile::kGood, 15}, 6}, {"poor5", {hfsim::Profile::kPoor, 5}, 7},
      {"poor8", {hfsim::Profile::kPoor, 8}, 8},   {"poor15", {hfsim::Profile::kPoor, 15}, 9},
      {"steady15", {hfsim::Profile::kGood, 15}, 10, true},
  };
  std::vector<Point> selected;
  const char* only = std::getenv("DATALINK_VERDICTS_POINT");
  for (const Point& p : points)
    if (only == nullptr || std::strcmp(only, p.name) == 0) selected.push_back(p);
  if (selected.empty()) {
    std::fprintf(stderr, "no point named %s\n", only);
    return 2;
  }
  const int perPoint = std::max(1, EnvInt("DATALINK_VERDICTS_MESSAGES", 25));
  const int perSteadyPoint = std::max(1, EnvInt("DATALINK_VERDICTS_STEADY_MESSAGES", 20));
  const uint64_t firstSeed = static_cast<uint64_t>(EnvInt("DATALINK_VERDICTS_SEED", 5300));
  const unsigned workers = static_cast<unsigned>(std::clamp(EnvInt("DATALINK_VERDICTS_THREADS", 6), 1, 64));

  // The smallest frames and messages of a few series each, so that a
  // message sees rate changes, repeated acknowledgements and series lost in
  // part within minutes of air; retries as the station's default.
  Fs1052Settings s;
  s.frameSize = EnvInt("DATALINK_VERDICTS_FRAME", 56);
  s.arqDefaultMode = 6;  // 600S
  s.arqMinimumBps = 75;
  s.arqMaximumBps = 2400;
  s.retryCount = static_cast<uint32_t>(EnvInt("DATALINK_VERDICTS_RETRIES", 20));
  const int minBytes = EnvInt("DATALINK_VERDICTS_MIN_BYTES", 4000), maxBytes = EnvInt("DATALINK_VERDICTS_MAX_BYTES", 12000);
  // The steady point: 36 to 44 kB in 100-byte frames, one series at 150
  // bps and the rest at 300 bps, over 1000 s of air after the step up in
  // which the receiver hears data frames only (and the DATA ACKs it sends).
  Fs1052Settings steady = s;
  steady.frameSize = 100;
  steady.arqDefaultMode = 2;  // 150S
  steady.arqMinimumBps = 150;
  steady.arqMaximumBps = 300;
  const int steadyMinBytes = 36000, steadyMaxBytes = 44000;
  // A message runs until its verdict or twice the time the data link may
  // let it go without a byte acknowledged.
  const auto limitFor = [](const Fs1052Settings& settings) {
    DataLink probe(DataLink::Callbacks{});
    probe.Configure(settings);
    return static_cast<double>(EnvInt("DATALINK_VERDICTS_LIMIT", static_cast<int>(2 * probe.StallBoundSeconds())));
  };
  const double limit = limitFor(s), steadyLimit = limitFor(steady);

  struct Job {
    size_t point;
    int message;
  };
  // The long steady transfers first, so that the workers end together.
  std::vector<Job> jobList;
  for (const bool steadyPoints : {true, false})
    for (size_t p = 0; p < selected.size(); ++p)
      if (selected[p].steady == steadyPoints)
        for (int i = 0; i < (steadyPoints ? perSteadyPoint : perPoint); ++i) jobList.push_back({p, i});
  const size_t jobs = jobList.size();
  std::vector<Result> results(jobs);
  std::atomic<size_t> next{0};
  std::mutex printMutex;
  const auto t0 = std::chrono::steady_clock::now();
  std::vector<std::thread> pool;
  for (unsigned w = 0; w < workers; ++w)
    pool.emplace_back([&] {
      for (size_t j; (j = next++) < jobs;) {
        const Point& point = selected[jobList[j].point];
        const uint64_t seed =
            firstSeed + 1000 * static_cast<uint64_t>(point.index) + static_cast<uint64_t>(jobList[j].message);
        std::mt19937 rng(static_cast<uint32_t>(seed));
        const uint32_t bytes = static_cast<uint32_t>(std::uniform_int_distribution<int>(
            point.steady ? steadyMinBytes : minBytes, point.steady ? steadyMaxBytes : maxBytes)(rng));
        std::vector<uint8_t> message(bytes);
        for (uint8_t& b : message) b = static_cast<uint8_t>(rng());
        Sim sim(point.condition, point.steady ? steady : s, seed * 7919);
        sim.A().link->QueueMessage(message.data(), bytes, 1, 1, false);
        Result& r = results[j];
        r.bytes = bytes;
        sim.Run(point.steady ? steadyLimit : limit,
                [&] { return sim.A().Count(kEventMessageConfirm) + sim.A().Count(kEventMessageFailed) > 0; });
        r.confirmed = sim.A().Count(kEventMessageConfirm) > 0;
        r.failed = sim.A().Count(kEventMessageFailed) > 0;
        r.verdictSeconds = sim.Seconds();
        int delivered = 0;
        for (const auto& e : sim.B().events)
          if (e.type == kEventMessageReceived) delivered += e.data == message ? 1 : 100;
        r.intact = delivered == 1;
        r.disconnected =
            sim.A().Count(kEventDisconnectIndication) + sim.B().Count(kEventDisconnectIndication) > 0;
        std::lock_guard<std::mutex> lock(printMutex);
        std::printf("  %-7s seed %5llu %5u bytes: %-9s after %6.0f s, receiver %s%s%s\n", point.name,
                    static_cast<unsigned long long>(seed), bytes,
                    r.confirmed ? "confirmed" : r.failed ? "failed" : "NO VERDICT", r.verdictSeconds,
                    r.intact ? "intact" : delivered == 0 ? "nothing" : "WRONG",
                    r.confirmed && !r.intact ? "  <- FALSE CONFIRM" : "",
                    r.confirmed && r.disconnected ? "  <- FALSE DISCONNECT" : "");
        std::fflush(stdout);
      }
    });
  for (auto& t : pool) t.join();
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

  int falseConfirms = 0, withoutVerdict = 0, total = 0;
  // Confirmed transfers longer than the link's 1000 s watch on the peer,
  // and those of them (and of the shorter ones) that reported the link lost.
  constexpr double kLinkWatchSeconds = 1000;
  int longTransfers = 0, falseDisconnects = 0, shortFalseDisconnects = 0;
  std::vector<std::string> pointLines;
  std::printf("%-8s %9s %9s %9s %10s %10s\n", "point", "intact", "confirmed", "failed", "bytes/s", "verdict s");
  for (size_t p = 0; p < selected.size(); ++p) {
    int intact = 0, confirmed = 0, failed = 0, messages = 0;
    double bytes = 0, seconds = 0, longest = 0;
    for (size_t j = 0; j < jobs; ++j) {
      if (jobList[j].point != p) continue;
      const Result& r = results[j];
      ++messages;
      ++total;
      intact += r.intact ? 1 : 0;
      confirmed += r.confirmed ? 1 : 0;
      failed += r.failed ? 1 : 0;
      falseConfirms += r.confirmed && !r.intact ? 1 : 0;
      withoutVerdict += !r.confirmed && !r.failed ? 1 : 0;
      if (r.confirmed && r.verdictSeconds > kLinkWatchSeconds) {
        ++longTransfers;
        falseDisconnects += r.disconnected ? 1 : 0;
      } else if (r.confirmed) {
        shortFalseDisconnects += r.disconnected ? 1 : 0;
      }
      if (r.confirmed && r.intact) {
        bytes += r.bytes;
        seconds += r.verdictSeconds;
      }
      longest = std::max(longest, r.verdictSeconds);
    }
    const double rate = seconds > 0 ? bytes / seconds : 0.0;
    std::printf("%-8s %6d/%-2d %9d %9d %10.1f %10.0f\n", selected[p].name, intact, messages, confirmed, failed, rate,
                longest);
    char line[128];
    std::snprintf(line, sizeof line, "datalink_intact_%s: %d of %d\ndatalink_rate_%s: %.1f bytes/s\n",
                  selected[p].name, intact, messages, selected[p].name, rate);
    pointLines.emplace_back(line);
  }
  std::printf("(%d messages: of %d to %d bytes in frames of %u, run for at most %.0f s simulated; at the steady point "
              "of %d to %d bytes in frames of %u at 150 to 300 bps, for at most %.0f s; retry count %u; %.0f s wall)\n",
              total, minBytes, maxBytes, s.frameSize, limit, steadyMinBytes, steadyMaxBytes, steady.frameSize,
              steadyLimit, s.retryCount, wall);
  const auto upper95 = bench::Upper95;
  std::printf("false confirms at most %.2f %%, messages without a verdict at most %.2f %% (95 %% bounds)\n",
              100 * upper95(falseConfirms, total), 100 * upper95(withoutVerdict, total));
  std::printf("link reported lost during %d of %d confirmed transfers longer than %.0f s (at most %.2f %%, 95 %% "
              "bound) and %d shorter ones\n",
              falseDisconnects, longTransfers, kLinkWatchSeconds, 100 * upper95(falseDisconnects, longTransfers),
              shortFalseDisconnects);
  for (const std::string& l : pointLines) std::fputs(l.c_str(), stdout);
  std::printf("datalink_false_confirms: %d of %d\n", falseConfirms, total);
  std::printf("datalink_without_verdict: %d of %d\n", withoutVerdict, total);
  std::printf("datalink_false_disconnects: %d of %d\n", falseDisconnects, longTransfers);
  return 0;
}
