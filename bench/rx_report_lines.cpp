// Report lines of a scanning receiver: the call lines and sounding lines it
// prints for other stations' frames heard through the hfsim channel (CCIR
// Poor, 2.2 ms / 1 Hz, and AWGN), against what was sent. A line is wrong when
// it names a caller, a sounding station or a called list that was not on the
// air (a cut-short address, an extra partial address, a text of another
// frame); a call line of the right caller whose called list is empty (no
// called address was confirmed) is counted apart. Frames are composed by the
// station's own composers (calls for a scan list of one channel; TWS
// soundings at 1 s a channel, the long address once and the short ones
// twice; a TIS sounding for three channels, four times), three to a stream
// with random gaps, on one channel realisation per stream, through the
// station's tone detector, word acquisition, parser and received-frame
// handler (tools/alesig); 240 seeds. Every such row runs twice: for a
// receiver that knows every station on the air (their addresses in its
// book) and for one of first contact, its own address only and its book
// emptied before each stream, as every station hears each caller a first
// time.
//
// In-link AMDs: AAA sends BBB "MSG nn THE QUICK BROWN FOX" in in-link calls,
// three to a stream, at CCIR Poor +3 and +6 dB; a text shown without its
// incomplete mark that is not the one sent is counted.
//
// A third station: XYZ, scanning its one channel with its link state
// machine running (listen calls off), hears two pairs' exchanges (the call,
// response and acknowledgement, an in-link AMD each way, the clear) at CCIR
// Poor +6, +9 and +12 dB on three seed sets; a call line with an empty
// called list where every word of the called address came good within the
// frame is counted, and so is a frame whose words all came good without a
// line.
//
// Output: per profile, SNR and receiver the frames sent, the call lines and
// sounding lines shown, the right and the wrong ones, with the false lines
// and false callers and their 95 % bounds; false lines (wrong callers, called
// lists and texts) at CCIR Poor 0, 3, 6 dB and AWGN -6, -8 dB on three seed
// sets and a fourth one far from them (never tuned on), per receiver,
// printed apart, with the lines right in every name beside them, and the
// right call lines at CCIR Poor 0 dB and AWGN -8 dB (with the figures of
// the receive chain of 62f37bf beside them); soundings
// whose every word came good (in one acquisition or over several) but that
// no line shows, over the same rows and sets; the longest time from a
// frame's end to its line; the last lines are the headline figures.
// -v prints each wrong line, -d also the word trace of each stream with a
// wrong or missing line (each word with its vote disagreements d, Golay
// corrections g, quality q and tone level L; a frame's first word marked o when off the last
// frame's word timing, l when it began in that frame's last slot, u when an
// unsure word lay before it), -l every line shown (to compare two builds), -t SEED
// the word trace of that one stream, -a every stream's trace (with -l, to
// tell the streams a change acted in from those whose words moved), -n N runs
// N streams instead of 240, -s N shifts every stream's seed by N (another
// seed set), -o ROW runs that fading row alone, -f the receiver of first
// contact alone, -1 seed set 1 alone (to try a change on a few rows). The
// rows run each in a process of its own, several at once.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <thread>
#include <type_traits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/event_ids.h"
#include "ale/call_placement.h"
#include "ale/frame_composition.h"
#include "ale/link_sm_internal.h"
#include "ale/link_state_machine.h"
#include "ale/rx_frame_handler.h"
#include "ale/rx_frame_parser.h"
#include "ale/word_coding.h"
#include "core/database/ale_database.h"
#include "core/database/config_block.h"
#include "core/display/display.h"
#include "core/display/event_lines.h"
#include "core/event_queue.h"
#include "core/pointer_queue.h"
#include "core/timer_service.h"
#include "dsp/tones/tone_detector.h"
#include "tools/alesig/air_path.h"
#include "tools/alesig/station_rx.h"
#include "tools/channel/hf_channel.h"

#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace alesig;

bool g_all_lines = false;  // -l: every line shown, to compare two builds
long long g_trace_seed = -1;  // -t SEED: that stream's word trace in every row
bool g_trace_all = false;     // -a: every stream's word trace
bool g_verbose = false;       // -v: each wrong line
bool g_dump = false;          // -d: the word trace of each stream with a wrong or missing line
uint64_t g_seed_shift = 0;    // -s N: every stream's seed N further on (another seed set)

struct Counts {
  int frames = 0;
  int call_lines = 0;
  int call_wrong = 0;
  int call_no_called = 0;
  int sound_lines = 0;
  int sound_wrong = 0;
  int calls_sent = 0;
  int sounds_sent = 0;
  int sounds_reported = 0;
  int false_callers = 0;  // lines naming a caller that was not on the air
  int sounds_decoded = 0;          // soundings whose every word came good, in order
  int sounds_decoded_unshown = 0;  // of them, without a sounding line
  int texts = 0;          // message texts shown (none was sent)
  int call_right = 0;     // call lines right in every name, the called list too
};

// The longest time from a frame's end to its line, over noise after it.
double g_latency_max = 0;
int g_latency_lines = 0;

// Lines of the console that show a received message text.
int CountTextLines(const std::string& console) {
  int n = 0;
  for (size_t at = console.find("[AMD]"); at != std::string::npos; at = console.find("[AMD]", at + 1)) ++n;
  return n;
}

struct Pair {
  const char* to;
  const char* from;
};
const Pair kCalls[] = {{"USMANQ7", "SHAEENQ2"}, {"ABC", "DEF"}, {"HIJKLMNO", "ABCDEFG"}, {"KWX57", "CRONPR"}};
const char* const kSounders[] = {"31303BURGDORFDL", "KWX57", "CRONPR"};

bool KnownFrom(const std::vector<const ComposedFrame*>& frames, const std::string& caller, const std::string& heard,
               bool sounding) {
  for (const ComposedFrame* f : frames) {
    if (sounding != f->to.empty()) continue;
    if (caller != f->from) continue;
    if (!sounding && heard != f->to + " ") continue;
    return true;
  }
  return false;
}

// Whether every word of the frame came good, one after another, in the run
// (over one acquisition or more).
bool AllWordsArrived(const RxRun& run, const ComposedFrame& f) {
  const auto& w = run.words;
  for (size_t i = 0; i + f.words.size() <= w.size(); ++i) {
    size_t k = 0;
    while (k < f.words.size() && w[i + k].second && w[i + k].first == f.words[k]) ++k;
    if (k == f.words.size()) return true;
  }
  return false;
}

// Whether some frame on the air had this TIS or TWAS address.
bool SentCaller(const std::vector<const ComposedFrame*>& frames, const std::string& caller) {
  for (const ComposedFrame* f : frames)
    if (f->from == caller) return true;
  return false;
}

const char* const kPreambleNames[8] = {"DATA", "THRU", "TO  ", "TWAS", "FROM", "TIS ", "CMD ", "REP "};

// One line per received word: the parser's view of it and the events it led to.
struct TraceLine {
  RxWordRecord record;
  bool taken;
  std::string events;
};

