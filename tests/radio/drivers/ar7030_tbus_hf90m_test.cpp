// AR7030, T-BUS, HF-90M and RF350: the commands per operation, the fields
// held to their widths, the HF-90M's Intel HEX memory upload, and the RF350
// that is selectable but silent.
#include <gtest/gtest.h>

#include "radio/drivers/other/ar7030_tbus_rf350.h"
#include "radio/radio_dispatch.h"
#include "radio/radio_keying.h"
#include "radio/radio_muting.h"
#include "radio/radio_reply.h"
#include "driver_cases.h"

namespace {

INSTANTIATE_TEST_SUITE_P(
    Ar7030TBusRf350, DriverCaseBytes,
    ::testing::Values(
        DriverCase{"Ar7030Usb", 126, RadioCall::kTune, 7100000, 1,
                   {"81 50 31 4A 32 68 3C 6D 3B 6E 67 24 80"}},
        DriverCase{"Ar7030Lsb", 126, RadioCall::kTuneNow, 14070150, 0,
                   {"81 50 31 4A 35 60 3D 6C 37 62 66 24 80"}},
        DriverCase{.name = "Ar7030EmulatedFrequencyKeepsTheMode", .type = 126, .call = RadioCall::kSetFrequency,
                   .hz = 7100000, .mode = 5, .sent = {"81 50 31 4A 32 68 3C 6D 3B 6E 61 24 80"},
                   .first = RadioCall::kSetMode},
        DriverCase{.name = "Ar7030EmulatedModeKeepsTheFrequency", .type = 126, .call = RadioCall::kSetMode,
                   .hz = 7100000, .mode = 2, .sent = {"81 50 31 4A 32 68 3C 6D 3B 6E 65 24 80"},
                   .first = RadioCall::kSetFrequency},
        // Beyond the 24-bit word the top word goes, not a wrapped low one.
        DriverCase{"Ar7030HeldToItsWord", 126, RadioCall::kTune, 50000000, 1,
                   {"81 50 31 4A 3F 6F 3F 6F 3F 6F 67 24 80"}},
        DriverCase{"TBusTuneBothSides", 157, RadioCall::kTune, 14070150, 1,
                   {"C2 24 14 07 01 50", "C3 14 07 10 00 00"}, 0, 7100000, 0},
        DriverCase{"TBusPanelReceiveOnly", 157, RadioCall::kTuneNow, 14070150, 2,
                   {"C2 44 14 07 01 50"}, 0, 7100000, 0},
        DriverCase{.name = "TBusEmulatedMode", .type = 157, .call = RadioCall::kSetMode, .hz = 7100000, .mode = 5,
                   .sent = {"C2 34 07 10 00 00"}, .first = RadioCall::kSetFrequency},
        DriverCase{"TBusHeldToEightDigits", 157, RadioCall::kTuneNow, 150000000, 7,
                   {"C2 14 99 99 99 99"}},
        DriverCase{"TBusMuteSendsNothing", 157, RadioCall::kMute, 7100000, 1, {}},
        DriverCase{"Rf350TuneSendsNothing", 96, RadioCall::kTune, 7100000, 1, {}},
        DriverCase{"Rf350PttSendsNothing", 96, RadioCall::kPttOn, 7100000, 1, {}}),
    [](const auto& info) { return std::string(info.param.name); });

ChannelRecord* InUse(ChannelRecord* rec, bool used = true) {
  rec->used = used ? 1 : 0;
  return rec;
}

// The HF-90M works from its own memories; its builders are checked on an
// open CAT port (its set-up opens none).
TEST_F(RadioTest, Hf90MSelectsOnlyChannelsInUse) {
  InitRadio(157);
  Hf90MSelectMemory(InUse(MakeChannel(5, 7100000, 1)));
  Hf90MSelectMemory(InUse(MakeChannel(6, 7100000, 1), false));
  Hf90MSelectMemory(nullptr);
  Hf90MShutdown();
  EXPECT_EQ(TextWrites(), (std::vector<std::string>{"C06\r\n", "\x1B\x1B\x1B"}));
}

TEST_F(RadioTest, Hf90MUploadsItsMemoriesAsIntelHex) {
  InitRadio(157);
  InUse(MakeChannel(40, 14070150, 0, 14100000));
  InUse(MakeChannel(5, 7100000, 1));
  InUse(MakeChannel(7, 3500000, 1), false);  // left out
  Hf90MUpload();
  EXPECT_EQ(TextWrites(),
            (std::vector<std::string>{"L1808\r\n", ":0800280018581581551106005E\r\n",
                                      ":08014000009D25826C222900BC\r\n", ":00000001FF\r\n",
                                      "V05\r\n"}));
}

// The record's frequency fields are 20 bits of 100 Hz: a frequency beyond
// them is held at the top instead of wrapping into another channel's bits.
TEST_F(RadioTest, Hf90MRecordHoldsItsFieldsAndChecksums) {
  ChannelRecord rec{};
  rec.number = 99;
  rec.rx_frequency = 4000000000u;
  rec.tx_frequency = 4000000000u;
  char line[32];
  ASSERT_EQ(Hf90MChannelRecord(rec, line), 29);
  const std::string text(line, 29);
  EXPECT_EQ(text, ":08031800" "10FFFFFFFFFF6400" "6E\r\n");
  unsigned sum = 0;
  for (size_t i = 1; i + 2 < 27; i += 2) sum += std::stoul(text.substr(i, 2), nullptr, 16);
  EXPECT_EQ((sum + std::stoul(text.substr(25, 2), nullptr, 16)) % 256, 0u);
}

// Replies: the T-BUS advances on anything; the AR7030 has no reply case and
// moves on by the pacing timer; neither stalls on garbage.
TEST_F(RadioTest, BinaryRadiosMoveOnWhateverTheyHear) {
  for (int type : {157, 126, 96}) {
    InitRadio(type);
    RadioTuneChannelNow(MakeChannel(1, 7100000, 1));
    RadioTuneChannelNow(MakeChannel(2, 7200000, 1));
    const uint8_t noise[] = {0x00, 0xFF, 0x3B};
    DispatchRadioReply(noise, sizeof noise);
    DispatchRadioReply(noise, 1);
    EXPECT_EQ(CatWrites().size(), type == 96 ? 0u : 2u) << type;
  }
}

}  // namespace
