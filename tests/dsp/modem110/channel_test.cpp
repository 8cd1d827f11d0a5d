// Serial-tone modem through the HF channel model: bit error rates on a few
// short fixed-seed cases, a sound card clock off by 100 ppm over a two-minute
// message, a transmission cut off without its end pattern, a clipped input
// and fades.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>

#include "modem_harness.h"
#include "tools/channel/fft.h"
#include "tools/channel/hf_channel.h"
#include "tools/modem110/modem_air.h"

using namespace modem_test;

namespace {

// Bit errors of the first reception against msg; bytes not delivered count
// as half wrong.
double BitErrorRate(const std::vector<modem110::Reception>& rx, const std::vector<uint8_t>& msg) {
  const std::vector<uint8_t> none;
  const auto& got = rx.empty() ? none : rx.front().bytes;
  double errors = 0;
  for (size_t i = 0; i < msg.size(); ++i)
    errors += i < got.size() ? __builtin_popcount(static_cast<unsigned>(got[i] ^ msg[i])) : 4.0;
  return errors / (8.0 * static_cast<double>(msg.size()));
}

std::vector<float> WithSilence(std::vector<float> audio, size_t lead) {
  audio.insert(audio.begin(), lead, 0.0f);
  audio.resize(audio.size() + 9600 * 2, 0.0f);
  return audio;
}

std::vector<float> ThroughChannel(const std::vector<float>& sent, bool fading, double delayMs, double spreadHz,
                                  double snrDb, uint64_t seed) {
  hfsim::ChannelParams p;
  p.sample_rate_hz = 9600;
  p.fading = fading;
  p.delay_ms = delayMs;
  p.spread_hz = spreadHz;
  p.snr_db = snrDb;
  p.signal_power = hfsim::MeanPower(sent.data(), sent.size());
  p.seed = seed;
  auto heard = hfsim::ApplyChannel(p, WithSilence(sent, 3000));
  const double rms = std::sqrt(hfsim::MeanPower(heard.data(), heard.size()));
  for (auto& x : heard) x = static_cast<float>(x * 0.15 / rms);
  return heard;
}

struct ChannelCase {
  const char* name;
  ModemMode mode;
  bool fading;
  double delayMs, spreadHz, snrDb;
  int bytes;
  double maxBer;
};

}  // namespace

class ChannelRoundTrip : public ::testing::TestWithParam<ChannelCase> {};

TEST_P(ChannelRoundTrip, BitErrorRateBelowThreshold) {
  const ChannelCase& c = GetParam();
  const auto msg = modem110::RandomMessage(static_cast<size_t>(c.bytes), 77);
  const auto heard = ThroughChannel(modem110::ModulateMessage(c.mode, msg), c.fading, c.delayMs, c.spreadHz,
                                    c.snrDb, 5);
  const auto rx = modem110::DemodulateAudio(heard);
  ASSERT_FALSE(rx.empty());
  EXPECT_EQ(rx.front().mode, c.mode);
  EXPECT_LE(BitErrorRate(rx, msg), c.maxBer);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChannelRoundTrip,
    ::testing::Values(ChannelCase{"Fixed2400S_14dB", kModem2400S, false, 0, 0, 14, 3000, 1e-4},
                      ChannelCase{"Fading600L_2ms1Hz_12dB", kModem600L, true, 2, 1, 12, 1500, 1e-3},
                      ChannelCase{"Fading2400S_2ms2Hz_30dB", kModem2400S, true, 2, 2, 30, 3000, 1e-3},
                      ChannelCase{"Fading2400S_5ms1Hz_30dB", kModem2400S, true, 5, 1, 30, 3000, 5e-3},
                      ChannelCase{"Fading2400S_2ms5Hz_30dB", kModem2400S, true, 2, 5, 30, 3000, 1e-3},
                      // Deep fades: error bursts where a channel null meets wrong decisions fed back.
                      ChannelCase{"Fading2400S_2ms1Hz_21dB", kModem2400S, true, 2, 1, 21, 3000, 2e-3},
                      ChannelCase{"Fading1200S_5ms1Hz_15dB", kModem1200S, true, 5, 1, 15, 1500, 2e-3},
                      ChannelCase{"Fading2400L_2ms1Hz_18dB", kModem2400L, true, 2, 1, 18, 6000, 1e-4},
                      ChannelCase{"Fading300S_5ms5Hz_10dB", kModem300S, true, 5, 5, 10, 400, 1e-3},
                      ChannelCase{"Fading75NS_5ms5Hz_8dB", kModem75NS, true, 5, 5, 8, 100, 1e-3}),
    [](const auto& info) { return std::string(info.param.name); });