void PrintTrace(const std::vector<const ComposedFrame*>& frames, const std::vector<TraceLine>& trace) {
  for (const ComposedFrame* f : frames) {
    std::printf("    sent: %s <- %s:", f->to.empty() ? "(sounding)" : f->to.c_str(), f->from.c_str());
    for (uint32_t w : f->words)
      std::printf(" %s %c%c%c", kPreambleNames[(w >> 21) & 7], static_cast<char>((w >> 14) & 0x7F), static_cast<char>((w >> 7) & 0x7F),
                  static_cast<char>(w & 0x7F));
    std::printf("\n");
  }
  for (const TraceLine& t : trace) {
    const uint32_t w = t.record.word & 0xFFFFFF;
    char c[4] = {static_cast<char>((w >> 14) & 0x7F), static_cast<char>((w >> 7) & 0x7F), static_cast<char>(w & 0x7F), 0};
    for (char& ch : c)
      if (ch != 0 && (ch < 0x20 || ch > 0x7E)) ch = '.';
    // A frame's first word: o when off the timing of the frame before, l when
    // it began in that frame's last slot, u with the unsure word before it.
    char start[32] = "";
    if (t.record.mark == kRxMarkFrameStart)
      std::snprintf(start, sizeof start, "%s%s%s", t.record.off_last_timing ? "o" : "", t.record.began_in_last_slot ? "l" : "",
                    t.record.unsure_word_before != 0 ? "u" : "");
    std::printf("    %s %s %-3s %s d%2d g%d q%5.1f L%5.2f %s%s\n", t.record.mark == kRxMarkFrameStart ? ">" : t.record.mark == kRxMarkSyncLost ? "x" : " ",
                kPreambleNames[(w >> 21) & 7], c, t.record.bad ? "bad " : (t.taken ? "take" : "skip"), t.record.disagreements,
                t.record.golay_errors, t.record.quality, t.record.level, t.events.c_str(), start);
  }
}

const std::vector<std::string> kStations = {"ABC",   "DEF",    "ABCDEFG",        "HIJKLMNO", "USMANQ7",
                                            "SHAEENQ2", "KWX57", "CRONPR", "31303BURGDORFDL"};

// The receiver: one that knows every station on the air (their addresses in
// its book), or one that has never heard any (its own address only, an empty
// book), as every station is for each caller once.
enum class Receiver { kKnown, kFirstContact };
const char* const kReceiverNames[] = {"known stations", "first contact"};

void SetUpReceiver(Receiver receiver = Receiver::kKnown) {
  SetUpStationRx(receiver == Receiver::kKnown ? kStations : std::vector<std::string>{});
  SetStationOwnAddress("XYZ");
}

// The calls of kCalls, then the soundings.
std::vector<ComposedFrame> ComposePool() {
  SetUpReceiver();
  std::vector<ComposedFrame> pool;
  for (const Pair& p : kCalls) pool.push_back(ComposeFrame(ComposeScanningCall, p.to, p.from));
  // Soundings as a station scanning at 1 s a channel sends them: the long
  // address once, the short ones twice (at 0.5 s the long one would not fit).
  SetScanRate(0);
  for (const char* s : kSounders) {
    SetStationOwnAddress(s);  // a sounding carries the channel's own address
    ComposedFrame f = ComposeFrame(ComposeTwsSound, "", s);
    f.to.clear();
    pool.push_back(f);
  }
  SetScanRate(1);
  // A TIS sounding for a scan list of three channels: four repetitions.
  for (int n = 2; n <= 3; ++n) {
    ChannelRecord ch{};
    ch.number = static_cast<uint8_t>(n);
    ch.used = 1;
    ch.permission = 3;
    ch.groups = 1;
    ch.rx_frequency = ch.tx_frequency = 7000000u + 100000u * static_cast<uint32_t>(n);
    StoreChannelRecord(&ch);
  }
  SetStationOwnAddress("KWX57");
  {
    ComposedFrame f = ComposeFrame(ComposeTisSound, "", "KWX57");
    f.to.clear();
    pool.push_back(f);
  }
  SetUpReceiver();
  return pool;
}

// Each stream's audio is made once and heard by each receiver asked for
// (counts[0] known stations, counts[1] first contact), each set up afresh
// for the stream: the callers a stream before added to the book are no
// longer new.
void RunProfile(hfsim::Profile profile, double snr, const std::vector<Receiver>& receivers, int streams,
                Counts (&counts)[2], bool verbose, bool dump) {
  const std::vector<ComposedFrame> pool = ComposePool();
  for (int k = 0; k < streams; ++k) {
    const uint64_t seed = g_seed_shift + 5000 + static_cast<uint64_t>(k);
    std::vector<const ComposedFrame*> frames;
    for (int i = 0; i < 3; ++i) frames.push_back(&pool[(static_cast<size_t>(k) * 3 + static_cast<size_t>(i)) % pool.size()]);
    hfsim::ChannelParams p = hfsim::ProfileParams(profile, kAirSampleRate);
    p.snr_db = snr;
    const StreamAudio audio = MakeStreamAudio(frames, p, seed);
    for (Receiver receiver : receivers) {
      Counts& c = counts[static_cast<int>(receiver)];
      SetUpReceiver(receiver);
      for (const ComposedFrame* f : frames) (f->to.empty() ? c.sounds_sent : c.calls_sent) += 1;
      c.frames += 3;
      RxHooks hooks;
      std::vector<std::string> sound_callers;
      std::vector<TraceLine> trace;
      hooks.word = [&](const RxWordRecord& r) { trace.push_back({r, RxParserTakesWord(r), ""}); };
      hooks.event = [&](EventId e, int target) {
        const bool sounding = target == 0 && (e == EV_RX_THIS_WAS_SOUND || e == EV_RX_THIS_IS_SOUND);
        if (sounding) sound_callers.push_back(GetRxCallerAddress());
        if (sounding || target == 1) {
          // From the end of the last frame of this caller that had begun (a
          // line may come before the end: a sounding's last copies add nothing).
          const std::string caller = GetRxCallerAddress();
          const size_t at = ReceivePosition() + ToneDetector::kBlockSamples;
          for (size_t i = frames.size(); i-- > 0;) {
            if (frames[i]->from != caller || audio.ends[i] - frames[i]->audio.size() > at) continue;
            const double late = std::max(0.0, (static_cast<double>(at) - static_cast<double>(audio.ends[i])) / kAirSampleRate);
            g_latency_max = std::max(g_latency_max, late);
            if (late > 1.0 && verbose)
              std::printf("  seed %llu: line of %s %.2f s after its frame\n", (unsigned long long)seed, caller.c_str(), late);
            ++g_latency_lines;
            break;
          }
        }
        if (!trace.empty()) trace.back().events += (target == 1 ? "M" : "") + std::to_string(static_cast<int>(e)) + " ";
      };
      const int wrong_before = c.call_wrong + c.sound_wrong;
      const int lines_before = c.call_lines + c.sound_lines;
      const RxRun run = ReceiveAudio(audio.pcm, audio.sent, &hooks);
      const int texts = CountTextLines(run.console);
      c.texts += texts;
      if (verbose && texts > 0) {
        for (size_t at = run.console.find("[AMD]"); at != std::string::npos; at = run.console.find("[AMD]", at + 1)) {
          const size_t begin = run.console.rfind('\n', at);
          const size_t end = run.console.find('\n', at);
          std::printf("  seed %llu: text line %s\n", (unsigned long long)seed,
                      run.console.substr(begin == std::string::npos ? 0 : begin + 1, end - (begin + 1)).c_str());
        }
      }
      for (const RxReport& r : run.reports) {
        if (r.target != 1) continue;  // the call lines go to the monitor
        ++c.call_lines;
        if (g_all_lines)
          std::printf("  seed %llu: line [%s] from [%s]\n", (unsigned long long)seed, r.heard.c_str(), r.caller.c_str());
        bool caller_sent = false;
        for (const ComposedFrame* f : frames) caller_sent = caller_sent || (!f->to.empty() && f->from == r.caller);
        if (!SentCaller(frames, r.caller)) ++c.false_callers;
        if (r.heard.empty() && caller_sent) {
          ++c.call_no_called;  // names nothing that was not sent, but not whom it called
        } else if (!KnownFrom(frames, r.caller, r.heard, false)) {
          ++c.call_wrong;
          if (verbose) std::printf("  seed %llu: call line [%s] from [%s]\n", (unsigned long long)seed, r.heard.c_str(),
                                   r.caller.c_str());
        } else {
          ++c.call_right;
        }
      }
      // Soundings reported, per sounding station at most as many as it sent: a
      // sounding heard as two frames may give two lines.
      std::set<std::string> sounders;
      for (const ComposedFrame* f : frames)
        if (f->to.empty()) sounders.insert(f->from);
      for (const std::string& who : sounders) {
        int sent_of = 0, lines_of = 0;
        for (const ComposedFrame* f : frames) sent_of += f->to.empty() && f->from == who ? 1 : 0;
        for (const std::string& s : sound_callers) lines_of += s == who ? 1 : 0;
        c.sounds_reported += lines_of < sent_of ? lines_of : sent_of;
        int decoded_of = 0;
        for (const ComposedFrame* f : frames) decoded_of += f->to.empty() && f->from == who && AllWordsArrived(run, *f);
        c.sounds_decoded += decoded_of;
        c.sounds_decoded_unshown += std::max(0, decoded_of - lines_of);
        if (verbose && decoded_of > lines_of)
          std::printf("  seed %llu: sounding of %s decoded, not shown\n", (unsigned long long)seed, who.c_str());
      }
      for (const std::string& s : sound_callers) {
        ++c.sound_lines;
        if (!SentCaller(frames, s)) ++c.false_callers;
        if (g_all_lines) std::printf("  seed %llu: sounding [%s]\n", (unsigned long long)seed, s.c_str());
        if (!KnownFrom(frames, s, "", true)) {
          ++c.sound_wrong;
          if (verbose) std::printf("  seed %llu: sounding line [%s]\n", (unsigned long long)seed, s.c_str());
        }
      }
      const bool wrong = c.call_wrong + c.sound_wrong > wrong_before;
      const bool missing = c.call_lines + c.sound_lines - lines_before < 3;
      if ((dump && (wrong || missing)) || static_cast<long long>(seed) == g_trace_seed || g_trace_all) {
        std::printf("  seed %llu: %s\n", (unsigned long long)seed, wrong ? "wrong line" : missing ? "missing line" : "traced");
        PrintTrace(frames, trace);
      }
    }
  }
}

