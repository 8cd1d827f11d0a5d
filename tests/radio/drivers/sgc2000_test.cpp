// The SGC-2000: the frames after each break-pulse wake-up (and the pulse's
// timing on the serial line), the vocabulary frames, the reply handler with
// its clock read, and replies of garbage.
#include <gtest/gtest.h>

#include <random>

#include "radio/drivers/other/sgc2000.h"
#include "radio/radio_dispatch.h"
#include "radio/radio_keying.h"
#include "radio/radio_reply.h"
#include "../radio_fixture.h"

namespace {

using Kind = platform::FakeSerialPort::Kind;

class Sgc2000BytesTest : public RadioTest, public ::testing::WithParamInterface<DriverCase> {};

TEST_P(Sgc2000BytesTest, WakesTheRadioThenSendsTheFrame) {
  const DriverCase& c = GetParam();
  GetConfig()->cat_ptt = 1;
  InitRadio(c.type);
  // The tune step sends the channel at the scan position, whichever it was
  // given: the case's channel stands there too, under its memory's number.
  MakeChannel(GetScanPosition(), c.hz, c.mode)->number = kMemoryCaseChannel;
  const uint32_t start = clock_.Now();
  RunRadioCall(c);
  timer_.Drain();
  std::vector<platform::FakeSerialPort::Event> breaks = Cat().EventsOf(Kind::kBreak);
  std::vector<platform::FakeSerialPort::Event> writes = Cat().EventsOf(Kind::kWrite);
  ASSERT_EQ(breaks.size(), 2u);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(breaks[0].value, 1);
  EXPECT_EQ(breaks[1].value, 0);
  EXPECT_EQ(breaks[1].time_ms - breaks[0].time_ms, 10u) << "break held 10 ms";
  EXPECT_GE(writes[0].time_ms - breaks[1].time_ms, 100u) << "100 ms after the break";
  EXPECT_GE(breaks[0].time_ms, start);
  EXPECT_EQ(std::vector<std::string>{Hex(writes[0].bytes)}, c.sent);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, Sgc2000BytesTest,
    ::testing::Values(
        DriverCase{"TuneUsb", kRadioSgc2000, RadioCall::kTune, 7102000, 1,
                   {"08 85 20 10 07 20 10 07 41 34"}},
        DriverCase{"TuneLsb", kRadioSgc2000, RadioCall::kTune, 7100000, 0,
                   {"08 85 00 10 07 00 10 07 61 14"}},
        DriverCase{"TuneUsbDIsUsb", kRadioSgc2000, RadioCall::kTune, 7100000, 22,
                   {"08 85 00 10 07 00 10 07 41 F4"}},
        // 10 Hz and 1 Hz are dropped: 14,070,150 Hz is 01 07 14.
        DriverCase{"TuneCw", kRadioSgc2000, RadioCall::kTune, 14070150, 2,
                   {"08 85 01 07 14 01 07 14 E1 9E"}},
        DriverCase{"Memory", kRadioSgc2000, RadioCall::kMemoryTune, 7102000, 1, {"03 81 42 00 C3"}},
        DriverCase{"PanelTune", kRadioSgc2000, RadioCall::kTuneNow, 7102000, 5,
                   {"08 85 20 10 07 20 10 07 01 F4"}}),
    [](const auto& info) { return std::string(info.param.name); });

using Sgc2000Test = RadioTest;

// No CAT frame is known that unkeys the radio, so "Use CAT for PTT" keys it
// by the PTT port's lines instead: the set-up says so once, and neither the
// station's nor the operator's keying sends a CAT byte or a break.
TEST_F(Sgc2000Test, CatPttKeysByThePttLinesAndSaysSoAtSetUp) {
  GetConfig()->cat_ptt = 1;
  GetConfig()->rts_ptt = 1;
  StorePttPortNumber(2);
  SetRadioType(kRadioSgc2000);
  RadioInit();
  timer_.Drain();
  const std::string console = TakeConsoleText();
  const std::string notice = "SGC2000 CANNOT BE UNKEYED BY CAT: PTT USES RTS/DTR OF PORT 2]";
  ASSERT_NE(console.find(notice), std::string::npos) << console;
  EXPECT_EQ(console.find(notice), console.rfind(notice)) << "said once";
  for (auto* p : ports_) p->ClearEvents();
  MakeChannel(1, 7102000, 1);
  SelectChannel(1);
  struct Keying {
    void (*on)();
    void (*off)();
  };
  for (Keying k : {Keying{RadioPttOn, RadioPttOff}, Keying{RadioPttOnManual, RadioPttOffManual}}) {
    k.on();
    timer_.Drain();
    EXPECT_TRUE(Ptt().Rts());
    EXPECT_EQ(IsTransmitting(), 1);
    k.off();
    timer_.Drain();
    EXPECT_FALSE(Ptt().Rts());
    EXPECT_EQ(IsTransmitting(), 0);
  }
  EXPECT_TRUE(Cat().Writes().empty());
  EXPECT_TRUE(Cat().EventsOf(Kind::kBreak).empty());
  // Without a PTT line set, the notice says what is missing.
  GetConfig()->rts_ptt = 0;
  RadioInit();
  EXPECT_NE(TakeConsoleText().find("PORT 2 (SET RTS OR DTR FOR PTT)]"), std::string::npos);
  // The driver's own unkey builder sends nothing rather than the key frame.
  Sgc2000PttOff();
  EXPECT_TRUE(CatWrites().empty());
}

TEST_F(Sgc2000Test, VocabularyFramesCarryTheirChecksums) {
  InitRadio(kRadioSgc2000);
  ChannelRecord rec{};
  rec.number = 12;
  rec.rx_frequency = 7102000;
  rec.tx_frequency = 7100000;
  rec.rx_mode = 1;
  Sgc2000WriteMemory(&rec);
  Sgc2000SendOp80();
  Sgc2000SendOp8DA();
  Sgc2000SendOp8DI();
  Sgc2000SendOp82();
  Sgc2000SelectMemory(100);  // beyond the BCD byte: clamped to 99
  EXPECT_EQ(HexWrites(), (std::vector<std::string>{
                          "0A 84 12 00 20 10 07 00 10 07 45 29", "01 80 80", "02 8D 41 CE",
                          "02 8D 49 D6", "00 82 18 41 59", "03 81 99 00 1A"}));
}

TEST_F(Sgc2000Test, ChecksumNeedsAHeaderThatMatchesTheFrame) {
  uint8_t frame[12] = {0x02, 0x8D, 0x41};
  EXPECT_EQ(Sgc2000AppendChecksum(frame, 3), 4);
  EXPECT_EQ(frame[3], 0xCE);
  uint8_t wrong[12] = {0x0F, 0x80};
  EXPECT_EQ(Sgc2000AppendChecksum(wrong, 2), 0);
}

TEST_F(Sgc2000Test, RepliesWithAZeroHighNibbleAdvanceTheQueue) {
  InitRadio(kRadioSgc2000);
  Sgc2000SendOp80();
  Sgc2000SendOp80();
  ASSERT_EQ(Cat().Writes().size(), 1u);
  const Bytes other = B({0x15, 0x01});
  DispatchRadioReply(other.data(), static_cast<int>(other.size()));
  EXPECT_EQ(Cat().Writes().size(), 1u);
  const Bytes answer = B({0x05, 0x01});
  DispatchRadioReply(answer.data(), static_cast<int>(answer.size()));
  EXPECT_EQ(Cat().Writes().size(), 2u);
}

TEST_F(Sgc2000Test, ClockReadAsksForTheTimeOnlyAfterAGoodDateAnswer) {
  InitRadio(kRadioSgc2000);
  Sgc2000RequestDate();
  // A date answer with a wrong checksum is ignored.
  const Bytes bad = B({0x04, 0x81, 0x24, 0x12, 0x99, 0x00});
  DispatchRadioReply(bad.data(), static_cast<int>(bad.size()));
  const Bytes date = B({0x04, 0x81, 0x24, 0x12, 0x99, 0x50});
  DispatchRadioReply(date.data(), static_cast<int>(date.size()));
  const Bytes time = B({0x04, 0x81, 0x30, 0x15, 0x12, 0xD8});
  DispatchRadioReply(time.data(), static_cast<int>(time.size()));
  // Neither a stray answer nor a short one goes further.
  DispatchRadioReply(date.data(), 3);
  EXPECT_EQ(HexWrites(), (std::vector<std::string>{"01 97 97", "01 96 96"}));
}

TEST_F(Sgc2000Test, GarbageRepliesLeaveTheQueueMoving) {
  InitRadio(kRadioSgc2000);
  std::mt19937 rng(63);
  std::uniform_int_distribution<int> byte(0, 255);
  Bytes noise;
  for (int i = 0; i < 4000; ++i) noise.push_back(static_cast<uint8_t>(byte(rng)));
  noise.push_back(0x00);  // the line end: what follows is a fresh line
  Cat().QueueInput(noise);
  SerialPollPorts();
  timer_.Drain();
  Cat().ClearEvents();
  // The queue still sends, and a good answer still releases the next frame.
  Sgc2000SendOp80();
  Sgc2000SendOp8DA();
  Cat().QueueInput(B({0x05, 0x01, 0x00}));
  SerialPollPorts();
  EXPECT_EQ(Cat().Writes().size(), 2u);
  EXPECT_EQ(HexWrites(), (std::vector<std::string>{"01 80 80", "02 8D 41 CE"}));
}

}  // namespace