// The same over several channel realisations, where what goes wrong
// depends on how the paths fade: the bit error rate of them all.
class ChannelSeeds : public ::testing::TestWithParam<ChannelCase> {};

TEST_P(ChannelSeeds, BitErrorRateBelowThreshold) {
  const ChannelCase& c = GetParam();
  double errors = 0;
  constexpr int kSeeds = 6;
  for (uint32_t seed = 1; seed <= kSeeds; ++seed) {
    const auto msg = modem110::RandomMessage(static_cast<size_t>(c.bytes), 100 + seed);
    const auto heard = ThroughChannel(modem110::ModulateMessage(c.mode, msg), c.fading, c.delayMs, c.spreadHz,
                                      c.snrDb, seed);
    const auto rx = modem110::DemodulateAudio(heard);
    errors += BitErrorRate(rx, msg);
  }
  EXPECT_LE(errors / kSeeds, c.maxBer);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChannelSeeds,
    // The 75 bps correlator reaches both paths 5 ms apart, whichever the
    // preamble's peak fell on; at 4800 bps the feed-forward taps cancel
    // later symbols' echoes on the later path of 2 ms rather than leave
    // them to the feedback, where one wrong decision set off a burst (40 s
    // of a 0.5 Hz channel hold few fades: the bound is loose, the benchmark
    // measures the rate).
    ::testing::Values(ChannelCase{"Fading75NL_5ms5Hz_minus2dB", kModem75NL, true, 5, 5, -2, 150, 1e-3},
                      ChannelCase{"Fading4800S_2ms05Hz_27dB", kModem4800S, true, 2, 0.5, 27, 4000, 3e-3}),
    [](const auto& info) { return std::string(info.param.name); });

// A sound card clock 100 ppm off either way over a two-minute message: the
// data window follows the drift (58 samples at 4800 Hz by the end).
TEST(ClockOffset, TwoMinuteMessageAtHundredPpm) {
  const auto msg = modem110::RandomMessage(35000, 9);  // 2400 bps: about 2 minutes
  const auto sent = WithSilence(modem110::ModulateMessage(kModem2400S, msg), 5000);
  ASSERT_GT(sent.size(), 9600u * 118);
  for (double ppm : {100.0, -100.0}) {
    const auto heard = modem110::Resample(sent, 9600.0, 9600.0 * (1.0 + ppm * 1e-6));
    const auto rx = modem110::DemodulateAudio(heard);
    ASSERT_EQ(rx.size(), 1u) << ppm << " ppm";
    EXPECT_LE(BitErrorRate(rx, msg), 1e-4) << ppm << " ppm";
  }
}

// A sound card clock 200 ppm off either way over a two-minute message on
// two fading paths: the block equaliser reads the baseband at the sender's
// clock, so the channel stays still against its delay profile (115 samples
// of drift by the end), and nothing is lost.
TEST(ClockOffset, TwoMinuteFadingMessageAtTwoHundredPpm) {
  const auto msg = modem110::RandomMessage(35000, 10);  // 2400 bps: about 2 minutes
  const auto sent = modem110::ModulateMessage(kModem2400L, msg);
  for (double ppm : {200.0, -200.0}) {
    const auto heard = ThroughChannel(modem110::Resample(sent, 9600.0 * (1.0 + ppm * 1e-6), 9600.0), true, 2, 1,
                                      21, 11);
    const auto rx = modem110::DemodulateAudio(heard);
    ASSERT_EQ(rx.size(), 1u) << ppm << " ppm";
    EXPECT_EQ(rx.front().bytes.size(), msg.size()) << ppm << " ppm";
    EXPECT_LE(BitErrorRate(rx, msg), 1e-4) << ppm << " ppm";
  }
}