// ---- Frames close after another, and frames that end into digital silence ----

struct RowCounts {
  int frames = 0;
  int heard = 0;
  int heard_alone = 0;  // the same frames, each with the other one off the air
  int lines = 0;        // lines naming a caller
  int false_callers = 0;
};

// Lines naming a caller (call lines, calls for this station, soundings).
void CountCallers(const RxRun& run, const std::vector<const ComposedFrame*>& frames, RowCounts& c) {
  for (const RxReport& r : run.reports) {
    const bool line = r.target == 1 || r.event == EV_FRAME_FOR_ME || r.event == EV_RX_THIS_WAS_SOUND ||
                      r.event == EV_RX_THIS_IS_SOUND;
    if (!line) continue;
    ++c.lines;
    if (!SentCaller(frames, r.caller)) {
      ++c.false_callers;
      if (g_verbose) std::printf("  false caller [%s] calling [%s]\n", r.caller.c_str(), r.heard.c_str());
    }
  }
}

// Runs the audio through the chain; with -d, the word trace when a frame is
// missing or a caller false.
RxRun Receive(const std::vector<int16_t>& pcm, const std::vector<const ComposedFrame*>& frames, uint64_t seed,
              const char* what) {
  std::set<uint32_t> sent;
  for (const ComposedFrame* f : frames) sent.insert(f->words.begin(), f->words.end());
  std::vector<TraceLine> trace;
  RxHooks hooks;
  hooks.word = [&](const RxWordRecord& r) { trace.push_back({r, RxParserTakesWord(r), ""}); };
  hooks.event = [&](EventId e, int target) {
    if (!trace.empty()) trace.back().events += (target == 1 ? "M" : "") + std::to_string(static_cast<int>(e)) + " ";
  };
  const RxRun run = ReceiveAudio(pcm, sent, &hooks);
  bool missing = false;
  for (const ComposedFrame* f : frames) missing = missing || !FrameHeard(run, *f);
  RowCounts scratch;
  CountCallers(run, frames, scratch);
  if ((g_dump && (missing || scratch.false_callers > 0)) || static_cast<long long>(seed) == g_trace_seed ||
      g_trace_all) {
    std::printf("  seed %llu %s: %s\n", (unsigned long long)seed, what,
                scratch.false_callers > 0 ? "false caller" : missing ? "missing line" : "traced");
    PrintTrace(frames, trace);
  }
  return run;
}

// The receiver's input: the channel (AWGN at snr_db against the weakest
// frame's power; none: no noise) over what was sent.
std::vector<float> Channel(const std::vector<float>& sent, const std::vector<Transmission>& placed,
                           std::optional<double> snr_db, uint64_t seed) {
  hfsim::ChannelParams p = hfsim::ProfileParams(hfsim::Profile::kAwgn, kAirSampleRate);
  p.snr_db = snr_db;
  double weakest = 0;
  for (const Transmission& x : placed) {
    const double power = x.frame->power * x.gain * x.gain;
    weakest = weakest == 0 ? power : std::min(weakest, power);
  }
  p.signal_power = weakest;
  p.seed = seed;
  return hfsim::ApplyChannel(p, sent);
}

struct ClosePools {
  std::vector<ComposedFrame> calls, responses, soundings, calls_for_me;
};

ClosePools ComposeClosePools(const std::vector<ComposedFrame>& pool) {
  ClosePools c;
  for (const ComposedFrame& f : pool) (f.to.empty() ? c.soundings : c.calls).push_back(f);
  // The called station answers its caller.
  for (const Pair& p : kCalls) c.responses.push_back(ComposeFrame(ComposeResponse, p.from, p.to));
  c.calls_for_me.push_back(ComposeFrame(ComposeScanningCall, "XYZ", "ABC"));
  c.calls_for_me.push_back(ComposeFrame(ComposeScanningCall, "XYZ", "HIJKLMNO"));
  return c;
}

