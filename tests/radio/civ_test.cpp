// The Icom CI-V driver and the CI-V paths of the dispatchers: the bytes of
// tune, mode, PTT, mute and volume for the IC706 and other CI-V models, the
// dual-radio types, the generic Icom and the replies.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "radio/drivers/driver_helpers.h"
#include "radio/drivers/other/icom_civ.h"
#include "radio/generic_icom.h"
#include "radio/radio_dispatch.h"
#include "radio/radio_keying.h"
#include "radio/radio_muting.h"
#include "radio/radio_reply.h"
#include "radio_fixture.h"

namespace {

// ---- Helpers ----

TEST(DriverHelpers, DecimalAndBcdFields) {
  char buf[16] = {0};
  driver::PutDecimal(buf, 7102000, 9);
  EXPECT_STREQ(buf, "007102000");
  char level[4] = {0};
  driver::PutDecimal(level, 0, 3);
  EXPECT_STREQ(level, "000");
  uint8_t bcd[5];
  driver::PutBcdLsbFirst(bcd, 14070900, 5);
  EXPECT_EQ(Bytes(bcd, bcd + 5), B({0x00, 0x09, 0x07, 0x14, 0x00}));
  EXPECT_EQ(driver::FromBcdLsbFirst(bcd, 5), 14070900);
  driver::PutBcdMsbFirst(bcd, 14070900, 4);
  EXPECT_EQ(Bytes(bcd, bcd + 4), B({0x14, 0x07, 0x09, 0x00}));
  const uint8_t bad[] = {0x1A};
  EXPECT_EQ(driver::FromBcdLsbFirst(bad, 1), -1);
  const char gps[] = "GPGLL,5300.97914,N,00259.98174,E,125926,A";
  EXPECT_EQ(driver::NmeaChecksum(gps, sizeof gps - 1), 0x28);
}

TEST(DriverHelpers, CivRepliesAreClassifiedWithoutReadingPastTheLine) {
  using driver::CivReply;
  EXPECT_EQ(driver::ClassifyCivReply(B({0xFE, 0xFE, 0xE0, 0x48, 0xFB, 0xFD}).data(), 6), CivReply::kOk);
  EXPECT_EQ(driver::ClassifyCivReply(B({0xFE, 0xFE, 0xE0, 0x48, 0xFA, 0xFD}).data(), 6), CivReply::kNg);
  EXPECT_EQ(driver::ClassifyCivReply(B({0xFE, 0xFE, 0x48, 0xE0, 0x05, 0xFD}).data(), 6),
            CivReply::kOther);
  // A short line whose buffer happens to hold FB beyond its end.
  Bytes stale = B({0xFE, 0xFE, 0xFD, 0x00, 0xFB});
  EXPECT_EQ(driver::ClassifyCivReply(stale.data(), 3), CivReply::kOther);
  EXPECT_EQ(driver::ClassifyCivReply(T("OK\r").data(), 3), CivReply::kOther);
}

// ---- The CI-V bytes per model ----

class CivBytesTest : public RadioTest, public ::testing::WithParamInterface<DriverCase> {};

TEST_P(CivBytesTest, SendsExactlyTheseFrames) {
  const DriverCase& c = GetParam();
  GetConfig()->cat_ptt = 1;
  GetConfig()->cat_mute = 1;
  GetConfig()->muted_audio_level = 0;
  GetConfig()->unmuted_audio_level = 128;
  InitRadio(c.type);
  RunRadioCall(c);
  EXPECT_EQ(HexWrites(), c.sent);
}

INSTANTIATE_TEST_SUITE_P(
    Models, CivBytesTest,
    ::testing::Values(
        // IC706 (the default radio, address 48).
        DriverCase{"Ic706Tune", 6, RadioCall::kTune, 7102000, 1,
                   {"FE FE 48 E0 05 00 20 10 07 00 FD",
                    "FE FE 48 E0 06 01 FD"}},
        DriverCase{"Ic706UsbDHasNoDataMode", 6, RadioCall::kTune, 7074000, 22,
                   {"FE FE 48 E0 05 00 40 07 07 00 FD",
                    "FE FE 48 E0 06 01 FD"}},
        DriverCase{"Ic706PttOn", 6, RadioCall::kPttOnManual, 7102000, 1, {"FE FE 48 E0 1C 00 01 FD"}},
        DriverCase{"Ic706PttOff", 6, RadioCall::kPttOffManual, 7102000, 1, {"FE FE 48 E0 1C 00 00 FD"}},
        // The IC706 has no mute row: its mute goes to the lines.
        DriverCase{"Ic706MuteByLines", 6, RadioCall::kMute, 0, 0, {}},
        DriverCase{.name = "Ic706VolumeNotSent", .type = 6, .call = RadioCall::kVolume, .level = 255},
        // IC735: address 04, a four-byte frequency field, the mode twice.
        DriverCase{"Ic735Tune", 15, RadioCall::kTune, 7074000, 22,
                   {"FE FE 04 E0 05 00 40 07 07 FD",
                    "FE FE 04 E0 06 01 FD",
                    "FE FE 04 E0 06 01 FD"}},
        // IC751: ALE tunes it as any CI-V radio (address 1C).
        DriverCase{"Ic751Tune", 21, RadioCall::kTune, 7102000, 1,
                   {"FE FE 1C E0 05 00 20 10 07 00 FD",
                    "FE FE 1C E0 06 01 FD"}},
        // IC756PROII: USB-D adds the data-mode command.
        DriverCase{"Ic756Pro2UsbD", 24, RadioCall::kTune, 7074000, 22,
                   {"FE FE 64 E0 05 00 40 07 07 00 FD",
                    "FE FE 64 E0 06 01 FD",
                    "FE FE 64 E0 1A 06 01 FD"}},
        DriverCase{"Ic7600UsbD", 154, RadioCall::kTune, 7074000, 22,
                   {"FE FE 7A E0 05 00 40 07 07 00 FD",
                    "FE FE 7A E0 06 01 FD",
                    "FE FE 7A E0 1A 06 01 01 FD"}},
        DriverCase{"Ic7200UsbD", 31, RadioCall::kTune, 7074000, 22,
                   {"FE FE 76 E0 05 00 40 07 07 00 FD",
                    "FE FE 76 E0 06 01 FD",
                    "FE FE 76 E0 1A 04 01 01 FD"}},
        // IC7000 mutes by level and takes the operator's volume.
        DriverCase{"Ic7000Mute", 30, RadioCall::kMute, 0, 0, {"FE FE 70 E0 14 01 00 00 FD"}},
        DriverCase{"Ic7000Unmute", 30, RadioCall::kUnmute, 0, 0,
                   {"FE FE 70 E0 14 01 01 28 FD"}},
        DriverCase{.name = "Ic7000Volume", .type = 30, .call = RadioCall::kVolume,
                   .sent = {"FE FE 70 E0 14 01 02 55 FD"}, .level = 255},
        // The Ten-Tec radios on CI-V key with their own command.
        DriverCase{"Tt563PttOn", 168, RadioCall::kPttOnManual, 7102000, 1, {"FE FE 04 E0 16 00 01 FD"}},
        DriverCase{"Tt586PttOff", 107, RadioCall::kPttOffManual, 7102000, 1, {"FE FE 2C E0 16 00 02 FD"}},
        // ICOM-ICOM: the receiver at 1B, the transmitter at 2B.
        DriverCase{"IcomIcomTune", 158, RadioCall::kTune, 7102000, 1,
                   {"FE FE 1B E0 05 00 20 10 07 00 FD",
                    "FE FE 1B E0 06 01 FD",
                    "FE FE 2B E0 05 00 20 10 07 00 FD",
                    "FE FE 2B E0 06 01 FD"}},
        DriverCase{"IcomIcomPtt", 158, RadioCall::kPttOnManual, 7102000, 1, {"FE FE 2B E0 1C 00 01 FD"}},
        DriverCase{"WjCsmaIcomPtt", 160, RadioCall::kPttOnManual, 7102000, 1, {"FE FE 2B E0 1C 00 01 FD"}},
        DriverCase{"WjCsmaTune", 145, RadioCall::kTune, 7102000, 1,
                   {"FE FE 10 F1 00 00 20 10 07 00 FD",
                    "FE FE 10 F1 01 01 03 FD"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CivDriver, AddressesAndModeBytes) {
  EXPECT_EQ(CivAddressForRadio(6), 0x48);
  EXPECT_EQ(CivAddressForRadio(1), 0x48);
  EXPECT_EQ(CivAddressForRadio(145), 0x48);
  EXPECT_EQ(CivAddressForRadio(159), 0x2B);
  EXPECT_EQ(CivAddressForRadio(154), 0x7A);
  EXPECT_EQ(CivModeByte(8), 0x00);   // CW-R
  EXPECT_EQ(CivModeByte(9), 0x00);   // TUNE
  EXPECT_EQ(CivModeByte(10), 0x08);  // FSK-R
  EXPECT_EQ(CivModeByte(24), 0x13);
}

TEST_F(RadioTest, Ic703DataModeAndTransmitSplit) {
  InitRadio(5);
  CivSetMode(21, 5);
  auto writes = CatWrites();
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(Hex(writes[1]), Hex(B({0xFE, 0xFE, 0x68, 0xE0, 0x1A, 0x04, 0x01, 0xFD})));
}

TEST_F(RadioTest, DualRadioTypeIsNeverSeenAs159) {
  // Another thread reads the configured type all through the transmitter's
  // commands: it must see 158 every time.
  InitRadio(158);
  ChannelRecord* ch = MakeChannel(1, 7102000, 1, 7200000, 0);
  std::atomic<bool> stop{false};
  std::atomic<int> other{0};
  std::thread reader([&] {
    while (!stop) {
      int t = GetRadioType();
      if (t != 158) other = t;
    }
  });
  for (int i = 0; i < 200; ++i) {
    SetForceModeOnTune();
    RadioTuneChannel(ch);
    SelectChannel(1);
    RadioTxSplit();
    RadioState().last_tx_frequency = 0;
  }
  stop = true;
  reader.join();
  EXPECT_EQ(other.load(), 0);
  EXPECT_EQ(GetRadioType(), 158);
}

TEST_F(RadioTest, CivReplyAdvancesOnceAndEchoNever) {
  InitRadio(6);
  ChannelRecord* ch = MakeChannel(1, 7102000, 1);
  RadioTuneChannel(ch);
  ASSERT_EQ(Cat().Writes().size(), 1u);
  // The echo of the frequency frame on a shared bus, then the radio's OK.
  Cat().QueueInput(B({0xFE, 0xFE, 0x48, 0xE0, 0x05, 0x00, 0x20, 0x10, 0x07, 0x00, 0xFD}));
  SerialPollPorts();
  EXPECT_EQ(Cat().Writes().size(), 1u);
  Cat().QueueInput(B({0xFE, 0xFE, 0xE0, 0x48, 0xFB, 0xFD}));
  SerialPollPorts();
  EXPECT_EQ(Cat().Writes().size(), 2u);
}

// ---- GENERIC ICOM ----

TEST_F(RadioTest, GenericIcomUsesTheConfiguredAddress) {
  GetConfig()->custom_bus_address = 0x5C;
  InitRadio(1);
  GenericIcomSetFrequency(7100000);
  GenericIcomSetFrequency(14070900);
  auto writes = CatWrites();
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(Hex(writes[0]), Hex(B({0xFE, 0xFE, 0x5C, 0xE0, 0x05, 0x00, 0x00, 0x10, 0x07, 0x00, 0xFD})));
  EXPECT_EQ(Hex(writes[1]), Hex(B({0xFE, 0xFE, 0x5C, 0xE0, 0x05, 0x00, 0x09, 0x07, 0x14, 0x00, 0xFD})));
}

TEST_F(RadioTest, GenericIcomNeverSendsAnUndefinedModeByte) {
  GetConfig()->custom_bus_address = 0x5C;
  InitRadio(1);
  for (uint32_t mode : {6u, 8u, 10u, 21u, 22u, 23u}) GenericIcomSetMode(mode);
  EXPECT_TRUE(CatWrites().empty());
  std::string console = TakeConsoleText();
  EXPECT_NE(console.find("GENERIC ICOM HAS NO MODE USB-D (22), MODE NOT SENT"), std::string::npos)
      << console;
  GenericIcomSetMode(7);
  auto writes = CatWrites();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(Hex(writes[0]), Hex(B({0xFE, 0xFE, 0x5C, 0xE0, 0x06, 0x04, 0xFD})));
}

TEST_F(RadioTest, GenericIcomSplitFollowsItsOption) {
  GetConfig()->custom_bus_address = 0x40;
  GetConfig()->custom_split_vfo = 0;
  InitRadio(1);
  RadioScanStart();
  RadioScanStop();
  EXPECT_TRUE(CatWrites().empty());
  GetConfig()->custom_split_vfo = 1;
  SetRadioType(1);
  RadioSetupPorts();  // set-up switches split on
  RadioScanStop();
  auto writes = CatWrites();
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(Hex(writes[0]), Hex(B({0xFE, 0xFE, 0x40, 0xE0, 0x0F, 0x01, 0xFD})));
  EXPECT_EQ(Hex(writes[1]), Hex(B({0xFE, 0xFE, 0x40, 0xE0, 0x0F, 0x00, 0xFD})));
}

}  // namespace
