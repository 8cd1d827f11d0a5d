// Linking probability of an individual call: the share of three-way
// handshakes (call, response, acknowledgement) that would link, against SNR
// in 3 kHz, on AWGN, CCIR Good (two Rayleigh paths 0.5 ms apart, 0.1 Hz) and
// CCIR Poor (2.2 ms, 1 Hz), through the hfsim channel model with fixed seeds
// and an independent channel realisation for every frame. Every point is run
// over kSeeds seeds (kSeeds x 300 handshakes); the figures are pooled over
// them, and each seed's 95 % point is printed beside them to show the spread.
//
// The three frames are composed once by the station's own composers (the
// call with its scanning part for a scan list of one channel) and taken off
// the transmit symbol queue as the sound card would; their tones, after a
// random lead-in of silence, go through the channel into the station's tone
// detector, word acquisition, modem event queue, receive frame parser and
// received-frame handler, with the station database set up in memory for
// the receiving side (tools/alesig). Two figures:
// - linked: the receiving station's link state machine, in the state it
//   waits for that frame in, gets to the handshake's next state while the
//   frame's audio is fed: scanning its channel, it answers the call, to ABC
//   (IND WAIT COMPLETION OF RESPONSE); having called XYZ, it takes the response
//   (IND WAIT COMPLETION OF ACK); having answered ABC, it takes the
//   acknowledgement (LINKED IDLE);
// - whole: EV_FRAME_FOR_ME for an individual call from the right caller for
//   the right own address, and every word from the first call word to the
//   end arrived good and in order (the scanning part may be caught
//   anywhere); the per-frame shares are of this figure.
//
// The machine runs on the audio's clock: after each 26.25 ms block its
// worker's share (the handler's events reach it at once, as on the station),
// the scan dwell count and the 10 ms ticks that the block's audio took, each
// followed by the worker's event queue; so the scan dwell, TWRT, TWR and the
// busy extensions run as the audio goes. To wait for the response it has
// placed the call itself (the sound engine's end of transmission reported
// at once); to wait for the acknowledgement it has heard ABC's call, its
// words handed on clean, and answered it the same way. Once the machine has
// decided (the next state, or waiting for the response or the
// acknowledgement, any other), it is stopped, and the rest of the audio goes
// through the receive chain alone.
//
// The receive chain is the station's single instance, so each seed runs in a
// process of its own (kSeeds processes at once), whose channel audio is made
// on kChannelThreads worker threads while its main thread receives: at most
// kSeeds x (kChannelThreads + 1) cores.
//
// How "linked" differs from the station: the three frames are fixed (ABC
// calls XYZ, one channel) and each is heard by a machine set up afresh, not
// by the one that took the frame before; what the machine sends does not go
// on the air, and the gap before each frame is the random lead-in of 0.1 to
// 0.5 s, not the other station's turnaround. The receive chain starts each
// frame as new (the tone detector wholly, sample phase included; the
// acquisition, parser and queue reset), so no frame's result depends on the
// frames heard before it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <future>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "core/event_ids.h"
#include "ale/call_placement.h"
#include "ale/frame_builders.h"
#include "ale/frame_composition.h"
#include "ale/link_sm_internal.h"
#include "ale/link_state_machine.h"
#include "ale/protocol_trace.h"
#include "ale/rx_frame_handler.h"
#include "ale/rx_frame_parser.h"
#include "ale/word_acquisition.h"
#include "bench/snr_reaching.h"
#include "ale/word_coding.h"
#include "core/database/ale_database.h"
#include "core/display/display.h"
#include "core/event_queue.h"
#include "core/pointer_queue.h"
#include "core/timer_service.h"
#include "dsp/tones/tone_detector.h"
#include "dsp/tones/tone_transmitter.h"
#include "tools/alesig/air_path.h"
#include "tools/alesig/station_rx.h"
#include "tools/channel/hf_channel.h"

