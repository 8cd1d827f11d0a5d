// How a serial-tone reception ends, and what it hands over: a transmission
// cut off without its end-of-message pattern gives what was received and
// nothing of what follows the cut; a sender that ends with flush bits and no
// pattern has its whole message delivered; a 75 bps transmission below the
// modem's threshold gives nothing past its end and nothing decoded from the
// noise around it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "tools/channel/hf_channel.h"
#include "tools/modem110/modem_air.h"

namespace {

// One path at snrDb.
std::vector<float> OnePath(const std::vector<float>& audio, const std::vector<float>& whole, size_t lead, size_t tail,
                           double snrDb, uint64_t seed) {
  hfsim::ChannelParams p;
  p.snr_db = snrDb;
  p.seed = seed;
  return modem110::OverTheAir(audio, whole, lead, tail, p);
}

bool StartsWith(const std::vector<uint8_t>& got, const std::vector<uint8_t>& msg, size_t n) {
  return got.size() >= n && msg.size() >= n && std::equal(msg.begin(), msg.begin() + static_cast<long>(n), got.begin());
}

struct CutCase {
  ModemMode mode;
  double fraction;  // of the transmission's samples on the air
  bool noiseAfter;  // else the recording ends (digital silence)
};

}  // namespace

// Cut at 20 dB: the bytes delivered are the message's first ones, every
// interleaver block wholly on the air among them, and none past the cut.
// Before, the blocks after the cut came out as bytes: a long block the cut
// fell in (the noise decoded with the signal), 4800S and 2400V frames after
// it, the last part of a 75 bps block.
TEST(CutOff, NoByteFromWhatCameAfterTheCut) {
  const CutCase cases[] = {
      {kModem2400L, 0.5, true},  {kModem1200L, 0.5, true},  {kModem600L, 0.75, true}, {kModem2400S, 0.5, true},
      {kModem4800S, 0.5, false}, {kModem4800S, 0.25, true}, {kModem2400V, 0.5, true}, {kModem75NS, 0.25, true},
      {kModem75NS, 0.5, true},   {kModem75NL, 0.5, true},   {kModem600S, 0.5, false},
  };
  for (const CutCase& c : cases) {
    const ModemModeInfo& info = ModemModeTable(c.mode);
    const double bps = info.bitsPer200ms * 5.0;
    const double seconds = std::max(12.0, 3.0 * info.bitsPerBlock / bps);
    const auto msg = modem110::RandomMessage(static_cast<size_t>(seconds * bps / 8), 60 + static_cast<uint32_t>(c.mode));
    const auto sent = modem110::ModulateMessage(c.mode, msg);
    const size_t cut = static_cast<size_t>(static_cast<double>(sent.size()) * c.fraction);
    const std::vector<float> part(sent.begin(), sent.begin() + static_cast<long>(cut));
    const auto rx = modem110::DemodulateAudio(OnePath(part, sent, 5300, c.noiseAfter ? 9600 * 12 : 0, 20.0, 40));
    const std::string name = std::string(info.shortName) + " cut at " + std::to_string(c.fraction) +
                             (c.noiseAfter ? ", noise after" : ", silence after");
    ASSERT_EQ(rx.size(), 1u) << name;
    const auto& got = rx.front().bytes;
    ASSERT_LE(got.size(), msg.size()) << name;
    EXPECT_TRUE(StartsWith(got, msg, got.size())) << name << ": " << got.size() << " bytes";
    EXPECT_GE(got.size(), modem110::BytesInBlocksBefore(c.mode, cut, msg.size())) << name;
  }
}

