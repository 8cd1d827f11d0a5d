// RF-590, RF-590A and RF-1310: the binary frames with their header check and
// CRC (expected values from an independent CRC-16/XMODEM), the RF-590A text
// commands, and the RF-1310's two units.
#include <gtest/gtest.h>

#include "radio/drivers/driver_helpers.h"
#include "radio/drivers/other/rf590.h"
#include "radio/radio_dispatch.h"
#include "radio/radio_keying.h"
#include "radio/radio_muting.h"
#include "../radio_fixture.h"

namespace {

TEST(Crc16Xmodem, StandardCheckValue) {
  const char text[] = "123456789";
  EXPECT_EQ(driver::Crc16Xmodem(reinterpret_cast<const uint8_t*>(text), 9), 0x31C3);
}

class Rf590BytesTest : public RadioTest, public ::testing::WithParamInterface<DriverCase> {};

TEST_P(Rf590BytesTest, SendsExactlyThese) {
  const DriverCase& c = GetParam();
  GetConfig()->cat_ptt = 1;
  GetConfig()->cat_mute = 1;
  InitRadio(c.type);
  RunRadioCall(c);
  // The RF-590A's commands are text.
  EXPECT_EQ(c.type == 121 ? TextWrites() : HexWrites(), c.sent);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, Rf590BytesTest,
    ::testing::Values(
        DriverCase{"Rf590Tune", 120, RadioCall::kTune, 14070150, 1,
                   {"FF F5 01 01 02 02 C1 14 77 D0", "FF F5 01 01 02 02 C3 07 33 E0",
                    "FF F5 01 01 02 02 C5 01 F9 80", "FF F5 01 01 02 02 C7 50 D5 36",
                    "FF F5 01 01 02 02 C9 03 9C AF"}, 0, 7102000, 6},
        DriverCase{"Rf1310TxSplit", 166, RadioCall::kTxSplit, 14070150, 1,
                   {"FF F5 01 12 02 11 C1 07 55 82", "FF F5 01 12 02 11 C3 10 51 36",
                    "FF F5 01 12 02 11 C5 20 CD C3", "FF F5 01 12 02 11 C7 00 8F C3",
                    "FF F5 01 12 02 11 C9 04 EC 48"}, 0, 7102000, 6},
        // The same payloads on both units; only the unit and its check differ.
        DriverCase{"Rf1310EmulatedFrequency", 166, RadioCall::kSetFrequency, 7102000, 1,
                   {"FF F5 01 01 02 02 C1 07 55 82", "FF F5 01 01 02 02 C3 10 51 36",
                    "FF F5 01 01 02 02 C5 20 CD C3", "FF F5 01 01 02 02 C7 00 8F C3",
                    "FF F5 01 12 02 11 C1 07 55 82", "FF F5 01 12 02 11 C3 10 51 36",
                    "FF F5 01 12 02 11 C5 20 CD C3", "FF F5 01 12 02 11 C7 00 8F C3"}},
        // Both payload bytes are defined.
        DriverCase{"Rf1310PttOn", 166, RadioCall::kPttOnManual, 7102000, 1, {"FF F5 01 12 02 11 D4 00 D9 E3"}},
        DriverCase{"Rf1310PttOff", 166, RadioCall::kPttOffManual, 7102000, 1, {"FF F5 01 12 02 11 D6 00 BF 81"}},
        DriverCase{"Rf1310Mute", 166, RadioCall::kMute, 0, 1, {"FF F5 01 01 02 02 A9 11 A5 F6"}},
        DriverCase{"Rf1310Unmute", 166, RadioCall::kUnmute, 0, 1, {"FF F5 01 01 02 02 A9 00 A7 E6"}},
        DriverCase{"Rf590ATune", 121, RadioCall::kTune, 14070150, 1, {"$1,F14.070150\r", "$1,D7\r"}, 0, 7102000, 6},
        DriverCase{"Rf590ARtty", 121, RadioCall::kTune, 7100000, 7, {"$1,F7.100000\r", "$1,D3\r"}},
        DriverCase{"Rf590ALsb", 121, RadioCall::kTune, 7100000, 0, {"$1,F7.100000\r", "$1,D6\r"}},
        DriverCase{"Rf590NoPtt", 120, RadioCall::kPttOnManual, 7102000, 1, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RadioTest, Rf590ATextCommands) {
  InitRadio(121);
  Rf590ASetBandwidth(20000.0);
  Rf590ASetBandwidth(100.0);
  Rf590ASetBandwidth();
  Rf590ASetB(-500.0);
  Rf590ASetB(12000.0);
  Rf590ASetM(3);
  Rf590ASetA(20);
  EXPECT_EQ(TextWrites(), (std::vector<std::string>{"$1,I16.0\r", "$1,I0.1\r", "$1,I2.7\r", "$1,B-0.500\r",
                                           "$1,B9.990\r", "$1,M1\r", "$1,A20\r"}));
}

// The header's count and the CRC follow the payload's own length, whatever
// it is (expected frames from binascii.crc_hqx); no payload, or more than a
// frame holds, sends nothing.
TEST_F(RadioTest, Rf590FrameLengthAndCheckFollowThePayload) {
  InitRadio(120);
  Bytes sixteen;
  for (int i = 0; i < 17; ++i) sixteen.push_back(static_cast<uint8_t>(i));
  const Bytes one = B({0x41});
  const Bytes three = B({0xC1, 0x14, 0x78});
  Rf590SendFrame(0x01, one.data(), 1);
  Rf590SendFrame(0x12, three.data(), 3);
  Rf590SendFrame(0x01, sixteen.data(), 16);
  Rf590SendFrame(0x01, sixteen.data(), 0);
  Rf590SendFrame(0x01, sixteen.data(), 17);
  EXPECT_EQ(HexWrites(), (std::vector<std::string>{
                     "FF F5 01 01 01 01 41 58 E5", "FF F5 01 12 03 10 C1 14 78 21 EF",
                     "FF F5 01 01 10 10 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 51 3D"}));
}

TEST_F(RadioTest, Rf590FrequencyBeyondTheFieldIsClamped) {
  InitRadio(120);
  Rf590SetFrequency(123456789);
  auto writes = CatWrites();
  ASSERT_EQ(writes.size(), 4u);
  EXPECT_EQ(writes[0][7], 0x99);  // 99 MHz, not a nibble past 9
  EXPECT_EQ(writes[3][7], 0x99);
}

}  // namespace
