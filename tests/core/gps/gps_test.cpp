#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "core/database/config_block.h"
#include "core/display/display.h"
#include "core/gps/gps_receiver.h"
#include "core/gps/position_table.h"

namespace {

const char* kGga = "$GPGGA,235930.00,4800.702,N,01130.000,E,1,08,0.9,520.0,M,46.9,M,,*65\r\n";
const char* kRmc = "$GPRMC,235930.00,A,4800.702,N,01130.000,E,0.0,0.0,311208,,*3E\r\n";

void Feed(const std::string& s) {
  for (char c : s) GpsReceiver::NmeaFeedChar(c);
}

// Appends a valid checksum to a sentence body.
std::string Sentence(const std::string& body) {
  unsigned sum = 0;
  for (char c : body) sum ^= static_cast<unsigned char>(c);
  char t[8];
  std::snprintf(t, sizeof t, "*%02X\r\n", sum);
  return "$" + body + t;
}

class Gps : public ::testing::Test {
 protected:
  void SetUp() override {
    GpsReceiver::Reset();
    GpsReceiver::SetReportAddress("ABC");
    GpsReceiver::SetReportText("HELLO");
  }
};

TEST_F(Gps, ReportFromGgaAndRmc) {
  Feed(kGga);
  Feed(kRmc);
  EXPECT_EQ(GpsReceiver::HasFix(), 1u);
  EXPECT_EQ(GpsReceiver::TakeUpdate(), 1u);
  EXPECT_EQ(GpsReceiver::TakeUpdate(), 0u);
  EXPECT_STREQ(GpsReceiver::GetReport(), "GPR*ABC*48N011700*011E500000*520M*20081231Z235930*HELLO");
}

TEST_F(Gps, BadSentencesChangeNothing) {
  Feed(kGga);
  Feed(kRmc);
  const std::string good = GpsReceiver::GetReport();
  GpsReceiver::TakeUpdate();
  const std::string cases[] = {
      "$GPGGA,120000.00,1000.000,S,02000.000,W,1,08,0.9,10.0,M,46.9,M,,*00\r\n",  // wrong checksum
      "$GPGGA,120000.00,1000.000,S,02000.000,W,1,08,0.9,10.0,M,46.9,M,,\r\n",     // none
      Sentence("GPGGA,120000.00,1000.000,S,02000.000,W,1,08,0.9,1234567.0,M,46.9,M,,"),  // altitude too long
      Sentence("GPGGA,120000.00,9900.000,S,02000.000,W,1,08,0.9,10.0,M,46.9,M,,"),       // 99 degrees
      Sentence("GPGGA,250000.00,1000.000,S,02000.000,W,1,08,0.9,10.0,M,46.9,M,,"),       // hour 25
      Sentence("GPGGA,120000.00,10X0.000,S,02000.000,W,1,08,0.9,10.0,M,46.9,M,,"),
      Sentence("GPGGA,120000.00,1000.000,S,02000.000,W,1,08,0.9,12345678901234567890,M,,M,,"),  // 20-char field
      "$" + std::string(2000, 'A') + "\r\n",
  };
  for (const std::string& c : cases) {
    Feed(c);
    EXPECT_EQ(GpsReceiver::TakeUpdate(), 0u) << c;
    EXPECT_EQ(GpsReceiver::GetReport(), good) << c;
  }
}

TEST_F(Gps, FixStatesAndAging) {
  Feed(kGga);
  Feed(kRmc);
  GpsReceiver::GetReport();
  Feed(Sentence("GPGGA,235931.00,4800.702,N,01130.000,E,6,08,0.9,520.0,M,46.9,M,,"));
  EXPECT_EQ(GpsReceiver::HasFix(), 1u);  // quality 6 (estimated) leaves it
  Feed(Sentence("GPRMC,235932.00,V,4800.702,N,01130.000,E,0.0,0.0,311208,,"));
  EXPECT_EQ(GpsReceiver::HasFix(), 0u);
  // Without a fix the last report built with one stands.
  EXPECT_STREQ(GpsReceiver::GetReport(), "GPR*ABC*48N011700*011E500000*520M*20081231Z235930*HELLO");
  // A receiver that goes quiet (unplugged) loses its fix after the lifetime.
  Feed(kRmc);
  ASSERT_EQ(GpsReceiver::HasFix(), 1u);
  GpsReceiver::SetFixLifetimeMs(20);
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_EQ(GpsReceiver::HasFix(), 0u);
  GpsReceiver::SetFixLifetimeMs(GpsReceiver::kFixLifetimeMs);
}

TEST(PositionTable, KmlFromReportsIsEscapedAndWellFormed) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("kml-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  SetDefaultConfig();
  SetGoogleEarthEnabled(1);
  setenv("ALE_KML_VIEWER", "/nonexistent-viewer", 1);
  SetStationsKmlPath((dir / "stations.kml").string());
  ClearPositionTable();
  ParsePositionReport("GPR*ABC*48N011700*011E500000*520M*20081231Z235930*HELLO", "ABC");
  PositionEntry e = GetPositionEntry(0);
  ASSERT_EQ(e.used, 1u);
  EXPECT_NEAR(e.report.latitude, 48.0117, 1e-9);
  EXPECT_NEAR(e.report.longitude, 11.5, 1e-9);
  EXPECT_EQ(e.report.altitude, 520);
  EXPECT_EQ(e.report.year, 2008);
  EXPECT_EQ(e.report.second, 30);
  EXPECT_STREQ(e.report.text, "HELLO");
  ParsePositionReport("GPR*ABC****20090101Z000000*<X&>", "ABC");
  e = GetPositionEntry(0);
  EXPECT_EQ(e.report.latitude, 180.0);
  EXPECT_NEAR(e.history[9].latitude, 48.0117, 1e-9);
  ParsePositionReport("GPR*Q*01S000000*002W000000*1M**\"'", "<B>");
  ParsePositionReport("GPR*P*10N0*010E0*45M**T", "HIGH");
  for (int i = 0; i < 120; ++i) ParsePositionReport("GPR*X*10N0*010E0*0M**T", ("S" + std::to_string(i)).c_str());
  EXPECT_EQ(GetPositionEntry(99).used, 1u);

  std::ifstream f(dir / "stations.kml");
  std::stringstream ss;
  ss << f.rdbuf();
  const std::string kml = ss.str();
  // Each placemark's altitude is its report's; names stand on their line alone.
  EXPECT_NE(kml.find("<coordinates>180.000000,180.000000,0</coordinates>"), std::string::npos) << kml;
  EXPECT_NE(kml.find("<name>HIGH</name>\n"), std::string::npos) << kml;
  EXPECT_NE(kml.find("<coordinates>10.000000,10.000000,45</coordinates>"), std::string::npos) << kml;
  EXPECT_EQ(kml.find(",1000<"), std::string::npos) << kml;
  EXPECT_NE(kml.find("&lt;X&amp;&gt;"), std::string::npos);
  EXPECT_NE(kml.find("&lt;B&gt;"), std::string::npos);
  EXPECT_EQ(kml.find("<X&>"), std::string::npos);
  EXPECT_EQ(kml.find("<name>S97</name>"), std::string::npos);  // 101st station onwards dropped
  EXPECT_NE(kml.find("<name>S96</name>"), std::string::npos);
  const std::string py = "python3 -c \"import sys,xml.etree.ElementTree as E; r=E.parse(sys.argv[1]).getroot(); "
                         "sys.exit(0 if len(r.findall('.//{http://earth.google.com/kml/2.0}Placemark'))==100 else 1)\" " +
                         (dir / "stations.kml").string();
  if (std::system("command -v python3 >/dev/null") == 0) {
    EXPECT_EQ(std::system(py.c_str()), 0);
  }
  fs::remove_all(dir);
  SetGoogleEarthEnabled(0);
}

// A link planted under the temporary name once took the KML wherever it
// pointed (and stations.kml then became a link to it). Each name is
// replaced, never followed: the files elsewhere stay, the KML is a file of
// the folder, and the planted link is named on the console.
TEST(PositionTable, KmlIsNeverWrittenThroughALink) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("kml-link-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "outside");
  std::ofstream(dir / "outside" / "a") << "keep a";
  std::ofstream(dir / "outside" / "b") << "keep b";
  fs::create_symlink(dir / "outside" / "a", dir / "stations.kml.tmp");
  fs::create_symlink(dir / "outside" / "b", dir / "stations.kml");
  SetDefaultConfig();
  SetGoogleEarthEnabled(1);
  setenv("ALE_KML_VIEWER", "/nonexistent-viewer", 1);
  SetStationsKmlPath((dir / "stations.kml").string());
  ClearPositionTable();
  TakeConsoleText();
  ParsePositionReport("GPR*ABC*48N011700*011E500000*520M*20081231Z235930*HELLO", "ABC");
  const std::string console = TakeConsoleText();
  EXPECT_NE(console.find("stations.kml.tmp IS A SYMBOLIC LINK: REMOVED, NOT FOLLOWED"), std::string::npos) << console;
  auto read = [](const fs::path& p) {
    std::ifstream f(p);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  };
  EXPECT_EQ(read(dir / "outside" / "a"), "keep a");
  EXPECT_EQ(read(dir / "outside" / "b"), "keep b");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "stations.kml")));
  EXPECT_NE(read(dir / "stations.kml").find("<name>ABC</name>"), std::string::npos);
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "stations.kml.tmp")));
  fs::remove_all(dir);
  SetGoogleEarthEnabled(0);
}

}  // namespace