// Two frames from two radios, the second 0 to 1 s after the first has ended:
// even seeds a call and the called station's response, odd seeds a sounding
// and then a call (every third one for this station). The radios' clocks are
// within +-100 ppm of the receiver's, the second one's level within +-10 dB of
// the first's.
void RunClose(const ClosePools& pools, std::optional<double> snr_db, int streams, RowCounts& c) {
  for (int k = 0; k < streams; ++k) {
    const uint64_t seed = g_seed_shift + 9000 + static_cast<uint64_t>(k);
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const size_t i = static_cast<size_t>(k / 2);
    const ComposedFrame* first;
    const ComposedFrame* second;
    if (k % 2 == 0) {
      first = &pools.calls[i % pools.calls.size()];
      second = &pools.responses[i % pools.responses.size()];
    } else {
      first = &pools.soundings[i % pools.soundings.size()];
      second = i % 3 == 2 ? &pools.calls_for_me[(i / 3) % pools.calls_for_me.size()]
                          : &pools.calls[(i + i / 3) % pools.calls.size()];
    }
    std::vector<Transmission> placed;
    placed.push_back({first, (0.2 + 0.4 * unit(rng)) * kAirSampleRate, -100 + 200 * unit(rng), 1.0});
    const double gap = unit(rng) * kAirSampleRate;
    placed.push_back({second, placed[0].End() + gap, -100 + 200 * unit(rng), std::pow(10.0, (-10 + 20 * unit(rng)) / 20)});
    const uint64_t noise_seed = rng();
    const std::vector<const ComposedFrame*> both = {first, second};
    const size_t tail = static_cast<size_t>(1.5 * kAirSampleRate);
    const RxRun run = Receive(LevelToPcm16(Channel(OnTheAir(placed, -1, tail), placed, snr_db, noise_seed)), both,
                              seed, "close frames");
    CountCallers(run, both, c);
    for (int n = 0; n < 2; ++n) {
      ++c.frames;
      c.heard += FrameHeard(run, *both[static_cast<size_t>(n)]) ? 1 : 0;
      const RxRun alone = Receive(LevelToPcm16(Channel(OnTheAir(placed, n, tail), placed, snr_db, noise_seed)),
                                  {both[static_cast<size_t>(n)]}, seed, n == 0 ? "first alone" : "second alone");
      c.heard_alone += FrameHeard(alone, *both[static_cast<size_t>(n)]) ? 1 : 0;
    }
  }
}

// One frame, then digital silence: the noise (if any) begins 0 to 50 ms
// before the frame and ends 0 to 50 ms after it, as a squelch, a recording
// that ends or the channel simulator between bursts leave it.
void RunSilenceEnd(const ClosePools& pools, std::optional<double> snr_db, int streams, RowCounts& c) {
  std::vector<const ComposedFrame*> all;
  for (const auto* list : {&pools.calls, &pools.responses, &pools.soundings, &pools.calls_for_me})
    for (const ComposedFrame& f : *list) all.push_back(&f);
  for (int k = 0; k < streams; ++k) {
    const uint64_t seed = g_seed_shift + 11000 + static_cast<uint64_t>(k);
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const ComposedFrame* f = all[static_cast<size_t>(k) % all.size()];
    const std::vector<Transmission> placed = {{f, (0.2 + 0.4 * unit(rng)) * kAirSampleRate, -100 + 200 * unit(rng), 1.0}};
    const double squelch = 0.05 * kAirSampleRate;
    const auto open = static_cast<size_t>(std::max(0.0, placed[0].start - squelch * unit(rng)));
    const auto close = static_cast<size_t>(placed[0].End() + squelch * unit(rng));
    std::vector<float> heard =
        Channel(OnTheAir(placed, -1, static_cast<size_t>(1.5 * kAirSampleRate)), placed, snr_db, rng());
    for (size_t n = 0; n < heard.size(); ++n)
      if (n < open || n >= close) heard[n] = 0.0f;
    const RxRun run = Receive(LevelToPcm16(heard), {f}, seed, "frame into silence");
    CountCallers(run, {f}, c);
    ++c.frames;
    c.heard += FrameHeard(run, *f) ? 1 : 0;
  }
}

// ---- In-link AMDs ----

struct AmdCounts {
  int sent = 0;
  int shown_whole_right = 0;
  int shown_whole_wrong = 0;
  int shown_incomplete = 0;
};

// The texts of the console's AMD lines ("[time][CHN nn][AMD][sender][text]").
std::vector<std::string> AmdTexts(const std::string& console) {
  std::vector<std::string> out;
  const std::string tag = "[AMD][";
  for (size_t at = console.find(tag); at != std::string::npos; at = console.find(tag, at + 1)) {
    const size_t text = at + tag.size() + 15 + 2;  // the sender field, 15 wide
    const size_t end = console.find('\n', at);
    if (text >= end || end == std::string::npos) continue;
    std::string line = console.substr(text, end - text);
    for (const char* crc : {"[CRC OK]", "[CRC BAD]"})
      if (line.size() >= strlen(crc) && line.compare(line.size() - strlen(crc), strlen(crc), crc) == 0)
        line.resize(line.size() - strlen(crc));
    if (!line.empty() && line.back() == ']') line.pop_back();
    while (!line.empty() && line.back() == ' ') line.pop_back();  // the last word's blank fill
    out.push_back(line);
  }
  return out;
}

// AAA, linked to BBB, sends BBB "MSG nn THE QUICK BROWN FOX" in an in-link
// call; BBB hears three of them in a stream (CCIR Poor). A text shown
// without its incomplete mark must be the one sent.
void RunAmd(double snr, int streams, AmdCounts& c) {
  SetUpStationRx({"AAA"});
  SetStationOwnAddress("AAA");
  std::vector<ComposedFrame> pool;
  std::vector<std::string> texts;
  for (int n = 0; n < 30; ++n) {
    char text[40];
    std::snprintf(text, sizeof text, "MSG %02d THE QUICK BROWN FOX", n);
    texts.push_back(text);
    PushTrafficAmd(text);
    pool.push_back(ComposeFrame(ComposeLinkedCall, "BBB", "AAA"));
  }
  SetUpStationRx({"AAA"});
  SetStationOwnAddress("BBB");
  for (int k = 0; k < streams; ++k) {
    const uint64_t seed = g_seed_shift + 13000 + static_cast<uint64_t>(k);
    std::vector<const ComposedFrame*> frames;
    std::set<std::string> sent;
    for (int i = 0; i < 3; ++i) {
      const size_t n = (static_cast<size_t>(k) * 3 + static_cast<size_t>(i)) % pool.size();
      frames.push_back(&pool[n]);
      sent.insert(texts[n]);
    }
    c.sent += 3;
    hfsim::ChannelParams p = hfsim::ProfileParams(hfsim::Profile::kPoorAle, kAirSampleRate);
    p.snr_db = snr;
    const StreamAudio audio = MakeStreamAudio(frames, p, seed);
    const RxRun run = ReceiveAudio(audio.pcm, audio.sent);
    for (const std::string& shown : AmdTexts(run.console)) {
      if (shown.find(" (incomplete)") != std::string::npos) {
        ++c.shown_incomplete;
      } else if (sent.count(shown) != 0) {
        ++c.shown_whole_right;
      } else {
        ++c.shown_whole_wrong;
        if (g_verbose) std::printf("  seed %llu: AMD shown whole [%s]\n", (unsigned long long)seed, shown.c_str());
      }
    }
  }
}

// ---- A third station hearing a link ----

struct ListenerCounts {
  int frames = 0;
  int lines = 0;          // call lines of the frames' callers
  int called_heard = 0;   // frames whose called address's words all came good
  int called_missing = 0; // of those, lines with an empty called list
  int called_wrong = 0;   // lines naming a caller or a called list that was not sent
  int lost = 0;           // frames whose words all came good without a line
  int all_good = 0;       // frames whose words all came good
};

// The words of a called address as the call part sends it: TO, then DATA
// and REP alternating, '@' filling its last word.
std::vector<uint32_t> CalledWords(const std::string& to) {
  std::string a = to;
  while (a.size() % 3 != 0) a += '@';
  std::vector<uint32_t> out;
  for (size_t k = 0; k * 3 < a.size(); ++k) {
    const uint32_t p = k == 0 ? 2u : (k % 2 == 1 ? 0u : 7u);
    out.push_back(p << 21 | static_cast<uint32_t>(a[3 * k]) << 14 | static_cast<uint32_t>(a[3 * k + 1]) << 7 |
                  static_cast<uint32_t>(a[3 * k + 2]));
  }
  return out;
}