// A sender that ends its message with a few flush bits and no end pattern,
// its last interleaver block filled with zero bits: the message's last bits
// lie in the decoder's traceback when the signal goes. Silence or noise
// after: the whole message comes out (before, with silence after, none of
// its last block: 0 of 10 bytes, 45 of 54).
TEST(NoEndPattern, MessageEndingInFlushBitsIsDeliveredWhole) {
  const struct {
    ModemMode mode;
    size_t bytes;
  } cases[] = {{kModem150S, 10}, {kModem150S, 54}, {kModem75NS, 200}, {kModem600L, 700}, {kModem2400S, 300},
               {kModem2400V, 300}};
  for (const auto& c : cases)
    for (bool noiseAfter : {false, true}) {
      const auto msg = modem110::RandomMessage(c.bytes, 70 + static_cast<uint32_t>(c.bytes));
      auto bits = modem110::BitsOf(msg);
      bits.resize(bits.size() + 6, 0);  // the encoder's flush
      const auto sent = modem110::ModulateBits(c.mode, bits);
      const auto rx = modem110::DemodulateAudio(OnePath(sent, sent, 5000, noiseAfter ? 9600 * 12 : 0, 20.0, 41));
      const std::string name = std::string(ModemModeTable(c.mode).shortName) + " " + std::to_string(c.bytes) +
                               " bytes" + (noiseAfter ? ", noise after" : ", silence after");
      ASSERT_EQ(rx.size(), 1u) << name;
      EXPECT_TRUE(StartsWith(rx.front().bytes, msg, msg.size())) << name << ": " << rx.front().bytes.size();
    }
}

// 75 bps below its threshold on one path, 12 s of noise after: whatever is
// delivered lies within the message (its bytes may be wrong), nothing past
// its end and nothing in a reception of the noise. Before, the reception
// locked on the noise before the signal and, when the signal came, handed
// over the bytes decoded from that noise; and a garbled end pattern let the
// sender's flush bits through.
TEST(BelowThreshold, NothingPastTheMessageAt75Bps) {
  const struct {
    ModemMode mode;
    double snrDb;
    uint64_t seed;
  } cases[] = {{kModem75NL, -10, 1221}, {kModem75NL, -10, 1257}, {kModem75NL, -10, 1258},
               {kModem75NS, -9, 1211}, {kModem75NS, -9, 1213}};
  for (const auto& c : cases) {
    const auto msg = modem110::RandomMessage(40, static_cast<uint32_t>(c.seed));
    const auto sent = modem110::ModulateMessage(c.mode, msg);
    const auto rx = modem110::DemodulateAudio(OnePath(sent, sent, 5500, 9600 * 12, c.snrDb, c.seed));
    size_t bytes = 0;
    for (const auto& r : rx) bytes += r.bytes.size();
    EXPECT_LE(bytes, msg.size()) << ModemModeTable(c.mode).shortName << " seed " << c.seed << ": " << rx.size()
                                 << " receptions";
  }
}

namespace {

// The receptions' bytes each lie at the start of one of the messages sent
// (of its mode); the number of bytes of those that do not.
size_t WrongBytes(const std::vector<modem110::Reception>& rx,
                  const std::vector<std::pair<ModemMode, std::vector<uint8_t>>>& sent) {
  size_t wrong = 0;
  for (const auto& r : rx) {
    bool right = r.bytes.empty();
    for (const auto& [mode, msg] : sent)
      right = right || (r.mode == mode && StartsWith(r.bytes, msg, r.bytes.size()) && r.bytes.size() <= msg.size());
    if (!right) wrong += r.bytes.size();
  }
  return wrong;
}

}  // namespace

