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
// handler (tools/alesig); 240 seeds.
//
// Output: per profile and SNR the frames sent, the call lines and sounding
// lines shown, and the wrong ones; the last lines are the headline figures.
// -v prints each wrong line, -d also the word trace of each stream with a
// wrong or missing line, -l every line shown (to compare two builds), -t SEED
// the word trace of that one stream, -a every stream's trace (with -l, to
// tell the streams a change acted in from those whose words moved), -n N runs
// N streams instead of 240.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/event_ids.h"
#include "ale/frame_composition.h"
#include "ale/rx_frame_handler.h"
#include "ale/rx_frame_parser.h"
#include "ale/word_coding.h"
#include "core/database/ale_database.h"
#include "core/database/config_block.h"
#include "core/display/display.h"
#include "tools/alesig/air_path.h"
#include "tools/alesig/station_rx.h"
#include "tools/channel/hf_channel.h"

namespace {

using namespace alesig;

bool g_all_lines = false;  // -l: every line shown, to compare two builds
long long g_trace_seed = -1;  // -t SEED: that stream's word trace in every row
bool g_trace_all = false;     // -a: every stream's word trace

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
};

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
    std::printf("    %s %s %-3s %s d%2d g%d %s%s\n", t.record.mark == kRxMarkFrameStart ? ">" : t.record.mark == kRxMarkSyncLost ? "x" : " ",
                kPreambleNames[(w >> 21) & 7], c, t.record.bad ? "bad " : (t.taken ? "take" : "skip"), t.record.disagreements,
                t.record.golay_errors, t.events.c_str(), "");
  }
}

