// Radio set-up: the model table as data-driven cases (settings, custom
// settings, terminators, handshaking, steps and log lines), the PTT, GPS and
// emulation ports, and the failures.
#include <gtest/gtest.h>

#include <algorithm>

#include "radio/radio_dispatch.h"
#include "radio/radio_keying.h"
#include "radio/radio_models.h"
#include "radio/radio_reply.h"
#include "radio_fixture.h"

namespace {

using Kind = platform::FakeSerialPort::Kind;

struct SetupCase {
  int type;
  const char* settings;  // nullptr: the CAT port stays closed
  uint8_t term0, term1;
  int handshaking;       // -1: not set
  const char* log;       // a line the set-up prints, "" for none
  std::vector<uint32_t> sleeps;
};

class SetupTableTest : public RadioTest, public ::testing::WithParamInterface<SetupCase> {};

TEST_P(SetupTableTest, OpensThePortAsTheRowSays) {
  const SetupCase& c = GetParam();
  SetCatTerminators(0x55, 0x66);  // to see what "kept" keeps
  GetConfig()->resources_held = 1;
  SetRadioType(c.type);
  RadioSetupPorts();
  if (c.settings == nullptr) {
    EXPECT_FALSE(Cat().IsOpen());
    EXPECT_TRUE(Cat().EventsOf(Kind::kOpen).empty());
    return;
  }
  ASSERT_TRUE(Cat().IsOpen());
  EXPECT_EQ(Cat().Settings(), c.settings);
  EXPECT_EQ(GetCatTerminator(0), c.term0);
  EXPECT_EQ(GetCatTerminator(1), c.term1);
  auto hs = Cat().EventsOf(Kind::kHandshaking);
  if (c.handshaking < 0) {
    EXPECT_TRUE(hs.empty());
  } else {
    ASSERT_EQ(hs.size(), 1u);
    EXPECT_EQ(hs[0].value, c.handshaking);
  }
  // A family that answers every command says it is initialized at the
  // radio's first answer (AnIcomIsInitializedOnlyOnceItAnswers).
  NoteRadioAnswered();
  std::string console = TakeConsoleText();
  if (*c.log) {
    EXPECT_NE(console.find(std::string("[Radio Setup: ") + c.log + "]\n"), std::string::npos)
        << console;
  } else {
    EXPECT_EQ(console.find("[Radio Setup: "), std::string::npos) << console;
  }
  EXPECT_EQ(sleeps_, c.sleeps);
}

INSTANTIATE_TEST_SUITE_P(
    Models, SetupTableTest,
    ::testing::Values(
        SetupCase{6, "19200,N,8,1", 0xFD, 0xFD, -1, "IC-706 initialization complete", {200}},
        SetupCase{4, "19200,N,8,1", 0xFD, 0xFD, -1, "IC-78 initialization completed", {200, 200}},
        SetupCase{15, "1200,N,8,1", 0xFD, 0xFD, -1, "IC-735 initialization completed", {200}},
        SetupCase{2, "38400,N,8,1", 0x0D, 0x0A, 2, "CODAN initialization completed", {200}},
        SetupCase{3, "9600,N,8,2", 0x0D, 0x0D, -1, "DX-77T has been initialized", {}},
        SetupCase{44, "4800,N,8,1", 0x55, 0x66, -1, "IC-M710 has been initialized", {200}},
        SetupCase{124, "2400,O,7,1", 0x06, 0x15, -1, "TRP 8250 has been initialized", {200}},
        SetupCase{130, "19200,N,8,1", 0x7D, 0x7D, -1, "TCI8174 has been initialized",
                  {200, 200, 200, 200}},
        SetupCase{165, "9600,N,8,1", 0x00, 0x00, -1, "RF3200 Radio Memory Mode has been initialized",
                  {}},
        SetupCase{125, "19200,N,8,2", 0x0D, 0x0D, 1, "AR5000 has been initialized", {200}},
        SetupCase{53, "4800,N,8,2", 0x3B, 0x3B, -1, "", {200, 200, 200}},
        SetupCase{57, "4800,N,8,2", 0x3B, 0x3B, 2, "", {200, 200}},
        SetupCase{163, "9600,N,8,2", 0x3B, 0x3B, -1, "", {200, 200, 200}},
        SetupCase{122, "9600,E,7,1", 0x0D, 0x0D, 2, "", {}},
        SetupCase{50, nullptr, 0, 0, -1, "", {}}, SetupCase{54, nullptr, 0, 0, -1, "", {}},
        // FT1000MP_QSS opens as the FT1000MP; HF90M with CR LF and no log line.
        SetupCase{79, "4800,N,8,2", 0x0A, 0x0A, -1, "FT-1000 has been initialized", {200}},
        SetupCase{95, "9600,N,8,1", 0x0D, 0x0A, -1, "", {}},
        SetupCase{159, nullptr, 0, 0, -1, "", {}},
        SetupCase{0, nullptr, 0, 0, -1, "", {}}, SetupCase{174, nullptr, 0, 0, -1, "", {}}),
    [](const auto& info) { return "Type" + std::to_string(info.param.type); });

// An Icom answers each command (FB): the set-up says the radio is
// initialized at its first answer. On a port with no radio behind it (a
// fresh station's /dev/ttyS0) its commands go unanswered, and the station
// says that instead; a radio that answers later is still said initialized.
TEST_F(RadioTest, AnIcomIsInitializedOnlyOnceItAnswers) {
  const uint8_t ok[] = {0xFE, 0xFE, 0xE0, 0x48, 0xFB, 0xFD};
  const std::string initialized = "[Radio Setup: IC-706 initialization complete]\n";
  const std::string no_radio = "[Radio Setup: NO RADIO ANSWERED ON CAT PORT 1 (IC706 SET UP, 3 COMMANDS UNANSWERED)]\n";
  for (const bool radio : {true, false}) {
    SCOPED_TRACE(radio ? "a radio answers" : "no radio");
    SetRadioType(kRadioIc706);
    RadioSetupPorts();
    timer_.Drain();
    const ChannelRecord* ch = MakeChannel(1, 7102000, 1);
    std::string console = TakeConsoleText();
    EXPECT_EQ(console.find("initialization complete"), std::string::npos) << console;
    for (int tune = 0; tune < 3; ++tune) {
      RadioTuneChannelNow(ch);
      if (radio) DispatchRadioReply(ok, sizeof ok);
      timer_.Drain();
    }
    console = TakeConsoleText();
    if (radio) {
      EXPECT_NE(console.find(initialized), std::string::npos) << console;
      EXPECT_EQ(console.find("NO RADIO ANSWERED"), std::string::npos) << console;
    } else {
      EXPECT_NE(console.find(no_radio), std::string::npos) << console;
      EXPECT_EQ(console.find("initialization complete"), std::string::npos) << console;
      // Switched on at last: its first answer brings the line.
      RadioTuneChannelNow(ch);
      DispatchRadioReply(ok, sizeof ok);
      timer_.Drain();
      console = TakeConsoleText();
      EXPECT_NE(console.find(initialized), std::string::npos) << console;
      EXPECT_EQ(console.find("NO RADIO ANSWERED"), std::string::npos) << "said once: " << console;
    }
  }
}

TEST_F(RadioTest, CustomSettingsReplaceTheDefaultOnlyWhereTheRowAllows) {
  ConfigBlock* c = GetConfig();
  c->custom_baud = 4800;
  c->custom_parity = 'E';
  c->custom_data_bits = '7';
  c->custom_stop_bits = '2';
  SetRadioType(6);
  RadioSetupPorts();
  EXPECT_EQ(Cat().Settings(), "4800,E,7,2");
  EXPECT_EQ(c->custom_serial, 1);
  SetRadioType(3);
  RadioSetupPorts();
  EXPECT_EQ(Cat().Settings(), "9600,N,8,2");
  EXPECT_EQ(c->custom_serial, 0);
  c->custom_baud = 0;
  SetRadioType(6);
  RadioSetupPorts();
  EXPECT_EQ(Cat().Settings(), "19200,N,8,1");
}

TEST_F(RadioTest, KenwoodSetUpPulsesRtsAroundTheIdRequest) {
  // The identification request sits in a 200 ms RTS pulse; the VFO
  // selections follow only while the resources are not held.
  for (int held : {1, 0}) {
    GetConfig()->resources_held = static_cast<uint32_t>(held);
    SetKenwoodModelId(3);
    Cat().ClearEvents();
    sleeps_.clear();
    SetRadioType(53);
    RadioSetupPorts();
    auto rts = Cat().EventsOf(Kind::kRts);
    auto high = std::find_if(rts.begin(), rts.end(), [](auto& e) { return e.value == 1; });
    ASSERT_NE(high, rts.end());
    ASSERT_NE(high + 1, rts.end());
    EXPECT_EQ((high + 1)->value, 0);
    EXPECT_EQ((high + 1)->time_ms - high->time_ms, 400u);
    EXPECT_EQ(sleeps_.size(), held ? 3u : 5u);
    EXPECT_EQ(GetKenwoodModelId(), 21);
  }
}

TEST_F(RadioTest, PowerLinesAndPttLinesAfterSetUp) {
  GetConfig()->dtr_power = 1;
  GetConfig()->rts_power = 0;
  StorePttPortNumber(2);
  SetRadioType(6);
  RadioSetupPorts();
  EXPECT_TRUE(Cat().Dtr()) << "the radio is powered from DTR";
  EXPECT_FALSE(Cat().Rts());
  ASSERT_TRUE(Ptt().IsOpen());
  EXPECT_EQ(Ptt().PortNumber(), 2);
  EXPECT_FALSE(Ptt().Rts());
  EXPECT_FALSE(Ptt().Dtr());
  // The PTT lines were already low when the port opened.
  auto events = Ptt().Events();
  ASSERT_FALSE(events.empty());
  size_t open_at = 0;
  while (open_at < events.size() && events[open_at].kind != Kind::kOpen) ++open_at;
  ASSERT_LT(open_at, events.size());
  // Either line may be wired to the transmitter's PTT: both go low first.
  for (Kind line : {Kind::kRts, Kind::kDtr}) {
    bool low_before = false;
    for (size_t i = 0; i < open_at; ++i) {
      if (events[i].kind == line && events[i].value == 0) low_before = true;
    }
    EXPECT_TRUE(low_before) << (line == Kind::kRts ? "RTS" : "DTR");
  }
}

// A transmitter keyed from the lines of its own port is unkeyed by the
// set-up whether or not the CAT port opens.
TEST_F(RadioTest, SetUpUnkeysThroughThePttPortEvenWhenTheCatPortFails) {
  for (bool cat_fails : {false, true}) {
    Cat().SetOpenFails(cat_fails);
    StoreCatPortNumber(2);
    StorePttPortNumber(3);
    GetConfig()->rts_ptt = 1;
    GetConfig()->dtr_ptt = 1;
    SetRadioType(6);
    RadioSetupPorts();
    ASSERT_TRUE(Ptt().IsOpen()) << cat_fails;
    // Keyed, as a transmission would leave it.
    MakeChannel(1, 7102000, 1);
    SelectChannel(1);
    RadioPttOn();
    ASSERT_TRUE(Ptt().Rts() && Ptt().Dtr()) << cat_fails;
    RadioSetupPorts();
    EXPECT_FALSE(Ptt().Rts()) << cat_fails;
    EXPECT_FALSE(Ptt().Dtr()) << cat_fails;
    EXPECT_EQ(RadioState().transmit.load(), 0) << cat_fails;
  }
}

TEST_F(RadioTest, PttPortEqualToCatPortStaysClosed) {
  StorePttPortNumber(1);
  StoreCatPortNumber(1);
  SetRadioType(6);
  RadioSetupPorts();
  EXPECT_FALSE(Ptt().IsOpen());
}

// Each port opens or fails on its own: one that cannot open is named once,
// and every other still opens (a station without a radio, its CAT port
// /dev/null, still reads its GPS and serves the emulation).
TEST_F(RadioTest, EachPortOpensOrFailsOnItsOwn) {
  struct Row {
    const char* failing;
    const char* box;
  } rows[] = {
      {"CAT", "Serial Port 2 NOT Available for CAT"},
      {"PTT", "Serial Port 3 NOT Available for PTT"},
      {"GPS", "Serial Port 5 NOT Available for GPS"},
      {"Radio Emulation", "Serial Port 6 NOT Available for Radio Emulation"},
      {"", nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.failing);
    const std::string failing = row.failing;
    std::pair<platform::FakeSerialPort*, const char*> ports[] = {
        {&Cat(), "CAT"}, {&Ptt(), "PTT"}, {&Gps(), "GPS"}, {&Emulation(), "Radio Emulation"}};
    for (auto& [port, name] : ports) port->SetOpenFails(failing == name);
    StoreCatPortNumber(2);
    StorePttPortNumber(3);
    StoreGpsPortNumber(5);
    StoreEmulationPortNumber(6);
    GetConfig()->gps_enabled = 1;
    GetConfig()->radio_emulation = 1;
    SetRadioType(6);
    const size_t shown = front_.Boxes().size();
    RadioSetupPorts();
    auto boxes = front_.Boxes();
    boxes.erase(boxes.begin(), boxes.begin() + static_cast<std::ptrdiff_t>(shown));
    if (row.box) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0], row.box);
    } else {
      EXPECT_TRUE(boxes.empty());
    }
    for (auto& [port, name] : ports) EXPECT_EQ(port->IsOpen(), failing != name) << name;
  }
}