// A transmission cut off without its end pattern, followed by noise (the
// reception ends when the signal has been gone 5 s) or by digital silence (a
// capture that has ended: it ends at once): the receiver delivers what was
// on the air before the cut, exactly, then resets once (not again and again
// on what follows) and goes back to searching.
TEST(CutOff, DeliversWhatWasReceivedThenResetsOnce) {
  for (bool noiseAfter : {true, false}) {
    const auto msg = modem110::RandomMessage(3000, 12);
    auto sent = modem110::ModulateMessage(kModem600S, msg);
    sent.resize(sent.size() * 6 / 10);  // cut at 60 %
    const size_t onAir = sent.size();
    std::mt19937 rng(3);
    std::normal_distribution<float> noise(0.0f, 0.01f);
    for (int i = 0; i < 9600 * 8; ++i) sent.push_back(noiseAfter ? noise(rng) : 0.0f);
    Receiver rx;
    Feed(*rx.modem, WithSilence(sent, 2000));
    const char* after = noiseAfter ? "noise after the cut" : "silence after the cut";
    EXPECT_EQ(std::count(rx.statuses.begin(), rx.statuses.end(), kModemStatusRxLocked), 1) << after;
    EXPECT_EQ(std::count(rx.statuses.begin(), rx.statuses.end(), kModemStatusRxLost), 1) << after;
    EXPECT_EQ(rx.modem->RxState(), 0);
    // On the air before the cut: 0.6 s of preamble, then interleaver blocks
    // of 0.6 s with 45 bytes each. Every block received whole comes out, the
    // last one and the bits the decoder's traceback still held included.
    // The block the cut fell in, two thirds of which were on the air, does
    // not: part of it was never received. Nothing of what follows the cut
    // does either.
    const size_t blockSamples = 5760, first = 4 * SerialToneModemPulseSymbols();
    const size_t whole = (onAir - first - blockSamples) / blockSamples;
    ASSERT_EQ(whole, 40u);
    ASSERT_GT(onAir - first - blockSamples - whole * blockSamples, blockSamples * 6 / 10);
    const std::vector<uint8_t> before(msg.begin(), msg.begin() + static_cast<long>(45 * whole));
    EXPECT_EQ(rx.bytes.size(), before.size()) << after;
    EXPECT_TRUE(rx.bytes == before) << after;
  }
}

// An input driven far into clipping: the equaliser stays finite and the
// message still comes through.
TEST(Clipping, OverdrivenInputDecodes) {
  const auto msg = modem110::RandomMessage(400, 14);
  auto audio = WithSilence(modem110::ModulateMessage(kModem1200S, msg), 1000);
  for (auto& x : audio) x = std::clamp(x * 20.0f, -1.0f, 1.0f);
  const auto rx = modem110::DemodulateAudio(audio);
  ASSERT_FALSE(rx.empty());
  EXPECT_EQ(BitErrorRate(rx, msg), 0.0);
}

// The transmit spectrum stays inside the 300-3300 Hz voice channel: a
// channel filter there takes (almost) nothing of the signal.
TEST(Transmitter, SpectrumStaysInsideTheVoiceChannel) {
  const auto audio = modem110::ModulateMessage(kModem2400S, modem110::RandomMessage(6000, 15));
  constexpr size_t kSize = 4096;
  hfsim::Fft fft(kSize);
  std::vector<double> power(kSize, 0.0);
  std::vector<std::complex<float>> seg(kSize);
  for (size_t start = 0; start + kSize <= audio.size(); start += kSize / 2) {
    for (size_t i = 0; i < kSize; ++i) {
      const double w = 0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i) / kSize);
      seg[i] = {static_cast<float>(audio[start + i] * w), 0.0f};
    }
    fft.Forward(seg.data());
    for (size_t k = 0; k < kSize; ++k) power[k] += std::norm(seg[k]);
  }
  double inside = 0, total = 0;
  for (size_t k = 0; k <= kSize / 2; ++k) {
    const double hz = 9600.0 * static_cast<double>(k) / kSize;
    total += power[k];
    if (hz >= 300 && hz <= 3300) inside += power[k];
  }
  EXPECT_GE(inside / total, 0.9999);
}

// A fade to nothing in the middle of a message (here 0.6 s of digital
// silence, then noise-free signal again): the receiver demodulates through
// it, the equaliser stays sound, and the rest of the message comes out
// right. The preamble never comes again, so a reset would lose it all.
TEST(Fade, MessageGoesOnAfterAGap) {
  const auto msg = modem110::RandomMessage(6000, 16);
  auto audio = WithSilence(modem110::ModulateMessage(kModem2400S, msg), 1000);
  const size_t gapStart = audio.size() * 4 / 10;
  std::fill(audio.begin() + static_cast<long>(gapStart), audio.begin() + static_cast<long>(gapStart + 5760), 0.0f);
  const auto rx = modem110::DemodulateAudio(audio);
  ASSERT_EQ(rx.size(), 1u);
  const auto& got = rx.front().bytes;
  ASSERT_GE(got.size(), msg.size());
  const size_t tail = msg.size() * 4 / 10;  // well after the gap
  EXPECT_TRUE(std::equal(msg.end() - static_cast<long>(tail), msg.end(), got.begin() + static_cast<long>(msg.size() - tail)));
  EXPECT_TRUE(std::equal(msg.begin(), msg.begin() + 1000, got.begin()));
}