// The listening station's link state machine, scanning its one channel, on
// the audio's clock: after each block the scan dwell count, then the 10 ms
// ticks the block took, each followed by the worker's event queue.
constexpr size_t kTickSamples = 80;
size_t g_next_tick = 0;

void RunWorkerQueue() {
  while (auto* r = static_cast<EventRecord*>(QueuePop(EventQueue()))) DispatchEvent(r);
}

void StopMachine() {
  linksm::ResetLinkControllerForTest();
  TimerService::ClearAll();
  DrainEventQueue();
  FlushTxSymbolQueue();
}

void StartScanning() {
  StopMachine();
  StartLinkController();
  RunWorkerQueue();
  PostLinkEvent(EV_START_SCAN);
  RunWorkerQueue();
  g_next_tick = kTickSamples;
}

void RunMachineClock(size_t fed) {
  TimerService::ScanBlockTick();
  RunWorkerQueue();
  for (; g_next_tick <= fed; g_next_tick += kTickSamples) {
    TimerService::OnTick();
    RunWorkerQueue();
  }
}

void NoLinkHook(int) {}

// XYZ, on the channel, hears BBB call AAA, the response and the
// acknowledgement, BBB's in-link AMD and AAA's, and BBB's clear (and the
// same exchange between two longer addresses), scanning its one channel
// with its link state machine running and listen calls off (a station's
// settings as they come), so that it gives up each of the pair's frames
// half-way; each frame's line must name its caller and, where every word of
// the called address came good within the frame, that address.
void RunListener(hfsim::Profile profile, double snr, int streams, ListenerCounts& c) {
  const Pair pairs[] = {{"AAA", "BBB"}, {"HIJKLMNO", "KWX57"}};
  std::vector<std::vector<ComposedFrame>> exchanges;
  for (const Pair& p : pairs) {
    SetUpStationRx({p.to, p.from});
    std::vector<ComposedFrame> x;
    SetStationOwnAddress(p.from);
    x.push_back(ComposeFrame(ComposeScanningCall, p.to, p.from));
    SetStationOwnAddress(p.to);
    x.push_back(ComposeFrame(ComposeResponse, p.from, p.to));
    SetStationOwnAddress(p.from);
    x.push_back(ComposeFrame(ComposeAcknowledgement, p.to, p.from));
    PushTrafficAmd("MSG THE QUICK BROWN FOX");
    x.push_back(ComposeFrame(ComposeLinkedCall, p.to, p.from));
    SetStationOwnAddress(p.to);
    PushTrafficAmd("RPT THE LAZY DOG");
    x.push_back(ComposeFrame(ComposeLinkedCall, p.from, p.to));
    SetStationOwnAddress(p.from);
    x.push_back(ComposeFrame(ComposeLinkTermination, p.to, p.from));
    exchanges.push_back(x);
  }
  SetUpStationRx({"AAA", "BBB", "HIJKLMNO", "KWX57"});
  SetStationOwnAddress("XYZ");
  for (int k = 0; k < streams; ++k) {
    const uint64_t seed = g_seed_shift + 15000 + static_cast<uint64_t>(k);
    const std::vector<ComposedFrame>& x = exchanges[static_cast<size_t>(k) % exchanges.size()];
    std::vector<const ComposedFrame*> frames;
    for (const ComposedFrame& f : x) frames.push_back(&f);
    hfsim::ChannelParams p = hfsim::ProfileParams(profile, kAirSampleRate);
    p.snr_db = snr;
    const StreamAudio audio = MakeStreamAudio(frames, p, seed);
    std::vector<std::pair<size_t, RxWordRecord>> words;
    std::vector<TraceLine> trace;
    RxHooks hooks;
    hooks.word = [&](const RxWordRecord& r) {
      words.push_back({ReceivePosition(), r});
      trace.push_back({r, RxParserTakesWord(r), ""});
    };
    std::vector<size_t> line_at;  // where each call line came
    hooks.event = [&](EventId e, int target) {
      if (target == 1) line_at.push_back(ReceivePosition());
      if (!trace.empty()) trace.back().events += (target == 1 ? "M" : "") + std::to_string(static_cast<int>(e)) + " ";
    };
    hooks.block = RunMachineClock;
    StartScanning();
    const RxRun run = ReceiveAudio(audio.pcm, audio.sent, &hooks);
    StopMachine();
    bool bad_stream = false;
    // Each call line goes to the last frame of its caller that had ended
    // (a line comes after its frame's last word, maybe after the next
    // frame has begun).
    std::vector<std::vector<const RxReport*>> of(frames.size());
    size_t n_line = 0;
    for (const RxReport& r : run.reports) {
      if (r.target != 1) continue;
      ++c.lines;
      const size_t at = n_line < line_at.size() ? line_at[n_line] : 0;
      ++n_line;
      for (size_t i = frames.size(); i-- > 0;) {
        if (frames[i]->from != r.caller || audio.ends[i] > at + static_cast<size_t>(0.1 * kAirSampleRate)) continue;
        of[i].push_back(&r);
        break;
      }
      if (g_all_lines) std::printf("  seed %llu: line [%s] from [%s]\n", (unsigned long long)seed, r.heard.c_str(), r.caller.c_str());
      bool sent = SentCaller(frames, r.caller);
      if (!r.heard.empty()) {
        sent = false;
        for (const ComposedFrame* f : frames) sent = sent || (f->from == r.caller && r.heard == f->to + " ");
      }
      if (!sent) {
        ++c.called_wrong;
        bad_stream = true;
        if (g_verbose) std::printf("  seed %llu: listener line [%s] from [%s]\n", (unsigned long long)seed,
                                   r.heard.c_str(), r.caller.c_str());
      }
    }
    for (size_t i = 0; i < frames.size(); ++i) {
      ++c.frames;
      const ComposedFrame& f = *frames[i];
      const size_t end = audio.ends[i] + static_cast<size_t>(0.8 * kAirSampleRate);
      const size_t start = audio.ends[i] - f.audio.size();
      std::set<uint32_t> good;
      for (const auto& [at, r] : words)
        if (at >= start && at <= end && !r.bad) good.insert(r.word & 0xFFFFFF);
      bool called_good = true;
      for (uint32_t w : CalledWords(f.to)) called_good = called_good && good.count(w) != 0;
      bool all_good = true;
      for (uint32_t w : f.words) all_good = all_good && good.count(w) != 0;
      c.all_good += all_good ? 1 : 0;
      if (all_good && of[i].empty()) {
        ++c.lost;
        bad_stream = true;
        if (g_verbose) std::printf("  seed %llu: frame %zu (%s <- %s) heard whole without a line\n",
                                   (unsigned long long)seed, i, f.to.c_str(), f.from.c_str());
      }
      if (!called_good) continue;
      ++c.called_heard;
      if (!of[i].empty() && of[i][0]->heard.empty()) {
        ++c.called_missing;
        bad_stream = true;
        if (g_verbose) std::printf("  seed %llu: frame %zu (%s <- %s) called address heard, line without it\n",
                                   (unsigned long long)seed, i, f.to.c_str(), f.from.c_str());
      }
    }
    if ((g_dump && bad_stream) || static_cast<long long>(seed) == g_trace_seed || g_trace_all) {
      std::printf("  seed %llu: listener\n", (unsigned long long)seed);
      PrintTrace(frames, trace);
    }
  }
}

