// The receive chain over frames with a dropout (a deep fade, a squelch that
// closed) in or just before them, at +10 dB, each frame composed by the
// station's own transmitter: a sounding after another station's call whose
// end was lost, and a sounding whose first copy lost a word, are shown, with
// no caller that was not on the air.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ale/frame_composition.h"
#include "core/database/config_block.h"
#include "tools/alesig/air_path.h"
#include "tools/alesig/station_rx.h"
#include "tools/channel/hf_channel.h"

namespace {

using namespace alesig;

constexpr double kWordSamples = 0.392 * kAirSampleRate;
const std::vector<std::string> kStations = {"KWX57", "CRONPR", "31303BURGDORFDL"};

// A TWS sounding of the station, as sent while scanning at 1 s a channel.
ComposedFrame Sounding(const std::string& station) {
  SetUpStationRx(kStations);
  SetScanRate(0);
  SetStationOwnAddress(station);
  ComposedFrame f = ComposeFrame(ComposeTwsSound, "", station);
  f.to.clear();
  SetUpStationRx(kStations);
  SetStationOwnAddress("XYZ");
  return f;
}

// The transmissions through AWGN at +10 dB (against the first one's power),
// nothing on the air over [from, to) samples.
RxRun Hear(const std::vector<Transmission>& on_air, double from, double to, uint64_t seed) {
  std::vector<float> sent = OnTheAir(on_air, -1, 12000);
  for (size_t n = static_cast<size_t>(from); n < static_cast<size_t>(to) && n < sent.size(); ++n) sent[n] = 0.0f;
  hfsim::ChannelParams p = hfsim::ProfileParams(hfsim::Profile::kAwgn, kAirSampleRate);
  p.snr_db = 10.0;
  p.signal_power = on_air[0].frame->power;
  p.seed = seed;
  std::set<uint32_t> words;
  for (const Transmission& t : on_air) words.insert(t.frame->words.begin(), t.frame->words.end());
  return ReceiveAudio(LevelToPcm16(hfsim::ApplyChannel(p, sent)), words);
}

void ExpectOnlySentCallers(const RxRun& run, const std::vector<Transmission>& on_air) {
  for (const RxReport& r : run.reports) {
    if (r.caller.empty()) continue;
    bool sent = false;
    for (const Transmission& t : on_air) sent = sent || t.frame->from == r.caller;
    EXPECT_TRUE(sent) << r.caller;
  }
  EXPECT_EQ(run.false_words, 0);
}

// The call's last words are lost, so its frame is still open when the
// sounding, a transmission of its own at its own word timing, is acquired:
// the sounding is not that call's tail, and its long address, heard whole
// once, is shown.
TEST(RxChainDropout, ASoundingAfterACallWhoseEndWasLostIsShown) {
  const ComposedFrame sounding = Sounding("31303BURGDORFDL");
  const ComposedFrame call = ComposeFrame(ComposeScanningCall, "KWX57", "CRONPR");
  uint64_t seed = 1500;
  for (const double gap_s : {0.05, 0.2, 0.33, 0.5}) {
    SCOPED_TRACE(gap_s);
    const Transmission first{&call, 2000.3, 30, 1.0};
    const std::vector<Transmission> on_air = {first, {&sounding, first.End() + gap_s * kAirSampleRate, -40, 1.0}};
    const RxRun run = Hear(on_air, first.End() - 2.5 * kWordSamples, first.End(), ++seed);
    EXPECT_TRUE(FrameHeard(run, sounding));
    ExpectOnlySentCallers(run, on_air);
  }
}

// The second word of the first copy is lost: the copy is not shown (it
// misses that word), and the next copy, which begins with the address's
// first word again right after the lost slot, is taken as it comes instead
// of ending the frame there (then the receiver found the sounding again only
// at that copy's DATA word, and lost it). A copy is as long as the slots
// from one copy's start to the next: the second copy shows itself whole.
TEST(RxChainDropout, ASoundingWhoseFirstCopyLostAWordIsShown) {
  uint64_t seed = 1600;
  for (const char* station : {"KWX57", "CRONPR"}) {
    const ComposedFrame sounding = Sounding(station);
    for (const double start : {2000.3, 2011.0, 2025.6}) {
      SCOPED_TRACE(std::string(station) + " from " + std::to_string(start));
      const std::vector<Transmission> on_air = {{&sounding, start, 50, 1.0}};
      const RxRun run = Hear(on_air, start + kWordSamples, start + 2 * kWordSamples, ++seed);
      EXPECT_TRUE(FrameHeard(run, sounding));
      ExpectOnlySentCallers(run, on_air);
    }
  }
}

// A sounding begins one word slot after a call, its symbols in step with
// the call's: the acquisition goes on decoding it as the call's frame, whose
// ending waits one slot (the noise between them) for a word that would show
// the caller going on. The sounding's first word there begins the next
// frame; it ended the call and was dropped, and the receiver found the
// sounding again only at its DATA word, and lost it.
TEST(RxChainDropout, ASoundingInStepOneSlotAfterACallIsShown) {
  const ComposedFrame sounding = Sounding("31303BURGDORFDL");
  const ComposedFrame call = ComposeFrame(ComposeScanningCall, "KWX57", "CRONPR");
  uint64_t seed = 1700;
  for (const double lag : {0.0, 2.5, 5.0}) {  // samples: within a symbol of the call's word timing
    SCOPED_TRACE(lag);
    const Transmission first{&call, 2000.3, 30, 1.0};
    const std::vector<Transmission> on_air = {first, {&sounding, first.End() + kWordSamples + lag, 30, 1.0}};
    const RxRun run = Hear(on_air, 0, 0, ++seed);
    EXPECT_TRUE(FrameHeard(run, call));
    EXPECT_TRUE(FrameHeard(run, sounding));
    ExpectOnlySentCallers(run, on_air);
  }
}

}  // namespace
