// AQC-ALE end to end: two ale-station processes on one simulated channel
// (tools/hfchannel), AQC-ALE on at both through their ALE.DAT:
//   AAA calls BBB: both show the AQC link;
//   AAA sends BBB an AMD in the link: BBB shows it with a good CRC;
//   AAA clears the link: both are back to scanning with the link-down
//   actions run (UNLINKED.DAT prints the linked stations: none), and a new
//   call links again.
// Runs in real time, under a minute when the channel loses nothing.
#include <gtest/gtest.h>

#include <fstream>

#include "../e2e_harness.h"
#include "core/database/ale_database.h"
#include "core/database/config_block.h"

namespace {

using e2e::Count;
using e2e::Station;
using e2e::WaitFor;

class AqcEndToEnd : public e2e::ChannelTest {
 protected:
  void SetUp() override { StartChannel("/tmp/ale_aqc_e2e_XXXXXX", {"--snr", "20", "--channel", "awgn", "--seed", "22"}); }

  Station& AddStation(const std::string& name, const std::string& other) {
    Station& s = NewStation(name);
    SetAleDatabasePath(s.dir + "/ALE.DAT");
    LoadAleDatabase();  // none there yet: a fresh station's
    SetAqcEnabled(1);
    EXPECT_TRUE(SaveAleDatabase());
    SetAleDatabasePath("ALE.DAT");
    std::ofstream(s.dir + "/UNLINKED.DAT") << "LINKED\n";
    Launch(s);
    s.process.Send("ADD OWN " + name);
    s.process.Send("ADD CHANNEL 7102000");
    s.process.Send("ADD OTHER " + other);
    s.process.Send("START");
    return s;
  }

  static void Shut(Station& s) {
    s.process.CloseInput();
    EXPECT_EQ(s.process.Wait(30), 0) << s.name;
  }
};

TEST_F(AqcEndToEnd, CallLinksInlinkAmdArrivesTerminateBringsBothDown) {
  stations_.reserve(2);
  Station& a = AddStation("AAA", "BBB");
  Station& b = AddStation("BBB", "AAA");
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const std::string a_linked = "[AQC LINKED  ][BBB   ]";
  const std::string b_linked = "[AQC LINKED  ][AAA   ]";

  auto link = [&] { return e2e::CallLinks(a, "CALL BBB", {{&a, a_linked}, {&b, b_linked}}, 20); };
  ASSERT_TRUE(link()) << a.Console() << b.Console();

  a.process.Send("AMD BBB MEETATNINEAM");
  EXPECT_TRUE(WaitFor(b, "[AMD][AAA   ][MEETATNINEAM]", 15)) << a.Console() << b.Console();
  EXPECT_NE(b.Console().find("[MEETATNINEAM][CRC OK]"), std::string::npos) << b.Console();
  // The sender's wait for an answer ends first.
  EXPECT_TRUE(WaitFor(a, "NO HANDSHAKE RECEIVED", 20)) << a.Console();
  std::this_thread::sleep_for(std::chrono::seconds(1));

  const int a_down = Count(a, "* SORRY NOT LINKED");
  const int b_down = Count(b, "* SORRY NOT LINKED");
  a.process.Send("CLEAR BBB");
  EXPECT_TRUE(WaitFor(b, "[CLEARED ][AAA ", 20)) << b.Console();
  EXPECT_TRUE(WaitFor(a, "[CLEARED ][BBB ", 10)) << a.Console();
  // The link-down actions ran at both ends, with nobody left linked.
  EXPECT_TRUE(WaitFor(b, "* SORRY NOT LINKED", 10, b_down + 1)) << b.Console();
  EXPECT_TRUE(WaitFor(a, "* SORRY NOT LINKED", 10, a_down + 1)) << a.Console();

  // Both scan again: a new call links.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_TRUE(link()) << a.Console() << b.Console();

  Shut(a);
  Shut(b);
}

}  // namespace
