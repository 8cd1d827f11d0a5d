// Hamlib's rigctl as an independent check: for the radios it knows, the
// commands it writes for a frequency and a mode on a pty hold the same
// command the station builds (after the bus address, blanks and line ends,
// which the two set differently). Skips when rigctl is not installed.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <thread>

#include "driver_cases.h"
#include "radio/drivers/other/aor_receivers.h"
#include "radio/drivers/other/dollar_ascii.h"
#include "radio/drivers/other/ascii_command.h"
#include "radio/drivers/other/ek2000_ek890_xk2100.h"

namespace {

// Everything rigctl writes to a pty while it runs `commands`.
std::string RigctlWrites(int model, const std::string& commands) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return {};
  const std::string slave_path = ptsname(master);
  // Held open so the master never sees a hang-up between rigctl's opens.
  const int slave = open(slave_path.c_str(), O_RDWR | O_NOCTTY);
  termios raw{};
  tcgetattr(slave, &raw);
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);
  std::atomic<bool> done{false};
  std::thread run([&] {
    const std::string cmd = "timeout 30 rigctl -m " + std::to_string(model) + " -r " + slave_path +
                            " --set-conf=timeout=100,retry=0 " + commands + " >/dev/null 2>&1";
    (void)std::system(cmd.c_str());
    done = true;
  });
  std::string out;
  char buf[512];
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 20) > 0 && (p.revents & POLLIN)) {
      const ssize_t n = read(master, buf, sizeof buf);
      if (n > 0) out.append(buf, static_cast<size_t>(n));
    } else if (done) {
      break;
    }
  }
  run.join();
  close(slave);
  close(master);
  return out;
}

// Commands split at CR and LF, each without a leading "$n" bus address and
// without blanks.
std::vector<std::string> Normalised(const std::string& bytes) {
  std::vector<std::string> out;
  std::string cur;
  auto flush = [&] {
    size_t at = 0;
    if (!cur.empty() && cur[0] == '$') {
      at = 1;
      while (at < cur.size() && std::isdigit(static_cast<unsigned char>(cur[at]))) ++at;
    }
    std::string c;
    for (size_t i = at; i < cur.size(); ++i) {
      if (cur[i] != ' ') c += cur[i];
    }
    if (!c.empty()) out.push_back(c);
    cur.clear();
  };
  for (char ch : bytes) {
    if (ch == '\r' || ch == '\n') {
      flush();
    } else {
      cur += ch;
    }
  }
  flush();
  return out;
}

struct CrossCase {
  const char* name;
  int hamlib_model;
  const char* commands;  // rigctl's command line
  int type;
  std::function<void()> call;  // the station's builders for the same requests
};

const CrossCase kCross[] = {
    {"Ar8600Modes", 5013, "M USB 0 M LSB 0 M CW 0 M FM 0", 146,
     [] { for (uint32_t m : {1u, 0u, 2u, 3u}) Ar8600SetMode(m); }},
    {"Ar5000Modes", 5004, "M USB 0 M LSB 0 M CW 0 M FM 0 M AM 0", 125,
     [] { for (uint32_t m : {1u, 0u, 2u, 3u, 5u}) Ar5000SetMode(m); }},
    {"Rx340FrequencyAndModes", 16004, "F 14070150 M USB 0 M LSB 0 M CW 0 M FM 0 M AM 0", 118,
     [] {
       Rx340SetFrequency(14070150);
       for (uint32_t m : {1u, 0u, 2u, 3u, 5u}) Rx340SetMode(m);
     }},
    {"Rx331FrequencyAndMode", 16012, "F 7102000 M USB 0", 117,
     [] { Rx331SetFrequency(7102000); Rx331SetMode(1); }},
    {"Ra6790Modes", 11003, "M USB 0 M LSB 0 M FM 0 M AM 0", 108,
     [] { for (uint32_t m : {1u, 0u, 3u, 5u}) Ra6790SetMode(m); }},
    // The XK2100 channel command joins mode and frequency; Hamlib sends them
    // apart, so the frequency command and the mode texts are compared.
    {"Xk2100FrequencyAndModes", 27003, "F 14070150 M USB 0 M LSB 0 M CW 0 M FM 0 M AM 0", 141,
     [] {
       Xk2100SetFrequency(14070150);
       for (uint32_t m : {1u, 0u, 2u, 3u, 5u}) driver::QueueText(std::string("\n") + Xk2100ModeText(m) + "\r");
     }},
};

void PrintTo(const CrossCase& c, std::ostream* os) { *os << c.name; }

class RigctlCrossCheck : public DriverTest, public ::testing::WithParamInterface<CrossCase> {};

TEST_P(RigctlCrossCheck, HamlibWritesTheStationsCommand) {
  if (std::system("command -v rigctl >/dev/null 2>&1") != 0) GTEST_SKIP() << "rigctl not installed";
  const CrossCase& c = GetParam();
  SetUpModel(c.type);
  c.call();
  std::string ours;
  for (const std::string& w : TextWrites()) ours += w;
  const std::vector<std::string> hamlib = Normalised(RigctlWrites(c.hamlib_model, c.commands));
  ASSERT_FALSE(hamlib.empty()) << "rigctl wrote nothing";
  // Hamlib may add to a command (the RX340 its bandwidth after the mode, the
  // XK2100 its transmit frequency): each of ours must open one of its.
  for (const std::string& cmd : Normalised(ours)) {
    bool found = false;
    for (const std::string& h : hamlib) found = found || h.rfind(cmd, 0) == 0;
    std::string all;
    for (const std::string& h : hamlib) all += h + " | ";
    EXPECT_TRUE(found) << cmd << " not among Hamlib's: " << all;
  }
}

INSTANTIATE_TEST_SUITE_P(Hamlib, RigctlCrossCheck, ::testing::ValuesIn(kCross),
                         [](const ::testing::TestParamInfo<CrossCase>& i) { return std::string(i.param.name); });

}  // namespace
