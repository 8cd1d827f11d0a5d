#include "core/api/text_api_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>


#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/database/ale_database.h"
#include "core/database/config_block.h"
#include "core/display/display.h"
#include "core/display/tcp_echo.h"
#include "core/console_capture.h"
#include "core/loopback_client.h"
#include "fixtures/returns_at_once.h"

namespace {

std::vector<std::string> g_ran;
void Record(const std::string& line) { g_ran.push_back(line); }

class Koral : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAleDatabase();
    SetDefaultConfig();
    g_ran.clear();
    TextApiServer::SetCommandRunner(&Record);
  }
  void TearDown() override {
    TextApiServer::Stop();
    TextApiServer::SetCommandRunner(nullptr);
  }
};

TEST_F(Koral, CommandsAndReplies) {
  struct Case {
    const char *line, *reply;
  };
  const Case cases[] = {
      {"CONNECTDASKEL:DSAPI", "READY\n"},
      {"", "ERROR Command not supported:\n"},
      {"cmd STATUS", "ERROR Command not supported:\n"},  // prefixes are case-sensitive
      {"CH", "OK\n"}, {"ERASE:1", "OK\n"}, {"FI", "OK\n"}, {"LQA", "OK\n"},
      {"LINKTIMEOUT:0", "OK\n"},
      {"RXAUTOFILL:1", "OK\n"},
      {"SELF3: ABC", "OK\n"},
      {"SELF3: abc", "ERROR\n"},                              // not an ALE address
      {"SELF99: ABC", "ERROR\n"},                             // no such slot
      {"SELF3: ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", "ERROR\n"},  // longer than an address
      {"SELF", "ERROR\n"},
      {"CMD ADD CHANNEL 7100000", "OK\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(TextApiServer::OnCommand(c.line), c.reply) << c.line;
  EXPECT_EQ(GetTwa(), 10000);
  EXPECT_TRUE(IsRxAutoFillEnabled());
  ASSERT_NE(GetOwnAddressRecord(3), nullptr);
  EXPECT_STREQ(GetOwnAddressRecord(3)->name, "ABC");
  ASSERT_NE(GetMyAddressRecord(), nullptr);
  EXPECT_STREQ(GetMyAddressRecord()->name, "ABC");
  ASSERT_EQ(g_ran.size(), 1u);
  EXPECT_EQ(g_ran[0], " ADD CHANNEL 7100000");
}

// CALLTI: and CALLTW: lines were cut at a NUL and called whichever station
// the prefix named; the console refuses such a line. Every line holding one
// is refused the same way, and nothing of it runs.
TEST_F(Koral, ALineHoldingANulIsRefusedWhole) {
  const std::string lines[] = {
      std::string("CALLTI:K1\0ABC", 13), std::string("CALLTW:K1\0ABC", 13), std::string("AMD:HI\0THERE", 12),
      std::string("CMDADD OWN A\0B", 15), std::string("SELF3: AB\0C", 11),  std::string("\0CH", 3),
  };
  TakeConsoleText();
  for (const std::string& line : lines) {
    EXPECT_EQ(TextApiServer::OnCommand(line), TextApiServer::kNulReply) << line;
    EXPECT_NE(TakeConsoleText().find("* LINE HOLDS A NUL BYTE AT CHARACTER " + std::to_string(line.find('\0') + 1) +
                                     ": NOT RUN\n"),
              std::string::npos)
        << line;
  }
  EXPECT_TRUE(g_ran.empty());
  ASSERT_NE(GetOwnAddressRecord(3), nullptr);
  EXPECT_STRNE(GetOwnAddressRecord(3)->name, "AB");
}

// The allow rule of the interface, in a station folder of its own: loopback
// clients always, others only when koral-allow.txt lists them.
TEST(KoralAllow, OnlyLoopbackAndListedClientsAreServed) {
  namespace fs = std::filesystem;
  const fs::path old = fs::current_path();
  const fs::path dir = fs::temp_directory_path() / ("koral-allow-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::current_path(dir);
  auto allowed = [](const char* ip) {
    in_addr a{};
    EXPECT_EQ(inet_pton(AF_INET, ip, &a), 1) << ip;
    return TextApiServer::ClientAllowed(a.s_addr);
  };
  struct Case {
    const char* ip;
    bool without_file, with_file;
  };
  const Case cases[] = {
      {"127.0.0.1", true, true},   {"127.0.0.2", true, true},     {"127.255.1.9", true, true},
      {"192.0.2.7", false, true},  {"192.0.2.8", false, false},   {"10.1.2.3", false, false},
      {"198.51.100.1", false, true}, {"0.0.0.0", false, false},
  };
  for (const Case& c : cases) EXPECT_EQ(allowed(c.ip), c.without_file) << c.ip << " without koral-allow.txt";
  // Words that are no single address (a net, a name) allow nothing.
  std::ofstream("koral-allow.txt") << "192.0.2.7\n10.0.0.0/8\nlocalhost 198.51.100.1\n";
  for (const Case& c : cases) EXPECT_EQ(allowed(c.ip), c.with_file) << c.ip << " with koral-allow.txt";
  // A named pipe as the list once held the responder on its first client
  // from another address: refused at once with a line, nobody allowed.
  fs::remove("koral-allow.txt");
  ASSERT_EQ(::mkfifo("koral-allow.txt", 0644), 0);
  TakeConsoleText();
  bool other = true;
  EXPECT_TRUE(ReturnsAtOnce([&] { other = allowed("192.0.2.7"); }, "koral-allow.txt"));
  EXPECT_FALSE(other);
  EXPECT_TRUE(allowed("127.0.0.1"));
  EXPECT_NE(TakeConsoleText().find("* koral-allow.txt IS NOT A REGULAR FILE: NOT READ\n"), std::string::npos);
  fs::current_path(old);
  fs::remove_all(dir);
}

// Every line of a byte stream as the assembler ends it: the line, or "TOO
// LONG" for one refused.
std::vector<std::string> Lines(const std::string& bytes) {
  TextApiServer::LineAssembler a;
  std::vector<std::string> out;
  std::string line;
  for (char c : bytes) {
    const auto r = a.Take(c, &line);
    if (r == TextApiServer::LineAssembler::kLine) out.push_back(line);
    if (r == TextApiServer::LineAssembler::kTooLong) out.push_back("TOO LONG");
  }
  return out;
}

TEST(KoralLines, AnOverLongLineIsRefusedWholeAndTheNextOneStandsAlone) {
  const std::string max(TextApiServer::kLineMax, 'A');
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"LQA\r\nCH\n", {"LQA", "CH"}},
      {"LQA", {}},  // not answered before its LF
      {max + "\n", {max}},
      {max + "\r\n", {max}},  // the CR is no character of the line
      {max + "B\n", {"TOO LONG"}},
      {max + "B\r\n", {"TOO LONG"}},
      // The head of a long line would set 7123 Hz; its tail, a line of its own.
      {"CMDSET CHANNELS RXFREQ 1" + std::string(150, ' ') + "7123456\nLQA\n", {"TOO LONG", "LQA"}},
      {std::string(100000, 'Z') + "\n\n", {"TOO LONG", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(Lines(c.bytes), c.lines) << c.bytes.substr(0, 40);
}

// The interface listening on a free loopback port, without echo pacing.
uint16_t StartListening() {
  SetApiPort(0);  // any free port
  SetEchoPacingMs(0);
  TextApiServer::Start();
  for (int i = 0; i < 100 && TextApiServer::ListenPort() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return TextApiServer::ListenPort();
}

TEST_F(Koral, OneClientAtATimeOverTheWire) {
  const uint16_t port = StartListening();
  ASSERT_NE(port, 0);
  {
    auto first = std::make_unique<LoopbackClient>(port);
    ASSERT_TRUE(first->connected());
    first->Send("CONNECTDASKEL:DSAPI\r\n");
    EXPECT_EQ(first->ReadUntil("READY\n\r", 2000), "READY\n\r");
    // A second client is told at once that the interface is taken.
    LoopbackClient second(port);
    EXPECT_EQ(second.ReadUntil("\r", 2000), "ERROR Busy: another client is connected\n\r");
    EXPECT_TRUE(second.ClosedWithin(1000));
    // The operator sees the refusal on the console, and so the first client
    // in its echo.
    const std::string echo = "READY\n\rTCP/IP CLIENT 127.0.0.1 REFUSED: BUSY\n\r";
    EXPECT_EQ(first->ReadUntil("BUSY\n\r", 2000), echo);
    // A line without its end is not answered; one past 179 characters is
    // refused whole, and nothing of it runs.
    first->Send("CMDSET CHANNELS RXFREQ 1" + std::string(150, ' ') + "7123456");
    EXPECT_EQ(first->ReadUntil("ERROR", 300), echo);
    first->Send("\nLQA\n");
    EXPECT_EQ(first->ReadUntil("OK\n\r", 2000), echo + "ERROR Line too long\n\rOK\n\r");
    EXPECT_TRUE(g_ran.empty());
    first.reset();  // once the first has gone the next is served
    LoopbackClient third(port);
    third.Send("CH\n");
    EXPECT_EQ(third.ReadUntil("OK\n\r", 3000), "OK\n\r");
  }
  TextApiServer::Stop();
  EXPECT_EQ(TextApiServer::ListenPort(), 0);
  SetEchoPacingMs(100);
}

// The start says where the interface listens, the port the system chose
// included: a port kept in ALE.DAT listens at every start without -P.
TEST_F(Koral, StartSaysWhereItListens) {
  ConsoleCapture console;
  const uint16_t port = StartListening();
  ASSERT_NE(port, 0);
  EXPECT_EQ(console.CountContaining("][TCP/IP INTERFACE LISTENING ON 127.0.0.1 PORT " + std::to_string(port) + "]\n"),
            1);
  TextApiServer::Stop();
  SetEchoPacingMs(100);
}

// The interface is free as soon as its client has gone: Python clients that
// leave and connect again at once, some after reading their replies, some
// closing over a command still running, are never told "Busy".
TEST_F(Koral, AClientThatReconnectsAtOnceIsServed) {
  if (std::system("command -v python3 >/dev/null") != 0) GTEST_SKIP() << "no python3";
  TextApiServer::SetCommandRunner([](const std::string&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // a report takes its time
  });
  const uint16_t port = StartListening();
  ASSERT_NE(port, 0);
  const std::string script =
      "import socket, sys\n"
      "busy = 0\n"
      "for i in range(40):\n"
      "    s = socket.create_connection(('127.0.0.1', int(sys.argv[1])), timeout=10)\n"
      "    s.sendall(b'CMD STATUS\\n')\n"
      "    got = b''\n"
      "    while i % 2 == 0 and b'OK' not in got and b'Busy' not in got:\n"
      "        data = s.recv(4096)\n"
      "        if not data: break\n"
      "        got += data\n"
      "    busy += b'Busy' in got\n"
      "    s.close()\n"
      "s = socket.create_connection(('127.0.0.1', int(sys.argv[1])), timeout=10)\n"
      "s.sendall(b'CH\\n')\n"
      "got = b''\n"
      "while b'OK' not in got and b'Busy' not in got:\n"
      "    data = s.recv(4096)\n"
      "    if not data: break\n"
      "    got += data\n"
      "print(busy, got)\n"
      "sys.exit(0 if busy == 0 and b'Busy' not in got and b'OK' in got else 1)\n";
  const std::string dir = ::testing::TempDir();
  std::ofstream(dir + "/koral_reconnect.py") << script;
  const std::string cmd = "timeout 60 python3 " + dir + "/koral_reconnect.py " + std::to_string(port) + " >" + dir +
                          "/koral_reconnect.log 2>&1";
  const int status = std::system(cmd.c_str());
  std::ifstream log(dir + "/koral_reconnect.log");
  const std::string out((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_EQ(status, 0) << out;
  TextApiServer::Stop();
  SetEchoPacingMs(100);
}

// A client that completes no line within the idle limit is let go, however
// many bytes it sends; one that sends commands stays.
TEST_F(Koral, AnIdleClientIsDisconnected) {
  TextApiServer::SetIdleLimitMs(500);
  const uint16_t port = StartListening();
  ASSERT_NE(port, 0);
  {
    LoopbackClient busy(port);
    for (int i = 0; i < 12; ++i) {
      busy.Send("CH\n");
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_FALSE(busy.ClosedWithin(100));
  }
  LoopbackClient dripping(port);
  bool closed = false;
  for (int i = 0; i < 30 && !closed; ++i) {
    dripping.Send("L");
    closed = dripping.ClosedWithin(100);
  }
  EXPECT_TRUE(closed);
  LoopbackClient next(port);
  next.Send("CH\n");
  EXPECT_EQ(next.ReadUntil("OK\n\r", 3000), "OK\n\r");
  TextApiServer::Stop();
  TextApiServer::SetIdleLimitMs(60000);
  SetEchoPacingMs(100);
}

// The idle limit counts from the end of a command: a client whose command
// ran longer than the limit (DELAY) and who then says nothing for less than
// the limit is not idle.
TEST_F(Koral, ACommandThatRunsLongIsNoIdleness) {
  TextApiServer::SetCommandRunner(nullptr);  // the station's own command path
  TextApiServer::SetIdleLimitMs(600);
  const uint16_t port = StartListening();
  ASSERT_NE(port, 0);
  {
    LoopbackClient client(port);
    client.Send("CMD DELAY 1000\n");
    EXPECT_EQ(client.ReadUntil("OK\n\r", 3000), "OK\n\r");
    EXPECT_FALSE(client.ClosedWithin(150));
    client.Send("CH\n");
    EXPECT_EQ(client.ReadUntil("OK\n\rOK\n\r", 2000), "OK\n\rOK\n\r");
  }
  TextApiServer::Stop();
  TextApiServer::SetIdleLimitMs(60000);
  SetEchoPacingMs(100);
}

}  // namespace

// A received AMD notice is five bracketed fields. A text from the air once
// made up fields of its own (X][FAKE][ZZZ gave a sender the peer chose): a
// bracket or control character inside a field is written \xHH, and a client
// that splits on "][" reads what was on the air; a text without them is
// sent as it was received.
TEST_F(Koral, AReceivedAmdNoticeKeepsEachFieldWhole) {
  const uint16_t port = StartListening();
  ASSERT_NE(port, 0);
  LoopbackClient client(port);
  client.Send("CH\n");
  ASSERT_EQ(client.ReadUntil("OK\n\r", 2000), "OK\n\r");
  const struct {
    const char *called, *text, *sender, *shown_text;
  } cases[] = {
      {"AAA", "X][FAKE][ZZZ", "BBB", "X\\x5D\\x5BFAKE\\x5D\\x5BZZZ"},
      {"AAA", "HELLO, HOW COPY? 73", "CCC", "HELLO, HOW COPY? 73"},
      {"AAA", "[", "DDD", "\\x5B"},
      {"NET1", "A\x1b[2J\x9b" "1m", "EEE", "A\\x1B\\x5B2J\\x9B1m"},
  };
  size_t from = 4;  // after "OK\n\r"
  for (const auto& c : cases) {
    TextApiServer::NotifyAmdReceived(c.called, c.sender, c.text);
    const std::string got = client.ReadUntil(std::string(c.sender) + "]\r\n\r", 2000);
    ASSERT_GT(got.size(), from) << c.text;
    std::string notice = got.substr(from);
    from = got.size();
    ASSERT_EQ(notice.substr(0, 6), "[AMD][") << notice;
    ASSERT_EQ(notice.substr(notice.size() - 4), "]\r\n\r") << notice;
    notice = notice.substr(1, notice.size() - 5);
    std::vector<std::string> fields;
    for (size_t at = 0;;) {
      const size_t next = notice.find("][", at);
      fields.push_back(notice.substr(at, next == std::string::npos ? std::string::npos : next - at));
      if (next == std::string::npos) break;
      at = next + 2;
    }
    ASSERT_EQ(fields.size(), 5u) << notice;
    EXPECT_EQ(fields[0], "AMD");
    EXPECT_EQ(fields[2], c.called);
    EXPECT_EQ(fields[3], c.shown_text);
    EXPECT_EQ(fields[4], c.sender);
  }
  TextApiServer::Stop();
  SetEchoPacingMs(100);
}
