// Linking probability of an AQC-ALE individual call, on the channels and
// SNRs of ale_link_probability (AWGN, CCIR Good, CCIR Poor through the hfsim
// model, fixed seeds, an independent channel realisation for every frame),
// so the two sets of figures read side by side.
//
// The call, response and acknowledgement are composed once by the station's
// own composers in AQC-ALE mode (scan list of one channel); their audio goes
// through the channel into the station's receive chain (tools/alesig) and the
// AQC receiver. Each frame is received with the link state the receiving
// station would be in (scanning for the call, waiting for the response or
// the acknowledgement) and counts when the AQC receiver raises the event
// that state needs from the right station: EV_AQC_CALL_PROBE for the call,
// EV_AQC_CALL_HANDSHAKE for the response and the acknowledgement. The called
// station hears the call and then the acknowledgement, so they are received
// in that order, the response after them. A handshake links when all three
// count.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <future>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ale/aqc_receiver.h"
#include "core/event_ids.h"
#include "ale/frame_composition.h"
#include "ale/link_sm_internal.h"
#include "ale/link_state_machine.h"
#include "ale/rx_frame_handler.h"
#include "bench/snr_reaching.h"
#include "core/database/config_block.h"
#include "tools/alesig/air_path.h"
#include "tools/alesig/station_rx.h"
#include "tools/channel/hf_channel.h"

namespace {

constexpr int kHandshakes = 200;
constexpr int kFrames = 3;
constexpr int kTailSamples = 12000;
constexpr double kTarget = 95.0;
const char* const kCaller = "ABC";
const char* const kCalled = "XYZ";

using Frame = alesig::ComposedFrame;

struct FrameNeed {
  LinkState state;  // the receiving station's link state
  EventId event;   // what it waits for
};
const FrameNeed kNeeds[kFrames] = {
    {LS_SCANNING, EV_AQC_CALL_PROBE},
    {LS_IND_WAIT_RESPONSE, EV_AQC_CALL_HANDSHAKE},
    {LS_IND_WAIT_ACK, EV_AQC_CALL_HANDSHAKE},
};

const Frame* g_frame = nullptr;
EventId g_want = EV_NULL_EVENT;
bool g_settled = false;
bool g_counted = false;

void Watch(EventId event, int target) {
  if (target != 0 || g_settled || g_frame == nullptr) return;
  if (event < EV_AQC_FRAME_END || event > EV_AQC_TWS_SOUND_PROBE) return;
  g_settled = true;
  g_counted = event == g_want && g_frame->from == GetAqcCallRecord().from;
}

bool ReceiveFrame(const Frame& frame, int k, const std::vector<int16_t>& pcm) {
  alesig::SetStationOwnAddress(frame.to);
  SetFrameOwnAddress(frame.to.c_str());
  {
    LinkStepGuard guard;
    linksm::SetState(kNeeds[k].state);
  }
  SetFrameMode(1);
  g_frame = &frame;
  g_want = kNeeds[k].event;
  g_settled = g_counted = false;
  const alesig::RxHooks hooks{nullptr, Watch};
  alesig::ReceiveAudio(pcm, {}, &hooks);
  g_frame = nullptr;
  {
    LinkStepGuard guard;
    linksm::ResetLinkControllerForTest();
  }
  return g_counted;
}

struct Channel {
  const char* name;
  const char* label;
  hfsim::Profile profile;
};

struct Result {
  double linked = 0;
  double frame[kFrames]{};
};

using PointAudio = std::vector<std::vector<int16_t>>;

PointAudio MakePointAudio(const std::vector<Frame>& frames, const Channel& ch, double snr_db) {
  std::mt19937_64 rng(0x41514331u + static_cast<uint64_t>(ch.profile) * 100000 +
                      static_cast<uint64_t>(std::lround((snr_db + 50) * 10)));
  PointAudio out;
  for (int h = 0; h < kHandshakes; ++h)
    for (const Frame& f : frames)
      out.push_back(alesig::FrameOverTheAir(f.audio, f.power, ch.profile, snr_db, kTailSamples, rng));
  return out;
}

Result ReceivePoint(const std::vector<Frame>& frames, const PointAudio& audio) {
  int linked = 0;
  int counted[kFrames] = {};
  for (int h = 0; h < kHandshakes; ++h) {
    bool all = true;
    ResetAqcReceiver();
    for (int k : {0, 2, 1}) {  // the called station hears the call, then the acknowledgement
      const bool ok = ReceiveFrame(frames[k], k, audio[size_t(h * kFrames + k)]);
      counted[k] += ok ? 1 : 0;
      all = all && ok;
    }
    linked += all ? 1 : 0;
  }
  Result r;
  r.linked = 100.0 * linked / kHandshakes;
  for (int k = 0; k < kFrames; ++k) r.frame[k] = 100.0 * counted[k] / kHandshakes;
  return r;
}

double SnrReaching(const std::map<double, Result>& points, double target) {
  return bench::SnrReaching(points, target, [](const Result& r) { return r.linked; });
}

}  // namespace

