// The serial port on a pty (the comN link, settings, handshaking, binary
// output, input counts) and the recording fake port.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/pty_radio.h"
#include "tools/fakes/fake_serial_port.h"
#include "platform/serial_port.h"

namespace {

using platform::PosixSerialPort;
using platform::SerialSettings;

struct SettingsCase {
  const char* text;
  bool ok;
  int baud = 0;
  char parity = 0;
  int data = 0;
  int stop = 0;
};

class SettingsParseTest : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsParseTest, Parses) {
  const SettingsCase& c = GetParam();
  SerialSettings s;
  ASSERT_EQ(SerialSettings::Parse(c.text, &s), c.ok) << c.text;
  if (!c.ok) return;
  EXPECT_EQ(s.baud, c.baud);
  EXPECT_EQ(s.parity, c.parity);
  EXPECT_EQ(s.data_bits, c.data);
  EXPECT_EQ(s.stop_bits, c.stop);
}

INSTANTIATE_TEST_SUITE_P(Texts, SettingsParseTest,
                         ::testing::Values(SettingsCase{"9600,N,8,1", true, 9600, 'N', 8, 1},
                                           SettingsCase{"4800,e,7,2", true, 4800, 'E', 7, 2},
                                           SettingsCase{"57600, O, 8, 2", true, 57600, 'O', 8, 2},
                                           SettingsCase{"1200,N,8,1", true, 1200, 'N', 8, 1},
                                           SettingsCase{"9601,N,8,1", false},
                                           SettingsCase{"9600,X,8,1", false},
                                           SettingsCase{"9600,N,9,1", false},
                                           SettingsCase{"9600,N,8,3", false},
                                           SettingsCase{"9600,N,8", false},
                                           SettingsCase{"", false},
                                           SettingsCase{"0,N,8,1", false}));

// A pty pair whose slave is reached through com<n> in a temporary folder.
class PtyPort : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(pty_.Open("ale_serial", 3));
    folder_ = pty_.Folder();
    slave_ = pty_.Terminal();
    master_ = pty_.Fd();
    platform::SetSerialLinkFolder(folder_);
  }
  void TearDown() override { platform::SetSerialLinkFolder(""); }
  PtyRadio pty_;
  std::string folder_;
  std::string slave_;
  int master_ = -1;
};

TEST_F(PtyPort, PortNumberFindsTheLinkElseTheSystemPort) {
  EXPECT_EQ(platform::SerialDevicePath(3), folder_ + "/com3");
  EXPECT_EQ(platform::SerialDevicePath(2), "/dev/ttyS1");
  // The operator's link to a device that is gone is still the port: it
  // fails to open instead of falling back to the machine's first port.
  std::filesystem::create_symlink(folder_ + "/gone", folder_ + "/com1");
  EXPECT_EQ(platform::SerialDevicePath(1), folder_ + "/com1");
  PosixSerialPort port;
  port.SetPortNumber(1);
  EXPECT_FALSE(port.Open());
}

TEST_F(PtyPort, OpensWithItsSettingsAndWritesEveryByte) {
  PosixSerialPort port;
  port.SetPortNumber(3);
  ASSERT_TRUE(port.SetSettings("4800,E,7,2"));
  ASSERT_TRUE(port.Open());
  EXPECT_TRUE(port.IsOpen());
  EXPECT_FALSE(port.Open()) << "already open";

  if (geteuid() != 0) {
    // A second owner is refused while the station holds the port (root may
    // open an exclusive tty all the same).
    int fd = open(slave_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    EXPECT_LT(fd, 0);
    if (fd >= 0) close(fd);
  }

  // What the line discipline was given, seen from the master side (a pty
  // always works with 8 bits and no parity, so those two do not show).
  termios t{};
  ASSERT_EQ(tcgetattr(master_, &t), 0);
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B4800));
  EXPECT_TRUE(t.c_cflag & CSTOPB);
  EXPECT_FALSE(t.c_oflag & OPOST);

  const uint8_t frame[] = {0xFE, 0xFE, 0x48, 0xE0, 0x05, 0x00, 0x00, 0x0A, 0x0D, 0xFD};
  ASSERT_TRUE(port.Write(frame, sizeof frame));
  EXPECT_EQ(pty_.Receive(sizeof frame), std::vector<uint8_t>(frame, frame + sizeof frame))
      << "raw: no CR/LF translation, NUL bytes kept";

  ASSERT_TRUE(port.SetHandshaking(2));
  ASSERT_EQ(tcgetattr(master_, &t), 0);
  EXPECT_TRUE(t.c_cflag & CRTSCTS);
  EXPECT_FALSE(port.SetHandshaking(3));
  ASSERT_TRUE(port.SetSettings("19200,N,8,1"));
  EXPECT_EQ(port.Settings(), "19200,N,8,1");
  EXPECT_FALSE(port.SetSettings("19200,Q,8,1"));
  EXPECT_EQ(port.Settings(), "19200,N,8,1");
  EXPECT_TRUE(port.Close());
  EXPECT_TRUE(port.Close());
}