// A fade of more than a second late in a long preamble's count-down (here
// noise alone where 1.2 s of it should be): the receiver keeps counting down
// and the data starts where the preamble said. Dropping the lock there
// would lose the whole message.
TEST(Fade, LongPreambleCountsDownThroughAFade) {
  const auto msg = modem110::RandomMessage(300, 17);
  const size_t lead = 1000;
  auto audio = WithSilence(modem110::ModulateMessage(kModem600L, msg), lead);
  std::mt19937 rng(4);
  std::normal_distribution<float> noise(0.0f, 0.05f);
  const size_t fadeStart = lead + 9600 * 33 / 10;  // of 4.8 s of preamble
  for (size_t i = fadeStart; i < fadeStart + 9600 * 12 / 10; ++i) audio[i] = noise(rng);
  const auto rx = modem110::DemodulateAudio(audio);
  ASSERT_EQ(rx.size(), 1u);
  EXPECT_EQ(rx.front().mode, kModem600L);
  EXPECT_EQ(BitErrorRate(rx, msg), 0.0);
}

// Two transmissions with no gap between them: the second one's preamble
// comes while the first one's last blocks are still being demodulated, and
// it locks as soon as the first has ended. Both come out whole.
TEST(BackToBack, SecondTransmissionWithoutAGapDecodes) {
  const struct {
    ModemMode first, second;
  } pairs[] = {{kModem600S, kModem600S}, {kModem4800S, kModem4800S}, {kModem75NS, kModem2400S}};
  for (const auto& pair : pairs) {
    const auto m1 = modem110::RandomMessage(150, 31), m2 = modem110::RandomMessage(170, 32);
    std::vector<float> audio(2500, 0.0f);
    for (const auto& part : {modem110::ModulateMessage(pair.first, m1), modem110::ModulateMessage(pair.second, m2)})
      audio.insert(audio.end(), part.begin(), part.end());
    audio.resize(audio.size() + 9600 * 2, 0.0f);
    const auto rx = modem110::DemodulateAudio(audio);
    const std::string name = std::string(ModemModeTable(pair.first).shortName) + " then " +
                             ModemModeTable(pair.second).shortName;
    ASSERT_EQ(rx.size(), 2u) << name;
    EXPECT_EQ(rx[0].mode, pair.first) << name;
    EXPECT_EQ(rx[0].bytes, m1) << name;
    EXPECT_EQ(rx[1].mode, pair.second) << name;
    EXPECT_EQ(rx[1].bytes, m2) << name;
  }
}

// A short preamble whose middle repetition is lost (count 2 read, count 1
// in a fade, count 0 read): the readings of counts 2 and 0 agree across the
// gap and the message locks.
TEST(Lock, ShortPreambleWithItsMiddleRepetitionLost) {
  for (ModemMode mode : {kModem600S, kModem2400S}) {
    const auto msg = modem110::RandomMessage(200, 33);
    auto audio = modem110::ModulateMessage(mode, msg);
    const size_t rep = 1920, first = 4 * SerialToneModemPulseSymbols();
    std::mt19937 rng(5);
    std::normal_distribution<float> noise(0.0f, 0.003f);
    for (size_t i = first + rep; i < first + 2 * rep; ++i) audio[i] = noise(rng);
    const auto rx = modem110::DemodulateAudio(WithSilence(audio, 1700));
    ASSERT_EQ(rx.size(), 1u) << ModemModeTable(mode).shortName;
    EXPECT_EQ(rx.front().mode, mode);
    EXPECT_EQ(rx.front().bytes, msg) << ModemModeTable(mode).shortName;
  }
}

// The carrier moves during the message (an oscillator settling: 0 Hz
// through the preamble, then 20 Hz higher within 5 s), at 16 dB: the
// correction follows it and the message decodes without error. Left to the
// equaliser's estimates alone, the turn of 20 Hz between two frames' known
// symbols is too much for them.
TEST(Frequency, CarrierThatMovesDuringDataIsFollowed) {
  static constexpr double ramp = 20.0;
  const auto msg = modem110::RandomMessage(4500, 34);  // 15 s at 2400 bps
  const auto sent = modem110::ModulateMessage(kModem2400S, msg);
  const auto heard = FrequencyShiftBy(ThroughChannel(sent, false, 0, 0, 16.0, 6),
                                      [](double t) { return t < 1.0 ? 0.0 : std::min(ramp, ramp / 5 * (t - 1.0)); });
  const auto rx = modem110::DemodulateAudio(heard);
  ASSERT_EQ(rx.size(), 1u);
  EXPECT_EQ(BitErrorRate(rx, msg), 0.0);
}