// A transmission that stops inside its end-of-message pattern: nothing of
// the pattern comes out as data. First the file the tool writes (8000 Hz),
// trimmed as sox does at 6.53 s and at cut points across the pattern; then
// a recording-like copy of it: 1.3 s of noise before, 20 dB on one path,
// 20 Hz off, the sender's clock 100 ppm fast, 8000 Hz and a low level,
// noise after. Before, the pattern's first bytes ("Ke", 4B, 4B 65 A5) were
// handed over after the message.
TEST(CutOff, NothingOfTheEndPatternAsData) {
  const std::string text = "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 1234567890";
  const std::vector<uint8_t> msg(text.begin(), text.end());
  const auto air8k = modem110::Resample(modem110::ModulateMessage(kModem75NS, msg), 9600, 8000);
  // The pattern follows the 54 bytes (5.76 s after 0.61 s of preamble) for
  // 0.43 s; the cuts sweep it and the 10 ms after it.
  std::vector<double> trims = {6.53};
  for (double t = 6.35; t < 6.81; t += 0.015) trims.push_back(t);
  for (bool recordingLike : {false, true})
    for (double trim : trims) {
      std::vector<float> part(air8k.begin(), air8k.begin() + static_cast<long>(trim * 8000));
      std::vector<float> heard;
      if (recordingLike) {
        hfsim::ChannelParams p;
        p.sample_rate_hz = 8000;
        p.snr_db = 20.0;
        p.offset_hz = 20.0;
        p.seed = 53 + static_cast<uint64_t>(trim * 1000);
        std::vector<float> air(10400, 0.0f);
        const auto fast = modem110::Resample(part, 8000.0 * (1.0 + 100e-6), 8000.0);
        air.insert(air.end(), fast.begin(), fast.end());
        air.resize(air.size() + 8000 * 3, 0.0f);
        p.signal_power = hfsim::MeanPower(air8k.data(), air8k.size());
        heard = hfsim::ApplyChannel(p, air);
        for (auto& x : heard) x *= 0.05f;
      } else {
        heard = part;
      }
      const auto rx = modem110::DemodulateAudio(modem110::Resample(heard, 8000, 9600));
      const std::string name = std::string(recordingLike ? "recording-like, " : "") + "cut at " + std::to_string(trim) + " s";
      ASSERT_EQ(rx.size(), 1u) << name;
      const auto& got = rx.front().bytes;
      EXPECT_LE(got.size(), msg.size()) << name;
      EXPECT_TRUE(StartsWith(got, msg, std::min(got.size(), msg.size()))) << name;
      // Cut 10 ms or more after the pattern: the message is whole.
      if (trim > 6.80) {
        EXPECT_EQ(got.size(), msg.size()) << name;
      }
    }
}

