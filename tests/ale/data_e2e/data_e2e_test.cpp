// Two ale-station processes on one simulated HF channel at +10 dB (AWGN):
// after a link, a DTM text and a DBM text of several blocks go from BBB to
// AAA, a compressed (8-bit) DTM message and an AMD from AAA to BBB; each
// sender reports a message sent only after its acknowledgement. Then BBB is
// stopped: AAA's next message ends in failure after its retries, never in
// "sent". Runs in real time, about a minute and a half.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../e2e_harness.h"
#include "core/database/ale_database.h"
#include "core/database/config_block.h"

namespace {

using e2e::CountOf;
using e2e::Station;
using e2e::WaitFor;

class DataEndToEnd : public e2e::ChannelTest {
 protected:
  void SetUp() override {
    StartChannel("/tmp/ale_data_e2e_XXXXXX", {"--snr", "10", "--channel", "awgn", "--seed", "20"});
  }

  Station& AddStation(const std::string& name, const std::string& other, bool compression) {
    Station& s = NewStation(name);
    // The compression option has no command: it comes with the database.
    SetAleDatabasePath(s.dir + "/ALE.DAT");
    LoadAleDatabase();
    GetConfig()->text_compression = compression ? 1 : 0;
    EXPECT_TRUE(SaveAleDatabase());
    SetAleDatabasePath("ALE.DAT");
    Launch(s);
    for (const std::string& line : {"ADD OWN " + name, std::string("ADD CHANNEL 7102000"), "ADD OTHER " + other,
                                   std::string("SET INACTIVITY 300"), std::string("SET DTM MODE ARQ"),
                                   std::string("START")})
      s.process.Send(line);
    return s;
  }

  // The data-message texts a station has shown, one after the other: each
  // block's text stands on a line of its own after "[time]<<[sender][DTM]"
  // (or "[DBM]").
  static std::string Delivered(const Station& s) {
    const std::string out = s.Console();
    std::string texts;
    for (size_t at = 0; at < out.size();) {
      size_t end = out.find('\n', at);
      if (end == std::string::npos) end = out.size();
      const std::string line = out.substr(at, end - at);
      size_t text = line.find("][DTM]");
      if (text == std::string::npos) text = line.find("][DBM]");
      if (line.find("]<<[") != std::string::npos && text != std::string::npos) texts += line.substr(text + 6);
      at = end + 1;
    }
    return texts;
  }
  static bool WaitForDelivered(const Station& s, const std::string& text, int seconds) {
    const auto end = e2e::Clock::now() + std::chrono::seconds(seconds);
    while (e2e::Clock::now() < end) {
      if (Delivered(s).find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return Delivered(s).find(text) != std::string::npos;
  }

  // Types a line in the DTM or DBM text-entry mode.
  static void Type(Station& s, const char* mode, const std::string& text) {
    s.process.Send(mode);
    s.process.Send(text);
    s.process.Send("+++");
  }

};

TEST_F(DataEndToEnd, MessagesArriveWholeAndAreSentOnlyOnceAcknowledged) {
  stations_.reserve(2);
  Station& a = AddStation("AAA", "BBB", true);
  Station& b = AddStation("BBB", "AAA", false);
  std::this_thread::sleep_for(std::chrono::seconds(2));

  ASSERT_TRUE(e2e::CallLinks(a, "CALL BBB", {{&a, "[LINKED  ][BBB "}, {&b, "[LINKED  ][AAA "}}))
      << a.Console() << b.Console();

  // An AMD inside the link, sent once: at +10 dB it arrives.
  a.process.Send("AMD BBB \"HELLO BY AMD\"");
  EXPECT_TRUE(WaitFor(b, "[AMD][AAA            ][HELLO BY AMD]", 15)) << a.Console() << b.Console();

  const std::string sent_to_a = "[MSG SENT][AAA ";
  const std::string sent_to_b = "[MSG SENT][BBB ";

  // A DTM text, 7-bit characters.
  const std::string dtm = "HELLO AAA THIS IS BBB BY DTM";
  Type(b, "DTM", dtm);
  EXPECT_TRUE(WaitForDelivered(a, dtm, 30)) << a.Console();
  EXPECT_TRUE(WaitFor(b, sent_to_a, 15)) << b.Console();

  // A DBM text of two blocks.
  const std::string dbm =
      "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123456789 - A DBM TEXT OF MORE THAN ONE BLOCK, SENT BY BBB.";
  ASSERT_GT(dbm.size(), 81u);
  Type(b, "DBM", dbm);
  EXPECT_TRUE(WaitForDelivered(a, dbm, 45)) << a.Console();
  EXPECT_TRUE(WaitFor(b, sent_to_a, 15, 2)) << b.Console();

  // An acknowledged text from AAA goes compressed, as 8-bit data.
  const std::string packed = "compressed text from aaa, sent as 8-bit data";
  Type(a, "DTM", packed);
  EXPECT_TRUE(WaitForDelivered(b, packed, 45)) << b.Console();
  EXPECT_TRUE(WaitFor(a, sent_to_b, 15)) << a.Console();

  EXPECT_EQ(CountOf(a.Console(), "FAIL"), 0) << a.Console();
  EXPECT_EQ(CountOf(b.Console(), "FAIL"), 0) << b.Console();

  // The other end goes away: after its retries the message has failed.
  b.process.Kill();
  const int sent_before = e2e::Count(a, "[MSG SENT]");
  a.process.Send("SET DTM RETRIES 2");
  Type(a, "DTM", "nobody is listening any more");
  EXPECT_TRUE(WaitFor(a, "[DTM FAIL]", 45)) << a.Console();
  EXPECT_EQ(e2e::Count(a, "[MSG SENT]"), sent_before) << a.Console();

  a.process.CloseInput();
  EXPECT_EQ(a.process.Wait(30), 0);
}

}  // namespace
