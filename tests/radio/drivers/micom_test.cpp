// The MICOM: the frames of each operation ('$', length, 0x18, code, data,
// checksum, ETX), the 200 ms before the sideband as a queue pause, and the
// vocabulary frames.
#include <gtest/gtest.h>

#include "radio/drivers/other/micom.h"
#include "radio/radio_dispatch.h"
#include "radio/radio_keying.h"
#include "radio/radio_muting.h"
#include "radio/radio_shutdown.h"
#include "../radio_fixture.h"

namespace {

class MicomBytesTest : public RadioTest, public ::testing::WithParamInterface<DriverCase> {};

TEST_P(MicomBytesTest, SendsExactlyTheseFrames) {
  const DriverCase& c = GetParam();
  GetConfig()->cat_ptt = 1;
  GetConfig()->cat_mute = 1;
  GetConfig()->muted_audio_level = 0;
  GetConfig()->unmuted_audio_level = 25;
  InitRadio(kRadioMicom);
  RunRadioCall(c);
  EXPECT_EQ(HexWrites(), c.sent);
  EXPECT_EQ(CatPauses(200), c.pauses);
  EXPECT_TRUE(sleeps_.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Frames, MicomBytesTest,
    ::testing::Values(
        DriverCase{"TuneUsb", kRadioMicom, RadioCall::kTune, 7102000, 1,
                   {"24 06 18 05 00 00 6C 5E 30 41 03", "24 03 18 03 00 01 43 03"}, 1},
        DriverCase{"TuneLsb", kRadioMicom, RadioCall::kTune, 7100000, 0,
                   {"24 06 18 05 00 00 6C 56 60 69 03", "24 03 18 03 00 00 42 03"}, 1},
        DriverCase{"TuneUsbDIsUsb", kRadioMicom, RadioCall::kTune, 7100000, 22,
                   {"24 06 18 05 00 00 6C 56 60 69 03", "24 03 18 03 00 01 43 03"}, 1},
        DriverCase{"Memory", kRadioMicom, RadioCall::kMemoryTune, 7102000, 1, {"24 04 18 01 00 00 2A 6B 03"}},
        DriverCase{"PanelUsb", kRadioMicom, RadioCall::kTuneNow, 7102000, 1,
                   {"24 06 18 05 00 00 6C 5E 30 41 03", "24 04 18 0D 00 00 00 4D 03",
                    "24 03 18 03 00 01 43 03"}},
        DriverCase{"PanelFm", kRadioMicom, RadioCall::kTuneNow, 7102000, 3,
                   {"24 06 18 05 00 00 6C 5E 30 41 03", "24 04 18 0D 00 01 00 4E 03"}},
        DriverCase{"PanelAm", kRadioMicom, RadioCall::kTuneNow, 7102000, 5,
                   {"24 06 18 05 00 00 6C 5E 30 41 03", "24 04 18 0D 00 02 00 4F 03"}},
        DriverCase{"PanelCwHasNoMode", kRadioMicom, RadioCall::kTuneNow, 7102000, 2,
                   {"24 06 18 05 00 00 6C 5E 30 41 03"}},
        DriverCase{"PttOn", kRadioMicom, RadioCall::kPttOnManual, 7102000, 1, {"24 01 18 13 50 03"}},
        DriverCase{"PttOff", kRadioMicom, RadioCall::kPttOffManual, 7102000, 1, {"24 01 18 14 51 03"}},
        DriverCase{.name = "Volume", .type = kRadioMicom, .call = RadioCall::kVolume, .mode = 1,
                   .sent = {"24 03 18 2B 80 00 EA 03"}, .level = 128},
        DriverCase{"Mute", kRadioMicom, RadioCall::kMute, 0, 1, {"24 03 18 2B 00 00 6A 03"}},
        DriverCase{"Unmute", kRadioMicom, RadioCall::kUnmute, 0, 1, {"24 03 18 2B 19 00 83 03"}},
        DriverCase{"Shutdown", kRadioMicom, RadioCall::kShutdown, 0, 1, {"24 03 18 2B 19 00 83 03"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RadioTest, MicomVocabularyFrames) {
  InitRadio(kRadioMicom);
  MicomSendOpF2();
  MicomSendOpF1();
  MicomSendOp24x3C08();
  MicomSendOp24x3408();
  MicomSendOp24x2C08();
  MicomSendOp24x0008();
  MicomSendOp24x1C10();
  MicomSendOp24x0C10();
  MicomSendOp24x00C8();
  MicomSendOp09On();
  MicomSendOp09Off();
  MicomSetVolume(256 + 128);  // only the low eight bits
  EXPECT_EQ(HexWrites(), (std::vector<std::string>{
                     "24 01 18 F2 2F 03", "24 01 18 F1 2E 03", "24 05 18 24 00 00 3C 08 A9 03",
                     "24 05 18 24 00 00 34 08 A1 03", "24 05 18 24 00 00 2C 08 99 03",
                     "24 05 18 24 00 00 00 08 6D 03", "24 05 18 24 00 00 1C 10 91 03",
                     "24 05 18 24 00 00 0C 10 81 03", "24 05 18 24 00 00 00 C8 2D 03",
                     "24 03 18 09 00 01 49 03", "24 03 18 09 00 00 48 03",
                     "24 03 18 2B 80 00 EA 03"}));
}

}  // namespace