// A cut transmission followed by another 0 to 2 s later, on one path at 20
// dB: the new preamble ends the reception in progress whatever its state,
// and the next transmission is handed over whole in a reception of its
// own; nothing wrong is handed over. Before, a cut 75NS reception read the
// 2400L transmission that followed as its own data (its Walsh correlator
// takes the preamble's patterns for data) and lost it, and a 4800S after a
// cut 1200L lost its first bytes; a long preamble cut and followed at once
// by a short one was counted down to its end, and the short one was lost;
// a 4800S sent off the first sender's frequency lost its first bytes (its
// preamble's first blocks kept the first reception's correction).
TEST(CutOff, TheNextTransmissionIsHeardWhole) {
  const struct {
    ModemMode first, second;
    double cut, gapSeconds;
    double firstOffsetHz = 0.0;  // the first sender's frequency against the second's
  } cases[] = {{kModem75NS, kModem2400L, 0.5, 1.0}, {kModem75NS, kModem2400L, 0.8, 0.0},
               {kModem1200L, kModem4800S, 0.6, 1.5}, {kModem2400S, kModem75NS, 0.7, 0.0},
               {kModem600S, kModem600S, 0.5, 0.4},  {kModem150L, kModem2400S, 0.9, 2.0},
               // Cut in a long preamble, a short one straight after it: the
               // count-down of the first runs on through the second's.
               {kModem150L, kModem75NS, 0.27, 0.0}, {kModem150L, kModem75NS, 0.31, 0.0},
               {kModem1200L, kModem600S, 0.35, 0.0}, {kModem1200L, kModem2400S, 0.31, 0.0},
               {kModem150L, kModem4800S, 0.24, 0.0},
               {kModem600S, kModem4800S, 0.5, 0.4, 25.0}, {kModem1200L, kModem4800S, 0.6, 0.4, -30.0},
               {kModem2400S, kModem4800S, 0.7, 0.2, 40.0}, {kModem600S, kModem2400S, 0.5, 0.4, 25.0},
               {kModem2400S, kModem1200S, 0.7, 0.2, -40.0}, {kModem600S, kModem4800S, 0.5, 0.0, 15.0}};
  for (const auto& c : cases) {
    const auto msgA = modem110::RandomMessage(ModemModeTable(c.first).bitsPer200ms * 15 / 8 + 8, 91);
    const auto msgB = modem110::RandomMessage(ModemModeTable(c.second).bitsPer200ms * 15 / 8 + 8, 92);
    auto sentA = modem110::ModulateMessage(c.first, msgA);
    if (c.firstOffsetHz != 0.0) {
      hfsim::ChannelParams shift;
      shift.sample_rate_hz = 9600;
      shift.offset_hz = c.firstOffsetHz;
      sentA = hfsim::ApplyChannel(shift, sentA);
    }
    const auto sentB = modem110::ModulateMessage(c.second, msgB);
    std::vector<float> air(sentA.begin(), sentA.begin() + static_cast<long>(c.cut * static_cast<double>(sentA.size())));
    air.resize(air.size() + static_cast<size_t>(c.gapSeconds * 9600), 0.0f);
    air.insert(air.end(), sentB.begin(), sentB.end());
    const auto rx = modem110::DemodulateAudio(OnePath(air, sentA, 5100, 9600 * 7, 20.0, 42));
    const std::string name = std::string(ModemModeTable(c.first).shortName) + " cut at " + std::to_string(c.cut) +
                             ", " + std::to_string(c.gapSeconds) + " s, then " + ModemModeTable(c.second).shortName +
                             " (first sender " + std::to_string(c.firstOffsetHz) + " Hz off)";
    EXPECT_EQ(WrongBytes(rx, {{c.first, msgA}, {c.second, msgB}}), 0u) << name;
    EXPECT_EQ(std::count_if(rx.begin(), rx.end(),
                            [&](const modem110::Reception& r) { return r.mode == c.second && r.bytes == msgB; }),
              1)
        << name;
  }
}

// 4800 bps, cut among a frame's closing known symbols: the frame's channel
// estimate takes in what came after the cut, the frame's last data are
// decided on that bent channel, and no frame follows to vouch for it: the
// frame is not handed over. Cut just past them, the frame is whole and is.
// Before, the frame's quality, measured over its data decisions (which
// follow the bent estimate) and the known symbols before them too, read
// clear, and the frame was handed over with wrong bytes; on CCIR Poor in a
// fade, the end pattern's first bytes as data.
TEST(CutOff, At4800NothingFromAFrameCutAmongItsKnownSymbols) {
  const auto msg = modem110::RandomMessage(300, 4811);
  const auto sent = modem110::ModulateMessage(kModem4800S, msg);
  // The last known symbol of frame k is centred at this sample (the pulse
  // is centred 6 symbols into its 13).
  const auto frameEnd = [](int k) { return modem110::DataStartSample(kModem4800S) + 4.0 * (48.0 * (k + 1) - 1 + 6); };
  for (int frame : {6, 12, 15, 21})
    for (bool noiseAfter : {false, true}) {
      // 1 to 12 symbols before the last known symbol's centre (of 16 known
      // symbols), then 3 symbols after it.
      for (int before = 1; before <= 13; ++before) {
        const bool among = before <= 12;
        const size_t cut = static_cast<size_t>(frameEnd(frame) - 4.0 * (among ? before : -3));
        const std::vector<float> part(sent.begin(), sent.begin() + static_cast<long>(cut));
        const auto rx = modem110::DemodulateAudio(
            OnePath(part, sent, 5200 + 37 * frame, noiseAfter ? 9600 * 7 : 0, 20.0, 4800 + 7 * frame + before));
        const std::string name = "frame " + std::to_string(frame) + (among ? " cut " + std::to_string(before) + " symbols before its end" : " cut past its end") +
                                 (noiseAfter ? ", noise after" : ", silence after");
        ASSERT_EQ(rx.size(), 1u) << name;
        const auto& got = rx.front().bytes;
        EXPECT_TRUE(StartsWith(got, msg, got.size())) << name << ": " << got.size() << " bytes";
        // Twelve bytes a frame; the frames before it are whole.
        const size_t whole = 12 * static_cast<size_t>(frame + (among ? 0 : 1));
        EXPECT_GE(got.size(), whole) << name;
      }
    }
}