// Runs each job in a process of its own, several at once (the receive chain
// keeps its state in one process's globals), and returns each job's result
// in order with the longest frame-to-line time it saw. A job's own prints
// (-v, -d) come out as it ends.
template <class T>
struct Forked {
  T value{};
  double latency_max = 0;
  int latency_lines = 0;
};
template <class T>
std::vector<T> RunForked(const std::vector<std::function<T()>>& jobs) {
  static_assert(std::is_trivially_copyable_v<T>);
  const size_t workers = std::max(1u, std::min(8u, std::thread::hardware_concurrency() / 2));
  std::vector<Forked<T>> out(jobs.size());
  std::vector<int> fds(jobs.size(), -1);
  std::vector<pid_t> pids(jobs.size(), -1);
  auto collect = [&](size_t i) {
    char* at = reinterpret_cast<char*>(&out[i]);
    size_t left = sizeof(Forked<T>);
    while (left > 0) {
      const ssize_t n = read(fds[i], at, left);
      if (n <= 0) {
        std::fprintf(stderr, "rx_report_lines: a job's process ended without its result\n");
        std::exit(1);
      }
      at += n;
      left -= static_cast<size_t>(n);
    }
    close(fds[i]);
    int status = 0;
    waitpid(pids[i], &status, 0);
  };
  size_t next_to_collect = 0;
  for (size_t i = 0; i < jobs.size(); ++i) {
    if (i >= next_to_collect + workers) collect(next_to_collect++);
    int fd[2];
    if (pipe(fd) != 0) {
      std::perror("pipe");
      std::exit(1);
    }
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid < 0) {
      std::perror("fork");
      std::exit(1);
    }
    if (pid == 0) {
      close(fd[0]);
      g_latency_max = 0;
      g_latency_lines = 0;
      Forked<T> r;
      r.value = jobs[i]();
      r.latency_max = g_latency_max;
      r.latency_lines = g_latency_lines;
      std::fflush(stdout);
      const char* at = reinterpret_cast<const char*>(&r);
      size_t left = sizeof r;
      while (left > 0) {
        const ssize_t n = write(fd[1], at, left);
        if (n <= 0) _exit(1);
        at += n;
        left -= static_cast<size_t>(n);
      }
      _exit(0);
    }
    close(fd[1]);
    fds[i] = fd[0];
    pids[i] = pid;
  }
  while (next_to_collect < jobs.size()) collect(next_to_collect++);
  std::vector<T> values;
  for (const Forked<T>& r : out) {
    g_latency_max = std::max(g_latency_max, r.latency_max);
    g_latency_lines += r.latency_lines;
    values.push_back(r.value);
  }
  return values;
}

// Upper end of the 95 % interval of k events in n trials (Clopper-Pearson;
// 3/n for none), as a percentage.
double Upper95(int k, int n) {
  if (n <= 0) return 100.0;
  if (k == 0) return 300.0 / n;
  // Wilson score bound, close to the exact one at these counts.
  const double z = 1.96, ph = static_cast<double>(k) / n;
  const double centre = ph + z * z / (2 * n);
  const double half = z * std::sqrt(ph * (1 - ph) / n + z * z / (4.0 * n * n));
  return 100.0 * (centre + half) / (1 + z * z / n);
}

}  // namespace

