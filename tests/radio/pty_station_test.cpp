// The default radio (IC706) on a real serial port: the CAT port is a pty that
// the station reaches through the com1 link in its folder. Tuning, keying and
// muting go out as the radio must receive them, and the radio's answers pace
// the queue.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "platform/serial_port.h"
#include "radio/radio_dispatch.h"
#include "radio/radio_keying.h"
#include "radio/radio_muting.h"
#include "fixtures/pty_radio.h"
#include "radio_fixture.h"

namespace {

class PtyStationTest : public RadioTest {
 protected:
  void SetUp() override {
    RadioTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(pty_.Open("ale_station", 1));
    master_ = pty_.Fd();
    platform::SetSerialLinkFolder(pty_.Folder());
    // The station's own port on the CAT line; the PTT port stays a fake.
    platform::InstallSerialPort(platform::SerialPortId::kCat, nullptr);
  }
  void TearDown() override {
    CatPort().Close();
    platform::SetSerialLinkFolder("");
    RadioTest::TearDown();
  }

  // What the radio received, waiting up to 5 s for n bytes.
  Bytes Receive(size_t n) { return pty_.Receive(n); }
  bool NothingMore() {
    pollfd p{master_, POLLIN, 0};
    return poll(&p, 1, 100) == 0;
  }
  // The radio answers; the worker's poller reads it.
  void Answer(const Bytes& b) {
    ASSERT_EQ(write(master_, b.data(), b.size()), static_cast<ssize_t>(b.size()));
    for (int i = 0; i < 1000 && CatPort().BytesWaiting() < static_cast<int>(b.size()); ++i) {
      usleep(1000);
    }
    SerialPollPorts();
  }

  PtyRadio pty_;
  int master_ = -1;
};

const Bytes kOk = B({0xFE, 0xFE, 0xE0, 0x48, 0xFB, 0xFD});

TEST_F(PtyStationTest, Ic706TunesKeysAndMutesOnTheWire) {
  GetConfig()->cat_ptt = 1;
  GetConfig()->rts_mute = 1;
  StorePttPortNumber(2);
  ASSERT_EQ(GetRadioType(), 6) << "IC706 is the default radio";
  RadioInit();
  ASSERT_TRUE(CatPort().IsOpen()) << "com1 opens the pty";
  EXPECT_EQ(CatPort().Settings(), "19200,N,8,1");
  EXPECT_TRUE(front_.Boxes().empty());
  // Set-up leaves the transmitter unkeyed, by CAT here.
  EXPECT_EQ(Hex(Receive(8)), "FE FE 48 E0 1C 00 00 FD");
  Answer(kOk);

  ChannelRecord* ch = MakeChannel(1, 7102000, 1);
  RadioTuneChannel(ch);
  EXPECT_EQ(Hex(Receive(11)), "FE FE 48 E0 05 00 20 10 07 00 FD");
  EXPECT_TRUE(NothingMore()) << "the mode waits for the radio's answer";
  Answer(kOk);
  EXPECT_EQ(Hex(Receive(7)), "FE FE 48 E0 06 01 FD");
  Answer(kOk);

  // Keying for an ALE transmission and back.
  SelectChannel(1);
  RadioPttOn();
  EXPECT_EQ(Hex(Receive(8)), "FE FE 48 E0 1C 00 01 FD");
  EXPECT_EQ(IsTransmitting(), 1);
  Answer(kOk);
  RadioPttOff();
  EXPECT_EQ(Hex(Receive(8)), "FE FE 48 E0 1C 00 00 FD");
  EXPECT_EQ(IsTransmitting(), 0);
  Answer(kOk);

  // Muting follows the link: scan muted, unmuted on a link, muted again.
  RadioMute();
  EXPECT_TRUE(Ptt().Rts());
  RadioLinkUnmute();
  EXPECT_FALSE(Ptt().Rts());
  RadioScanMute();
  EXPECT_TRUE(Ptt().Rts());
  EXPECT_TRUE(NothingMore());
}

TEST_F(PtyStationTest, UnansweredCommandsArePacedBy50ms) {
  RadioInit();
  ChannelRecord* ch = MakeChannel(1, 7102000, 0);
  RadioTuneChannel(ch);
  EXPECT_EQ(Receive(11).size(), 11u);
  EXPECT_TRUE(NothingMore());
  timer_.Advance(50);
  EXPECT_EQ(Hex(Receive(7)), "FE FE 48 E0 06 00 FD");
}

}  // namespace