namespace {

constexpr int kSeeds = 3;
constexpr int kChannelThreads = 3;
constexpr int kFramesPerHandshake = 3;
constexpr int kTailSamples = 8000;  // room for the bad word that ends a frame, and one more
constexpr double kTarget = 95.0;
const char* const kCaller = "ABC";
const char* const kCalled = "XYZ";

using Frame = alesig::ComposedFrame;

// The first seed (--seeds-from N): 0 is the benchmark's own sample; other
// values give fresh samples of the same size.
int g_seed_base = 0;
// Handshakes per point and seed (--handshakes N, for a quick look: the
// benchmark's figures are those of 300).
int g_handshakes = 300;

// ---- The link state machine, on the audio's clock ----

constexpr size_t kTickSamples = 80;  // the 10 ms tick at 8 kHz

// The worker's share: every queued record (timer expiries above all).
void RunWorkerQueue() {
  while (auto* r = static_cast<EventRecord*>(QueuePop(EventQueue()))) DispatchEvent(r);
}

// Station time outside the frames' audio (setting the machine up): ticks
// until done() or max_ms; true when done.
template <class Done>
bool TickUntil(Done done, int max_ms = 20000) {
  for (int t = 0; t < max_ms / 10 && !done(); ++t) {
    TimerService::OnTick();
    RunWorkerQueue();
  }
  return done();
}

void NoLinkHook(int) {}

// The machine set to nothing (state 0 takes no frame event), so that the
// rest of the audio goes through the receive chain as it would without it:
// no timer, no queued expiry, nothing to send.
void StopMachine() {
  linksm::ResetLinkControllerForTest();
  TimerService::ClearAll();
  DrainEventQueue();
  FlushTxSymbolQueue();
}

// The machine from program start, with nothing pending.
void RestartMachine() {
  StopMachine();
  // The audio before may have ended inside a frame: the receiver starts
  // afresh, as the next frame's audio does.
  ResetRxParser();
  ResetWordSync();
  StartLinkController();
  RunWorkerQueue();
}

// A frame heard clean, word by word, as word acquisition and the modem
// hand it on; the noise after it ends it.
void HearCleanFrame(const std::vector<uint32_t>& words) {
  HandleRxFrameEvent(EV_RX_FRAME_BEGIN);
  for (size_t i = 0; i < words.size(); ++i) {
    RxWordRecord r{};
    r.word = words[i];
    r.quality = 10.0;
    r.disagreements = 2;
    r.mark = i == 0 ? kRxMarkFrameStart : 0;
    OnAleWord(&r);
  }
  for (int i = 0; i < 2 && GetRxParserState() != kRxIdle; ++i) {
    RxWordRecord r{};
    r.bad = 1;
    r.disagreements = 36;
    OnAleWord(&r);
  }
}

// What the receiving station's machine waits in for frame k of the
// handshake, and the state that frame takes it to.
struct Wait {
  LinkState waiting;
  LinkState next;
};
constexpr Wait kWaits[kFramesPerHandshake] = {
    {LS_SCANNING, LS_IND_WAIT_COMPLETION_OF_RESPONSE},  // the call: it answers
    {LS_IND_WAIT_RESPONSE, LS_IND_WAIT_COMPLETION_OF_ACK},  // the response: it acknowledges
    {LS_IND_WAIT_ACK, LS_LINKED_IDLE},  // the acknowledgement: linked
};

// The end of a transmission as the sound engine reports it, then station
// time until the machine is in state.
bool SendAndWaitIn(LinkState sending, LinkState state) {
  if (!TickUntil([] { return GetTxSymbolStatus() == kTxSending; }) || GetLinkState() != sending) return false;
  FlushTxSymbolQueue();
  PostLinkEvent(EV_TRANSMISSION_COMPLETE);
  return TickUntil([state] { return GetLinkState() == state; });
}

// Takes the receiving station's machine, scanning its one channel, to where
// it waits for frame k: for the response, it has called XYZ; for the
// acknowledgement, it has heard ABC's call clean and answered it.
bool PrepareMachine(int k, const std::vector<Frame>& frames) {
  RestartMachine();
  PostLinkEvent(EV_START_SCAN);
  if (GetLinkState() != LS_SCANNING) return false;
  if (k == 1) {
    PlaceCallToAddress(kCalled, "");
    return SendAndWaitIn(LS_IND_WAIT_COMPLETION_OF_CALL, LS_IND_WAIT_RESPONSE);
  }
  if (k == 2) {
    HearCleanFrame(frames[0].proper);
    return SendAndWaitIn(LS_IND_WAIT_COMPLETION_OF_RESPONSE, LS_IND_WAIT_ACK);
  }
  return true;
}

// The machine while one frame's audio is fed.
struct MachineWatch {
  int frame = 0;
  bool done = false;    // decided: stopped
  bool linked = false;  // ... by reaching the handshake's next state
  size_t next_tick = kTickSamples;
};
MachineWatch g_machine;

// Scanning, the machine answers the call whenever it catches it in the
// audio, but only an answer to ABC goes on: it answers whatever caller it
// read, and a response to a garbled address is not for ABC. Waiting for the
// response or the acknowledgement, leaving the wait for anything but the
// next state ends the handshake.
void CheckMachine() {
  if (g_machine.done) return;
  const LinkState s = static_cast<LinkState>(GetLinkState());
  const Wait& w = kWaits[g_machine.frame];
  if (s == w.next) {
    g_machine.done = true;
    g_machine.linked = g_machine.frame > 0 || std::strcmp(GetFirstCallAddress(), kCaller) == 0;
  } else if (g_machine.frame > 0 && s != w.waiting) {
    g_machine.done = true;
  }
}

// After each block: the audio thread's scan dwell count, then the 10 ms
// ticks the block's audio took, each followed by the worker's share.
void RunMachineClock(size_t fed) {
  if (g_machine.done) return;
  TimerService::ScanBlockTick();
  RunWorkerQueue();
  CheckMachine();
  for (; !g_machine.done && g_machine.next_tick <= fed; g_machine.next_tick += kTickSamples) {
    TimerService::OnTick();
    RunWorkerQueue();
    CheckMachine();
  }
  if (g_machine.done) StopMachine();
}

// ---- Receive side ----

struct RxWatch {
  const Frame* frame = nullptr;
  std::vector<std::pair<uint32_t, bool>> words;  // (word, good) since the frame began
  bool decided = false;                          // EV_FRAME_FOR_ME seen
  bool counted = false;                          // ... and every word whole
};
RxWatch g_watch;

bool ProperWordsWhole(const RxWatch& w) {
  const auto& want = w.frame->proper;
  if (w.words.size() < want.size()) return false;
  for (size_t start = 0; start + want.size() <= w.words.size(); ++start) {
    size_t i = 0;
    while (i < want.size() && w.words[start + i].second && w.words[start + i].first == want[i]) ++i;
    if (i == want.size()) return true;
  }
  return false;
}

void WatchRxEvent(EventId event, int target) {
  if (target != 0 || g_watch.frame == nullptr) return;
  CheckMachine();  // the step of the event before
  if (event == EV_RX_FRAME_BEGIN) {
    // The worker begins the frame as it takes the frame's first word, which
    // the word hook has seen already: the words before it go.
    if (!g_watch.words.empty()) g_watch.words.erase(g_watch.words.begin(), g_watch.words.end() - 1);
  } else if (event == EV_FRAME_FOR_ME) {
    g_watch.decided = true;
    if (GetRxCallType() == 1 && g_watch.frame->from == GetRxCallerAddress() &&
        g_watch.frame->to == GetMatchedName() && ProperWordsWhole(g_watch))
      g_watch.counted = true;
  }
}

enum class FrameOutcome { kCounted, kLost, kStuck };
struct FrameResult {
  FrameOutcome outcome;
  bool linked;
};

// The station's receive chain over one frame's audio, from a fresh start,
// with the link state machine waiting for frame k.
// kStuck: every word arrived good, but the parser never ended the frame.
FrameResult ReceiveFrame(int k, const std::vector<Frame>& frames, const std::vector<int16_t>& pcm) {
  const Frame& frame = frames[static_cast<size_t>(k)];
  alesig::SetStationOwnAddress(frame.to);
  g_machine = MachineWatch{k, false, false, kTickSamples};
  if (!PrepareMachine(k, frames)) {
    std::fprintf(stderr, "the link state machine did not get to wait for frame %d (state %u)\n", k,
                 GetLinkState());
    std::exit(1);
  }
  g_watch = RxWatch{&frame, {}, false, false};
  const alesig::RxHooks hooks{[](const RxWordRecord& w) {
                                if (w.mark != kRxMarkSyncLost)
                                  g_watch.words.push_back({w.word & 0xFFFFFF, w.bad == 0});
                              },
                              WatchRxEvent, RunMachineClock};
  alesig::ReceiveAudio(pcm, {}, &hooks);
  CheckMachine();
  if (!g_machine.done) StopMachine();
  FrameOutcome outcome = FrameOutcome::kLost;
  if (g_watch.counted)
    outcome = FrameOutcome::kCounted;
  else if (!g_watch.decided && GetRxParserState() != kRxIdle && ProperWordsWhole(g_watch))
    outcome = FrameOutcome::kStuck;
  g_watch.frame = nullptr;
  return {outcome, g_machine.linked};
}

// ---- The sweep ----

struct Channel {
  const char* name;
  const char* label;
  hfsim::Profile profile;
  // MIL-STD-188-141B: linking probability (%) required at these SNRs.
  std::vector<std::pair<double, int>> reference;
};

struct Job {
  size_t channel;
  double snr;
};

// What one SNR point hears: g_handshakes x 3 frames, in handshake order.
using PointAudio = std::vector<std::vector<int16_t>>;

PointAudio MakePointAudio(const std::vector<Frame>& frames, const Channel& ch, double snr_db, int seed) {
  // Seed 0 is the sweep this benchmark ran before it had several.
  std::mt19937_64 rng(0x4C494E4Bu + static_cast<uint64_t>(ch.profile) * 100000 +
                      static_cast<uint64_t>(std::lround((snr_db + 50) * 10)) +
                      static_cast<uint64_t>(seed) * 0x9E3779B97F4A7C15ull);
  PointAudio out;
  out.reserve(g_handshakes * kFramesPerHandshake);
  for (int h = 0; h < g_handshakes; ++h)
    for (const Frame& f : frames)
      out.push_back(alesig::FrameOverTheAir(f.audio, f.power, ch.profile, snr_db, kTailSamples, rng));
  return out;
}

struct Result {
  double linking = 0;                   // % linked by the link state machine
  double link = 0;                      // % of handshakes with every word whole
  double frame[kFramesPerHandshake]{};  // % of each frame counted
  int stuck = 0;                        // frames lost with all their words good
  int handshakes = 0;
};

// Pools results of the same point (percentages weighted by handshakes).
void Pool(Result& into, const Result& r) {
  const int n = into.handshakes + r.handshakes;
  auto mix = [&](double a, double b) { return n > 0 ? (a * into.handshakes + b * r.handshakes) / n : 0.0; };
  into.linking = mix(into.linking, r.linking);
  into.link = mix(into.link, r.link);
  for (int k = 0; k < kFramesPerHandshake; ++k) into.frame[k] = mix(into.frame[k], r.frame[k]);
  into.stuck += r.stuck;
  into.handshakes = n;
}

Result ReceivePoint(const std::vector<Frame>& frames, const PointAudio& audio) {
  int linked = 0;
  int linking = 0;
  int counted[kFramesPerHandshake] = {};
  int stuck = 0;
  for (int h = 0; h < g_handshakes; ++h) {
    bool all = true;
    bool links = true;
    for (int k = 0; k < kFramesPerHandshake; ++k) {
      const FrameResult fr = ReceiveFrame(k, frames, audio[static_cast<size_t>(h * kFramesPerHandshake + k)]);
      const FrameOutcome o = fr.outcome;
      links = links && fr.linked;
      const bool ok = o == FrameOutcome::kCounted;
      stuck += o == FrameOutcome::kStuck ? 1 : 0;
      counted[k] += ok ? 1 : 0;
      all = all && ok;
    }
    linked += all ? 1 : 0;
    linking += links ? 1 : 0;
  }
  Result r;
  r.link = 100.0 * linked / g_handshakes;
  r.linking = 100.0 * linking / g_handshakes;
  r.stuck = stuck;
  r.handshakes = g_handshakes;
  for (int k = 0; k < kFramesPerHandshake; ++k) r.frame[k] = 100.0 * counted[k] / g_handshakes;
  return r;
}

// Channel audio on worker threads, a bounded number of points ahead of the
// receiver on this thread, taken in job order so the results never depend
// on the number of threads.
void RunJobs(const std::vector<Frame>& frames, const std::vector<Channel>& channels, const std::vector<Job>& jobs,
             int seed, std::vector<std::map<double, Result>>& results) {
  const size_t ahead = kChannelThreads;
  std::deque<std::future<PointAudio>> pending;
  size_t next = 0;
  auto launch = [&] {
    const Job j = jobs[next++];
    pending.push_back(std::async(std::launch::async, [&frames, &channels, j, seed] {
      return MakePointAudio(frames, channels[j.channel], j.snr, seed);
    }));
  };
  for (size_t done = 0; done < jobs.size(); ++done) {
    while (next < jobs.size() && pending.size() < ahead) launch();
    const PointAudio audio = pending.front().get();
    pending.pop_front();
    results[jobs[done].channel][jobs[done].snr] = ReceivePoint(frames, audio);
  }
}

// The lowest SNR from which the linking probability stays at or above the
// target, interpolated linearly between measured points; NAN when never.
double SnrReaching(const std::map<double, Result>& points, double target, double Result::*figure) {
  return bench::SnrReaching(points, target, [figure](const Result& r) { return r.*figure; });
}

std::string WordList(const std::vector<uint32_t>& words) {
  std::string s;
  for (uint32_t w : words) s += FormatWord(w);
  return s;
}

// Runs the jobs once per seed, each seed in a child process, and returns
// per seed what it measured.
std::vector<std::vector<std::map<double, Result>>> RunSeeds(const std::vector<Frame>& frames,
                                                             const std::vector<Channel>& channels,
                                                             const std::vector<Job>& jobs) {
  std::vector<std::vector<std::map<double, Result>>> per_seed(kSeeds,
                                                              std::vector<std::map<double, Result>>(channels.size()));
  if (jobs.empty()) return per_seed;
  std::vector<int> fds;
  std::vector<pid_t> pids;
  for (int seed = 0; seed < kSeeds; ++seed) {
    int fd[2];
    if (pipe(fd) != 0) return per_seed;
    const pid_t pid = fork();
    if (pid == 0) {
      close(fd[0]);
      std::vector<std::map<double, Result>> results(channels.size());
      RunJobs(frames, channels, jobs, g_seed_base + seed, results);
      std::string out;
      char line[256];
      for (size_t c = 0; c < results.size(); ++c)
        for (const auto& [snr, r] : results[c]) {
          std::snprintf(line, sizeof line, "%zu %.3f %.6f %.6f %.6f %.6f %.6f %d %d\n", c, snr, r.linking, r.link,
                        r.frame[0], r.frame[1], r.frame[2], r.stuck, r.handshakes);
          out += line;
        }
      size_t done = 0;
      while (done < out.size()) {
        const ssize_t n = write(fd[1], out.data() + done, out.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
      }
      close(fd[1]);
      _exit(0);
    }
    close(fd[1]);
    fds.push_back(fd[0]);
    pids.push_back(pid);
  }
  for (int seed = 0; seed < kSeeds; ++seed) {
    std::string in;
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[static_cast<size_t>(seed)], buf, sizeof buf)) > 0) in.append(buf, static_cast<size_t>(n));
    close(fds[static_cast<size_t>(seed)]);
    int status = 0;
    waitpid(pids[static_cast<size_t>(seed)], &status, 0);
    size_t pos = 0;
    while (pos < in.size()) {
      const size_t end = in.find('\n', pos);
      const std::string l = in.substr(pos, end - pos);
      pos = end == std::string::npos ? in.size() : end + 1;
      size_t c = 0;
      double snr = 0;
      Result r;
      if (std::sscanf(l.c_str(), "%zu %lf %lf %lf %lf %lf %lf %d %d", &c, &snr, &r.linking, &r.link, &r.frame[0],
                      &r.frame[1], &r.frame[2], &r.stuck, &r.handshakes) == 9 &&
          c < channels.size())
        per_seed[static_cast<size_t>(seed)][c][snr] = r;
    }
  }
  return per_seed;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--seeds-from") == 0) {
      g_seed_base = std::atoi(argv[i + 1]);
    } else if (std::strcmp(argv[i], "--handshakes") == 0) {
      g_handshakes = std::max(1, std::atoi(argv[i + 1]));
    }
  alesig::SetUpStationRx({kCaller, kCalled});
  CreateEventQueue();
  SetLinkHookRunner(NoLinkHook);
  const char* const names[kFramesPerHandshake] = {"call", "response", "acknowledgement"};
  const std::vector<Frame> frames = {
      alesig::ComposeFrame(ComposeScanningCall, kCalled, kCaller),
      alesig::ComposeFrame(ComposeResponse, kCaller, kCalled),
      alesig::ComposeFrame(ComposeAcknowledgement, kCalled, kCaller),
  };

  const std::vector<Channel> channels = {
      {"awgn", "AWGN", hfsim::Profile::kAwgn, {{-2.5, 25}, {-1.5, 50}, {-0.5, 85}, {0.0, 95}}},
      {"good", "CCIR Good", hfsim::Profile::kGood, {{0.5, 25}, {2.5, 50}, {5.5, 85}, {8.5, 95}}},
      {"poor", "CCIR Poor", hfsim::Profile::kPoorAle, {{1.0, 25}, {3.0, 50}, {6.0, 85}, {11.0, 95}}},
  };

  std::printf("ALE individual-call linking probability vs SNR in 3 kHz: %d handshakes per point and seed,\n",
              g_handshakes);
  std::printf("%d seeds pooled (%d handshakes per point); %d processes of %d channel threads and one receiver\n",
              kSeeds, kSeeds * g_handshakes, kSeeds, kChannelThreads);
  std::printf("(at most %d cores); seeds %d to %d\n", kSeeds * (kChannelThreads + 1), g_seed_base,
              g_seed_base + kSeeds - 1);
  std::printf("Frames as the station composes them (%s calling %s, scan list of one channel):\n", kCaller, kCalled);
  for (size_t k = 0; k < frames.size(); ++k)
    std::printf("  %-15s %zu words, %.2f s: %s\n", names[k], frames[k].words.size(),
                frames[k].audio.size() / alesig::kAirSampleRate, WordList(frames[k].words).c_str());
  std::printf("\n");

  // The grid: 1 dB steps where AWGN rises, 2 dB steps on the fading
  // channels, and the reference SNRs themselves.
  std::vector<std::set<double>> grid(channels.size());
  for (int snr = -7; snr <= 1; ++snr) grid[0].insert(snr);
  for (size_t c = 1; c < channels.size(); ++c)
    for (int snr = 0; snr <= 20; snr += 2) grid[c].insert(snr);
  for (size_t c = 0; c < channels.size(); ++c)
    for (auto [snr, prob] : channels[c].reference) grid[c].insert(snr);
  std::vector<Job> jobs;
  for (size_t c = 0; c < channels.size(); ++c)
    for (double snr : grid[c]) jobs.push_back({c, snr});
  auto per_seed = RunSeeds(frames, channels, jobs);
  auto pool = [&](std::vector<std::map<double, Result>>& pooled) {
    pooled.assign(channels.size(), {});
    for (const auto& seed : per_seed)
      for (size_t c = 0; c < channels.size(); ++c)
        for (const auto& [snr, r] : seed[c]) Pool(pooled[c][snr], r);
  };
  std::vector<std::map<double, Result>> results;
  pool(results);

  // A fading channel still short of the target at the top goes on to 30 dB.
  jobs.clear();
  for (size_t c = 0; c < channels.size(); ++c)
    if (results[c].rbegin()->second.linking < kTarget)
      for (int snr = 22; snr <= 30; snr += 2) jobs.push_back({c, static_cast<double>(snr)});
  if (!jobs.empty()) {
    auto more = RunSeeds(frames, channels, jobs);
    for (int s = 0; s < kSeeds; ++s)
      for (size_t c = 0; c < channels.size(); ++c)
        for (const auto& [snr, r] : more[static_cast<size_t>(s)][c]) per_seed[static_cast<size_t>(s)][c][snr] = r;
    pool(results);
  }

  std::set<double> rows;
  for (const auto& r : results)
    for (const auto& [snr, p] : r) rows.insert(snr);
  std::printf("link%% = handshakes linked by the link state machine (each frame takes it to the handshake's\n");
  std::printf("next state); whole%% = handshakes with every word of every frame whole;\n");
  std::printf("req%% = MIL-STD-188-141B requirement at that SNR; all pooled over the seeds;\n");
  std::printf("stuck = frames of the %d that arrived whole but never ended (see below)\n\n",
              kSeeds * g_handshakes * kFramesPerHandshake);
  std::printf(" SNR dB |           AWGN           |        CCIR Good         |        CCIR Poor\n");
  std::printf("        | link%% whole%%  req%% stuck | link%% whole%%  req%% stuck | link%% whole%%  req%% stuck\n");
  std::printf("--------+--------------------------+--------------------------+-------------------------\n");
  for (double snr : rows) {
    std::printf(" %+6.1f |", snr);
    for (size_t c = 0; c < channels.size(); ++c) {
      auto it = results[c].find(snr);
      std::string req = "";
      for (auto [rsnr, prob] : channels[c].reference)
        if (rsnr == snr) req = std::to_string(prob);
      if (it == results[c].end())
        std::printf("     -         %4s      ", req.c_str());
      else
        std::printf(" %5.1f  %5.1f  %4s  %3d ", it->second.linking, it->second.link, req.c_str(), it->second.stuck);
      std::printf("%s", c + 1 < channels.size() ? "|" : "\n");
    }
  }

  std::printf("\nMIL-STD-188-141B required linking probability (its channels: Good 0.52 ms / 0.1 Hz here 0.5 ms,\n");
  std::printf("Poor 2.2 ms / 1 Hz), and this station at that SNR, pooled over %d handshakes\n", kSeeds * g_handshakes);
  std::printf("(with each frame's share: call / response / acknowledgement):\n");
  std::printf(" channel    SNR dB  required  linked    whole    call   resp    ack\n");
  for (size_t c = 0; c < channels.size(); ++c)
    for (auto [snr, prob] : channels[c].reference) {
      const Result& r = results[c].at(snr);
      std::printf(" %-9s  %+5.1f    %3d %%    %5.1f %%  %5.1f %%  %5.1f  %5.1f  %5.1f  %s\n", channels[c].label, snr,
                  prob, r.linking, r.link, r.frame[0], r.frame[1], r.frame[2], r.linking >= prob ? "meets" : "short");
    }
  std::printf("\n");

  // Frames that arrived whole yet never reached a decision: a noise word
  // taken as good just after the ending made a parser error, which resets
  // word sync and leaves the parser inside the frame.
  int stuck = 0;
  int heard = 0;
  for (const auto& r : results)
    for (const auto& [snr, p] : r) {
      stuck += p.stuck;
      heard += p.handshakes * kFramesPerHandshake;
    }
  std::printf("Frames lost with every word good (the frame never ended): %d of %d (%.1f %%)\n\n", stuck, heard,
              100.0 * stuck / heard);

  std::printf("95 %% point of each seed (linked):");
  for (size_t c = 0; c < channels.size(); ++c) {
    std::printf("  %s", channels[c].name);
    for (int s = 0; s < kSeeds; ++s)
      std::printf(" %+.1f", SnrReaching(per_seed[static_cast<size_t>(s)][c], kTarget, &Result::linking));
  }
  std::printf(" dB\n");
  for (size_t c = 0; c < channels.size(); ++c) {
    const double snr = SnrReaching(results[c], kTarget, &Result::linking);
    if (std::isnan(snr))
      std::printf("(%s: %.0f %% not reached by %+.0f dB)\n", channels[c].label, kTarget, results[c].rbegin()->first);
  }
  for (const auto& [prefix, figure] : {std::pair{"ale_link_whole_95_", &Result::link},
                                       std::pair{"ale_link_95_", &Result::linking}})
    for (size_t c = 0; c < channels.size(); ++c) {
      const double snr = SnrReaching(results[c], kTarget, figure);
      if (std::isnan(snr))
        std::printf("%s%s: nan dB\n", prefix, channels[c].name);
      else
        std::printf("%s%s: %.1f dB\n", prefix, channels[c].name, snr);
    }
  std::printf("ale_link_good_20db: %.1f %% (of %d)\n", results[1].at(20.0).linking, results[1].at(20.0).handshakes);
  std::printf("ale_link_poor_20db: %.1f %% (of %d)\n", results[2].at(20.0).linking, results[2].at(20.0).handshakes);
  return 0;
}