int main(int argc, char** argv) {
  // -v: the wrong lines; -d: also each stream's word trace where a line is
  // wrong or missing; -l: every line; -t SEED: one stream's trace; -a: every
  // stream's trace; -n N: N streams a row (to look for more cases of a kind,
  // or fewer while trying a change; the headline figures are for 240); -r
  // KIND: only the rows of one kind (fading, close, silence, amd, listener); -s N: the
  // seeds N further on (seeds 5000+, 9000+, 11000+, 13000+, 15000+ by default).
  int streams = 240;
  const char* only = nullptr;
  int only_row = -1;                // -o ROW: that fading row alone (0 to 6, in the order printed)
  bool only_first_contact = false;  // -f: the receiver of first contact alone
  int only_set = -1;                // -1: seed set 1 alone
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-d") == 0) g_dump = g_verbose = true;
    if (std::strcmp(argv[i], "-v") == 0) g_verbose = true;
    if (std::strcmp(argv[i], "-l") == 0) g_all_lines = true;
    if (std::strcmp(argv[i], "-a") == 0) g_trace_all = true;
    if (std::strcmp(argv[i], "-t") == 0 && i + 1 < argc) g_trace_seed = std::atoll(argv[++i]);
    if (std::strcmp(argv[i], "-n") == 0 && i + 1 < argc) streams = std::atoi(argv[++i]);
    if (std::strcmp(argv[i], "-r") == 0 && i + 1 < argc) only = argv[++i];
    if (std::strcmp(argv[i], "-s") == 0 && i + 1 < argc) g_seed_shift = std::strtoull(argv[++i], nullptr, 10);
    if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc) only_row = std::atoi(argv[++i]);
    if (std::strcmp(argv[i], "-f") == 0) only_first_contact = true;
    if (std::strcmp(argv[i], "-1") == 0) only_set = 0;
  }
  const auto runs = [only](const char* kind) { return only == nullptr || std::strcmp(only, kind) == 0; };
  struct Row {
    const char* name;
    hfsim::Profile profile;
    double snr;
    Counts c[2];  // per receiver (known stations, first contact), seed set 1
  };
  // Seed set 1 (the default seeds) runs every row; sets 2 and 3 (the seeds
  // 100000 and 200000 further on) and set 4, far from them and never tuned
  // on, the rows that count false lines. Every row runs twice: for a
  // receiver that knows the stations and for one that never heard any.
  Row rows[] = {{"poor", hfsim::Profile::kPoorAle, 0, {}},
                {"poor", hfsim::Profile::kPoorAle, 5, {}},
                {"awgn", hfsim::Profile::kAwgn, -3, {}},
                {"poor", hfsim::Profile::kPoorAle, 3, {}},
                {"poor", hfsim::Profile::kPoorAle, 6, {}},
                {"awgn", hfsim::Profile::kAwgn, -6, {}},
                {"awgn", hfsim::Profile::kAwgn, -8, {}}};
  constexpr size_t kPoor0Row = 0, kAwgnM8Row = 6;
  constexpr int kSeedSets = 4;
  constexpr uint64_t kSetShift[kSeedSets] = {0, 100000, 200000, 43000000};
  constexpr int kListenerSeedSets = 3;
  constexpr Receiver kReceivers[] = {Receiver::kKnown, Receiver::kFirstContact};
  // Per receiver and seed set, over CCIR Poor 0, 3, 6 dB and AWGN -6, -8 dB.
  struct SetCounts {
    // The wrong callers, called lists and texts, of the lines shown; the
    // lines naming a caller that was not on the air.
    int false_lines = 0, false_callers = 0, lines = 0;
    // Beside them, the lines right in every name, and the call lines of the
    // right caller that name no called address (a mend must not buy fewer
    // false lines with fewer right ones).
    int right_lines = 0, no_called = 0;
    // Soundings whose every word came good, and those of them no line shows.
    int unshown = 0, decoded = 0;
    // Call lines right in every name at CCIR Poor 0 dB and AWGN -8 dB, of
    // the calls sent there.
    int right_calls_poor0 = 0, calls_poor0 = 0, right_calls_awgn8 = 0, calls_awgn8 = 0;
  };
  SetCounts sets[2][kSeedSets] = {};
  int false_callers = 0;
  int caller_lines = 0;
  const uint64_t base_shift = g_seed_shift;
  auto print_row = [streams](const Row& r, const Counts& c, int set, Receiver receiver) {
    const int lines = c.call_lines + c.sound_lines;
    const int wrong = c.call_wrong + c.sound_wrong + c.texts;
    std::printf("%s %+.0f dB, seed set %d, %s: %d frames (%d calls, %d soundings) over %d seeds; call lines %d, "
                "right %d, wrong %d, no called address %d; sounding lines %d, wrong %d, soundings reported %d; "
                "texts %d (none sent); false lines %d of %d (95 %% upper bound %.2f %%), false callers %d "
                "(%.2f %%), right lines %d\n",
                r.name, r.snr, set + 1, kReceiverNames[static_cast<int>(receiver)], c.frames, c.calls_sent,
                c.sounds_sent, streams, c.call_lines, c.call_right, c.call_wrong, c.call_no_called, c.sound_lines,
                c.sound_wrong, c.sounds_reported, c.texts, wrong, lines, Upper95(wrong, lines), c.false_callers,
                Upper95(c.false_callers, lines), c.call_right + c.sound_lines - c.sound_wrong);
  };
  if (runs("fading")) {
    std::vector<Receiver> receivers;
    for (Receiver receiver : kReceivers)
      if (!only_first_contact || receiver == Receiver::kFirstContact) receivers.push_back(receiver);
    struct Job {
      int set;
      size_t row;
    };
    struct Result {
      Counts counts[2];
    };
    std::vector<Job> jobs;
    std::vector<std::function<Result()>> work;
    for (int set = 0; set < kSeedSets; ++set) {
      for (size_t i = 0; i < std::size(rows); ++i) {
        const bool counts_false = i == 0 || i >= 3;
        if ((set > 0 && !counts_false) || (only_row >= 0 && static_cast<size_t>(only_row) != i) ||
            (only_set >= 0 && set != only_set))
          continue;
        jobs.push_back({set, i});
        work.push_back([&, set, i] {
          g_seed_shift = base_shift + kSetShift[set];
          Result r;
          RunProfile(rows[i].profile, rows[i].snr, receivers, streams, r.counts, g_verbose, g_dump);
          return r;
        });
      }
    }
    const std::vector<Result> results = RunForked(work);
    for (size_t j = 0; j < jobs.size(); ++j) {
      const int set = jobs[j].set;
      const size_t i = jobs[j].row;
      const bool counts_false = i == 0 || i >= 3;
      const Counts (&counts)[2] = results[j].counts;
      for (Receiver receiver : receivers) {
        const int ri = static_cast<int>(receiver);
        const Counts& c = counts[ri];
        print_row(rows[i], c, set, receiver);
        if (set == 0) rows[i].c[ri] = c;
        if (counts_false) {
          SetCounts& t = sets[ri][set];
          t.false_lines += c.call_wrong + c.sound_wrong + c.texts;
          t.false_callers += c.false_callers;
          t.lines += c.call_lines + c.sound_lines;
          t.right_lines += c.call_right + c.sound_lines - c.sound_wrong;
          t.no_called += c.call_no_called;
          t.unshown += c.sounds_decoded_unshown;
          t.decoded += c.sounds_decoded;
          if (i == kPoor0Row) t.right_calls_poor0 += c.call_right, t.calls_poor0 += c.calls_sent;
          if (i == kAwgnM8Row) t.right_calls_awgn8 += c.call_right, t.calls_awgn8 += c.calls_sent;
        }
        if (receiver == Receiver::kKnown) {
          false_callers += set == 0 ? c.false_callers : 0;
          caller_lines += set == 0 ? c.call_lines + c.sound_lines : 0;
        }
      }
    }
  }
  // The third station's rows: six frames a stream, so a third of the streams.
  int listener_k = 0, listener_n = 0, listener_lost = 0, listener_whole = 0, listener_wrong = 0;
  if (runs("listener")) {
    CreateEventQueue();
    SetLinkHookRunner(NoLinkHook);
    const double snrs[] = {6, 9, 12};
    const int listener_streams = std::max(1, streams / 3);
    int& k = listener_k;
    int& n = listener_n;
    int& lost = listener_lost;
    int& good = listener_whole;
    int& wrong = listener_wrong;
    std::vector<std::function<ListenerCounts()>> work;
    for (int set = 0; set < kListenerSeedSets; ++set)
      for (double snr : snrs)
        work.push_back([&, set, snr] {
          g_seed_shift = base_shift + kSetShift[set];
          ListenerCounts lc;
          RunListener(hfsim::Profile::kPoorAle, snr, listener_streams, lc);
          return lc;
        });
    const std::vector<ListenerCounts> results = RunForked(work);
    size_t job = 0;
    for (int set = 0; set < kListenerSeedSets; ++set) {
      int ks = 0, ns = 0;
      for (double snr : snrs) {
        const ListenerCounts& lc = results[job++];
        std::printf("listener, poor %+.0f dB, seed set %d: %d frames over %d seeds; call lines %d; called address "
                    "heard %d, line without it %d; wrong lines %d; frames heard whole %d, without a line %d\n",
                    snr, set + 1, lc.frames, listener_streams, lc.lines, lc.called_heard, lc.called_missing,
                    lc.called_wrong, lc.all_good, lc.lost);
        ks += lc.called_missing;
        ns += lc.called_heard;
        lost += lc.lost;
        good += lc.all_good;
        wrong += lc.called_wrong;
      }
      std::printf("listener_called_missing_set%d: %d of %d (95 %% upper bound %.2f %%)\n", set + 1, ks, ns,
                  Upper95(ks, ns));
      k += ks;
      n += ns;
    }
    g_seed_shift = base_shift;
  }
  AmdCounts amd[2];
  const double amd_snr[2] = {3, 6};
  if (runs("amd")) {
    std::vector<std::function<AmdCounts()>> work;
    for (int i = 0; i < 2; ++i)
      work.push_back([&, i] {
        AmdCounts c;
        RunAmd(amd_snr[i], streams, c);
        return c;
      });
    const std::vector<AmdCounts> results = RunForked(work);
    for (int i = 0; i < 2; ++i) {
      amd[i] = results[static_cast<size_t>(i)];
      std::printf("in-link AMD, poor %+.0f dB: %d sent over %d seeds; shown whole and right %d, shown whole but "
                  "wrong %d, shown incomplete %d\n",
                  amd_snr[i], amd[i].sent, streams, amd[i].shown_whole_right,
                  amd[i].shown_whole_wrong, amd[i].shown_incomplete);
    }
  }

  // Close frames and frames into silence, at +10 dB, 0 dB and without noise.
  struct NewRow {
    const char* name;
    std::optional<double> snr;
    RowCounts close, silence;
  };
  NewRow new_rows[] = {{"+10 dB", 10.0, {}, {}}, {"0 dB", 0.0, {}, {}}, {"no noise", std::nullopt, {}, {}}};
  if (runs("close") || runs("silence")) {
    const ClosePools pools = ComposeClosePools(ComposePool());
    std::vector<std::function<RowCounts()>> work;
    for (const NewRow& r : new_rows) {
      const std::optional<double> snr = r.snr;
      work.push_back([&, snr] {
        RowCounts c;
        if (runs("close")) RunClose(pools, snr, streams, c);
        return c;
      });
      work.push_back([&, snr] {
        RowCounts c;
        if (runs("silence")) RunSilenceEnd(pools, snr, streams, c);
        return c;
      });
    }
    const std::vector<RowCounts> results = RunForked(work);
    size_t job = 0;
    for (NewRow& r : new_rows) {
      r.close = results[job++];
      r.silence = results[job++];
      if (runs("close")) {
        std::printf("close frames, awgn %s: %d frames over %d seeds (a call, then the response; a sounding, then "
                    "a call; 0 to 1 s apart); heard %d, heard alone %d; lines %d, false callers %d\n",
                    r.name, r.close.frames, streams, r.close.heard, r.close.heard_alone, r.close.lines,
                    r.close.false_callers);
      }
      if (runs("silence")) {
        std::printf("frames into digital silence, awgn %s: %d frames over %d seeds; heard %d; lines %d, "
                    "false callers %d\n",
                    r.name, r.silence.frames, streams, r.silence.heard, r.silence.lines, r.silence.false_callers);
      }
      for (const RowCounts* c : {&r.close, &r.silence}) {
        false_callers += c->false_callers;
        caller_lines += c->lines;
      }
    }
  }

  if (runs("fading")) {
    for (Receiver receiver : kReceivers) {
      const int ri = static_cast<int>(receiver);
      const char* tag = receiver == Receiver::kKnown ? "" : "_first_contact";
      int wrong = 0;
      int lines = 0;
      for (const Row& r : rows) {
        wrong += r.c[ri].call_wrong + r.c[ri].sound_wrong;
        lines += r.c[ri].call_lines + r.c[ri].sound_lines;
      }
      const Counts& p0 = rows[kPoor0Row].c[ri];
      std::printf("poor_0db_call_lines_shown%s: %d lines\n", tag, p0.call_lines);
      std::printf("poor_0db_call_lines_wrong%s: %d lines (of %d shown, %d calls sent)\n", tag, p0.call_wrong,
                  p0.call_lines, p0.calls_sent);
      std::printf("poor_0db_sounding_lines_shown%s: %d lines\n", tag, p0.sound_lines);
      std::printf("poor_0db_soundings_reported%s: %d soundings (of %d sent)\n", tag, p0.sounds_reported,
                  p0.sounds_sent);
      std::printf("awgn_m3db_soundings_reported%s: %d soundings (of %d sent)\n", tag,
                  rows[2].c[ri].sounds_reported, rows[2].c[ri].sounds_sent);
      std::printf("report_lines_wrong%s: %d lines (of %d shown)\n", tag, wrong, lines);
    }
  }
  if (runs("close")) {
    std::printf("close_frames_heard_10db: %d of %d\n", new_rows[0].close.heard, new_rows[0].close.frames);
    std::printf("close_frames_heard_0db: %d of %d (the same frames heard alone: %d of %d)\n", new_rows[1].close.heard,
                new_rows[1].close.frames, new_rows[1].close.heard_alone, new_rows[1].close.frames);
    std::printf("close_frames_heard_clean: %d of %d\n", new_rows[2].close.heard, new_rows[2].close.frames);
  }
  if (runs("silence")) {
    int heard = 0;
    int frames = 0;
    for (const NewRow& r : new_rows) {
      heard += r.silence.heard;
      frames += r.silence.frames;
    }
    std::printf("silence_end_frames_heard: %d of %d\n", heard, frames);
  }
  std::printf("false_callers: %d of %d\n", false_callers, caller_lines);
  if (runs("fading")) {
    for (Receiver receiver : kReceivers) {
      const int ri = static_cast<int>(receiver);
      const char* tag = receiver == Receiver::kKnown ? "known" : "first_contact";
      SetCounts all;
      for (int set = 0; set < kSeedSets; ++set) {
        const SetCounts& t = sets[ri][set];
        std::printf("false_lines_%s_set%d: %d of %d (95 %% upper bound %.2f %%); false callers %d (95 %% upper "
                    "bound %.2f %%); right lines %d, no called address %d\n",
                    tag, set + 1, t.false_lines, t.lines, Upper95(t.false_lines, t.lines), t.false_callers,
                    Upper95(t.false_callers, t.lines), t.right_lines, t.no_called);
        all.false_lines += t.false_lines;
        all.false_callers += t.false_callers;
        all.lines += t.lines;
        all.right_lines += t.right_lines;
        all.unshown += t.unshown;
        all.decoded += t.decoded;
        all.right_calls_poor0 += t.right_calls_poor0;
        all.calls_poor0 += t.calls_poor0;
        all.right_calls_awgn8 += t.right_calls_awgn8;
        all.calls_awgn8 += t.calls_awgn8;
      }
      std::printf("false_lines_%s: %d of %d (95 %% upper bound %.2f %%); right lines %d\n", tag, all.false_lines,
                  all.lines, Upper95(all.false_lines, all.lines), all.right_lines);
      std::printf("false_callers_%s: %d of %d (95 %% upper bound %.2f %%)\n", tag, all.false_callers, all.lines,
                  Upper95(all.false_callers, all.lines));
      for (int poor = 1; poor >= 0; --poor) {
        std::printf("right_calls_%s_%s: %d of %d calls (sets 1-4:", tag, poor ? "poor_0db" : "awgn_m8db",
                    poor ? all.right_calls_poor0 : all.right_calls_awgn8, poor ? all.calls_poor0 : all.calls_awgn8);
        for (int set = 0; set < kSeedSets; ++set)
          std::printf(" %d", poor ? sets[ri][set].right_calls_poor0 : sets[ri][set].right_calls_awgn8);
        std::printf(")\n");
      }
      // Beside them, what the receive chain of 62f37bf gives on the same rows
      // at first contact (measured once with these rows and fixed here: that
      // chain cannot be built into this program; it showed 18 to 38 false
      // lines a seed set besides).
      if (receiver == Receiver::kFirstContact && streams == 240 && base_shift == 0) {
        std::printf("right_calls_first_contact_poor_0db_62f37bf: 1248 of 1440 calls\n");
        std::printf("right_calls_first_contact_awgn_m8db_62f37bf: 189 of 1440 calls\n");
      }
      std::printf("soundings_decoded_but_unshown_%s: %d of %d (95 %% upper bound %.2f %%)\n", tag, all.unshown,
                  all.decoded, Upper95(all.unshown, all.decoded));
    }
    std::printf("frame_line_latency_max: %.2f s (over %d lines, noise after each frame)\n", g_latency_max,
                g_latency_lines);
  }
  if (runs("listener")) {
    std::printf("listener_called_missing: %d of %d (95 %% upper bound %.2f %%)\n", listener_k, listener_n,
                Upper95(listener_k, listener_n));
    std::printf("listener_frames_without_line: %d of %d heard whole (95 %% upper bound %.2f %%)\n", listener_lost,
                listener_whole, Upper95(listener_lost, listener_whole));
    std::printf("listener_lines_wrong: %d lines\n", listener_wrong);
  }
  if (runs("amd")) {
    const int k = amd[0].shown_whole_wrong + amd[1].shown_whole_wrong;
    const int n = amd[0].sent + amd[1].sent;
    std::printf("amd_text_shown_whole_but_wrong: %d of %d (95 %% upper bound %.2f %%)\n", k, n, Upper95(k, n));
  }
  return 0;
}
