// Serial-tone modem round trips: bytes through the transmitter and back out
// of a second modem's receiver, for every data mode, message length and at a
// frequency offset; plus the transmit-side mends (serialised transmissions,
// bounded bit buffer, the whole last block sent).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>

#include "modem_harness.h"
#include "tools/modem110/modem_air.h"

using namespace modem_test;

namespace {

const uint8_t kEom[4] = {0x4B, 0x65, 0xA5, 0xB2};

bool IsLong(int mode) { return mode == 1 || mode == 3 || mode == 5 || mode == 7 || mode == 9 || mode == 11; }

// Audio of one transmission with silence before (an arbitrary alignment) and
// after (long enough for the receiver to read out the last interleaver
// block).
std::vector<float> OnAir(const std::vector<float>& audio, int mode, int lead) {
  std::vector<float> out(static_cast<size_t>(lead), 0.0f);
  out.insert(out.end(), audio.begin(), audio.end());
  const auto tail = Silence(IsLong(mode) ? 6.0 : 1.6);
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

// The decoded stream is the message and nothing else: neither the
// end-of-message pattern nor the flush after it.
::testing::AssertionResult Delivered(const std::vector<uint8_t>& got, const std::vector<uint8_t>& msg) {
  if (got.size() < msg.size())
    return ::testing::AssertionFailure() << "only " << got.size() << " bytes for a message of " << msg.size();
  for (size_t i = 0; i < msg.size(); ++i)
    if (got[i] != msg[i])
      return ::testing::AssertionFailure() << "byte " << i << " is " << int(got[i]) << ", sent " << int(msg[i]);
  if (got.size() > msg.size()) {
    const bool eom = got.size() >= msg.size() + 4 && std::memcmp(got.data() + msg.size(), kEom, 4) == 0;
    return ::testing::AssertionFailure() << got.size() - msg.size() << " bytes after the message"
                                         << (eom ? ", the end-of-message pattern first" : "");
  }
  return ::testing::AssertionSuccess();
}

}  // namespace

// mode, message length, frequency offset in Hz
class RoundTrip : public ::testing::TestWithParam<std::tuple<int, int, int>> {};

TEST_P(RoundTrip, MessageComesBackIdentical) {
  const auto [mode, length, offset] = GetParam();
  auto tx = MakeTransmitter(mode);
  const auto msg = modem110::RandomMessage(length, static_cast<uint32_t>(mode * 1000 + length));
  bool sent = false;
  auto audio = Transmit(*tx, msg, &sent);
  ASSERT_TRUE(sent);
  // Every transmission goes out in whole blocks.
  ASSERT_EQ(audio.size() % 4000, 0u);
  audio = OnAir(audio, mode, 317 * (length % 7) + 11 * mode);
  if (offset != 0) audio = FrequencyShift(audio, offset);

  Receiver rx;
  float measured = 0.0f;
  rx.modem->SetStatusCallback([&](int32_t code, const void* arg) {
    rx.statuses.push_back(code);
    if (code == kModemStatusOffset) measured = *static_cast<const float*>(arg);
  });
  Feed(*rx.modem, audio);
  EXPECT_EQ(rx.modem->RxMode(), mode);
  EXPECT_TRUE(Delivered(rx.bytes, msg));
  EXPECT_NEAR(measured, offset, 2.0);
}

// Long interleavers at the lowest rates carry the longest message in air
// time; all modes get the short lengths.
std::vector<std::tuple<int, int, int>> RoundTripCases() {
  std::vector<std::tuple<int, int, int>> cases;
  for (int mode = 0; mode < kModemDataModeCount; ++mode)
    for (int length : {1, 10, 100, 300})
      for (int offset : {0, 30}) cases.emplace_back(mode, length, offset);
  return cases;
}

INSTANTIATE_TEST_SUITE_P(AllModes, RoundTrip, ::testing::ValuesIn(RoundTripCases()),
                         [](const auto& info) {
                           const int mode = std::get<0>(info.param);
                           return std::string(ModemModeTable(mode).shortName) + "_" +
                                  std::to_string(std::get<1>(info.param)) + "bytes_" +
                                  std::to_string(std::get<2>(info.param)) + "Hz";
                         });

// Every message length decodes: the last interleaver block always goes out
// whole, whatever sample block it ends in.
TEST(RoundTripLengths, EveryLengthAcrossTwoBlocks) {
  for (int length = 1; length <= 100; ++length) {
    auto tx = MakeTransmitter(kModem2400S);
    const auto msg = modem110::RandomMessage(length, static_cast<uint32_t>(length));
    auto audio = OnAir(Transmit(*tx, msg), kModem2400S, 0);
    Receiver rx;
    Feed(*rx.modem, audio);
    EXPECT_TRUE(Delivered(rx.bytes, msg)) << "length " << length;
  }
}

// A station far off frequency: found under the shifted hypotheses and
// reported with the sign of the offset.
TEST(RoundTripOffset, SixtyHertzEitherSide) {
  for (int offset : {60, -60}) {
    auto tx = MakeTransmitter(kModem1200S);
    const auto msg = modem110::RandomMessage(40, 7);
    auto audio = FrequencyShift(OnAir(Transmit(*tx, msg), kModem1200S, 1000), offset);
    Receiver rx;
    float measured = 0.0f;
    rx.modem->SetStatusCallback([&](int32_t code, const void* arg) {
      if (code == kModemStatusOffset) measured = *static_cast<const float*>(arg);
    });
    Feed(*rx.modem, audio);
    EXPECT_TRUE(Delivered(rx.bytes, msg)) << offset << " Hz";
    EXPECT_NEAR(measured, offset, 2.0);
  }
}

// Transmissions started together from two threads go out one after the
// other, each whole: the audio is that of the two sent in turn.
TEST(Transmitter, ConcurrentTransmissionsDoNotInterleave) {
  const auto m1 = modem110::RandomMessage(60, 1), m2 = modem110::RandomMessage(90, 2);
  auto reference = MakeTransmitter(kModem600S);
  const auto a1 = Transmit(*reference, m1);
  const auto a2 = Transmit(*reference, m2);
  auto reference2 = MakeTransmitter(kModem600S);
  const auto b2 = Transmit(*reference2, m2);
  const auto b1 = Transmit(*reference2, m1);

  auto tx = MakeTransmitter(kModem600S);
  std::vector<float> audio;
  std::atomic<int> done{0};
  std::thread t1([&] { tx->TransmitBytes(m1.data(), static_cast<int32_t>(m1.size())); done++; });
  std::thread t2([&] { tx->TransmitBytes(m2.data(), static_cast<int32_t>(m2.size())); done++; });
  for (;;) {
    const bool finished = done.load() == 2;
    while (float* block = tx->PopTxBuffer()) {
      audio.insert(audio.end(), block, block + 4000);
      tx->FreeTxBuffer(block);
    }
    if (finished) break;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  t1.join();
  t2.join();
  std::vector<float> first = a1, second = b2;
  first.insert(first.end(), a2.begin(), a2.end());
  second.insert(second.end(), b1.begin(), b1.end());
  EXPECT_TRUE(audio == first || audio == second);
}

TEST(Transmitter, MessageTooLongIsRefusedWithText) {
  auto tx = MakeTransmitter(kModem2400L);
  std::string text;
  tx->SetStatusCallback([&](int32_t code, const void* arg) {
    if (code == kModemStatusText) text = static_cast<const char*>(arg);
  });
  const int32_t limit = SerialToneModem::MaxMessageBytes(kModem2400L);
  EXPECT_EQ(limit, (400000 - 176 - 11520) / 8);
  std::vector<uint8_t> big(static_cast<size_t>(limit) + 1, 0x55);
  EXPECT_FALSE(tx->TransmitBytes(big.data(), static_cast<int32_t>(big.size())));
  EXPECT_NE(text.find("TOO LONG"), std::string::npos);
  EXPECT_EQ(tx->PopTxBuffer(), nullptr);
  EXPECT_EQ(tx->TxState(), 0);
  // The modem still sends what fits.
  bool sent = false;
  const auto msg = modem110::RandomMessage(20, 3);
  auto audio = Transmit(*tx, msg, &sent);
  EXPECT_TRUE(sent);
  Receiver rx;
  Feed(*rx.modem, OnAir(audio, kModem2400L, 0));
  EXPECT_TRUE(Delivered(rx.bytes, msg));
}

TEST(Transmitter, NothingToSendOrDisabledReturnsAtOnce) {
  SerialToneModem m;
  m.SetTxBlockSize(4000);
  const uint8_t byte = 1;
  EXPECT_FALSE(m.TransmitBytes(&byte, 1));  // not enabled
  m.EnableTx();
  EXPECT_FALSE(m.TransmitBytes(&byte, 0));
  EXPECT_EQ(m.PopTxBuffer(), nullptr);
}

// A preamble repetition misread as count 0 in the middle of the count-down
// (here: repetition 18 of a long preamble replaced by the last one) must not
// start the data window early; the count-down goes on to 0.
TEST(Receiver, FalseCountZeroDoesNotStartDataEarly) {
  auto tx = MakeTransmitter(kModem600L);
  const auto msg = modem110::RandomMessage(80, 21);
  auto audio = Transmit(*tx, msg);
  // Repetition r (count 23 - r) occupies 1920 samples after the flush of
  // the pulse filter; whole repetitions keep the carrier phase.
  const size_t rep = 1920, first = 4 * SerialToneModemPulseSymbols();
  std::copy(audio.begin() + first + 23 * rep, audio.begin() + first + 24 * rep,
            audio.begin() + first + 18 * rep);
  Receiver rx;
  Feed(*rx.modem, OnAir(audio, kModem600L, 500));
  EXPECT_TRUE(Delivered(rx.bytes, msg));
}

// The sound card re-initialises the modem at every open, possibly while a
// transmission begun before a close still waits for its blocks: nothing of
// that waits for the transmission, and CancelTx ends it.
TEST(Transmitter, SetUpDuringAStalledTransmission) {
  auto tx = MakeTransmitter(kModem600S);
  const auto msg = modem110::RandomMessage(200, 4);
  std::atomic<bool> returned{false}, result{true};
  std::thread t([&] {
    result = tx->TransmitBytes(msg.data(), static_cast<int32_t>(msg.size()));
    returned = true;
  });
  while (tx->TxState() == 0) std::this_thread::yield();
  tx->SetTxBlockSize(4000);
  tx->SetTxBlockSize(2000);  // applies from the next transmission
  tx->StartTxMode(kModem2400S);  // ignored while one runs
  EXPECT_EQ(tx->TxMode(), kModem600S);
  EXPECT_FALSE(returned.load());
  tx->CancelTx();
  t.join();
  EXPECT_FALSE(result.load());
  EXPECT_EQ(tx->TxState(), 0);
  EXPECT_EQ(tx->PopTxBuffer(), nullptr);
}

// A transmission cancelled half way leaves both interleaver banks in the
// middle of a block; the next one in the same mode must start them afresh.
TEST(Transmitter, TransmissionAfterACancelledOneDecodes) {
  for (int mode : {kModem600S, kModem2400L}) {
    auto tx = MakeTransmitter(mode);
    const auto first = modem110::RandomMessage(3000, 5);
    std::thread t([&] { tx->TransmitBytes(first.data(), static_cast<int32_t>(first.size())); });
    int popped = 0;
    while (popped < 12) {
      if (float* b = tx->PopTxBuffer()) {
        tx->FreeTxBuffer(b);
        ++popped;
      } else {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    }
    tx->CancelTx();
    t.join();
    const auto msg = modem110::RandomMessage(120, 6);
    bool sent = false;
    const auto audio = Transmit(*tx, msg, &sent);
    ASSERT_TRUE(sent);
    Receiver rx;
    Feed(*rx.modem, OnAir(audio, mode, 700));
    EXPECT_TRUE(Delivered(rx.bytes, msg)) << ModemModeTable(mode).longName;
  }
}

// A short preamble whose first repetition was lost (a fade, a late start)
// locks on the last two: data follows the last repetition at once.
TEST(Receiver, LockOnTheLastRepetitionsStartsDataAtOnce) {
  auto tx = MakeTransmitter(kModem600S);
  const auto msg = modem110::RandomMessage(100, 23);
  auto audio = Transmit(*tx, msg);
  const size_t rep = 1920, first = 4 * SerialToneModemPulseSymbols();
  std::fill(audio.begin(), audio.begin() + first + rep, 0.0f);  // count 2 gone
  Receiver rx;
  Feed(*rx.modem, OnAir(audio, kModem600S, 300));
  EXPECT_TRUE(Delivered(rx.bytes, msg));
}

// A long message handed over at once is modulated only a few blocks ahead of
// the sound card: the rest waits as bits. Modulated all at once it would
// hold the whole transmission as audio (here 100 s, 960000 samples; at 75 bps
// a full buffer is 88 minutes, 200 MB) before the card has taken a block.
TEST(Transmitter, LongMessageIsModulatedOnlyAFewBlocksAhead) {
  auto tx = MakeTransmitter(kModem2400S);
  const auto msg = modem110::RandomMessage(30000, 8);
  std::thread t([&] { tx->TransmitBytes(msg.data(), static_cast<int32_t>(msg.size())); });
  // The sound card is slow to start: nothing is taken for a while.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const size_t ready = tx->QueuedTxBlocks();
  tx->CancelTx();
  t.join();
  EXPECT_GE(ready, 2u);
  EXPECT_LE(ready, 8u);
}
