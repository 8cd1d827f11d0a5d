// JSB-196 and JSB-196GM: the framed texts per operation, the check nibble of
// the JSB-196 only, mode before frequency on a tune, and no frame at all
// for a frequency the radio has no digits for.
#include <gtest/gtest.h>

#include "radio/drivers/other/jsb196.h"
#include "radio/radio_dispatch.h"
#include "radio/radio_keying.h"
#include "radio/radio_muting.h"
#include "driver_cases.h"

namespace {

INSTANTIATE_TEST_SUITE_P(
    Jsb196, DriverCaseBytes,
    ::testing::Values(
        DriverCase{"TuneUsb", 156, RadioCall::kTune, 7102000, 1,
                   {"01 04 1B 4D 30 02", "01 0A 1B 46 52 30 37 31 30 32 30 01"}},
        DriverCase{"TuneUsbD", 156, RadioCall::kTune, 14070150, 22,
                   {"01 04 1B 4D 35 07", "01 0A 1B 46 52 31 34 30 37 30 31 06"}, 0, 7100000},
        DriverCase{"GmTune", 172, RadioCall::kTune, 14070150, 1,
                   {"01 04 1B 4D 30", "01 0A 1B 46 52 31 34 30 37 30 31"}, 0, 7100000},
        // No digits above the radio's range: the frame is left out.
        DriverCase{"Tune30MHz", 156, RadioCall::kTune, 30000000, 1, {"01 04 1B 4D 30 02"}},
        DriverCase{"Memory", 156, RadioCall::kMemoryTune, 7102000, 1,
                   {"01 09 1B 43 48 30 30 30 34 32 0F"}},
        DriverCase{"PanelTune", 156, RadioCall::kTuneNow, 14070150, 1,
                   {"01 0A 1B 46 52 31 34 30 37 30 31 06", "01 0A 1B 46 54 30 37 31 30 30 30 05",
                    "01 04 1B 4D 30 02"}, 0, 7100000},
        DriverCase{"PttOn", 156, RadioCall::kPttOnManual, 7102000, 1, {"01 04 1B 49 32 04"}},
        DriverCase{"Mute", 156, RadioCall::kMute, 0, 1, {"01 05 1B 53 50 31 0C"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RadioTest, Jsb196VocabularyFrames) {
  InitRadio(156);
  Jsb196SendSq00();
  Jsb196GmSendSq00();
  Jsb196SetFrequency(50000);
  EXPECT_EQ(HexWrites(), (std::vector<std::string>{"01 06 1B 53 51 30 30 0F", "01 06 1B 53 51 30 30",
                                           "01 0A 1B 46 52 30 30 30 35 30 30 00"}));
}

}  // namespace
