// SET, ENABLE, DISABLE and SCANGROUP on a fresh station, with their
// confirmation lines.
#include <atomic>
#include <cstddef>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

#include "core/database/config_block.h"
#include "core/display/display.h"
#include "dsp/sound/sound_card.h"
#include "platform/sound_device.h"
#include "mmi_fixture.h"

namespace {

uint32_t SavedTwa() {
  std::ifstream f("ALE.DAT", std::ios::binary);
  f.seekg(static_cast<std::streamoff>(offsetof(AleDatabase, config) + offsetof(ConfigBlock, twa)));
  uint32_t v = 0xFFFFFFFFu;
  f.read(reinterpret_cast<char*>(&v), sizeof v);
  return v;
}

TEST_F(MmiTest, SetScanningStoresTheCodeOfTheRate) {
  const struct {
    const char* value;
    uint32_t code;
  } cases[] = {{"1", 0}, {"2", 1}, {"5", 2}};
  for (const auto& c : cases) {
    EXPECT_EQ(Run(std::string("SET SCANNING ") + c.value), "");
    EXPECT_EQ(GetConfig()->scan_rate, c.code) << c.value;
  }
  EXPECT_EQ(Run("SET SCANNING 3"), "SYNTAX ERROR -3-\n");
  EXPECT_EQ(GetConfig()->scan_rate, 2u);
}

TEST_F(MmiTest, SetWords) {
  EXPECT_EQ(Run("SET LQA TIMEOUT 0"), "");
  EXPECT_EQ(GetLqaTimeout(), 180);
  EXPECT_EQ(Run("SET LQA TIMEOUT"), "NOT ENOUGH PARAMETERS\n");
  EXPECT_EQ(Run("SET LQA X 5"), "SYNTAX ERROR -5-\n");
  EXPECT_EQ(Run("SET SOUNDING 30"), "");
  EXPECT_EQ(GetSoundingPeriod(), 30);
  EXPECT_EQ(Run("SET SOUNDING TIS"), "");
  EXPECT_EQ(GetSoundingMode(), 2);
  EXPECT_EQ(Run("SET SOUNDING 0"), "SYNTAX ERROR -0-\n");
  EXPECT_EQ(Run("SET INACTIVITY 120"), "");
  EXPECT_EQ(GetTwa(), 120);
  EXPECT_EQ(Run("SET MOTD \"hello all\""), "");
  EXPECT_STREQ(GetMotdText(), "HELLO ALL");
  EXPECT_EQ(Run("SET REPORT ADR GPR2"), "");
  EXPECT_STREQ(GetReportAddress(), "GPR2");
  EXPECT_EQ(Run("SET REPORT NAME X"), "SYNTAX ERROR -X-\n");
  EXPECT_EQ(Run("SET SERRORS 2"), "");
  EXPECT_EQ(GetSyncErrors(), 2);
  EXPECT_EQ(Run("SET GROUP 3"), "");
  EXPECT_EQ(GetCurrentGroup(), 3);
  EXPECT_EQ(Run("SET TXAL 20"), "");
  EXPECT_EQ(GetTxAudioLevel(), 20);
  EXPECT_EQ(Run("SET MYADDRESS NOBODY"), "* UNKNOWN OWN ADDRESS NOBODY\n");
  Run("ADD OWN ME");
  EXPECT_EQ(Run("SET MYADDRESS ME"), "");
  EXPECT_EQ(Run("MYADDRESS"), "* MY ADDRESS ME\n");
  EXPECT_EQ(Run("SET OTHER ABCDEFGHIJKLMNOP"), "SYNTAX ERROR -ABCDEFGHIJKLMNOP-\n");
  EXPECT_EQ(Run("SET STATUS 1"), "NOT ENOUGH PARAMETERS\n");
  EXPECT_EQ(Run("SET DATE 1"), "");
  EXPECT_EQ(Run("SET BOGUS 1"), "SYNTAX ERROR -BOGUS-\n");
  EXPECT_EQ(Run("SET TWA"), "NOT ENOUGH PARAMETERS\n");
}

// Every number a SET takes has its limits, and a number outside them is
// refused with them, leaving the setting as it was (some were refused or
// cut without a word). Where 0 stands for the default, the limits shown
// begin at 0.
TEST_F(MmiTest, EveryRefusedSettingSaysItsLimits) {
  const struct {
    const char* line;
    const char* says;
    int (*get)();
  } rows[] = {
      {"SET GROUP 16", "* GROUP MUST BE 0 TO 15\n", GetCurrentGroup},
      {"SET GROUP -1", "* GROUP MUST BE 0 TO 15\n", GetCurrentGroup},
      {"SET SCL 99999", "* SCL MUST BE 0 TO 100\n", GetScanCallLength},
      {"SET TXAL 999", "* TXAL MUST BE 0 TO 31\n", GetTxAudioLevel},
      {"SET RXAL -1", "* RXAL MUST BE 0 TO 31\n", GetRxAudioLevel},
      {"SET MXAL 32", "* MXAL MUST BE 0 TO 31\n", GetMxAudioLevel},
      {"SET SERRORS 99", "* SERRORS MUST BE 0 TO 3\n", GetSyncErrors},
      {"SET SVOTES 49", "* SVOTES MUST BE 0 TO 48\n", GetSyncVotes},
      {"SET FERRORS 4", "* FERRORS MUST BE 0 TO 3\n", GetFrameErrors},
      {"SET FVOTES 99999999999", "* FVOTES MUST BE 0 TO 48\n", GetFrameVotes},
      {"SET LQA TIMEOUT 10081", "* LQA TIMEOUT MUST BE 0 TO 10080\n", GetLqaTimeout},
      {"SET LQA TIMEOUT -1", "* LQA TIMEOUT MUST BE 0 TO 10080\n", GetLqaTimeout},
      {"SET RESOUND 1441", "* RESOUND MUST BE 0 TO 1440\n", GetResoundPeriod},
      {"SET DBM RETRIES 101", "* DBM RETRIES MUST BE 0 TO 100\n", GetDbmRetries},
  };
  for (const auto& row : rows) {
    const int before = row.get();
    EXPECT_EQ(Run(row.line), row.says) << row.line;
    EXPECT_EQ(row.get(), before) << row.line;
  }
  // The limits themselves are taken.
  const struct {
    const char* line;
    int (*get)();
    int value;
  } taken[] = {{"SET GROUP 15", GetCurrentGroup, 15}, {"SET SCL 100", GetScanCallLength, 100},
               {"SET TXAL 31", GetTxAudioLevel, 31},  {"SET MXAL 0", GetMxAudioLevel, 0},
               {"SET SVOTES 48", GetSyncVotes, 48},   {"SET FERRORS 3", GetFrameErrors, 3},
               {"SET LQA TIMEOUT 10080", GetLqaTimeout, 10080}};
  for (const auto& t : taken) {
    EXPECT_EQ(Run(t.line), "") << t.line;
    EXPECT_EQ(t.get(), t.value) << t.line;
  }
}

TEST_F(MmiTest, DataMessageModeIsOneFlagForDtmAndDbm) {
  EXPECT_EQ(Run("SET DTM MODE ARQ"), "");
  EXPECT_EQ(GetDataMessageArq(), 1);
  EXPECT_EQ(Run("SET DBM MODE BROADCAST"), "");
  EXPECT_EQ(GetDataMessageArq(), 0);
  Run("SET DTM MODE ARQ");
  EXPECT_EQ(Run("SET DBM MODE ANYTHING"), "");
  EXPECT_EQ(GetDataMessageArq(), 0);
  EXPECT_EQ(Run("SET DTM RETRIES 0"), "");
  EXPECT_EQ(GetDtmRetries(), 7);
  EXPECT_EQ(Run("SET DBM RETRIES 4"), "");
  EXPECT_EQ(GetDbmRetries(), 4);
  EXPECT_EQ(Run("SET DTM MODE"), "");  // short SET DTM: silent
  EXPECT_EQ(Run("SET DBM MODE"), "NOT ENOUGH PARAMETERS\n");
}

TEST_F(MmiTest, ChannelEdits) {
  Run("ADD OWN ME");
  Run("ADD OWN YOU");
  Run("ADD CHANNEL 7000000");
  RunPosted();
  EXPECT_EQ(Run("SET CHANNELS RXMODE 1 LSB"), "");
  EXPECT_EQ(Run("SET CHANNELS TXMODE 1 CW_R"), "");
  EXPECT_EQ(Run("SET CHANNELS RXFREQ 1 7100000"), "");
  EXPECT_EQ(Run("SET CHANNELS GROUP 1 4"), "");
  EXPECT_EQ(Run("SET CHANNELS SELF 1 YOU"), "");
  EXPECT_EQ(Run("SET CHANNELS SELF 1 NOBODY"), "");
  EXPECT_EQ(Run("SET CHANNELS KEYS 1 2"), "");
  EXPECT_EQ(Run("SET CHANNELS RXMODE 1 CWR"), "SYNTAX ERROR -CWR-\n");
  EXPECT_EQ(Run("SET CHANNELS COLOUR 1 RED"), "");
  EXPECT_EQ(Run("SET CHANNELS RXMODE 2 LSB"), "* CHANNEL NOT IN USE\n");
  EXPECT_EQ(Run("SET CHANNELS RXMODE 1"), "NOT ENOUGH PARAMETERS\n");
  const ChannelRecord* c = GetChannelRecord(1);
  EXPECT_EQ(c->rx_mode, 0u);
  EXPECT_EQ(c->tx_mode, 8u);
  EXPECT_EQ(c->rx_frequency, 7100000u);
  EXPECT_EQ(c->groups, 5u);
  EXPECT_EQ(c->own_address, 1u);
  EXPECT_EQ(c->lp_key, 2u);
  EXPECT_EQ(Run("SET CHANNELS 2"), "* CHANNEL NOT IN USE\n");
}

TEST_F(MmiTest, EnableAndDisableWithTheirConfirmations) {
  const struct {
    const char* line;
    const char* printed;
  } cases[] = {
      {"ENABLE CHANNELS", "[MMI CHANGE: RADIO MEMORY CHANNEL SUPPORT ENABLED]\n"},
      {"DISABLE CHANNELS", "[MMI CHANGE: RADIO MEMORY CHANNEL SUPPORT DISALBED]\n"},
      {"ENABLE RMSBLOCK", "[MMI CHANGE: RADIO EMULATION PORT RMS BLOCK ENABLED]\n"},
      {"DISABLE RMSBLOCK", "[MMI CHANGE: RADIO EMULATION PORT RMS BLOCK DISABLED]\n"},
      {"ENABLE RADIOSERVER", "[MMI CHANGE: RADIO EMULATION PORT RADIO SERVER MODE ENABLED]\n"},
      {"DISABLE RADIOSERVER", "[MMI CHANGE: RADIO EMULATION PORT RADIO SERVER MODE DISABLED]\n"},
      {"ENABLE RELEASERADIO1", "[MMI CHANGE: RELEASE OF RADIO 1 RESOURCES ENABLED]\n"},
      {"DISABLE RELEASERADIO1", "[MMI CHANGE: RELEASE OF RADIO 1 RESOURCES DISABLED]\n"},
      {"ENABLE RELEASERADIO2", "[MMI CHANGE: RELEASE OF RADIO 2 RESOURCES ENABLED]\n"},
      {"ENABLE RELEASEALTPTT", "[MMI CHANGE: RELEASE OF RADIO 1 ALT PTT RESOURCES ENABLED]\n"},
      {"DISABLE RELEASEORVEX", "[MMI CHANGE: RELEASE OF ORVEX RESOURCES DISABLED]\n"},
  };
  const std::string stamp =
      std::string("[") + TimeStamp() + "][" + ChannelTag(GetCurrentChannel()) + "]";
  for (const auto& c : cases) {
    const std::string out = Run(c.line);
    // The time stamp may move on between the two readings; the channel tag not.
    EXPECT_EQ(out.substr(10), stamp.substr(10) + c.printed) << c.line;
  }
  EXPECT_TRUE(IsReleaseRadio2Enabled());
  EXPECT_TRUE(IsReleasePttPortEnabled());
  EXPECT_FALSE(IsReleaseSoundDeviceEnabled());
  EXPECT_TRUE(IsEmulationServerModeEnabled() == false);

  const struct {
    const char* word;
    bool (*read)();
  } flags[] = {{"LQA", IsLqaEnabled},     {"ALLCALL", IsAllcallEnabled}, {"ANYCALL", IsAnycallEnabled},
               {"VOICE", IsVoiceDetectEnabled}, {"POLL", IsPollingEnabled}, {"GPS", IsGpsOptionEnabled},
               {"ECHO", IsEchoEnabled},   {"BELLS", IsBellsEnabled},   {"MOTD", IsMotdEnabled},
               {"LP", IsLpEnabled},       {"TCPECHO", IsTcpEchoOn}};
  for (const auto& f : flags) {
    EXPECT_EQ(Run(std::string("ENABLE ") + f.word), "");
    EXPECT_TRUE(f.read()) << f.word;
    EXPECT_EQ(Run(std::string("DISABLE ") + f.word), "");
    EXPECT_FALSE(f.read()) << f.word;
  }
  Run("ENABLE IS");
  EXPECT_EQ(GetSoundingMode(), 2);
  Run("DISABLE SOUNDING");
  EXPECT_EQ(GetSoundingMode(), 0);
  EXPECT_EQ(Run("ENABLE"), "NOT ENOUGH PARAMETERS\n");
  EXPECT_EQ(Run("ENABLE NOTHING"), "SYNTAX ERROR -NOTHING-\n");
  EXPECT_EQ(Run("DISABLE TRACE"), "");
}

// The receiver reads the settings on the audio thread while commands change
// them: RESET OPTIONS and SET SVOTES, SERRORS, FVOTES and FERRORS once wrote
// the words it reads without storing them whole, and LOAD DATABASE copied
// the whole block over them byte by byte. Run under ThreadSanitizer
// this shows any setting changed or reset beside the receiver; in every
// build the reset must leave the defaults.
TEST_F(MmiTest, SettingsChangeAndResetWhileTheReceiverRuns) {
  platform::manual_sound::Install();
  OpenSoundCard();
  ASSERT_TRUE(platform::manual_sound::IsInputOpen());
  std::atomic<bool> stop{false};
  std::atomic<size_t> heard{0};
  std::thread air([&] {
    std::mt19937 noise(7);
    std::normal_distribution<float> gauss(0.0f, 3000.0f);
    std::vector<int16_t> block(1260);  // 26.25 ms at 48 kHz
    while (!stop.load()) {
      for (int16_t& v : block) v = static_cast<int16_t>(gauss(noise));
      heard += platform::manual_sound::Capture(block.data(), block.size());
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  const char* const lines[] = {
      "SET SVOTES 20",       "SET SERRORS 2",       "SET FVOTES 40",        "SET FERRORS 1",
      "SET GROUP 2",         "SET SCANNING 5",      "SET INACTIVITY 100",   "SET LQA TIMEOUT 60",
      "SET SOUNDING 30",     "SET SOUNDING TIS",    "SET PTTD 100",         "SET SCL 20",
      "SET RESOUND 8",       "SET TXAL 10",         "SET RXAL 10",          "SET MXAL 10",
      "SET DTM RETRIES 5",   "SET DBM RETRIES 5",   "SET DTM MODE ARQ",     "SET MOTD \"HELLO\"",
      "SET REPORT TEXT X",   "SET REPORT ADR GPR2", "ENABLE LQA",           "ENABLE VOICE",
      "ENABLE POLL",         "ENABLE GPS",          "ENABLE ECHO",          "ENABLE BELLS",
      "ENABLE MOTD",         "ENABLE ALLCALL",      "ENABLE ANYCALL",       "ENABLE RMSBLOCK",
      "ENABLE RADIOSERVER",  "ENABLE RELEASERADIO1", "ENABLE RELEASERADIO2", "ENABLE RELEASEALTPTT",
      "DISABLE LQA",         "DISABLE VOICE",       "DISABLE SOUNDING",     "SCANGROUP 3 LABEL NIGHT",
      "LOAD DATABASE",       "RESET OPTIONS",
  };
  Run("SAVE DATABASE");  // the file LOAD DATABASE reads, with its defaults
  for (int round = 0; round < 100; ++round) {
    for (const char* line : lines) Run(line);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  stop = true;
  air.join();
  CloseSoundCard();
  platform::manual_sound::Uninstall();
  EXPECT_GT(heard.load(), 48000u) << "the receiver had a second of audio at least";
  const struct {
    const char* what;
    int (*get)();
    int value;
  } defaults[] = {{"SVOTES", GetSyncVotes, 10},     {"SERRORS", GetSyncErrors, 0},  {"FVOTES", GetFrameVotes, 30},
                  {"FERRORS", GetFrameErrors, 3},   {"GROUP", GetCurrentGroup, 0},  {"SCL", GetScanCallLength, 12},
                  {"LQA TIMEOUT", GetLqaTimeout, 180}, {"PTTD", GetPttDelay, 30},  {"TXAL", GetTxAudioLevel, 50},
                  {"SOUNDING", GetSoundingPeriod, 60}, {"MODE", GetSoundingMode, 0}, {"INACTIVITY", GetTwa, 360}};
  for (const auto& d : defaults) EXPECT_EQ(d.get(), d.value) << d.what;
}

TEST_F(MmiTest, ResourcesReleaseAndReclaimKeepTheSavedInactivityTime) {
  platform::manual_sound::Install();
  OpenSoundCard();
  ASSERT_TRUE(platform::manual_sound::IsInputOpen());
  EXPECT_NE(Run("ENABLE RESOURCES").find("[OPTIONS: NO Varnel RESOURCES SELECTED TO RELEASE]\n"),
            std::string::npos);
  EXPECT_EQ(GetConfig()->resources_held, 1u);

  Run("ENABLE RELEASEORVEX");
  Run("SET INACTIVITY 600");
  EXPECT_NE(Run("ENABLE RESOURCES").find("[OPTIONS: Varnel RESOURCES RELEASED]\n"), std::string::npos);
  EXPECT_EQ(GetConfig()->resources_held, 0u);
  EXPECT_EQ(GetTwa(), 0);  // no inactivity time-out while released
  EXPECT_FALSE(platform::manual_sound::IsInputOpen());
  // The file keeps the operator's time, so a restart before the reclaim
  // does not lose it.
  Run("SAVE DATABASE");
  EXPECT_EQ(SavedTwa(), 600u);
  EXPECT_EQ(GetTwa(), 0);
  // So does every other save (shutdown, dialogs).
  ASSERT_TRUE(SaveAleDatabase());
  EXPECT_EQ(SavedTwa(), 600u);

  EXPECT_NE(Run("DISABLE RESOURCES").find("[OPTIONS: Varnel RESOURCES RECLAIMED]\n"), std::string::npos);
  EXPECT_EQ(GetConfig()->resources_held, 1u);
  EXPECT_EQ(GetTwa(), 600);
  Run("SET INACTIVITY 300");
  ASSERT_TRUE(SaveAleDatabase());
  EXPECT_EQ(SavedTwa(), 300u);  // after the reclaim the live time is saved
  EXPECT_TRUE(platform::manual_sound::IsInputOpen());
  CloseSoundCard();
  platform::manual_sound::Uninstall();
}

TEST_F(MmiTest, ScangroupLabelsGroupsOneToSixteen) {
  const ConfigBlock before = *GetConfig();
  EXPECT_EQ(Run("SCANGROUP 16 LABEL \"Top group\""), "");
  EXPECT_EQ(Run("SCANGROUP 1 X First"), "");
  EXPECT_EQ(Run("SCANGROUP 17 LABEL Nope"), "");
  EXPECT_EQ(Run("SCANGROUP 0 LABEL Nope"), "");
  EXPECT_EQ(Run("SCANGROUP 2 LABEL " + std::string(40, 'L')), "");
  EXPECT_EQ(Run("SCANGROUP 2 LABEL"), "NOT ENOUGH PARAMETERS\n");
  const ConfigBlock* c = GetConfig();
  EXPECT_STREQ(c->group_labels[15], "Top group");
  EXPECT_STREQ(c->group_labels[0], "FIRST");
  EXPECT_STREQ(c->group_labels[1], before.group_labels[1]);
  // The words behind the labels are untouched.
  EXPECT_EQ(c->scan_rate, before.scan_rate);
  EXPECT_EQ(c->twa, before.twa);
  EXPECT_EQ(c->radio_type, before.radio_type);
}

}  // namespace
