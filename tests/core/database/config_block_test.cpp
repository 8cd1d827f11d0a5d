// Settings: limits of the setters and the derived values.
#include <string>

#include "database_fixture.h"

namespace {

class ConfigTest : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    LoadFresh();
  }
};

}  // namespace

TEST_F(ConfigTest, SetterLimits) {
  struct Case {
    const char* what;
    void (*set)(int);
    int (*get)();
    int value;
    int expect;
  };
  const Case cases[] = {
      {"sync votes 49 refused", SetSyncVotes, GetSyncVotes, 49, 10},
      {"sync votes 48", SetSyncVotes, GetSyncVotes, 48, 48},
      {"sync errors 4 refused", SetSyncErrors, GetSyncErrors, 4, 0},
      {"frame votes 49 refused", SetFrameVotes, GetFrameVotes, 49, 30},
      {"frame errors 3", SetFrameErrors, GetFrameErrors, 3, 3},
      {"SCL -5", SetScanCallLength, GetScanCallLength, -5, 0},
      {"SCL 250", SetScanCallLength, GetScanCallLength, 250, 100},
      {"DBM retries 0", SetDbmRetries, GetDbmRetries, 0, 7},
      {"DTM retries 0", SetDtmRetries, GetDtmRetries, 0, 7},
      {"LQA timeout 0", SetLqaTimeout, GetLqaTimeout, 0, 180},
      {"resound 0", SetResoundPeriod, GetResoundPeriod, 0, 4},
      {"CAT port 10", StoreCatPortNumber, GetCatPortNumber, 10, 1},
      {"CAT port 0", StoreCatPortNumber, GetCatPortNumber, 0, 1},
      {"CAT port 9", StoreCatPortNumber, GetCatPortNumber, 9, 9},
      {"PTT port 12", StorePttPortNumber, GetPttPortNumber, 12, 1},
      {"TXAL 40", SetTxAudioLevel, GetTxAudioLevel, 40, 31},
      {"RXAL 20", SetRxAudioLevel, GetRxAudioLevel, 20, 20},
      {"MXAL -1", SetMxAudioLevel, GetMxAudioLevel, -1, 31},
  };
  for (const Case& c : cases) {
    c.set(c.value);
    EXPECT_EQ(c.get(), c.expect) << c.what;
  }
}

TEST_F(ConfigTest, TextsAreBoundedToTheirFields) {
  SetMotdText("hello {world}~");
  EXPECT_STREQ(GetMotdText(), "HELLO ?WORLD??");
  const std::string long_text(2000, 'P');
  SetRecorderPath(long_text.c_str());
  EXPECT_EQ(std::string(GetRecorderPath()), long_text.substr(0, 1023));
  EXPECT_EQ(GetConfig()->transfer_keys[0][0], 0) << "nothing spills into the next field";
  SetMotdText(long_text.c_str());
  EXPECT_EQ(std::string(GetMotdText()).size(), 90u);
  SetReportAddress("ABCDEFGHIJKLMNOPQRS");
  EXPECT_STREQ(GetReportAddress(), "ABCDEFGHIJKLMNO");
  SetModemDataRate("2400S-TOO-LONG");
  EXPECT_STREQ(GetModemDataRate(), "2400S-TOO");
}

// Group 16 is the last label; nothing past it (the scan rate, TWA and radio
// type follow the labels) is touched.
TEST_F(ConfigTest, ScanGroupLabelsAreNumberedFromOne) {
  EXPECT_TRUE(SetScanGroupLabel(16, "LAST GROUP"));
  EXPECT_STREQ(GetConfig()->group_labels[15], "LAST GROUP");
  EXPECT_STREQ(GetScanGroupLabel(16), "LAST GROUP");
  EXPECT_TRUE(SetScanGroupLabel(1, "FIRST"));
  EXPECT_STREQ(GetConfig()->group_labels[0], "FIRST");
  EXPECT_FALSE(SetScanGroupLabel(0, "X"));
  EXPECT_FALSE(SetScanGroupLabel(17, "X"));
  EXPECT_EQ(GetScanGroupLabel(17), nullptr);
  const std::string huge(5000, 'L');
  EXPECT_TRUE(SetScanGroupLabel(16, huge.c_str()));
  EXPECT_EQ(std::string(GetScanGroupLabel(16)).size(), 639u);
  EXPECT_EQ(GetConfig()->scan_rate, 1u);
  EXPECT_EQ(GetTwa(), 360);
  EXPECT_EQ(GetRadioType(), 6);
}

TEST_F(ConfigTest, SoundingPeriodLowersLongCountdowns) {
  GetChannelRecord(4)->sounding_countdown = 45;
  GetChannelRecord(5)->sounding_countdown = 12;
  GetChannelRecord(6)->sounding_countdown = 30;
  SetSoundingPeriod(30);
  EXPECT_EQ(GetChannelRecord(4)->sounding_countdown, 29);
  EXPECT_EQ(GetChannelRecord(5)->sounding_countdown, 12);
  EXPECT_EQ(GetChannelRecord(6)->sounding_countdown, 29);
  EXPECT_EQ(GetSoundingPeriod(), 30);
}

TEST_F(ConfigTest, ScanDwell) {
  const struct {
    int rate;
    uint32_t ms;
  } cases[] = {{0, 1000}, {1, 500}, {2, 200}, {7, 500}};
  for (const auto& c : cases) {
    SetScanRate(c.rate);
    EXPECT_EQ(GetScanDwellMs(), c.ms);
    SetAqcEnabled(1);
    EXPECT_EQ(GetScanDwellMs(), 200u);
    SetAqcEnabled(0);
  }
}

TEST_F(ConfigTest, ResetOptionsKeepsFieldsWithoutDefault) {
  GetConfig()->custom_baud = 4800;
  SetTwa(10);
  AddAmbushAddress("X1");
  SetDefaultConfig();
  EXPECT_EQ(GetTwa(), 360);
  EXPECT_EQ(IsAmbushAddress("X1"), 0);
  EXPECT_EQ(GetConfig()->custom_baud, 4800u);
}
