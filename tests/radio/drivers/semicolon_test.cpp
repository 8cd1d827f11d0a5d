// The Kenwood, FLEX/SDR-1000, TK-80/TK-90 and Yaesu ';' families: the bytes
// each operation sends per model, the spacing of their waits (queue pauses,
// never sleeps), which replies release the next command, the Kenwood
// identification, and replies of garbage.
#include <gtest/gtest.h>

#include <random>

#include "radio/drivers/other/tk90.h"
#include "radio/drivers/semicolon/flex_sdr.h"
#include "radio/drivers/semicolon/kenwood.h"
#include "radio/drivers/semicolon/tk80.h"
#include "radio/drivers/semicolon/yaesu_semicolon.h"
#include "radio/drivers/semicolon/semicolon_command.h"
#include "radio/radio_dispatch.h"
#include "radio/radio_keying.h"
#include "radio/radio_muting.h"
#include "radio/radio_reply.h"
#include "radio/radio_shutdown.h"
#include "../radio_fixture.h"

namespace {

enum class Op {
  kTune,        // a = Hz, b = mode; the first tune since set-up
  kTuneNow,     // a = Hz, b = receive mode, transmit mode USB
  kMemoryTune,  // radio memory channels on; channel a
  kPttOn,       // a channel of mode b is current
  kPttOff,
  kMute,
  kCommandMute, // without the "Level" option (on by default)
  kUnmute,
  kVolume,      // level a (signed)
  kShutdown,
  kScanStart,
  kScanStop,
  kTxSplit,     // after a tune to 7,102,000 Hz; the scanned channel's transmit mode b
  kMemoryOn,    // radio memory channel support switched on
};

struct ByteCase {
  const char* name;
  int type;
  Op op;
  int64_t a;
  uint32_t b;
  std::vector<std::string> sent;  // each command as the radio sees it
  int32_t kenwood_id = 0;         // 0: what set-up left (21)
  std::vector<uint32_t> pauses = {};  // the queue pauses, in order
};

class SemicolonBytesTest : public RadioTest, public ::testing::WithParamInterface<ByteCase> {
 protected:
  // Queue pauses are the waits the queue ran other than its 50 ms pacing.
  std::vector<uint32_t> Pauses() {
    std::vector<uint32_t> p;
    for (auto& [id, ms] : timer_.Starts()) {
      if (id == EV_RADIO_TIMEOUT && ms != 50) p.push_back(ms);
    }
    return p;
  }
};

TEST_P(SemicolonBytesTest, SendsExactlyThese) {
  const ByteCase& c = GetParam();
  GetConfig()->cat_ptt = 1;
  GetConfig()->cat_mute = 1;
  GetConfig()->muted_audio_level = 0;
  GetConfig()->unmuted_audio_level = 25;
  InitRadio(c.type);
  if (c.kenwood_id != 0) SetKenwoodModelId(c.kenwood_id);
  ChannelRecord* ch = MakeChannel(1, static_cast<uint32_t>(c.a), c.b);
  switch (c.op) {
    case Op::kTune: RadioTuneChannel(ch); break;
    case Op::kTuneNow: RadioTuneChannelNow(MakeChannel(2, static_cast<uint32_t>(c.a), c.b, 0, 1)); break;
    case Op::kMemoryTune:
      GetConfig()->radio_memory_channels = 1;
      RadioTuneChannel(MakeChannel(static_cast<int>(c.a), 7102000, 1));
      break;
    case Op::kPttOn: SelectChannel(1); RadioPttOnManual(); break;
    case Op::kPttOff: SelectChannel(1); RadioPttOffManual(); break;
    case Op::kMute: RadioMute(); break;
    case Op::kCommandMute: GetConfig()->level_mute = 0; RadioMute(); break;
    case Op::kUnmute: RadioUnmute(); break;
    case Op::kVolume: RadioSetVolume(static_cast<int32_t>(c.a)); break;
    case Op::kShutdown: RadioShutdown(); break;
    case Op::kScanStart: RadioScanStart(); break;
    case Op::kScanStop: RadioScanStop(); break;
    case Op::kTxSplit:
      RadioTuneChannel(MakeChannel(3, 7102000, 1));
      SelectChannel(3);
      MakeChannel(GetScanPosition(), 14000000, 1, 0, c.b);
      timer_.Drain();
      Cat().ClearEvents();
      timer_.Drain();
      RadioTxSplit();
      break;
    case Op::kMemoryOn: RadioMemoryChannelsChanged(true); break;
  }
  EXPECT_EQ(TextWrites(), c.sent);
  EXPECT_EQ(Pauses(), c.pauses);
  EXPECT_TRUE(sleeps_.empty()) << "a driver operation slept on its caller's thread";
}

const std::vector<uint32_t> k200x2{200, 200};

INSTANTIATE_TEST_SUITE_P(
    Kenwood, SemicolonBytesTest,
    ::testing::Values(
        // No "ID" answer: run as the TS-590 series (21).
        ByteCase{"Tune", 53, Op::kTune, 7102000, 1, {"FA00007102000;", "DA0;", "MD2;"}},
        ByteCase{"TuneUsbD", 53, Op::kTune, 7102000, 22, {"FA00007102000;", "DA1;", "MD2;"}},
        ByteCase{"TuneUsbDTs480", 53, Op::kTune, 7102000, 22, {"FA00007102000;", "MD2;"}, 20},
        ByteCase{"TuneFmwIsUsb", 57, Op::kTune, 14074000, 4, {"FA00014074000;", "MD2;"}},
        ByteCase{"TuneRttyIsUsb", 53, Op::kTune, 0, 7, {"FA00000000000;", "MD2;"}},
        ByteCase{"TuneCw", 53, Op::kTune, 3500000, 2, {"FA00003500000;", "MD3;"}},
        // A frequency beyond the nine-digit field is clamped, never ':'.
        ByteCase{"Tune1GHzClamped", 53, Op::kTune, 1000000000, 2, {"FA00999999999;", "MD3;"}},
        ByteCase{"TuneNow", 53, Op::kTuneNow, 7102000, 2, {"FA00007102000;", "DA0;", "MD2;"},
                 0, {200}},
        ByteCase{"PttOnVoice", 53, Op::kPttOn, 7102000, 1, {"TX0;"}},
        ByteCase{"PttOnData", 53, Op::kPttOn, 7102000, 6, {"TX1;"}},
        ByteCase{"PttOnTs2000", 53, Op::kPttOn, 7102000, 1, {"TX;"}, 19},
        ByteCase{"PttOff", 53, Op::kPttOff, 7102000, 1, {"RX;"}},
        ByteCase{"Mute", 53, Op::kMute, 0, 1, {"AG0000;"}},
        ByteCase{"Unmute", 53, Op::kUnmute, 0, 1, {"AG0025;"}},
        ByteCase{"MuteTs850SendsNothing", 53, Op::kMute, 0, 1, {}, 9},
        ByteCase{"Volume255", 53, Op::kVolume, 255, 1, {"AG0255;"}},
        ByteCase{"Volume5", 53, Op::kVolume, 5, 1, {"AG0005;"}},
        ByteCase{"VolumeNegativeClamped", 53, Op::kVolume, -3, 1, {"AG0000;"}},
        ByteCase{"VolumeOverClamped", 53, Op::kVolume, 1000, 1, {"AG0999;"}},
        ByteCase{"Shutdown", 53, Op::kShutdown, 0, 1, {"FR0;", "FT0;", "AG0025;"}, 0, k200x2},
        ByteCase{"ShutdownTs850", 53, Op::kShutdown, 0, 1, {"FR0;", "FT0;"}, 9, k200x2},
        ByteCase{"ScanStart", 53, Op::kScanStart, 0, 1, {"FR0;", "FT1;"}, 0, {100, 200}},
        ByteCase{"ScanStartHs", 57, Op::kScanStart, 0, 1, {"FR0;", "FT1;"}, 0, k200x2},
        ByteCase{"ScanStartR5000", 53, Op::kScanStart, 0, 1, {}, 5},
        ByteCase{"ScanStop", 53, Op::kScanStop, 0, 1, {"FR0;", "FT0;"}, 0, k200x2},
        ByteCase{"TxSplit", 53, Op::kTxSplit, 0, 2,
                 {"FR1;", "FT0;", "MD3;", "FB00007102000;", "FR0;", "FT1;"}, 0,
                 {100, 100, 100, 100, 100, 100}},
        ByteCase{"TxSplitTs940Settles", 53, Op::kTxSplit, 0, 1,
                 {"FR1;", "FT0;", "MD2;", "FB00007102000;", "FR0;", "FT1;"}, 3,
                 {100, 100, 100, 100, 500, 100, 100}}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    FlexSdr, SemicolonBytesTest,
    ::testing::Values(
        ByteCase{"Flex5000Lsb", 164, Op::kTune, 7102000, 0, {"FA00007102000;", "MD1;"}},
        ByteCase{"Flex5000Cw", 164, Op::kTune, 7102000, 2, {"FA00007102000;", "MD7;"}},
        ByteCase{"Flex5000Cwr", 164, Op::kTune, 7102000, 8, {"FA00007102000;", "MD3;"}},
        ByteCase{"Flex3000UsbD", 163, Op::kTune, 7102000, 22, {"FA00007102000;", "MD9;"}},
        ByteCase{"Flex5000TuneNow", 164, Op::kTuneNow, 7102000, 0, {"FA00007102000;", "MD2;"}, 0,
                 {200}},
        ByteCase{"Flex5000Volume", 164, Op::kVolume, 128, 1, {"ZZAG128;"}},
        ByteCase{"Flex3000Volume", 163, Op::kVolume, 128, 1, {"AG0128;"}},
        ByteCase{"Flex5000Mute", 164, Op::kCommandMute, 0, 1, {"ZZMA1;"}},
        ByteCase{"Flex5000LevelMute", 164, Op::kMute, 0, 1, {"AG0000;"}},
        ByteCase{"Flex5000LevelUnmute", 164, Op::kUnmute, 0, 1, {"AG0025;"}},
        ByteCase{"Flex3000Mute", 163, Op::kMute, 0, 1, {"AG0000;"}},
        ByteCase{"Flex5000PttOn", 164, Op::kPttOn, 7102000, 1, {"TX;"}},
        ByteCase{"Flex3000PttOff", 163, Op::kPttOff, 7102000, 1, {"RX;"}},
        ByteCase{"Flex5000Shutdown", 164, Op::kShutdown, 0, 1, {"FR0;", "FT0;", "AG0025;"}, 0,
                 k200x2},
        ByteCase{"Flex3000ScanStart", 163, Op::kScanStart, 0, 1, {"FR0;", "FT1;"}, 0, {100, 200}},
        ByteCase{"Flex5000TxSplit", 164, Op::kTxSplit, 0, 22,
                 {"FR1;", "FT0;", "MD9;", "FB00007102000;", "FR0;", "FT1;"}, 0,
                 {100, 100, 100, 100, 100, 100}},
        ByteCase{"Sdr1000LsbD", 62, Op::kTune, 7102000, 21, {"FA00007102000;", "ZZMD09;"}},
        ByteCase{"Sdr1000Rtty", 62, Op::kTune, 7102000, 7, {"FA00007102000;", "ZZMD00;"}},
        // No digit of its own: USB, so the command is never half-written.
        ByteCase{"Sdr1000FmwIsUsb", 62, Op::kTune, 7102000, 4, {"FA00007102000;", "ZZMD01;"}},
        ByteCase{"Sdr1000TuneNow", 62, Op::kTuneNow, 7102000, 0, {"FA00007102000;", "ZZMD00;"}},
        ByteCase{"Sdr1000Volume", 62, Op::kVolume, 40, 1, {"ZZAG040;"}},
        ByteCase{"Sdr1000Mute", 62, Op::kCommandMute, 0, 1, {"ZZMA1;"}},
        ByteCase{"Sdr1000LevelMute", 62, Op::kMute, 0, 1, {"AG0000;"}},
        ByteCase{"Sdr1000TxSplitNothing", 62, Op::kTxSplit, 0, 1, {}},
        ByteCase{"Sdr1000ShutdownNothing", 62, Op::kShutdown, 0, 1, {}}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Tk80Tk90, SemicolonBytesTest,
    ::testing::Values(
        ByteCase{"Tk80Tune", 142, Op::kTune, 7102000, 1, {"FA00007102000;", "MD2;"}},
        ByteCase{"Tk80FmIsLsb", 142, Op::kTune, 7102000, 3, {"FA00007102000;", "MD1;"}},
        ByteCase{"Tk80Memory7", 142, Op::kMemoryTune, 7, 1, {"MC007;"}},
        ByteCase{"Tk80Memory100", 142, Op::kMemoryTune, 100, 1, {"MC100;"}},
        ByteCase{"Tk80Volume", 142, Op::kVolume, 40, 1, {"AG040;"}},
        ByteCase{"Tk80PttOn", 142, Op::kPttOn, 7102000, 1, {"TX;"}},
        ByteCase{"Tk80PttOff", 142, Op::kPttOff, 7102000, 1, {"RX;"}},
        ByteCase{"Tk80MuteByLines", 142, Op::kMute, 0, 1, {}},
        ByteCase{"Tk90Tune", 143, Op::kTune, 14070150, 1, {"FA00014070150\r", "MD2\r"}},
        ByteCase{"Tk90UsbD", 144, Op::kTune, 14070150, 22, {"FA00014070150\r", "MD2\r"}},
        ByteCase{"Tk90Fsk", 143, Op::kTune, 14070150, 6, {"FA00014070150\r", "MD4\r"}},
        ByteCase{"Tk90Mode14", 143, Op::kTune, 14070150, 14, {"FA00014070150\r", "MD6\r"}},
        ByteCase{"Tk90Volume", 143, Op::kVolume, 7, 1, {"AG007\r"}},
        ByteCase{"Tk90Memory", 143, Op::kMemoryTune, 42, 1, {"MC042\r"}},
        ByteCase{"Tk90Mute", 143, Op::kMute, 0, 1, {"AG000\r"}},
        ByteCase{"Tk90PttOn", 143, Op::kPttOn, 7102000, 1, {"TX\r"}},
        ByteCase{"Tk90MemoryOn", 143, Op::kMemoryOn, 0, 1, {"FR2\r"}}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    YaesuSemicolon, SemicolonBytesTest,
    ::testing::Values(
        ByteCase{"Ft2000Tune", 80, Op::kTune, 7102000, 1, {"FA07102000;", "MD02;"}},
        ByteCase{"Ft2000Wraps100MHz", 81, Op::kTune, 123456789, 0, {"FA23456789;", "MD01;"}},
        ByteCase{"Ft2000Code16", 80, Op::kTune, 1800000, 16, {"FA01800000;", "MD08;"}},
        ByteCase{"Ft2000Code17", 80, Op::kTune, 0, 17, {"FA00000000;", "MD0B;"}},
        ByteCase{"Ft2000TuneIsLsb", 80, Op::kTune, 14070000, 9, {"FA14070000;", "MD01;"}},
        ByteCase{"Ft2000UsbDIsLsb", 80, Op::kTune, 14070000, 22, {"FA14070000;", "MD01;"}},
        ByteCase{"Ft2000TuneNow", 80, Op::kTuneNow, 14070000, 2, {"FA14070000;", "MD03;"}},
        ByteCase{"Ft2000PttOn", 80, Op::kPttOn, 7102000, 1, {"TX1;"}},
        ByteCase{"Ft2000PttOff", 80, Op::kPttOff, 7102000, 1, {"TX0;"}},
        ByteCase{"Ft2000Mute", 80, Op::kMute, 0, 1, {"AG0000;"}},
        ByteCase{"Ft2000Unmute", 80, Op::kUnmute, 0, 1, {"AG0025;"}},
        ByteCase{"Ft2000Volume", 80, Op::kVolume, 100, 1, {"AG0100;"}},
        ByteCase{"Ft2000Shutdown", 80, Op::kShutdown, 0, 1, {"AG0025;"}},
        ByteCase{"Ft2000NoSplit", 80, Op::kTxSplit, 0, 1, {}},
        ByteCase{"Ft2000NoScan", 80, Op::kScanStart, 0, 1, {}},
        ByteCase{"Ft450UsbD", 64, Op::kTune, 7102000, 22, {"FA07102000;", "MD0C;"}},
        ByteCase{"Ft450LsbD", 64, Op::kTune, 7102000, 21, {"FA07102000;", "MD08;"}},
        ByteCase{"Ft450Code16", 65, Op::kTune, 7102000, 16, {"FA07102000;", "MD01;"}},
        ByteCase{"Ft450Code13", 64, Op::kTune, 7102000, 13, {"FA07102000;", "MD0D;"}},
        ByteCase{"Ft950UsbD", 139, Op::kTune, 7102000, 22, {"FA07102000;", "MD01;"}},
        ByteCase{"Ft950HsVolume", 140, Op::kVolume, 255, 1, {"AG0255;"}},
        ByteCase{"Ftdx9000Tune", 82, Op::kTune, 7102000, 1, {"FA07102000;", "MD02;"}},
        ByteCase{"Ftdx5000PttOn", 170, Op::kPttOn, 7102000, 1, {"TX1;"}},
        ByteCase{"Ftdx5000HsMute", 171, Op::kMute, 0, 1, {"AG0000;"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Which replies release the next command ----

struct ReplyCase {
  int type;
  const char* line;
  bool releases;  // the second command leaves at once, not on the timer
};

class SemicolonReplyTest : public RadioTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(SemicolonReplyTest, ReleasesTheNextCommandOnlyWhereTheRadioAnswers) {
  const ReplyCase& c = GetParam();
  InitRadio(c.type);
  const Bytes first = T("AAA;");
  const Bytes second = T("BBB;");
  QueueCatBytes(first.data(), static_cast<int>(first.size()));
  QueueCatBytes(second.data(), static_cast<int>(second.size()));
  ASSERT_EQ(Cat().Writes().size(), 1u);
  Cat().QueueInput(T(c.line));
  SerialPollPorts();
  EXPECT_EQ(Cat().Writes().size(), c.releases ? 2u : 1u);
  EXPECT_GE(CatWrites().size(), 2u) << "the pacing timer moves the queue on anyway";
}

INSTANTIATE_TEST_SUITE_P(
    Models, SemicolonReplyTest,
    ::testing::Values(ReplyCase{53, "FA00007102000;", true}, ReplyCase{57, "?;", true},
                      // The identification answer does not advance.
                      ReplyCase{53, "ID019;", false}, ReplyCase{163, "IF;", true},
                      ReplyCase{164, "ZZ;", true}, ReplyCase{62, "X;", true},
                      ReplyCase{142, "FA;", true}, ReplyCase{143, "FA\r", true},
                      ReplyCase{82, "FA07102000;", true}, ReplyCase{170, "?;", true},
                      ReplyCase{171, ";", true}, ReplyCase{80, "FA07102000;", false},
                      ReplyCase{81, "?;", false}, ReplyCase{139, "?;", false},
                      ReplyCase{140, "?;", false}, ReplyCase{64, "?;", false},
                      ReplyCase{65, "?;", false}),
    [](const auto& info) {
      return "Type" + std::to_string(info.param.type) + "_" +
             std::to_string(info.index);
    });

// ---- Kenwood identification ----

TEST_F(RadioTest, Ts2000AnswerQueuesItsSetFromTheQueue200MsApart) {
  InitRadio(53);
  Cat().QueueInput(T("ID019;"));
  SerialPollPorts();
  // The worker handled the answer at once; the spacing is the queue's.
  EXPECT_TRUE(sleeps_.empty());
  EXPECT_EQ(GetKenwoodModelId(), 19);
  auto writes = Cat().EventsOf(platform::FakeSerialPort::Kind::kWrite);
  timer_.Drain();
  writes = Cat().EventsOf(platform::FakeSerialPort::Kind::kWrite);
  const std::vector<std::string> want = {"AI0;", "SC0;",  "RT0;", "XT0;", "AL000;", "AM0;",
                                         "BC0;", "NR0;",  "NT0;", "PR0;", "SL04;",  "SH08;"};
  ASSERT_EQ(writes.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(std::string(writes[i].bytes.begin(), writes[i].bytes.end()), want[i]);
    if (i > 0) {
      EXPECT_GE(writes[i].time_ms - writes[i - 1].time_ms, 200u) << want[i];
    }
  }
  EXPECT_NE(TakeConsoleText().find(
                "[Radio Setup: Kenwood TS-2000 series detected and initialized]\n"),
            std::string::npos);
}

TEST_F(RadioTest, Ts480AnswerQueuesItsSet) {
  InitRadio(57);
  Cat().QueueInput(T("ID020;"));
  SerialPollPorts();
  EXPECT_EQ(TextWrites(), (std::vector<std::string>{"AI0;", "SC0;", "RT0;", "XT0;", "BC0;", "DL000;",
                                           "GT002;", "NR0;", "NT0;", "PR0;", "RA00;", "SL04;",
                                           "SH08;"}));
  EXPECT_EQ(GetKenwoodModelId(), 20);
}

// ---- Replies of garbage ----

class SemicolonGarbageTest : public RadioTest, public ::testing::WithParamInterface<int> {};

TEST_P(SemicolonGarbageTest, RandomTruncatedAndOverlongRepliesLeaveTheQueueMoving) {
  InitRadio(GetParam());
  std::mt19937 rng(GetParam());
  std::uniform_int_distribution<int> byte(0, 255);
  // Random bytes (terminators among them), a truncated "ID", an over-long
  // line and an unknown identification.
  Bytes noise;
  for (int i = 0; i < 4000; ++i) noise.push_back(static_cast<uint8_t>(byte(rng)));
  Cat().QueueInput(noise);
  Cat().QueueInput(T("I;ID;ID0;"));
  Cat().QueueInput(Bytes(3000, 'Z'));
  Cat().QueueInput(T(";ID999;"));
  SerialPollPorts();
  timer_.Drain();
  Cat().ClearEvents();
  // The queue still takes and sends a tune.
  RadioTuneChannel(MakeChannel(1, 7102000, 1));
  auto writes = CatWrites();
  ASSERT_FALSE(writes.empty());
  const std::string first(writes.front().begin(), writes.front().end());
  EXPECT_NE(first.find("7102000"), std::string::npos) << first;
}

INSTANTIATE_TEST_SUITE_P(Models, SemicolonGarbageTest,
                         ::testing::Values(53, 57, 62, 163, 164, 142, 143, 144, 64, 65, 80, 81,
                                           82, 139, 140, 170, 171));

// ---- The vocabularies ----

enum class Family { kYaesu, kKenwood, kFlex, kTk80, kTk90 };

struct VocabCase {
  Family family;
  uint8_t module;  // the family's module bit (Yaesu, FLEX)
  const char* name;
  std::vector<int64_t> args;
  const char* sent;  // null: the module has no such command
};

bool Call(const VocabCase& c, uint8_t* slot, std::initializer_list<int64_t> args) {
  switch (c.family) {
    case Family::kYaesu:
      return YaesuSemicolonSendCommand(static_cast<YaesuSemicolonModule>(c.module), slot, c.name,
                                       args);
    case Family::kKenwood: return KenwoodSendCommand(slot, c.name, args);
    case Family::kFlex: return FlexSendCommand(static_cast<FlexModule>(c.module), slot, c.name, args);
    case Family::kTk80: return Tk80SendCommand(slot, c.name, args);
    case Family::kTk90: return Tk90SendCommand(slot, c.name, args);
  }
  return false;
}

class VocabularyTest : public RadioTest, public ::testing::WithParamInterface<VocabCase> {};

TEST_P(VocabularyTest, QueuesTheCommandOrNothing) {
  const VocabCase& c = GetParam();
  InitRadio(80);
  uint8_t slot[49];
  const auto& a = c.args;
  bool sent = false;
  switch (a.size()) {
    case 0: sent = Call(c, slot, {}); break;
    case 1: sent = Call(c, slot, {a[0]}); break;
    case 2: sent = Call(c, slot, {a[0], a[1]}); break;
    case 7: sent = Call(c, slot, {a[0], a[1], a[2], a[3], a[4], a[5], a[6]}); break;
    default: FAIL() << "no call with " << a.size() << " arguments";
  }
  const std::vector<std::string> got = TextWrites();
  if (c.sent == nullptr) {
    EXPECT_FALSE(sent);
    EXPECT_TRUE(got.empty());
  } else {
    EXPECT_TRUE(sent);
    EXPECT_EQ(got, std::vector<std::string>{c.sent});
  }
}

constexpr uint8_t kFt2000 = 1, kFtdx9000 = 4, kFt450 = 16;
constexpr uint8_t kFlex5000 = 1, kFlex3000 = 2, kSdr1000 = 4;

INSTANTIATE_TEST_SUITE_P(
    Commands, VocabularyTest,
    ::testing::Values(
        VocabCase{Family::kYaesu, kFt2000, "SetPc", {100}, "PC100;"},
        VocabCase{Family::kYaesu, kFt2000, "SetRg0", {255}, "RG0255;"},
        VocabCase{Family::kYaesu, kFt2000, "SetIs0Plus", {1234}, "IS0+1234;"},
        VocabCase{Family::kYaesu, kFt2000, "SetIs0Plus", {25}, "IS0+0025;"},
        VocabCase{Family::kYaesu, kFt2000, "SetFw", {2400}, "FW2400;"},
        VocabCase{Family::kYaesu, kFt2000, "SetFl", {3, 5}, "FL005009;"},
        VocabCase{Family::kYaesu, kFt2000, "SetFl", {3, 7}, nullptr},  // no code for 7
        VocabCase{Family::kYaesu, kFt2000, "SetLk", {1}, "LK0;"},
        VocabCase{Family::kYaesu, kFt2000, "SetLk", {0}, "LK1;"},
        VocabCase{Family::kYaesu, kFt2000, "SetMr", {12, 1}, "MR1 12;"},
        VocabCase{Family::kYaesu, kFt2000, "SetMc", {5}, "MC 05;"},
        VocabCase{Family::kYaesu, kFt2000, "SetDa", {3, 12}, "DA0312;"},
        VocabCase{Family::kYaesu, kFt2000, "SetEd", {'1', 5}, "ED105;"},
        VocabCase{Family::kYaesu, kFt2000, "SetMw", {1, 7, 14070000, 1, 0, 1, 12},
                  "MW1 070001407000020012 ;"},
        VocabCase{Family::kYaesu, kFt2000, "SetMw", {0, 42, 7100000, 0, 1, 0, 5},
                  "MW0 420000710000011105 ;"},
        VocabCase{Family::kYaesu, kFt2000, "SetMd1", {22}, "MD11;"},
        VocabCase{Family::kYaesu, kFtdx9000, "BP1000", {}, "BP1000;"},
        VocabCase{Family::kYaesu, kFt2000, "BP01001", {}, "BP01001;"},
        VocabCase{Family::kYaesu, kFtdx9000, "BP01001", {}, nullptr},
        VocabCase{Family::kYaesu, kFt450, "NB", {}, "NB;"},
        VocabCase{Family::kYaesu, kFt450, "AG1", {}, nullptr},
        VocabCase{Family::kYaesu, kFt450, "SetIs1Plus", {5}, nullptr},
        VocabCase{Family::kYaesu, kFtdx9000, "SetIs1Minus", {5}, "IS1-0005;"},
        // The third byte of "AN" is defined, and both forms are six bytes.
        VocabCase{Family::kYaesu, kFt2000, "SetAn0", {'3'}, "AN003;"},
        VocabCase{Family::kYaesu, kFt2000, "SetAn1", {'3'}, "AN013;"},
        VocabCase{Family::kYaesu, kFt2000, "SetFt", {2}, "FT2;"},
        VocabCase{Family::kYaesu, kFt2000, "SetPc", {}, nullptr},  // an argument short
        VocabCase{Family::kYaesu, kFt2000, "XX", {}, nullptr},
        VocabCase{Family::kKenwood, 0, "SetMw", {1, 7, 14070000, 1, 0, 1, 12},
                  "MW1 070001407000020012 ;"},
        VocabCase{Family::kKenwood, 0, "SetMr", {12, 1}, "MR1 12;"},
        VocabCase{Family::kKenwood, 0, "SetXt", {1}, "XT0;"},
        VocabCase{Family::kKenwood, 0, "SetFw", {12345}, "FW9999;"},  // clamped, never ':'
        VocabCase{Family::kKenwood, 0, "AI1", {}, "AI1;"},
        VocabCase{Family::kKenwood, 0, "TY", {}, "TY;"},
        VocabCase{Family::kFlex, kFlex5000, "SetZzitPlus", {1500}, "ZZIT+1500;"},
        VocabCase{Family::kFlex, kFlex5000, "SetZzitMinus", {1500}, "ZZIT-1500;"},
        VocabCase{Family::kFlex, kSdr1000, "SetZzsf", {12, 3400}, "ZZSF-00123400;"},
        VocabCase{Family::kFlex, kFlex3000, "SetRt", {1}, "RT1;"},
        VocabCase{Family::kFlex, kFlex3000, "SetZzag", {128}, "ZZAG128;"},
        VocabCase{Family::kFlex, kFlex5000, "SetZzag", {128}, nullptr},
        VocabCase{Family::kFlex, kFlex5000, "GT002", {}, "GT002;"},
        VocabCase{Family::kFlex, kSdr1000, "GT002", {}, nullptr},
        VocabCase{Family::kFlex, kSdr1000, "ZZV2", {}, "ZZV2;"},
        VocabCase{Family::kTk80, 0, "SetMw", {1, 7, 14070000, 1, 1, 1, 12},
                  "MW1 070001407000020012 ;"},
        VocabCase{Family::kTk80, 0, "SetSc", {1}, "SC0;"},
        VocabCase{Family::kTk80, 0, "SetAv", {7}, "AV007;"},
        VocabCase{Family::kTk90, 0, "SetSc", {1}, "SC0\r"},
        VocabCase{Family::kTk90, 0, "ReadMemory", {42, 1}, "MR1 42\r"},
        // A mode the memory has no digit for still gets one.
        VocabCase{Family::kTk90, 0, "WriteMemory", {1, 7, 14070000, 4, 0, 1, 12},
                  "MW1 070001407000020012 \r"},
        VocabCase{Family::kTk90, 0, "QueryAg", {}, "AG\r"}));

TEST_F(RadioTest, PowerOnSendsALoneEndByteThenPs1) {
  InitRadio(142);
  uint8_t slot[49];
  Tk80PowerOn(slot);
  Tk90PowerOn(slot);
  EXPECT_EQ(TextWrites(), (std::vector<std::string>{";", "PS1;", "\r", "PS1\r"}));
}

TEST_F(RadioTest, ModeAndFilterBuildersUseTheirOwnTables) {
  InitRadio(164);
  uint8_t slot[49];
  Sdr1000SetMd(slot, 7);
  Flex5000SetZzmd0(slot, 4);
  Flex3000SetZzmd0(slot, 0);
  Flex3000SetZzmd0(slot, 22);
  KenwoodSetFl(slot, 0, 4);
  KenwoodSetFl(slot, 6, 1);
  KenwoodSetFl(slot, 1, 1);  // no code for a first index of 1: nothing
  EXPECT_EQ(TextWrites(), (std::vector<std::string>{"MD6;", "ZZMD01;", "ZZMD00;", "ZZMD07;",
                                           "FL001007;", "FL010002;"}));
}

// ---- The shared field writer ----

TEST(SemicolonCommand, FieldsAreClampedToTheirWidth) {
  struct Case {
    int64_t value;
    int width;
    uint64_t want;
  };
  for (const Case& c : {Case{0, 3, 0}, Case{-1, 3, 0}, Case{999, 3, 999}, Case{1000, 3, 999},
                        Case{1000000000, 9, 999999999}, Case{123, 2, 99}, Case{7, 1, 7}}) {
    EXPECT_EQ(semicolon::ClampToDigits(c.value, c.width), c.want) << c.value << "/" << c.width;
  }
}

}  // namespace
