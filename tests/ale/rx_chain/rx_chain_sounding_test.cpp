// The receive chain over a TIS sounding of one copy, as the station's own
// transmitter sends it for a long address on a scan list of one channel, and
// over the same copy as the tail of a call whose call words were on the air
// but not decoded (Golay failed on them, or they disagreed as much as noise
// does): the sounding begins the transmission (noise or silence before it)
// and is shown; the tail follows a signal and is not.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ale/frame_composition.h"
#include "ale/word_coding.h"
#include "tools/alesig/air_path.h"
#include "tools/alesig/station_rx.h"
#include "tools/channel/hf_channel.h"

namespace {

using namespace alesig;

const std::vector<std::string> kStations = {"ABC", "XYZ", "HIJKLMNO"};

// The words before a frame's first TIS word, four bits of their first Golay
// half wrong in all three copies: a signal on the air whose words Golay
// fails on, with no vote disagreement.
void GolayFails(uint8_t (&bits)[kBitsPerWord]) {
  for (int copy = 0; copy < 3; ++copy)
    for (int k = 0; k < 4; ++k) bits[49 * copy + 2 * k] ^= 1;
}

// Or their second copy wrong in 32 of its 48 coded bits, as a fade that
// took a third of each word leaves them: as many vote disagreements as
// noise has, yet near their own code.
void FadedCopy(uint8_t (&bits)[kBitsPerWord]) {
  for (int i = 0; i < 32; ++i) bits[49 + i + (i >= 16 ? 16 : 0)] ^= 1;
}

// The frame's words as audio, the words before its first TIS word spoiled.
std::vector<float> WithCallWordsUndecodable(const std::vector<uint32_t>& words,
                                            void (*spoil)(uint8_t (&)[kBitsPerWord])) {
  std::vector<uint8_t> symbols;
  bool tis = false;
  for (uint32_t w : words) {
    tis = tis || AlePreamble(w) == kPreambleTis;
    uint8_t bits[kBitsPerWord];
    CodeWordBits(w, bits);
    if (!tis) spoil(bits);
    SymbolBlock b;
    PackTribits(bits, &b);
    symbols.insert(symbols.end(), b.symbols, b.symbols + kSymbolsPerWord);
  }
  return SymbolAudio(symbols);
}

// The audio 3 s into the receiver's input (noise, or digital silence
// without an SNR, before it), through AWGN.
RxRun Hear(const std::vector<float>& audio, double power, const std::set<uint32_t>& sent, std::optional<double> snr,
           uint64_t seed) {
  ComposedFrame f;
  f.audio = audio;
  const std::vector<Transmission> on_air = {{&f, 24000.5, 30, 1.0}};
  hfsim::ChannelParams p = hfsim::ProfileParams(hfsim::Profile::kAwgn, kAirSampleRate);
  p.snr_db = snr;
  p.signal_power = power;
  p.seed = seed;
  return ReceiveAudio(LevelToPcm16(hfsim::ApplyChannel(p, OnTheAir(on_air, -1, 12000))), sent);
}

int SoundingLines(const RxRun& run, const std::string& station) {
  int n = 0;
  for (const RxReport& r : run.reports)
    n += (r.event == EV_RX_THIS_IS_SOUND || r.event == EV_RX_THIS_WAS_SOUND) && r.caller == station ? 1 : 0;
  return n;
}

TEST(RxChainSounding, OneCopyTisSoundingIsShownAndACallsTailAfterASignalIsNot) {
  SetUpStationRx(kStations);
  SetStationOwnAddress("HIJKLMNO");
  const ComposedFrame sounding = ComposeFrame(ComposeTisSound, "", "HIJKLMNO");
  // Three words: the address once, all a scan list of one channel gets.
  ASSERT_EQ(sounding.words.size(), 3u);
  const ComposedFrame call = ComposeFrame(ComposeScanningCall, "XYZ", "HIJKLMNO");
  const std::vector<float> tails[] = {WithCallWordsUndecodable(call.words, GolayFails),
                                      WithCallWordsUndecodable(call.words, FadedCopy)};
  SetUpStationRx(kStations);
  SetStationOwnAddress("ABC");
  uint64_t seed = 1500;
  for (const std::optional<double> snr :
       {std::optional<double>(), std::optional<double>(20.0), std::optional<double>(10.0)}) {
    for (int run = 0; run < 3; ++run) {
      SCOPED_TRACE(snr ? "+" + std::to_string(*snr) + " dB, run " + std::to_string(run)
                       : "no noise, run " + std::to_string(run));
      const std::set<uint32_t> sent(sounding.words.begin(), sounding.words.end());
      const RxRun heard = Hear(sounding.audio, sounding.power, sent, snr, ++seed);
      EXPECT_EQ(SoundingLines(heard, "HIJKLMNO"), 1);
      EXPECT_EQ(heard.false_words, 0);
      for (const std::vector<float>& tail : tails) {
        SCOPED_TRACE(&tail == &tails[0] ? "Golay fails on the call words" : "the call words faded");
        const RxRun tail_heard = Hear(tail, call.power, std::set<uint32_t>(call.words.begin(), call.words.end()),
                                      snr, ++seed);
        EXPECT_EQ(SoundingLines(tail_heard, "HIJKLMNO"), 0);
        EXPECT_EQ(tail_heard.false_words, 0);
      }
    }
  }
}

}  // namespace
