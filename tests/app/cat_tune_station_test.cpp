// ale-station end to end on a pty CAT port: for one model of each
// semicolon-format family the station, told on its console to go to a
// channel, puts exactly that radio's tune commands on the wire.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/database/ale_database.h"
#include "fixtures/pty_radio.h"
#include "core/database/config_block.h"

namespace {

struct TuneCase {
  const char* name;
  int type;
  const char* tune;  // the bytes of the tune to 7,102,000 Hz USB
};

class CatTuneStationTest : public ::testing::TestWithParam<TuneCase> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(pty_.Open("ale_cat_tune", 1));
    dir_ = pty_.Folder();
    master_ = pty_.Fd();
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (stdin_ >= 0) close(stdin_);
  }

  // A station folder whose ALE.DAT names the radio, CAT port 1 and channel 1.
  void WriteDatabase(int type) {
    SetAleDatabasePath(dir_ + "/ALE.DAT");
    LoadAleDatabase();
    SetRadioType(type);
    StoreCatPortNumber(1);
    ChannelRecord rec{};
    rec.number = 1;
    rec.rx_frequency = rec.tx_frequency = 7102000;
    rec.rx_mode = rec.tx_mode = 1;  // USB
    rec.permission = 3;
    rec.groups = 0xFFFF;
    StoreChannelRecord(&rec);
    ASSERT_TRUE(SaveAleDatabase());
  }

  void Launch() {
    int in[2];
    ASSERT_EQ(pipe(in), 0);
    pid_ = fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      if (chdir(dir_.c_str()) != 0) _exit(126);
      int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(in[0], STDIN_FILENO);
      dup2(out, STDOUT_FILENO);
      close(in[1]);
      execl(ALE_STATION_EXE, "ale-station", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    stdin_ = in[1];
  }

  void Type(const std::string& line) {
    ASSERT_EQ(write(stdin_, line.data(), line.size()), static_cast<ssize_t>(line.size()));
  }

  // What the radio received until text appeared or 20 s passed.
  std::string ReceiveUntil(const std::string& text) {
    std::string got;
    for (int i = 0; i < 200 && got.find(text) == std::string::npos; ++i) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buf[256];
      ssize_t r = read(master_, buf, sizeof buf);
      if (r > 0) got.append(buf, static_cast<size_t>(r));
    }
    return got;
  }

  std::string Console() {
    std::ifstream f(dir_ + "/stdout.txt");
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }

  PtyRadio pty_;
  std::string dir_;
  int master_ = -1;
  int stdin_ = -1;
  pid_t pid_ = -1;
};

TEST_P(CatTuneStationTest, ChannelTuneReachesThePtyAsTheRadioMustReceiveIt) {
  const TuneCase& c = GetParam();
  WriteDatabase(c.type);
  Launch();
  // No set-up command carries this frequency: the bytes are the tune's.
  Type("SET CHANNELS 1\n");
  const std::string got = ReceiveUntil(c.tune);
  EXPECT_NE(got.find(c.tune), std::string::npos) << "received: " << got << "\nconsole:\n" << Console();
  close(stdin_);
  stdin_ = -1;
}

INSTANTIATE_TEST_SUITE_P(
    Families, CatTuneStationTest,
    ::testing::Values(TuneCase{"Kenwood", 53, "FA00007102000;DA0;MD2;"},
                      TuneCase{"Flex5000", 164, "FA00007102000;MD2;"},
                      TuneCase{"Tk80", 142, "FA00007102000;MD2;"},
                      TuneCase{"Tk90", 143, "FA00007102000\rMD2\r"},
                      TuneCase{"Ft2000", 80, "FA07102000;MD02;"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
