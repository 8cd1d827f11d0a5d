// The station's receive chain over calls through the HF channel model, with
// fixed seeds: each case is a stream of three calls in which an earlier
// receiver lost a call or named a wrong or stale address; and calls with
// long addresses at low SNR, offset and level step. Each runs on a fresh station.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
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

struct StreamCase {
  const char* name;
  const char* own;    // this station
  const char* to[2];  // calls alternate between these two (caller = from)
  const char* from[2];
  hfsim::Profile profile;
  double snr_db;
  double offset_hz;
  double step_db;  // level step half-way through the stream
  uint64_t seed;
  int reported;  // frames reported with the right addresses, at least
};

// (At CCIR Poor 0 dB the callers ABC and DEF, which no fill ends, are named
// only where the slot after them holds no word that could go on them: a
// fade that took such a word leaves bits like noise's, so noise that lies
// near one costs the call. One call of each of the first three streams goes
// so; the fourth's third call as well.)
const StreamCase kCases[] = {
    // A bad word parsed into the TO address raised a parser error; word
    // sync went, and the call with it.
    {"bad word in the call's address", "XYZ", {"DEF", "ABC"}, {"ABC", "DEF"}, hfsim::Profile::kPoorAle, 0, 0, 0,
     1006, 2},
    // Call lines that named a wrong or stale address.
    {"wrong address in a call line", "XYZ", {"DEF", "ABC"}, {"ABC", "DEF"}, hfsim::Profile::kPoorAle, 0, 0, 0,
     1003, 2},
    {"stale address in a call line", "XYZ", {"DEF", "ABC"}, {"ABC", "DEF"}, hfsim::Profile::kPoorAle, 0, 0, 0,
     1007, 2},
    {"stale address after a lost ending", "XYZ", {"DEF", "ABC"}, {"ABC", "DEF"}, hfsim::Profile::kPoorAle, 0, 0, 0,
     1039, 1},
    // Seven- and eight-character addresses, low SNR, offset and level step.
    {"long addresses, another station's call", "XYZ", {"HIJKLMNO", "HIJKLMNO"}, {"ABCDEFG", "ABCDEFG"},
     hfsim::Profile::kAwgn, 0, 30, 10, 1000, 3},
    {"long addresses, a call for this station", "HIJKLMNO", {"HIJKLMNO", "HIJKLMNO"}, {"ABCDEFG", "ABCDEFG"},
     hfsim::Profile::kAwgn, 0, 30, -10, 1001, 3},
    // A receiver tuned 80-100 Hz off: the tones fall between the detector's
    // bins unless the offset is taken out.
    {"+100 Hz offset", "XYZ", {"XYZ", "DEF"}, {"ABC", "HIJ"}, hfsim::Profile::kAwgn, 0, 100, 0, 1100, 3},
    {"-100 Hz offset", "XYZ", {"XYZ", "DEF"}, {"ABC", "HIJ"}, hfsim::Profile::kAwgn, 0, -100, 0, 1101, 3},
};

// Three calls of the case through its channel, heard by a fresh station.
StreamScore ReceiveStream(const StreamCase& c) {
  SetUpStationRx({"ABC", "XYZ", "DEF", "HIJ", "ABCDEFG", "HIJKLMNO"});
  SetStationOwnAddress(c.own);
  std::vector<ComposedFrame> pool;
  for (int k = 0; k < 2; ++k) pool.push_back(ComposeFrame(ComposeScanningCall, c.to[k], c.from[k]));
  const std::vector<const ComposedFrame*> frames = {&pool[0], &pool[1], &pool[0]};
  hfsim::ChannelParams p = hfsim::ProfileParams(c.profile, kAirSampleRate);
  p.snr_db = c.snr_db;
  p.offset_hz = c.offset_hz;
  double seconds = 0;
  for (const ComposedFrame* f : frames) seconds += f->audio.size() / kAirSampleRate + 0.8;
  const StreamAudio audio = MakeStreamAudio(frames, p, c.seed, c.step_db != 0 ? seconds / 2 : -1, c.step_db);
  const RxRun run = ReceiveAudio(audio.pcm, audio.sent);
  return ScoreRun(run, frames);
}

