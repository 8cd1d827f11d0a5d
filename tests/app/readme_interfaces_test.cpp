// What the README tells a new user about the station's interfaces, tried on
// the real station as written there: the KORAL text-entry example, line by
// line over TCP.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/loopback_client.h"
#include "station_process.h"

namespace {

std::string ReadmeText() {
  std::ifstream f(ALE_SOURCE_DIR "/README.md");
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The README's KORAL text-entry example: its backticked lines from `CMDDTM`
// up to the one that ends text entry (`CMD+++`, or `+++`).
std::vector<std::string> TextEntryExample(const std::string& readme) {
  std::vector<std::string> lines;
  size_t at = readme.find("`CMDDTM`");
  while (at != std::string::npos) {
    const size_t end = readme.find('`', at + 1);
    if (end == std::string::npos) return {};
    lines.push_back(readme.substr(at + 1, end - at - 1));
    const std::string& line = lines.back();
    if (line.size() >= 3 && line.compare(line.size() - 3, 3, "+++") == 0) return lines;
    at = readme.find('`', end + 1);
  }
  return {};
}

TEST(Readme, TheKoralTextEntryExampleRunsAsWritten) {
  const std::vector<std::string> example = TextEntryExample(ReadmeText());
  ASSERT_GE(example.size(), 3u) << "the README has no KORAL text-entry example from `CMDDTM` to `CMD+++`";
  for (const std::string& line : example) std::printf("README: %s\n", line.c_str());
  StationFolder station;
  std::filesystem::create_symlink("/dev/null", station.Path("com1"));  // no radio
  const int port = 40000 + (getpid() + 13) % 20000;
  station.Start("", {"-P" + std::to_string(port)}, {}, nullptr, true);
  ASSERT_TRUE(station.WaitForOutput("STATION UP")) << station.Output();
  LoopbackClient client(static_cast<uint16_t>(port));
  ASSERT_TRUE(client.connected());
  // Without the echo, the replies alone come back.
  std::string replies = "OK\n\r";
  client.Send("CMDDISABLE TCPECHO\n");
  for (const std::string& line : example) {
    client.Send(line + "\n");
    replies += "OK\n\r";
  }
  EXPECT_EQ(client.ReadUntil(replies, 10000), replies);
  ASSERT_TRUE(station.WaitForOutput("TEXT ENTRY ENDED", 10)) << station.Output();
  const std::string out = station.Output();
  EXPECT_TRUE(InOrder(out, {"DTM TEXT ENTRY STARTED", "DTM TEXT", "TEXT ENTRY ENDED"})) << out;
  // A line without CMD is refused in text entry as outside it.
  client.Send("CMDDTM\nHELLO\nCMD+++\n");
  replies += "OK\n\rERROR Command not supported:\n\rOK\n\r";
  EXPECT_EQ(client.ReadUntil(replies, 10000), replies);
  station.CloseInput();
  EXPECT_EQ(station.Wait(), 0);
}

}  // namespace
