// The Yaesu five-byte radios, both byte orders: the commands of every
// operation per model, the remembered-record rules of the channel builders,
// the queue pauses that replace waits, and replies that never stall.
#include <gtest/gtest.h>

#include "radio/drivers/other/yaesu_five_byte_lsb.h"
#include "radio/drivers/other/yaesu_five_byte_msb.h"
#include "radio/radio_dispatch.h"
#include "radio/radio_keying.h"
#include "radio/radio_muting.h"
#include "radio/radio_reply.h"
#include "radio/radio_shutdown.h"
#include "driver_cases.h"

namespace {

INSTANTIATE_TEST_SUITE_P(
    Yaesu5Lsb, DriverCaseBytes,
    ::testing::Values(
        // Mode first, then the frequency, 1 Hz digit dropped.
        DriverCase{"Ft1000MpTune", 78, RadioCall::kTune, 7102000, 1,
                   {"00 00 00 01 0C", "00 02 71 00 0A"}},
        DriverCase{"Ft1000MpTruncates", 78, RadioCall::kTune, 14070159, 2,
                   {"00 00 00 02 0C", "15 70 40 01 0A"}},
        DriverCase{"Ft1000MpUsbDIsTheDefault", 78, RadioCall::kSetMode, 0, 22, {"00 00 00 01 0C"}},
        DriverCase{"Ft1000MpPttOn", 78, RadioCall::kPttOn, 0, 1, {"00 00 00 01 0F"}},
        DriverCase{"Ft1000MpPttOff", 78, RadioCall::kPttOff, 0, 1, {"00 00 00 00 0F"}},
        DriverCase{"Ft1000MpMuteUsesTheLines", 78, RadioCall::kMute, 0, 1, {}},
        DriverCase{"Ft1000MpTop", 78, RadioCall::kSetFrequency, 4294967295u, 1, {"99 99 99 FF 0A"}},
        DriverCase{"Ft920DataLowersTheCarrier", 75, RadioCall::kTune, 7102000, 22,
                   {"00 00 00 0A 0C", "87 99 70 00 0A"}},
        DriverCase{"Ft920Split", 74, RadioCall::kTxSplit, 14070000, 1,
                   {"00 00 71 00 8A", "00 00 00 80 0C"}, 0, 7100000, 0},
        DriverCase{"Ft920DataSplitOnTheCarrier", 75, RadioCall::kTxSplit, 14070000, 22,
                   {"87 97 70 00 8A", "00 00 00 80 0C"}, 0, 7100000, 0},
        DriverCase{"Ft920ScanStart", 74, RadioCall::kScanStart, 0, 1, {"00 00 00 01 01"}},
        DriverCase{"Ft920Shutdown", 75, RadioCall::kShutdown, 0, 1, {"00 00 00 00 01"}},
        DriverCase{"Ft990SetUp", 77, RadioCall::kSetUp, 0, 1, {"00 00 00 00 05", "00 00 00 00 0F"}},
        DriverCase{"Ft990Split", 77, RadioCall::kTxSplit, 14070000, 1, {"00 00 00 00 85"}, 0, 7100000, 0},
        DriverCase{"Ft990Cwr", 77, RadioCall::kSetMode, 0, 8, {"00 00 00 03 0C"}},
        DriverCase{"Ft890Mode13", 73, RadioCall::kSetMode, 0, 13, {"00 00 00 05 0C"}},
        DriverCase{"Ft600Am", 69, RadioCall::kSetMode, 0, 5, {"00 00 00 04 0C"}},
        DriverCase{"Ft600FrequencyBothVfos", 69, RadioCall::kSetFrequency, 7074000, 1,
                   {"00 74 70 00 0A", "00 74 70 00 8A"}},
        DriverCase{"Ft600PanelSendsBothSides", 69, RadioCall::kTuneNow, 7074000, 1,
                   {"00 74 70 00 0A", "00 74 70 00 8A", "00 00 00 01 0C"}},
        DriverCase{"Frg100Fmw", 83, RadioCall::kSetMode, 0, 4, {"00 00 00 07 0C"}},
        DriverCase{"Frg100NoPtt", 83, RadioCall::kPttOn, 0, 1, {}},
        DriverCase{"Frg8800SetUpWakes", 84, RadioCall::kSetUp, 0, 1, {"00 00 00 00 00"}},
        DriverCase{"Frg8800Lsb", 84, RadioCall::kSetMode, 0, 0, {"00 00 00 01 0C"}},
        DriverCase{"Frg8800Shutdown", 84, RadioCall::kShutdown, 0, 1, {"00 00 00 80 00"}},
        DriverCase{"Ft980Tune", 76, RadioCall::kTune, 7074000, 6, {"00 00 00 16 0A", "00 74 70 00 08"}},
        DriverCase{"Ft980Shutdown", 76, RadioCall::kShutdown, 0, 1, {"00 00 00 00 00"}},
        DriverCase{"Ft767Cw", 68, RadioCall::kSetMode, 0, 2, {"00 00 00 12 0A"}},
        DriverCase{"Ft767Shutdown", 68, RadioCall::kShutdown, 0, 1, {"00 00 00 01 00"}},
        DriverCase{"Ft757TuneIsFrequencyOnly", 67, RadioCall::kTune, 7074000, 1, {"00 74 70 00 0A"}},
        DriverCase{"Ft757Usb", 67, RadioCall::kSetMode, 0, 1, {"00 00 00 01 0C"}},
        DriverCase{"Ft757Am", 67, RadioCall::kSetMode, 0, 5, {"00 00 00 00 0C"}},
        DriverCase{"Ft757SetUp", 67, RadioCall::kSetUp, 0, 1, {"00 00 00 00 04"}}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Yaesu5Msb, DriverCaseBytes,
    ::testing::Values(
        DriverCase{"Ft817Tune", 70, RadioCall::kTune, 7102000, 1, {"01 00 00 00 07", "00 71 02 00 01"}},
        DriverCase{"Ft817UsbDIsLsb", 70, RadioCall::kSetMode, 0, 22, {"00 00 00 00 07"}},
        DriverCase{"Ft817TwoMetres", 70, RadioCall::kSetFrequency, 145500000, 1, {"14 55 00 00 01"}},
        DriverCase{"Ft817Top", 70, RadioCall::kSetFrequency, 4294967295u, 1, {"99 99 99 99 01"}},
        DriverCase{"Ft817PttOn", 70, RadioCall::kPttOn, 0, 1, {"00 00 00 00 08"}},
        DriverCase{"Ft817PttOff", 70, RadioCall::kPttOff, 0, 1, {"00 00 00 00 88"}},
        DriverCase{"Ft817SetUp", 70, RadioCall::kSetUp, 0, 1,
                   {"00 00 00 00 00", "00 00 00 00 88"}},
        DriverCase{"Ft817Shutdown", 70, RadioCall::kShutdown, 0, 1, {"01 00 00 00 07", "00 00 00 00 80"}},
        DriverCase{"Ft817DigTune", 71, RadioCall::kTune, 7074000, 1, {"00 70 74 00 01", "0A 00 00 00 07"}},
        // The operator's keying goes out in USB and comes back in the data mode.
        DriverCase{.name = "Ft817DigManualOn", .type = 71, .call = RadioCall::kPttOnManual, .hz = 7074000,
                   .mode = 1, .sent = {"00 70 74 00 01", "01 00 00 00 07", "00 00 00 00 08"},
                   .first = RadioCall::kSetFrequency},
        DriverCase{.name = "Ft817DigManualOff", .type = 71, .call = RadioCall::kPttOffManual, .hz = 7074000,
                   .mode = 1, .sent = {"00 00 00 00 88", "00 70 74 00 01", "0A 00 00 00 07"},
                   .first = RadioCall::kSetFrequency},
        DriverCase{"Ft897KeysOnly", 132, RadioCall::kTune, 7074000, 1, {}},
        DriverCase{"Ft897PttOn", 132, RadioCall::kPttOn, 0, 1, {"00 00 00 00 08"}},
        DriverCase{"Vx1700Tune", 137, RadioCall::kTune, 7074000, 5, {"04 00 00 00 07", "00 70 74 00 01"}},
        DriverCase{"Vx1700SetUp", 137, RadioCall::kSetUp, 0, 1,
                   {"FF FF FF FF FF", "00 00 00 00 0F", "00 00 00 00 03",
                    "00 00 00 00 88"}},
        DriverCase{"Vx1700J2bTune", 138, RadioCall::kTune, 7074000, 1,
                   {"00 70 74 00 01", "0A 00 00 00 07"}},
        DriverCase{"Ft847Mode11", 72, RadioCall::kSetMode, 0, 11, {"82 00 00 00 07"}},
        DriverCase{"Ft847Shutdown", 72, RadioCall::kShutdown, 0, 1, {"00 00 00 00 80"}},
        DriverCase{"Ft650Fm", 66, RadioCall::kSetMode, 0, 3, {"08 00 00 00 07"}},
        DriverCase{"Vr5000Tune", 85, RadioCall::kTune, 7074000, 1, {"07 01 21 00 00", "01 00 70 74 00"}},
        DriverCase{"Vr5000TwoMetres", 85, RadioCall::kSetFrequency, 145500000, 1, {"01 0E 55 00 00"}},
        DriverCase{"Vr5000Cw", 85, RadioCall::kSetMode, 0, 2, {"07 21 00 00 00"}},
        DriverCase{"Vr5000Shutdown", 85, RadioCall::kShutdown, 0, 1, {"80 00 00 00 00"}},
        DriverCase{"Vr5000SetUp", 85, RadioCall::kSetUp, 0, 1, {"00 00 00 00 00"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The FT-767 compares the new record with what it sent last: the same
// record twice sends its mode once; a changed mode goes again.
TEST_F(RadioTest, Ft767ChannelSendsTheModeOnlyWhenItChanged) {
  InitRadio(68);
  ChannelRecord* ch = MakeChannel(3, 7074000, 2);
  Ft767SetChannel(ch);
  Ft767SetChannel(ch);
  ch->rx_mode = 1;
  Ft767SetChannel(ch);
  EXPECT_EQ(HexWrites(),
            (std::vector<std::string>{"00 74 70 00 08", "00 00 00 12 0A", "00 74 70 00 08",
                                      "00 74 70 00 08", "00 00 00 11 0A"}));
}

// The VR-5000 sends only what differs from the record it tuned last.
TEST_F(RadioTest, Vr5000ChannelSendsOnlyWhatChanged) {
  InitRadio(85);
  ChannelRecord* ch = MakeChannel(3, 7074000, 1);
  RadioTuneChannelNow(ch);
  RadioTuneChannelNow(ch);
  MakeChannel(3, 7075000, 1);
  RadioTuneChannelNow(ch);
  EXPECT_EQ(HexWrites(),
            (std::vector<std::string>{"01 00 70 74 00", "07 01 21 00 00", "01 00 70 75 00"}));
}

// The VX-1700's channel builder waits between its commands on the queue;
// the trailing wait comes only with a record remembered, and keying forgets.
TEST_F(RadioTest, Vx1700ChannelPausesAreQueueEntries) {
  InitRadio(137);
  ChannelRecord* ch = MakeChannel(3, 7074000, 1);
  const size_t before = CatPauses(200);
  Vx1700PttOff();
  Vx1700SetChannel(ch);
  EXPECT_EQ(CatPauses(200) - before, 1u);
  Vx1700SetChannel(ch);
  EXPECT_EQ(CatPauses(200) - before, 3u);
  EXPECT_TRUE(sleeps_.empty());
  EXPECT_EQ(CatWrites().size(), 5u);
}

// Set-up of the VX-1700 spaces its three commands by 200 ms on the queue
// (the set-up table's own first wait is the set-up's, not the driver's).
TEST_F(RadioTest, Vx1700SetUpPausesOnTheQueue) {
  SetRadioType(137);
  RadioInit();
  EXPECT_EQ(CatPauses(200), 2u);
  EXPECT_TRUE(sleeps_.empty() || sleeps_ == std::vector<uint32_t>{200});
}

// FT920DATA's data channel: on the 2,125 Hz carrier (never below 0 Hz), in
// USB-D for a USB record and LSB-D for any other, the mode every time.
TEST_F(RadioTest, Ft920DataChannelGoesOnTheCarrierInADataMode) {
  InitRadio(75);
  struct Case {
    uint32_t hz;
    uint32_t mode;
    const char* frequency;
    const char* data_mode;
  };
  const Case cases[] = {
      {7102000, 1, "87 99 70 00 0A", "00 00 00 0A 0C"},
      {7102000, 1, "87 99 70 00 0A", "00 00 00 0A 0C"},  // unchanged: the mode goes again
      {14070000, 0, "87 67 40 01 0A", "00 00 00 08 0C"},
      {14070000, 22, "87 67 40 01 0A", "00 00 00 08 0C"},
      {1000, 1, "00 01 00 00 0A", "00 00 00 0A 0C"},  // below the carrier: unlowered
  };
  for (const Case& c : cases) {
    Ft920DataSetChannel(MakeChannel(4, c.hz, c.mode));
    EXPECT_EQ(HexWrites(), (std::vector<std::string>{c.frequency, c.data_mode}))
        << c.hz << " mode " << c.mode;
    Cat().ClearEvents();
  }
  EXPECT_TRUE(sleeps_.empty());
}

// The VX-1700 memory writers store every channel in use under its number,
// frequency, 200 ms, mode, 100 ms, store; the J2B writer in the data mode.
TEST_F(RadioTest, Vx1700MemoryWritersStoreEveryChannelInUse) {
  struct Writer {
    int type;
    void (*write)();
    const char* cw_mode;
    const char* usb_mode;
  };
  for (Writer w : {Writer{137, Vx1700WriteMemories, "02 00 00 00 07", "01 00 00 00 07"},
                   Writer{138, Vx1700J2bWriteMemories, "0A 00 00 00 07", "0A 00 00 00 07"}}) {
    InitRadio(w.type);
    MakeChannel(3, 7074000, 2)->used = 1;
    MakeChannel(5, 10136000, 1)->used = 0;  // not in use: left out
    MakeChannel(100, 14070000, 1)->used = 1;
    w.write();
    EXPECT_EQ(HexWrites(),
              (std::vector<std::string>{"00 70 74 00 01", w.cw_mode, "00 00 00 03 03",
                                        "01 40 70 00 01", w.usb_mode, "00 00 00 64 03"}))
        << w.type;
    std::vector<uint32_t> t;
    for (auto& e : Cat().EventsOf(platform::FakeSerialPort::Kind::kWrite)) t.push_back(e.time_ms);
    ASSERT_EQ(t.size(), 6u);
    for (size_t i : {0u, 3u}) {
      EXPECT_GE(t[i + 1] - t[i], 200u) << "frequency to mode";
      EXPECT_GE(t[i + 2] - t[i + 1], 100u) << "mode to store";
    }
    EXPECT_TRUE(sleeps_.empty());
  }
}

// The FT-980 asks for its status after every answer, behind what waits;
// the FT-847 never advances on an answer; garbage is just an answer.
TEST_F(RadioTest, Yaesu5RepliesKeepTheQueueMoving) {
  InitRadio(76);
  RadioSetMode(1);
  RadioSetFrequency(7074000);
  const uint8_t noise[] = {0xFF, 0x13, 0x00, 0x7E, 0x0A};
  DispatchRadioReply(noise, sizeof noise);
  DispatchRadioReply(noise, 1);
  EXPECT_EQ(HexWrites(),
            (std::vector<std::string>{"00 00 00 11 0A", "00 74 70 00 08", "00 00 00 00 0B",
                                      "00 00 00 00 0B"}));

  InitRadio(72);
  RadioSetMode(1);
  RadioSetFrequency(7074000);
  DispatchRadioReply(noise, sizeof noise);
  EXPECT_EQ(CatWrites().size(), 2u);  // sent one by one on the pacing timer
}

}  // namespace