void RunProfile(hfsim::Profile profile, double snr, int streams, Counts& c, bool verbose, bool dump) {
  SetUpStationRx({"ABC", "DEF", "ABCDEFG", "HIJKLMNO", "USMANQ7", "SHAEENQ2", "KWX57", "CRONPR", "31303BURGDORFDL"});
  SetStationOwnAddress("XYZ");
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
  SetUpStationRx({"ABC", "DEF", "ABCDEFG", "HIJKLMNO", "USMANQ7", "SHAEENQ2", "KWX57", "CRONPR", "31303BURGDORFDL"});
  SetStationOwnAddress("XYZ");
  const size_t calls = sizeof kCalls / sizeof kCalls[0];
  for (int k = 0; k < streams; ++k) {
    const uint64_t seed = 5000 + static_cast<uint64_t>(k);
    std::vector<const ComposedFrame*> frames;
    for (int i = 0; i < 3; ++i) frames.push_back(&pool[(static_cast<size_t>(k) * 3 + static_cast<size_t>(i)) % pool.size()]);
    for (const ComposedFrame* f : frames) (f->to.empty() ? c.sounds_sent : c.calls_sent) += 1;
    c.frames += 3;
    hfsim::ChannelParams p = hfsim::ProfileParams(profile, kAirSampleRate);
    p.snr_db = snr;
    const StreamAudio audio = MakeStreamAudio(frames, p, seed);
    RxHooks hooks;
    std::vector<std::string> sound_callers;
    std::vector<TraceLine> trace;
    hooks.word = [&](const RxWordRecord& r) { trace.push_back({r, RxParserTakesWord(r), ""}); };
    hooks.event = [&](EventId e, int target) {
      if (target == 0 && (e == EV_RX_THIS_WAS_SOUND || e == EV_RX_THIS_IS_SOUND))
        sound_callers.push_back(GetRxCallerAddress());
      if (!trace.empty()) trace.back().events += (target == 1 ? "M" : "") + std::to_string(static_cast<int>(e)) + " ";
    };
    const int wrong_before = c.call_wrong + c.sound_wrong;
    const int lines_before = c.call_lines + c.sound_lines;
    const RxRun run = ReceiveAudio(audio.pcm, audio.sent, &hooks);
    for (const RxReport& r : run.reports) {
      if (r.target != 1) continue;  // the call lines go to the monitor
      ++c.call_lines;
      if (g_all_lines) std::printf("  seed %llu: line [%s] from [%s]\n", (unsigned long long)seed, r.heard.c_str(), r.caller.c_str());
      bool caller_sent = false;
      for (const ComposedFrame* f : frames) caller_sent = caller_sent || (!f->to.empty() && f->from == r.caller);
      if (r.heard.empty() && caller_sent) {
        ++c.call_no_called;  // names nothing that was not sent, but not whom it called
      } else if (!KnownFrom(frames, r.caller, r.heard, false)) {
        ++c.call_wrong;
        if (verbose) std::printf("  seed %llu: call line [%s] from [%s]\n", (unsigned long long)seed, r.heard.c_str(),
                                 r.caller.c_str());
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
    }
    for (const std::string& s : sound_callers) {
      ++c.sound_lines;
      if (g_all_lines) std::printf("  seed %llu: sounding [%s]\n", (unsigned long long)seed, s.c_str());
      if (!KnownFrom(frames, s, "", true)) {
        ++c.sound_wrong;
        if (verbose) std::printf("  seed %llu: sounding line [%s]\n", (unsigned long long)seed, s.c_str());
      }
    }
    (void)calls;
    const bool wrong = c.call_wrong + c.sound_wrong > wrong_before;
    const bool missing = c.call_lines + c.sound_lines - lines_before < 3;
    if ((dump && (wrong || missing)) || static_cast<long long>(seed) == g_trace_seed || g_trace_all) {
      std::printf("  seed %llu: %s\n", (unsigned long long)seed, wrong ? "wrong line" : missing ? "missing line" : "traced");
      PrintTrace(frames, trace);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  // -v: the wrong lines; -d: also each stream's word trace where a line is
  // wrong or missing; -l: every line; -t SEED: one stream's trace; -a: every
  // stream's trace; -n N: N streams (to look for more cases of a kind; the
  // headline figures are for 240).
  bool dump = false;
  bool verbose = false;
  int streams = 240;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-d") == 0) dump = verbose = true;
    if (std::strcmp(argv[i], "-v") == 0) verbose = true;
    if (std::strcmp(argv[i], "-l") == 0) g_all_lines = true;
    if (std::strcmp(argv[i], "-a") == 0) g_trace_all = true;
    if (std::strcmp(argv[i], "-t") == 0 && i + 1 < argc) g_trace_seed = std::atoll(argv[++i]);
    if (std::strcmp(argv[i], "-n") == 0 && i + 1 < argc) streams = std::atoi(argv[++i]);
  }
  struct Row {
    const char* name;
    hfsim::Profile profile;
    double snr;
    Counts c;
  };
  Row rows[] = {{"poor", hfsim::Profile::kPoorAle, 0, {}},
                {"poor", hfsim::Profile::kPoorAle, 5, {}},
                {"awgn", hfsim::Profile::kAwgn, -3, {}}};
  for (Row& r : rows) {
    RunProfile(r.profile, r.snr, streams, r.c, verbose, dump);
    std::printf("%s %+.0f dB: %d frames (%d calls, %d soundings) over %d seeds; call lines %d, wrong %d, "
                "no called address %d; sounding lines %d, wrong %d, soundings reported %d\n",
                r.name, r.snr, r.c.frames, r.c.calls_sent, r.c.sounds_sent, streams, r.c.call_lines, r.c.call_wrong,
                r.c.call_no_called, r.c.sound_lines, r.c.sound_wrong, r.c.sounds_reported);
  }
  int wrong = 0;
  int lines = 0;
  for (const Row& r : rows) {
    wrong += r.c.call_wrong + r.c.sound_wrong;
    lines += r.c.call_lines + r.c.sound_lines;
  }
  std::printf("poor_0db_call_lines_shown: %d lines\n", rows[0].c.call_lines);
  std::printf("poor_0db_call_lines_wrong: %d lines (of %d shown, %d calls sent)\n", rows[0].c.call_wrong,
              rows[0].c.call_lines, rows[0].c.calls_sent);
  std::printf("poor_0db_sounding_lines_shown: %d lines\n", rows[0].c.sound_lines);
  std::printf("poor_0db_soundings_reported: %d soundings (of %d sent)\n", rows[0].c.sounds_reported,
              rows[0].c.sounds_sent);
  std::printf("awgn_m3db_soundings_reported: %d soundings (of %d sent)\n", rows[2].c.sounds_reported,
              rows[2].c.sounds_sent);
  std::printf("report_lines_wrong: %d lines (of %d shown)\n", wrong, lines);
  return 0;
}