TEST_F(PtyPort, InputIsCountedAndReadWhole) {
  PosixSerialPort port;
  port.SetPortNumber(3);
  ASSERT_TRUE(port.Open());
  EXPECT_EQ(port.BytesWaiting(), 0);
  const uint8_t reply[] = {0xFE, 0xFE, 0xE0, 0x48, 0xFB, 0xFD};
  ASSERT_EQ(write(master_, reply, sizeof reply), static_cast<ssize_t>(sizeof reply));
  int waiting = 0;
  for (int i = 0; i < 500 && waiting < 6; ++i) {
    waiting = port.BytesWaiting();
    if (waiting < 6) usleep(2000);
  }
  EXPECT_EQ(waiting, 6);
  std::vector<uint8_t> got;
  EXPECT_EQ(port.ReadAll(got), 6);
  EXPECT_EQ(got, std::vector<uint8_t>(reply, reply + sizeof reply));
  EXPECT_EQ(port.BytesWaiting(), 0);
}

TEST_F(PtyPort, ClosedOrMissingPortsFailCleanly) {
  PosixSerialPort port;
  std::vector<uint8_t> got;
  EXPECT_EQ(port.BytesWaiting(), -1);
  EXPECT_EQ(port.ReadAll(got), -1);
  const uint8_t b = 0x55;
  EXPECT_FALSE(port.Write(&b, 1));
  // Lines are remembered while closed and applied once open.
  EXPECT_TRUE(port.SetRts(true));
  EXPECT_TRUE(port.Rts());
  port.SetPortNumber(7);
  std::filesystem::create_symlink(folder_ + "/nothing-here", folder_ + "/com7");
  EXPECT_FALSE(port.Open());
  EXPECT_FALSE(port.IsOpen());
}

// A comN link to something that is no terminal (a file, a pipe) is no
// port: opening it fails, and the set-up says the port is not available.
TEST_F(PtyPort, ALinkToAFileOrAPipeIsNoPort) {
  const std::string file = folder_ + "/file";
  std::FILE* f = std::fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  ASSERT_EQ(mkfifo((folder_ + "/pipe").c_str(), 0600), 0);
  std::filesystem::create_symlink(file, folder_ + "/com8");
  std::filesystem::create_symlink(folder_ + "/pipe", folder_ + "/com9");
  for (int n : {8, 9}) {
    PosixSerialPort port;
    port.SetPortNumber(n);
    EXPECT_FALSE(port.Open()) << n;
    EXPECT_FALSE(port.IsOpen()) << n;
  }
}

TEST(FakeSerialPort, RecordsEventsWithTheirTimesAndPlaysReplies) {
  uint32_t now = 100;
  platform::FakeSerialPort port([&] { return now; });
  port.ReplyTo({0x01}, {0xAA, 0xBB});
  EXPECT_FALSE(port.Write(reinterpret_cast<const uint8_t*>("x"), 1)) << "closed";
  ASSERT_TRUE(port.Open());
  now = 150;
  port.SetRts(true);
  const uint8_t cmd[] = {0x01, 0x00};
  now = 170;
  ASSERT_TRUE(port.Write(cmd, 2));
  auto events = port.Events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[1].kind, platform::FakeSerialPort::Kind::kRts);
  EXPECT_EQ(events[1].time_ms, 150u);
  EXPECT_EQ(events[2].time_ms, 170u);
  EXPECT_EQ(events[2].bytes, std::vector<uint8_t>({0x01, 0x00}));
  EXPECT_EQ(port.BytesWaiting(), 2);
  port.SetOpenFails(true);
  port.Close();
  EXPECT_FALSE(port.Open());
}

}  // namespace