TEST(RxChain, CallStreamsThroughTheChannel) {
  for (const StreamCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const StreamScore score = ReceiveStream(c);
    EXPECT_GE(score.reported, c.reported);
    EXPECT_EQ(score.wrong, 0);
    EXPECT_EQ(score.false_words, 0);
  }
}

// Weak calls on frequency (-7 dB, 20 streams of three): the noise before
// each call gives the carrier-offset estimate a reading anywhere in
// +-125 Hz, which, taken out whole, pushed the call's first words off their
// bins (then 30 of the 60 are heard, each call by its own line, else 48). The channel is meant to lose some
// here: the bound is on the count.
TEST(RxChain, WeakCallsOnFrequencyAreNotPushedOffByTheNoiseBefore) {
  int reported = 0, calls = 0;
  for (uint64_t seed = 2000; seed < 2020; ++seed) {
    const StreamCase c = {"weak", "XYZ", {"XYZ", "DEF"}, {"ABC", "HIJ"}, hfsim::Profile::kAwgn, -7, 0, 0, seed, 0};
    const StreamScore score = ReceiveStream(c);
    EXPECT_EQ(score.wrong, 0) << seed;
    reported += score.reported;
    calls += 3;
  }
  EXPECT_GE(reported, 40) << "of " << calls;
}

// Responses and acknowledgements are two or three words long: the offset
// must be found within the first word, or the frame is lost.
TEST(RxChain, ShortFramesHoldAHundredHertzOffset) {
  struct Case {
    void (*composer)();
    double offset_hz;
    uint64_t seed;
  };
  const Case cases[] = {{ComposeResponse, 100, 1200}, {ComposeResponse, -100, 1201},
                        {ComposeAcknowledgement, 100, 1202}, {ComposeAcknowledgement, -100, 1203}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset_hz);
    SetUpStationRx({"ABC", "XYZ"});
    SetStationOwnAddress("ABC");
    const ComposedFrame frame = ComposeFrame(c.composer, "ABC", "XYZ");
    const std::vector<const ComposedFrame*> frames(4, &frame);
    hfsim::ChannelParams p = hfsim::ProfileParams(hfsim::Profile::kAwgn, kAirSampleRate);
    p.snr_db = 0;
    p.offset_hz = c.offset_hz;
    const StreamAudio audio = MakeStreamAudio(frames, p, c.seed);
    const RxRun run = ReceiveAudio(audio.pcm, audio.sent);
    int for_me = 0;
    for (const RxReport& r : run.reports)
      for_me += r.event == EV_FRAME_FOR_ME && r.caller == "XYZ" ? 1 : 0;
    EXPECT_EQ(for_me, 4);
    EXPECT_EQ(run.false_words, 0);
  }
}

