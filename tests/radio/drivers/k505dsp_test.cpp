// The Kachina 505DSP: tuning words, the frames of each operation written at
// once past the CAT queue, and the 15 s periodic frame.
#include <gtest/gtest.h>

#include "radio/drivers/other/k505dsp.h"
#include "radio/radio_dispatch.h"
#include "radio/radio_models.h"
#include "radio/radio_keying.h"
#include "radio/radio_muting.h"
#include "../radio_fixture.h"

namespace {

TEST(K505Dsp, TuningWordKeepsTheRadiosConstantAndTruncation) {
  struct Case {
    uint32_t hz;
    uint32_t bytes;  // as sent: first byte masked and marked with 0x40
  };
  for (const Case& c : {Case{0, 0x49FFFFFF}, Case{10000000, 0x4B555555}, Case{7100000, 0x4AF258BF},
                        Case{14070150, 0x4BE042D8}, Case{7102000, 0x4AF26A39}}) {
    const uint32_t w = K505DspTuningWord(c.hz);
    EXPECT_EQ(((w & 0x3F000000u) | 0x40000000u) | (w & 0x00FFFFFFu), c.bytes) << c.hz;
  }
  EXPECT_EQ(K505DspBandwidthCode(36), 1);
  EXPECT_EQ(K505DspBandwidthCode(5), 7);
}

class K505BytesTest : public RadioTest, public ::testing::WithParamInterface<DriverCase> {};

TEST_P(K505BytesTest, WritesTheseFramesAtOnce) {
  const DriverCase& c = GetParam();
  GetConfig()->cat_ptt = 1;
  GetConfig()->cat_mute = 1;
  GetConfig()->muted_audio_level = 0;
  InitRadio(c.type);
  // A queued command waits for its pacing; the radio's frames do not.
  const Bytes held = T("HELD");
  QueueCatBytes(held.data(), 4);
  QueueCatBytes(held.data(), 4);
  Cat().ClearEvents();
  RunRadioCall(c);
  std::vector<std::string> got;
  for (const Bytes& w : Cat().Writes()) got.push_back(Hex(w));
  EXPECT_EQ(got, c.sent);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, K505BytesTest,
    ::testing::Values(
        DriverCase{"TuneUsb", kRadioK505Dsp, RadioCall::kTune, 7102000, 1,
                   {"02 52 4A F2 6A 39 03", "02 54 4A F2 6A 39 03", "02 42 02 03", "02 4D 04 03"}},
        DriverCase{"TuneUsbD", kRadioK505Dsp, RadioCall::kTune, 7102000, 22,
                   {"02 52 4A F2 6A 39 03", "02 54 4A F2 6A 39 03", "02 42 01 03", "02 4D 04 03"}},
        DriverCase{"TuneCw", kRadioK505Dsp, RadioCall::kTune, 7102000, 2,
                   {"02 52 4A F2 6A 39 03", "02 54 4A F2 6A 39 03", "02 4D 02 03"}},
        DriverCase{"PttOn", kRadioK505Dsp, RadioCall::kPttOnManual, 7102000, 1, {"02 78 01 03"}},
        DriverCase{"PttOff", kRadioK505Dsp, RadioCall::kPttOffManual, 7102000, 1, {"02 78 00 03"}},
        DriverCase{"Mute", kRadioK505Dsp, RadioCall::kMute, 7102000, 1, {"02 56 00 03"}},
        DriverCase{.name = "Volume100", .type = kRadioK505Dsp, .call = RadioCall::kVolume, .hz = 7102000,
                   .mode = 1, .sent = {"02 56 FE 03"}, .level = 100},
        DriverCase{.name = "Volume50", .type = kRadioK505Dsp, .call = RadioCall::kVolume, .hz = 7102000,
                   .mode = 1, .sent = {"02 56 7F 03"}, .level = 50}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RadioTest, K505DspRepeatsItsFrameEvery15Seconds) {
  InitRadio(51);
  for (int i = 0; i < 3; ++i) {
    // Each expiry of timer 1029 reaches the radio's tick.
    if (i == 0) {
      K505DspInit();
    } else {
      RadioTick();
    }
    ASSERT_TRUE(timer_.Running(EV_RADIO_TX_POLL_TIMER));
    EXPECT_EQ(timer_.Deadline(EV_RADIO_TX_POLL_TIMER), clock_.Now() + 15000);
    clock_.Set(clock_.Now() + 15000);
  }
  std::vector<std::string> got;
  for (const Bytes& w : Cat().Writes()) got.push_back(Hex(w));
  EXPECT_EQ(got, std::vector<std::string>(3, "02 64 00 03"));
}

}  // namespace