// 2400 bps voice, cut among the second half of a frame's closing known
// symbols: the frame's last data are decided on an estimate the cut bent,
// but the code puts them right, and the frame counts whole on its own: its
// six bytes are handed over, right. Before (the check 4800 bps keeps), most
// such cuts lost them. (Cut earlier among them, the frame does not stand
// clear of the noise, and waits for a next frame that never comes.)
TEST(CutOff, At2400VoiceAFrameCutAmongItsKnownSymbolsIsHandedOver) {
  const auto msg = modem110::RandomMessage(300, 2411);
  const auto sent = modem110::ModulateMessage(kModem2400V, msg);
  const auto frameEnd = [](int k) { return modem110::DataStartSample(kModem2400V) + 4.0 * (48.0 * (k + 1) - 1 + 6); };
  for (int frame : {6, 12, 15, 21})
    for (bool noiseAfter : {false, true})
      for (int before = 1; before <= 8; ++before) {
        const size_t cut = static_cast<size_t>(frameEnd(frame) - 4.0 * before);
        const std::vector<float> part(sent.begin(), sent.begin() + static_cast<long>(cut));
        const auto rx = modem110::DemodulateAudio(
            OnePath(part, sent, 5200 + 37 * frame, noiseAfter ? 9600 * 7 : 0, 20.0, 2400 + 7 * frame + before));
        const std::string name = "frame " + std::to_string(frame) + " cut " + std::to_string(before) +
                                 " symbols before its end" + (noiseAfter ? ", noise after" : ", silence after");
        ASSERT_EQ(rx.size(), 1u) << name;
        const auto& got = rx.front().bytes;
        EXPECT_TRUE(StartsWith(got, msg, got.size())) << name << ": " << got.size() << " bytes";
        // Six bytes a frame: this one's too.
        EXPECT_GE(got.size(), 6u * static_cast<size_t>(frame + 1)) << name;
      }
}

