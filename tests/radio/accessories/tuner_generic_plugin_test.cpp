// The radio and tuner commands of the command language, GENERIC.TXT, the
// AT-200PC tuner and the radio plug-in, on fake ports.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>

#include "fixtures/bounded_child.h"
#include "core/mmi/command_interpreter.h"
#include "platform/serial_port.h"
#include "radio/at200pc_tuner.h"
#include "radio/generic_radio.h"
#include "radio/radio_dispatch.h"
#include "radio/radio_keying.h"
#include "radio/radio_plugin.h"
#include "radio/radio_state.h"
#include "../radio_fixture.h"

namespace fs = std::filesystem;

namespace {

class Accessories : public RadioTest {
 protected:
  void SetUp() override {
    RadioTest::SetUp();
    old_ = fs::current_path();
    char tmpl[] = "/tmp/ale_accessories_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
    RadioTest::TearDown();
  }
  void Command(const std::string& line) {
    std::string copy = line;
    ExecuteCommandLine(copy.data());
  }
  platform::FakeSerialPort& Tuner() { return *ports_[3]; }
  std::vector<Bytes> TunerWrites() {
    timer_.Drain();
    return Tuner().Writes();
  }
  fs::path old_, dir_;
};

TEST_F(Accessories, RadcmdAndHexradcmd) {
  InitRadio(6);
  struct Case {
    const char* line;
    Bytes bytes;
  };
  const Case cases[] = {
      {"RADCMD FA 14070000 CR1", T("FA 14070000\r")},
      {"RADCMD CR1", T("CR1")},
      {"RADCMD AB CD LFCR", T("AB CD\n\r")},
      {"HEXRADCMD FE FE 58 E0 03", B({0xFE, 0xFE, 0x58, 0xE0, 0x03})},
      {"HEXRADCMD 1FF", B({0xFF})},
  };
  for (const Case& c : cases) {
    Cat().ClearEvents();
    Command(c.line);
    const auto w = CatWrites();
    ASSERT_EQ(w.size(), 1u) << c.line;
    EXPECT_EQ(Hex(w[0]), Hex(c.bytes)) << c.line;
  }
  EXPECT_NE(TakeConsoleText().find("Sent HEX radio command: 1]"), std::string::npos);
  Cat().ClearEvents();
  Command("RADCMD " + std::string(90, 'X'));  // longer than a radio command
  EXPECT_TRUE(CatWrites().empty());
  EXPECT_NE(TakeConsoleText().find("MMI ERROR"), std::string::npos);
}

TEST_F(Accessories, LdgCommandsOnTheTunerPort) {
  InitRadio(6);
  Tuner().Open();
  Tuner().ClearEvents();
  Command("LDG FREQ 7000000");
  auto w = TunerWrites();
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(Hex(w[0]), "43 0B 6D");
  Tuner().ClearEvents();
  Command("LDG FREQ 1799999");
  EXPECT_TRUE(TunerWrites().empty());
  EXPECT_NE(TakeConsoleText().find("AT-200PC does not support frequency 1799999 khz"), std::string::npos);
  Command("LDG AUTO");
  w = TunerWrites();
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(Hex(w[0]), "3A");
  EXPECT_NE(TakeConsoleText().find("[MMI CHANGE: AT-200PC set to Tuner Mode = Automatic]"), std::string::npos);
}

TEST_F(Accessories, XcvrSwitchKeysAndUnkeys) {
  InitRadio(6);
  MakeChannel(1, 7102000, 1);
  SelectChannel(1);
  Command("XCVR=SWITCH:TX");
  EXPECT_EQ(RadioState().transmit.load(), 1);
  Command("XCVR=SWITCH:RX");
  EXPECT_EQ(RadioState().transmit.load(), 0);
  const std::string text = TakeConsoleText();
  EXPECT_NE(text.find("MULTIPSK TX TEST"), std::string::npos);
  EXPECT_NE(text.find("MULTIPSK RX TEST"), std::string::npos);
}

TEST_F(Accessories, GenericRadioFile) {
  std::ofstream("GENERIC.TXT") << "# a comment\nCPARAMS 4800,N,8,2\nSTART !A*\nSTOP !a*\nCHAN5 !D254!D1!A;\n"
                                  "CHAN7 !D300!A\nCHAN150 !D1\nCHAN-3 !D1\nCHANNEL !D9\n";
  InitRadio(133);
  EXPECT_TRUE(IsGenericRadioLoaded());
  const auto c5 = GetGenericCommand(5);
  EXPECT_EQ(Hex(Bytes(c5.data, c5.data + c5.length)), "FE 01 3B");
  const auto c7 = GetGenericCommand(7);
  EXPECT_EQ(Hex(Bytes(c7.data, c7.data + c7.length)), "2C 00");  // 300 mod 256, then "!A" at the end: NUL
  EXPECT_EQ(GetGenericCommand(0).length, 1u);                     // "CHANNEL": number 0
  LoadGenericRadioFile();
  EXPECT_NE(TakeConsoleText().find("channel 150 is not 0 to 99"), std::string::npos);
  Cat().ClearEvents();
  RadioTuneChannel(MakeChannel(5, 7102000, 1));
  auto w = CatWrites();
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(Hex(w[0]), "FE 01 3B");
  // Channel 100 has no command: nothing, and nothing read outside the table.
  Cat().ClearEvents();
  RadioTuneChannel(MakeChannel(100, 7102000, 1));
  EXPECT_TRUE(CatWrites().empty());
  fs::remove("GENERIC.TXT");
  InitRadio(133);
  EXPECT_FALSE(IsGenericRadioLoaded());
  EXPECT_FALSE(front_.Boxes().empty());
}

// GENERIC.TXT and the plug-in are regular files of the station folder: a
// pipe, a link to /dev/zero or a link to a file elsewhere is refused at
// once, and the set-up ends.
TEST_F(Accessories, GenericFileAndPluginMustBeRegularFilesOfTheFolder) {
  const fs::path outside = dir_.string() + "-outside";
  fs::create_directories(outside);
  fs::copy_file(TEST_PLUGIN_PATH, outside / "elsewhere.so");
  std::ofstream(outside / "GENERIC.TXT") << "CHAN5 !D254\n";
  std::snprintf(GetConfig()->radio_plugin_file, sizeof GetConfig()->radio_plugin_file, "myradio.so");
  struct Row {
    const char* what;
    int radio_type;
    const char* name;
    std::string link_to;  // empty: a named pipe
  } rows[] = {
      {"GENERIC.TXT a named pipe", 133, "GENERIC.TXT", ""},
      {"GENERIC.TXT a link to /dev/zero", 133, "GENERIC.TXT", "/dev/zero"},
      {"GENERIC.TXT a link to a file elsewhere", 133, "GENERIC.TXT", (outside / "GENERIC.TXT").string()},
      {"the plug-in a link to a library elsewhere", 134, "myradio.so", (outside / "elsewhere.so").string()},
      {"the plug-in a named pipe", 134, "myradio.so", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fs::remove(row.name);
    if (row.link_to.empty()) {
      ASSERT_EQ(mkfifo(row.name, 0600), 0);
    } else {
      fs::create_symlink(row.link_to, row.name);
    }
    const int status = RunInChild(
        [&] {
          InitRadio(row.radio_type);
          return (row.radio_type == 133 ? IsGenericRadioLoaded() : IsRadioDllLoaded()) ? 1 : 0;
        },
        10);
    EXPECT_EQ(status, 0) << "1: loaded, -1: the set-up did not end";
    fs::remove(row.name);
  }
  fs::remove_all(outside);
}

// Releasing the radio's ports to another program while the transmitter is
// keyed (TRANSMIT ON) unkeys it first: the unkey command leaves before the
// CAT port closes, or the PTT lines drop before the PTT port closes.
TEST_F(Accessories, AReleaseWhileKeyedUnkeysFirst) {
  for (const bool by_cat : {true, false}) {
    SCOPED_TRACE(by_cat ? "keyed by CAT" : "keyed by the PTT lines");
    GetConfig()->cat_ptt = by_cat ? 1 : 0;
    GetConfig()->resources_held = 1;
    InitRadio(53);
    Ptt().Open();
    MakeChannel(1, 7102000, 1);
    SelectChannel(1);
    Command(by_cat ? "ENABLE RELEASERADIO1" : "ENABLE RELEASEALTPTT");
    Command("SET TRANSMIT ON");
    ASSERT_EQ(RadioState().transmit.load(), 1);
    Cat().ClearEvents();
    Ptt().ClearEvents();
    Command("ENABLE RESOURCES");
    EXPECT_EQ(RadioState().transmit.load(), 0);
    if (by_cat) {
      EXPECT_FALSE(Cat().IsOpen());
      std::vector<std::string> sent;
      for (const Bytes& w : Cat().Writes()) sent.emplace_back(w.begin(), w.end());
      EXPECT_EQ(sent, std::vector<std::string>{"RX;"});
    } else {
      EXPECT_FALSE(Ptt().IsOpen());
      EXPECT_FALSE(Ptt().Rts() || Ptt().Dtr());
    }
    Command("DISABLE RELEASERADIO1");
    Command("DISABLE RELEASEALTPTT");
    GetConfig()->resources_held = 1;
  }
  GetConfig()->cat_ptt = 0;
}

TEST_F(Accessories, TunerFollowsTheChannelAndReportsFaults) {
  ResetAt200pcTuner();
  GetConfig()->ldg_tuner_enabled = 1;
  InitRadio(6);
  Tuner().Open();
  MakeChannel(1, 7000000, 1);
  SelectChannel(1);
  Tuner().ClearEvents();
  TunerOnChannelChange();
  auto w = TunerWrites();
  ASSERT_EQ(w.size(), 4u);
  EXPECT_EQ(Hex(w[0]), "A5 3A 00 00");
  EXPECT_EQ(Hex(w[1]), "A5 2D 00 00");
  EXPECT_EQ(Hex(w[2]), "A5 43 0B 6D");
  EXPECT_EQ(Hex(w[3]), "A5 0A 00 00");
  // A receive-only channel (no transmit frequency): no memory tune, no division by zero.
  MakeChannel(2, 7000000, 1, 0)->tx_frequency = 0;
  SelectChannel(2);
  Tuner().ClearEvents();
  TunerOnChannelChange();
  EXPECT_EQ(TunerWrites().size(), 3u);
  EXPECT_FALSE(At200pcMemoryTuneTo(300000));  // would wrap below 312.5 kHz

  for (uint8_t b : {0xA5, 0x06, 0x00, 0x40, 0xA5, 0x05, 0x27, 0x10}) At200pcFeedByte(b);
  EXPECT_NEAR(GetAt200pcTuner().swr, 3.0f, 1e-4);
  EXPECT_NEAR(GetAt200pcTuner().forward_power, 100.0f, 1e-4);
  RadioPttOnManual();
  ASSERT_EQ(RadioState().transmit.load(), 1);
  Tuner().QueueInput(B({0xA5, 0x0A, 0x02, 0x00}));
  TakeConsoleText();
  PollTunerPort();
  EXPECT_EQ(RadioState().transmit.load(), 0);  // no match: unkeyed
  EXPECT_NE(TakeConsoleText().find("ATU Failure NO MATCH"), std::string::npos);
  Tuner().QueueInput(B({0xA5, 0x09, 0x00, 0x00}));
  PollTunerPort();
  EXPECT_EQ(TakeConsoleText().find("ATU Failure"), std::string::npos);
  GetConfig()->ldg_tuner_enabled = 0;
}

TEST_F(Accessories, RadioPlugin) {
  fs::copy_file(TEST_PLUGIN_PATH, dir_ / "myradio.so");
  std::ofstream("notalib.so") << "not a library";
  platform::SetSerialLinkFolder("");
  struct Case {
    const char* name;
    bool loads;
  };
  // An absolute name is refused even where it names the library itself.
  const std::string absolute = fs::absolute(dir_ / "myradio.so").string();
  const Case cases[] = {{"myradio.so", true}, {"notalib.so", false}, {"../myradio.so", false},
                        {absolute.c_str(), false}, {"", false}};
  for (const Case& c : cases) {
    std::snprintf(GetConfig()->radio_plugin_file, sizeof GetConfig()->radio_plugin_file, "%s", c.name);
    const size_t boxes = front_.Boxes().size();
    Cat().Close();
    InitRadio(134);
    EXPECT_EQ(IsRadioDllLoaded(), c.loads) << c.name;
    EXPECT_EQ(Cat().IsOpen(), c.loads) << c.name;  // a plug-in that did not load opens nothing
    EXPECT_EQ(front_.Boxes().size(), boxes + (c.loads ? 0 : 1)) << c.name;
  }
  std::snprintf(GetConfig()->radio_plugin_file, sizeof GetConfig()->radio_plugin_file, "myradio.so");
  InitRadio(134);
  ASSERT_TRUE(IsRadioDllLoaded());
  Cat().ClearEvents();
  RadioTuneChannel(MakeChannel(3, 7102000, 1));
  SelectChannel(3);
  GetConfig()->cat_ptt = 1;
  RadioPttOnManual();
  RadioPttOffManual();
  std::string sent;
  for (const Bytes& b : CatWrites()) sent += std::string(b.begin(), b.end());
  EXPECT_NE(sent.find("F7102000\r"), std::string::npos) << sent;
  EXPECT_NE(sent.find("TX\r"), std::string::npos) << sent;
  EXPECT_NE(sent.find("RX\r"), std::string::npos) << sent;
}

}  // namespace
