// Two stations on one simulated HF channel in real time: AAA (the test's
// modem-message-station, which asks for a data-link message as the message
// dialog does) and BBB (ale-station). A message asked for while no link is up
// makes AAA call BBB; over the link the data link carries it, arriving byte
// for byte, and AAA reports it delivered only once BBB has acknowledged it.
// On a poor channel the data rate adapts; a broadcast inside a link arrives
// too. Each test takes about a minute.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/database/ale_database.h"
#include "core/database/config_block.h"
#include "tests/ale/e2e_harness.h"

namespace {

using e2e::Count;
using e2e::CountOf;
using e2e::Station;
using e2e::WaitFor;

const char kConfirm[] = "][FS-1052 Message Confirm ID ";
const char kFailed[] = "failed BBB]";

// Printable text that shows any lost, repeated or changed byte.
std::string MessageText(size_t size, uint32_t seed) {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.,:;-+=/()";
  std::string text;
  uint32_t x = seed;
  while (text.size() < size) {
    x = x * 1664525u + 1013904223u;
    text += kChars[(x >> 16) % (sizeof kChars - 1)];
  }
  return text;
}

// The data-link settings both stations start with: short frames, 300 bps
// to start with and room to step up to 1200 bps, broadcasts at 600 bps.
struct DataLinkSettings {
  uint32_t frameSize = 56;
  uint32_t defaultRate = 4;    // 300S
  uint32_t broadcastRate = 6;  // 600S
  uint32_t minimumBps = 300;
  uint32_t maximumBps = 1200;
  // The modem hears and sends at all times. Set to do so only while linked,
  // the receiver lost series part way through (a 1200 bps broadcast in every
  // run, 600 bps series now and then).
  uint32_t modemEnable = 2;
};

class DataLinkEndToEnd : public e2e::ChannelTest {
 protected:
  void Join(const std::vector<std::string>& channel) {
    StartChannel("/tmp/ale_datalink_e2e_XXXXXX", channel);
    stations_.reserve(2);
    sender_ = &AddStation("AAA", "BBB", MODEM_MESSAGE_STATION_EXE);
    receiver_ = &AddStation("BBB", "AAA", ALE_STATION_EXE);
    std::this_thread::sleep_for(std::chrono::seconds(2));
  }

  Station& AddStation(const std::string& name, const std::string& other, const char* program) {
    Station& s = NewStation(name);
    // The data mode and the data-link settings have no command: they come
    // with the database.
    SetAleDatabasePath(s.dir + "/ALE.DAT");
    LoadAleDatabase();
    ConfigBlock* c = GetConfig();
    c->modem_data_mode = 1;  // FS-1052 data link
    c->modem_enable_mode = settings_.modemEnable;
    c->fs1052.frame_size = settings_.frameSize;
    c->fs1052.arq_default_rate = settings_.defaultRate;
    c->fs1052.arq_min_rate = settings_.minimumBps;
    c->fs1052.arq_max_rate = settings_.maximumBps;
    c->fs1052.broadcast_rate = settings_.broadcastRate;
    c->fs1052.trace = 1;  // frame dumps: what a failed run shows
    EXPECT_TRUE(SaveAleDatabase());
    SetAleDatabasePath("ALE.DAT");
    EXPECT_TRUE(s.process.Start(s.dir, {program}, "sim:" + socket_));
    for (const std::string& line : {"ADD OWN " + name, std::string("ADD CHANNEL 7102000"), "ADD OTHER " + other,
                                   std::string("SET INACTIVITY 300"), std::string("START")})
      s.process.Send(line);
    return s;
  }

  // Asks AAA for a data-link message to BBB, as the message dialog does.
  void Ask(const std::string& mode, const std::string& text, const std::string& file) {
    std::ofstream(sender_->dir + "/" + file, std::ios::binary) << text;
    sender_->process.Send("=110 BBB " + mode + " " + file);
  }

  // Asks for acknowledged messages while no link is up: AAA's one call to
  // BBB links both ends (the channels here are +10 dB and more).
  bool AskAndLink(const std::vector<std::string>& texts) {
    for (size_t i = 0; i < texts.size(); ++i) Ask("ARQ", texts[i], "message" + std::to_string(i) + ".txt");
    return WaitFor(*sender_, "[LINKED  ][BBB ", 40) && WaitFor(*receiver_, "[LINKED  ][AAA ", 10);
  }

  // The modes AAA's modem sent in, in order of first use.
  std::vector<std::string> SentModes() const {
    std::vector<std::string> modes;
    std::istringstream in(e2e::ReadText(sender_->dir + "/modem_modes.txt"));
    std::set<std::string> seen;
    for (std::string line; std::getline(in, line);) {
      const size_t at = line.find(' ');  // after the time
      if (at == std::string::npos) continue;
      const std::string mode = line.substr(at + 1);
      if (mode.rfind("TX ", 0) == 0 && seen.insert(mode).second) modes.push_back(mode);
    }
    return modes;
  }

  static std::string Joined(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& x : v) s += x + "; ";
    return s;
  }

  DataLinkSettings settings_;
  Station* sender_ = nullptr;
  Station* receiver_ = nullptr;
};

// Two messages asked for while idle, on CCIR Poor: one call, both messages
// over that link, each reported delivered once BBB acknowledged it, then the
// link cleared. The first message's series went through whole, so the second
// goes at a higher rate.
TEST_F(DataLinkEndToEnd, MessagesAfterTheCallArriveWholeAndTheRateAdapts) {
  Join({"--snr", "25", "--channel", "poor", "--seed", "52"});
  const std::vector<std::string> texts = {MessageText(300, 1), MessageText(450, 2)};
  ASSERT_TRUE(AskAndLink(texts)) << sender_->Console();

  EXPECT_TRUE(WaitFor(*sender_, kConfirm, 90, 2)) << Joined(SentModes());
  const std::string heard = receiver_->Console();
  for (const std::string& text : texts) EXPECT_EQ(CountOf(heard, text), 1);
  EXPECT_EQ(Count(*sender_, kConfirm), 2);
  EXPECT_EQ(Count(*sender_, kFailed), 0);
  EXPECT_EQ(SentModes(), (std::vector<std::string>{"TX 300 BPS SHORT", "TX 600 BPS SHORT"}));
  // Both delivered: the message queue clears the link.
  EXPECT_TRUE(WaitFor(*receiver_, "[CLEARED ][AAA ", 30)) << receiver_->Console();
}

// A broadcast inside a link at +20 dB AWGN arrives whole; nothing
// acknowledges it, and nothing but its end of sending is reported.
TEST_F(DataLinkEndToEnd, BroadcastInsideALinkArrivesWhole) {
  Join({"--snr", "20", "--channel", "awgn", "--seed", "20"});
  ASSERT_TRUE(e2e::CallLinks(*sender_, "CALL BBB", {{sender_, "[LINKED  ][BBB "}, {receiver_, "[LINKED  ][AAA "}}))
      << sender_->Console() << receiver_->Console();
  const std::string text = MessageText(800, 3);
  Ask("BRD", text, "broadcast.txt");
  EXPECT_TRUE(WaitFor(*receiver_, text, 60)) << Joined(SentModes());
  EXPECT_EQ(CountOf(receiver_->Console(), text), 1);
  EXPECT_TRUE(WaitFor(*sender_, kConfirm, 15));
  EXPECT_EQ(Count(*sender_, kConfirm), 1);
  EXPECT_EQ(Count(*sender_, kFailed), 0);
}

}  // namespace