// At each rate's Table XVI SNR on its channel, cut and followed by digital
// silence (a recording that ends): every interleaver block wholly on the
// air is handed over, and nothing of the block the cut fell in. Silence
// marks the signal's end to the sample, so a block that a fade left not
// whole, or whose last part did not stand clear of the noise, is known to
// be a fade's and not the cut's. Before, the last whole block was often
// held back (300L: 180 of 360 bytes).
TEST(CutOff, BeforeSilenceEveryBlockWhollyOnTheAirIsHandedOver) {
  struct Case {
    ModemMode mode;
    double delayMs, spreadHz, snrDb;
    double fraction;
    uint64_t seed = 0;
  };
  std::vector<Case> cases;
  for (double f : {0.45, 0.6, 0.72, 0.8, 0.93, 0.97}) cases.push_back({kModem300L, 5, 5, 7, f});
  for (double f : {0.5, 0.7, 0.85, 0.95}) cases.push_back({kModem600L, 2, 1, 7, f});
  for (double f : {0.55, 0.75}) cases.push_back({kModem1200L, 2, 1, 11, f});
  for (double f : {0.5, 0.8}) cases.push_back({kModem2400S, 2, 1, 18, f});
  // Cut after the pattern, in the last block: the block that holds the
  // message's end was judged, not whole for a fade in it, once the silence
  // had come; the pattern ends the message there.
  cases.push_back({kModem150L, 5, 5, 5, 0.9, 11});
  for (const Case& c : cases) {
    const ModemModeInfo& info = ModemModeTable(c.mode);
    const auto msg = modem110::RandomMessage(static_cast<size_t>(info.bitsPerBlock * 9 / 32), 730 + static_cast<uint32_t>(c.mode));
    const auto sent = modem110::ModulateMessage(c.mode, msg);
    const size_t cut = static_cast<size_t>(c.fraction * static_cast<double>(sent.size()));
    const std::vector<float> part(sent.begin(), sent.begin() + static_cast<long>(cut));
    hfsim::ChannelParams p;
    p.fading = true;
    p.delay_ms = c.delayMs;
    p.spread_hz = c.spreadHz;
    p.snr_db = c.snrDb;
    p.seed = 7300 + c.seed * 1000 + static_cast<uint64_t>(c.fraction * 100) + static_cast<uint64_t>(c.mode);
    const auto rx = modem110::DemodulateAudio(modem110::OverTheAir(part, sent, 5400, 0, p));
    const std::string name = std::string(info.shortName) + " cut at " + std::to_string(c.fraction);
    ASSERT_EQ(rx.size(), 1u) << name;
    const auto& got = rx.front().bytes;
    const size_t whole = modem110::BytesInBlocksBefore(c.mode, cut, msg.size());
    EXPECT_GE(got.size(), whole) << name;
    EXPECT_LE(got.size(), whole) << name;  // nothing of the block the cut fell in
  }
}

// A cut transmission whose preamble the receiver first reads as another
// mode's, locks to, and gives up for the real one before any data: only
// the real reception is reported, the lock that never reached data and
// handed over nothing is no transmission. Before, the tool printed a line
// for it first ("300 BPS LONG: 0 bytes" for a 150S transmission).
TEST(Locks, ALockThatNeverReachedDataIsNoReception) {
  // 150S at Table XVI's 5 dB on two 5 ms paths fading at 5 Hz, cut at 68 %,
  // digital silence after.
  constexpr uint32_t kBase = 0x6110C000u;
  const ModemMode mode = kModem150S;
  const int32_t block = ModemModeTable(mode).bitsPerBlock;
  std::mt19937 lengths(kBase + static_cast<uint32_t>(mode));
  const long bits = 3L * block + static_cast<long>(lengths() % static_cast<uint32_t>(block));
  const auto msg = modem110::RandomMessage(static_cast<size_t>(bits / 8), kBase + static_cast<uint32_t>(mode));
  const auto sent = modem110::ModulateMessage(mode, msg);
  const double fraction = (27 + 0.5 / 3) / 40;
  const size_t cut = static_cast<size_t>(fraction * static_cast<double>(sent.size()));
  const std::vector<float> part(sent.begin(), sent.begin() + static_cast<long>(cut));
  hfsim::ChannelParams p;
  p.fading = true;
  p.delay_ms = 5.0;
  p.spread_hz = 5.0;
  p.snr_db = 5.0;
  p.seed = kBase + static_cast<uint32_t>(mode) * 101 + static_cast<uint32_t>(fraction * 1e6);
  std::mt19937 leads(static_cast<uint32_t>(p.seed));
  const auto rx = modem110::DemodulateAudio(modem110::OverTheAir(part, sent, 4800 + leads() % 1920, 0, p));
  ASSERT_EQ(rx.size(), 1u) << "first reception in " << ModemModeTable(rx.front().mode).shortName;
  EXPECT_EQ(rx.front().mode, mode);
  EXPECT_FALSE(rx.front().bytes.empty());
  EXPECT_TRUE(StartsWith(rx.front().bytes, msg, rx.front().bytes.size()));
}