TEST_F(RadioTest, GpsAndEmulationPorts) {
  GetConfig()->gps_enabled = 1;
  GetConfig()->radio_emulation = 1;
  StoreGpsPortNumber(5);
  StoreEmulationPortNumber(6);
  SetRadioType(2);  // CODAN sets RTS/CTS on its own port only
  RadioSetupPorts();
  ASSERT_TRUE(Gps().IsOpen());
  EXPECT_EQ(Gps().Settings(), "4800,N,8,1");
  EXPECT_EQ(Gps().Handshaking(), 0);
  EXPECT_EQ(Cat().Handshaking(), 2);
  ASSERT_TRUE(Emulation().IsOpen());
  EXPECT_EQ(Emulation().Settings(), "19200,N,8,1");
  EXPECT_EQ(Emulation().PortNumber(), 6);
  Emulation().SetOpenFails(true);
  OpenEmulationPort();
  EXPECT_EQ(front_.Boxes().back(), "Serial Port 6 NOT Available for Radio Emulation");
}

TEST_F(RadioTest, MemoryModeLogLine) {
  EnableRadioMemoryChannels();
  SetRadioType(142);
  RadioSetupPorts();
  EXPECT_NE(TakeConsoleText().find("[Radio Setup: TK80 Radio Memory Mode has been initialized]"),
            std::string::npos);
}

