// The radios worked one builder per operation: their multi-command
// sequences keep their spacing as queue pauses (nothing sleeps on the caller),
// and the two models whose operations became reachable with their set-up
// rows (FT1000MP_QSS, HF90M) send what their operations say.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "radio/radio_dispatch.h"
#include "radio/radio_keying.h"
#include "radio/radio_shutdown.h"
#include "radio_fixture.h"

namespace {

using Kind = platform::FakeSerialPort::Kind;

class BuilderFamilyTest : public RadioTest {
 protected:
  void SetUpModel(int type) {
    GetConfig()->cat_ptt = 1;
    GetConfig()->cat_mute = 1;
    GetConfig()->unmuted_audio_level = 25;
    InitRadio(type);
    SelectChannel(MakeChannel(1, 7102000, 1, 7200000)->number);
    Cat().ClearEvents();
  }
  // Milliseconds between successive writes, once the queue has drained.
  std::vector<uint32_t> Gaps() {
    timer_.Drain();
    std::vector<uint32_t> gaps;
    auto writes = Cat().EventsOf(Kind::kWrite);
    for (size_t i = 1; i < writes.size(); ++i) {
      gaps.push_back(writes[i].time_ms - writes[i - 1].time_ms);
    }
    return gaps;
  }
};

struct SpacingCase {
  const char* name;
  int type;
  std::function<void()> call;
  // Gaps between the writes: a queued wait, or the 50 ms pacing of an
  // unanswered command.
  std::vector<uint32_t> gaps;
};

class BuilderSpacing : public BuilderFamilyTest, public ::testing::WithParamInterface<SpacingCase> {};

TEST_P(BuilderSpacing, WaitsAreQueuePausesWithTheSpacingKept) {
  const SpacingCase& c = GetParam();
  SetUpModel(c.type);
  c.call();
  EXPECT_TRUE(sleeps_.empty()) << "the calling thread must not sleep";
  EXPECT_EQ(Gaps(), c.gaps);
}

const ChannelRecord* Ch() { return GetChannelRecord(1); }

INSTANTIATE_TEST_SUITE_P(
    Models, BuilderSpacing,
    ::testing::Values(
        // Icom marine panel tune: frequency, 200, mode, 200, transmit.
        SpacingCase{"IcomMarinePanel", 44, [] { RadioTuneChannelNow(Ch()); }, {200, 200}},
        SpacingCase{"IcomMarineEmulation", 44, [] { RadioSetFrequency(7100000); }, {50}},
        SpacingCase{"IcomMarineShutdown", 44, [] { RadioShutdown(); }, {200}},
        // The amplifier 200 ms before the transmitter, and after it.
        SpacingCase{"T4150Keying", 161, [] { RadioPttOnManual(); RadioPttOffManual(); },
                    {200, 50, 200}},
        SpacingCase{"T4150Shutdown", 161, [] { RadioShutdown(); }, {200, 200, 200}},
        SpacingCase{"Jsb176Panel", 167, [] { RadioTuneChannelNow(Ch()); }, {50, 50}},
        SpacingCase{"Jst245Shutdown", 49, [] { RadioShutdown(); }, {200}},
        SpacingCase{"Nrd545Shutdown", 92, [] { RadioShutdown(); }, {200}},
        SpacingCase{"Ek2000Shutdown", 149, [] { RadioShutdown(); }, {200}},
        // Frequency, 200 ms, then the receive and transmit modes.
        SpacingCase{"Tt588RemPanel", 152, [] { RadioTuneChannelNow(Ch()); }, {200, 50, 50}},
        SpacingCase{"Rf350AlkPanel", 97, [] { RadioTuneChannelNow(Ch()); }, {200}},
        // The split's bypass off, the keying's, 200 ms (400 without RTS or
        // DTR keying), then the key and its keep-alive.
        SpacingCase{"Rf350AlkKeying", 97, [] { RadioPttOn(); }, {50, 200, 50}},
        SpacingCase{"Rf350AlkKeyingByCatAlone", 97,
                    [] {
                      SetRtsPtt(0);
                      RadioPttOn();
                    },
                    {50, 400, 50}},
        SpacingCase{"Rf350AlkTncShutdown", 98, [] { RadioShutdown(); }, {50, 200, 200}},
        // A 20 ms wait ends inside the 50 ms pacing of the command before it.
        SpacingCase{"Rf350AlkTncScanStop", 98, [] { RadioScanStop(); }, {50}},
        SpacingCase{"AdatShutdown", 155, [] { RadioShutdown(); }, {50}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BuilderFamilyTest, Ft1000MpQssTunesVfoBFromThePanelOnlyAndScansInSplit) {
  SetUpModel(79);
  // The ALE tune sends nothing; the panel sets VFO B's mode, then frequency.
  RadioTuneChannel(Ch());
  EXPECT_TRUE(CatWrites().empty());
  RadioTuneChannelNow(Ch());
  EXPECT_EQ(HexWrites(), (std::vector<std::string>{"00 00 00 81 0C", "00 02 71 00 8A"}));
  Cat().ClearEvents();
  // The emulation sets the main VFO.
  RadioSetFrequency(14070150);
  EXPECT_EQ(HexWrites(), (std::vector<std::string>{"15 70 40 01 0A"}));
  Cat().ClearEvents();
  RadioScanStart();
  RadioScanStop();
  EXPECT_EQ(HexWrites(), (std::vector<std::string>{"00 00 00 01 83", "00 00 00 00 83"}));
  EXPECT_EQ(CatPauses(200), 2u);
  Cat().ClearEvents();
  RadioShutdown();
  EXPECT_EQ(HexWrites(),
            (std::vector<std::string>{"00 00 00 00 83", "00 00 00 00 01", "00 00 00 00 05"}));
  EXPECT_EQ(Gaps(), (std::vector<uint32_t>{200, 200}));
  EXPECT_TRUE(sleeps_.empty());
}

TEST_F(BuilderFamilyTest, Hf90MSelectsTheChannelsMemoryOnBothTunesAndEscapesAtShutdown) {
  SetUpModel(95);
  ChannelRecord* five = MakeChannel(5, 7100000, 1);
  RadioTuneChannel(five);
  RadioTuneChannelNow(five);
  EXPECT_EQ(HexWrites(), (std::vector<std::string>{Hex(T("C06\r\n")), Hex(T("C06\r\n"))}));
  Cat().ClearEvents();
  // The emulation has nothing to send it.
  RadioSetFrequency(7100000);
  RadioSetMode(0);
  EXPECT_TRUE(CatWrites().empty());
  RadioShutdown();
  EXPECT_EQ(HexWrites(), (std::vector<std::string>{"1B 1B 1B"}));
}

}  // namespace