int main() {
  alesig::SetUpStationRx({kCaller, kCalled});
  SetAqcEnabled(1);
  SetFrameMode(1);
  SetRxCallType(1);  // the response of an individual call
  {
    LinkStepGuard guard;
    linksm::SetCallClass(1);  // the acknowledgement of an individual call
  }
  const std::vector<Frame> frames = {
      alesig::ComposeFrame(ComposeScanningCall, kCalled, kCaller),
      alesig::ComposeFrame(ComposeResponse, kCaller, kCalled),
      alesig::ComposeFrame(ComposeAcknowledgement, kCalled, kCaller),
  };
  const char* const names[kFrames] = {"call", "response", "acknowledgement"};
  std::printf("AQC-ALE individual-call linking probability vs SNR in 3 kHz: %d handshakes per point\n", kHandshakes);
  for (int k = 0; k < kFrames; ++k)
    std::printf("  %-15s %zu words, %.2f s\n", names[k], frames[size_t(k)].words.size(),
                frames[size_t(k)].audio.size() / alesig::kAirSampleRate);

  const std::vector<Channel> channels = {{"awgn", "AWGN", hfsim::Profile::kAwgn},
                                         {"good", "CCIR Good", hfsim::Profile::kGood},
                                         {"poor", "CCIR Poor", hfsim::Profile::kPoorAle}};
  std::vector<std::set<double>> grid(channels.size());
  for (int snr = -8; snr <= 3; ++snr) grid[0].insert(snr);
  for (size_t c = 1; c < channels.size(); ++c)
    for (int snr = -2; snr <= 20; snr += 2) grid[c].insert(snr);

  std::vector<std::map<double, Result>> results(channels.size());
  struct Job {
    size_t c;
    double snr;
  };
  std::vector<Job> jobs;
  for (size_t c = 0; c < channels.size(); ++c)
    for (double snr : grid[c]) jobs.push_back({c, snr});
  const size_t ahead = std::min<size_t>(std::max(2u, std::thread::hardware_concurrency()) - 1, 12);
  std::deque<std::future<PointAudio>> pending;
  size_t next = 0;
  for (size_t done = 0; done < jobs.size(); ++done) {
    while (next < jobs.size() && pending.size() < ahead) {
      const Job j = jobs[next++];
      pending.push_back(std::async(std::launch::async, [&frames, &channels, j] {
        return MakePointAudio(frames, channels[j.c], j.snr);
      }));
    }
    const PointAudio audio = pending.front().get();
    pending.pop_front();
    results[jobs[done].c][jobs[done].snr] = ReceivePoint(frames, audio);
  }

  std::printf("\n SNR dB | channel    linked%%  call%%  resp%%   ack%%\n");
  for (size_t c = 0; c < channels.size(); ++c)
    for (const auto& [snr, r] : results[c])
      std::printf(" %+6.1f | %-9s  %6.1f  %5.1f  %5.1f  %5.1f\n", snr, channels[c].label, r.linked, r.frame[0],
                  r.frame[1], r.frame[2]);
  std::printf("\n");
  for (size_t c = 0; c < channels.size(); ++c) {
    const double snr = SnrReaching(results[c], kTarget);
    if (std::isnan(snr))
      std::printf("aqc_link_95_%s: nan dB\n", channels[c].name);
    else
      std::printf("aqc_link_95_%s: %.1f dB\n", channels[c].name, snr);
  }
  return 0;
}