TEST_F(RadioTest, TypeNonePrintsItsOwnLine) {
  SetRadioType(131);
  RadioSetupPorts();
  EXPECT_NE(TakeConsoleText().find("[Radio Type NONE is active. Use DTR or RTS for PTT.]\n"),
            std::string::npos);
  EXPECT_TRUE(Cat().IsOpen()) << "its lines key the transmitter";
}

TEST_F(RadioTest, Sgc2000BreakPulseThenItsLine) {
  SetRadioType(63);
  RadioSetupPorts();
  EXPECT_TRUE(timer_.Running(EV_SGC2000_INIT_TIMER));
  timer_.Drain();
  auto breaks = Cat().EventsOf(Kind::kBreak);
  ASSERT_EQ(breaks.size(), 2u);
  EXPECT_EQ(breaks[0].value, 1);
  EXPECT_EQ(breaks[1].value, 0);
  EXPECT_EQ(breaks[1].time_ms - breaks[0].time_ms, 10u);
  std::string console = TakeConsoleText();
  EXPECT_NE(console.find("[Radio Setup: SGC2000 has been initialized]"), std::string::npos) << console;
}

TEST_F(RadioTest, SetCatPortNumberReportsFailureAndKeepsTheStoredNumber) {
  StoreCatPortNumber(1);
  EXPECT_EQ(SetCatPortNumber(3), 0);
  EXPECT_EQ(GetCatPortNumber(), 3);
  Cat().SetOpenFails(true);
  EXPECT_EQ(SetCatPortNumber(4), -1);
  EXPECT_EQ(GetCatPortNumber(), 3);
  EXPECT_FALSE(Cat().IsOpen());
}

TEST(RadioModelTable, EveryNumberedTypeHasItsRow) {
  for (int t = 1; t <= kRadioTypeMax; ++t) {
    const RadioModel* m = FindRadioModel(t);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->type, t);
  }
  EXPECT_STREQ(RadioModelName(6), "IC706");
  EXPECT_STREQ(RadioModelName(160), "WJCMSA-ICOM");
  EXPECT_STREQ(RadioModelName(0), "UNKNOWN");
  EXPECT_STREQ(RadioModelName(159), "-");
  EXPECT_EQ(FindRadioModel(174), nullptr);
}

}  // namespace