// Two radios: a frame from the second begins 0 to 0.7 s after the first one
// has ended (a call and the called station's response, a sounding and then
// a call), on its own sample clock, at its own level. Both are reported,
// with nothing named that was not sent; without noise (silence between
// them) and at +10 dB.
TEST(RxChain, AFrameSoonAfterAnotherIsHeard) {
  const std::vector<std::string> stations = {"ABC", "DEF", "31303BURGDORFDL"};
  SetUpStationRx(stations);
  SetScanRate(0);  // the long address once, as a station scanning at 1 s a channel sends it
  SetStationOwnAddress("31303BURGDORFDL");
  ComposedFrame sounding = ComposeFrame(ComposeTwsSound, "", "31303BURGDORFDL");
  sounding.to.clear();
  SetUpStationRx(stations);
  SetStationOwnAddress("XYZ");
  const ComposedFrame call = ComposeFrame(ComposeScanningCall, "ABC", "DEF");
  const ComposedFrame response = ComposeFrame(ComposeResponse, "DEF", "ABC");
  struct Case {
    const ComposedFrame* first;
    const ComposedFrame* second;
    double gap_s;
  };
  const Case cases[] = {{&call, &response, 0.0},  {&call, &response, 0.1},  {&call, &response, 0.25},
                        {&call, &response, 0.4},  {&sounding, &call, 0.13}, {&sounding, &call, 0.4},
                        {&sounding, &call, 0.71}};
  uint64_t seed = 1300;
  // A caller that no fill ends (DEF) is named only where the slot after it
  // holds no word that could go on it; noise lies near one now and then:
  // the bound is on the count of first frames lost.
  int first_lost = 0;
  for (const Case& c : cases) {
    for (const std::optional<double> snr : {std::optional<double>(), std::optional<double>(10.0)}) {
      SCOPED_TRACE(c.second->from + " after " + c.first->from + ", gap " + std::to_string(c.gap_s) +
                   (snr ? " s, +10 dB" : " s, no noise"));
      const Transmission first{c.first, 2000.3, -60, 1.0};
      const std::vector<Transmission> on_air = {first, {c.second, first.End() + c.gap_s * kAirSampleRate, 70, 0.5}};
      hfsim::ChannelParams p = hfsim::ProfileParams(hfsim::Profile::kAwgn, kAirSampleRate);
      p.snr_db = snr;
      p.signal_power = std::min(c.first->power, c.second->power * 0.25);  // the weaker one at the SNR
      p.seed = ++seed;
      const std::vector<int16_t> pcm = LevelToPcm16(hfsim::ApplyChannel(p, OnTheAir(on_air, -1, 12000)));
      std::set<uint32_t> sent(c.first->words.begin(), c.first->words.end());
      sent.insert(c.second->words.begin(), c.second->words.end());
      const RxRun run = ReceiveAudio(pcm, sent);
      first_lost += FrameHeard(run, *c.first) ? 0 : 1;
      EXPECT_TRUE(FrameHeard(run, *c.second));
      for (const RxReport& r : run.reports) {
        if (!r.caller.empty()) {
          EXPECT_TRUE(r.caller == c.first->from || r.caller == c.second->from) << r.caller;
        }
      }
      EXPECT_EQ(run.false_words, 0);
    }
  }
  EXPECT_LE(first_lost, 1);
}

// A frame that ends into digital silence (a squelch that closes, a
// recording that ends, the channel simulator between bursts) is reported as
// it was on the air, whatever its caller's length: silence is no word that
// shows the caller's address going on.
TEST(RxChain, AFrameEndingIntoDigitalSilenceIsHeard) {
  const std::vector<std::string> stations = {"ABC", "DEF", "ABCDEFG", "HIJKLMNO", "KWX57"};
  SetUpStationRx(stations);
  SetStationOwnAddress("KWX57");
  ComposedFrame sounding = ComposeFrame(ComposeTwsSound, "", "KWX57");
  sounding.to.clear();
  SetUpStationRx(stations);
  SetStationOwnAddress("XYZ");
  const std::vector<ComposedFrame> frames = {
      ComposeFrame(ComposeScanningCall, "ABC", "DEF"), ComposeFrame(ComposeScanningCall, "DEF", "ABC"),
      ComposeFrame(ComposeResponse, "DEF", "ABC"), ComposeFrame(ComposeScanningCall, "HIJKLMNO", "ABCDEFG"),
      ComposeFrame(ComposeScanningCall, "XYZ", "ABC"), sounding};
  uint64_t seed = 1400;
  for (const ComposedFrame& f : frames) {
    for (const std::optional<double> snr : {std::optional<double>(), std::optional<double>(10.0)}) {
      SCOPED_TRACE(f.to + " <- " + f.from + (snr ? ", +10 dB" : ", no noise"));
      const std::vector<Transmission> on_air = {{&f, 2000.5, 40, 1.0}};
      hfsim::ChannelParams p = hfsim::ProfileParams(hfsim::Profile::kAwgn, kAirSampleRate);
      p.snr_db = snr;
      p.signal_power = f.power;
      p.seed = ++seed;
      std::vector<float> heard = hfsim::ApplyChannel(p, OnTheAir(on_air, -1, 12000));
      // The squelch opens with the frame and closes 20 ms after it.
      for (size_t n = 0; n < heard.size(); ++n)
        if (n < 2000 || static_cast<double>(n) > on_air[0].End() + 160) heard[n] = 0.0f;
      const RxRun run = ReceiveAudio(LevelToPcm16(heard), std::set<uint32_t>(f.words.begin(), f.words.end()));
      EXPECT_TRUE(FrameHeard(run, f));
      EXPECT_EQ(run.false_words, 0);
    }
  }
}

}  // namespace
