#include "core/mail/mail_gateway.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/database/config_block.h"
#include "core/display/display.h"
#include "core/loopback_client.h"
#include "fixtures/returns_at_once.h"

namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Runs each test in a station folder of its own with an email folder and a route file.
class Mail : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    dir_ = fs::temp_directory_path() /
           ("mail-" + std::to_string(::getpid()) + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "email");
    fs::current_path(dir_);
    std::ofstream("email/mroute.txt") << "*.example.org ABC\nexample.com   DEF\n";
    SetDefaultConfig();
    SetEmailFileNumber(0);
    TakeConsoleText();
  }
  void TearDown() override {
    StopMailListeners();
    unsetenv("ALE_SMTP_PORT");
    unsetenv("ALE_POP3_PORT");
    SetPop3FailureDelayMs(2000);
    SetMailIdleLimitMs(300000);
    SetEmailEnabled(0);
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  // Both responders on free loopback ports; false when they did not come up.
  static bool Listen() {
    setenv("ALE_SMTP_PORT", "0", 1);
    setenv("ALE_POP3_PORT", "0", 1);
    StartMailListeners();
    for (int i = 0; i < 100 && (SmtpListenPort() == 0 || Pop3ListenPort() == 0); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return SmtpListenPort() != 0 && Pop3ListenPort() != 0;
  }
  // Runs a Python client with the two ports as its arguments; its exit status,
  // its output in client.log.
  static int RunPython(const std::string& script) {
    std::ofstream("client.py") << script;
    const std::string cmd = "python3 client.py " + std::to_string(SmtpListenPort()) + " " +
                            std::to_string(Pop3ListenPort()) + " >client.log 2>&1";
    return std::system(cmd.c_str());
  }
  static bool HavePython() { return std::system("command -v python3 >/dev/null") == 0; }
  fs::path old_, dir_;
};

TEST_F(Mail, RouteMatching) {
  struct Case {
    const char *rcpt, *address;
  };
  const Case cases[] = {
      {"RCPT TO:<u@mail.example.org>", "ABC"}, {"RCPT TO:<u@example.com>", "DEF"},
      {"RCPT TO:<u@a.b.example.org>", ""},     // four labels against three
      {"RCPT TO:<u@example.net>", ""},         {"RCPT TO:<nobody>", ""},
      // Domain names are case-blind.
      {"RCPT TO:<u@EXAMPLE.COM>", "DEF"},      {"RCPT TO:<u@Mail.Example.ORG>", "ABC"},
  };
  for (const Case& c : cases) EXPECT_EQ(LookupMailRoute(c.rcpt), c.address) << c.rcpt;
  EXPECT_EQ(MailFileName(0x1A), "email/m001A.txt");
  EXPECT_EQ(MailFileName(0x10000), "email/m0000.txt");  // four digits: a counter from an older file wraps
}

TEST_F(Mail, SessionRepliesFilesAndQueue) {
  SmtpSession s;
  EXPECT_EQ(s.Greet(), "220\n");
  auto feed = [&s](const std::string& t) { return s.Feed(t.data(), t.size()); };
  EXPECT_EQ(feed("EHLO me\r\n"), "250\n");  // as HELO: no service extensions
  // Pipelined commands and a body split across segments.
  std::string r = feed("HELO me\r\nMAIL FROM:<a@b>\r\nRCPT TO:<u@mail.example.org>\r\nRCPT TO:<x@nowhere.net>\r\n"
                       "DATA\r\nSubject: one\r\n\r\nline");
  EXPECT_EQ(r, "250\n250 OK\n250 OK\n550 No ALE Address map\n354\n");
  r = feed(" 1\r\n.\r\nMAIL FROM:<a@b>\r\n");
  EXPECT_EQ(r, "250 OK\n250 OK\n");
  // A line the sender began with a dot (its own first dot doubled on the
  // wire) is stored with the dot it had.
  const std::string second =
      "RCPT TO:<v@example.com>\r\nDATA\r\npassword=secret\r\n..more\r\n.\r\r\n...\r\n.\r\nQUIT\r\n";
  EXPECT_EQ(s.Feed(second.data(), second.size()), "250 OK\n354\n250 OK\n221\n");
  EXPECT_TRUE(s.closing());
  // The "." line that ends the data is no part of the mail.
  EXPECT_EQ(Slurp("email/m0000.txt"), "Subject: one\r\n\r\nline 1\r\n");
  EXPECT_EQ(Slurp("email/m0001.txt"), "password=secret\r\n.more\r\n\r\r\n..\r\n");
  EXPECT_EQ(Slurp("email/mtxq.txt"), "email/m0000.txt ABC 0\nemail/m0001.txt DEF 0\n");
  EXPECT_EQ(GetEmailFileNumber(), 2);
  EXPECT_EQ(TakeConsoleText().find("secret"), std::string::npos);  // bodies stay off the console
}

TEST_F(Mail, AbandonedMailLeavesNoQueueLineAndNamesAreNeverReused) {
  std::ofstream("email/m0000.txt") << "queued earlier";  // counter rolled back by a crash
  {
    SmtpSession s;
    s.Greet();
    const std::string t = "HELO x\r\nMAIL FROM:<a@b>\r\nRCPT TO:<u@mail.example.org>\r\nDATA\r\nhalf";
    s.Feed(t.data(), t.size());
  }  // the client went away mid-mail
  EXPECT_EQ(Slurp("email/m0000.txt"), "queued earlier");
  EXPECT_FALSE(fs::exists("email/m0001.txt"));  // nothing half-written is kept
  EXPECT_FALSE(fs::exists("email/mtxq.txt") && !Slurp("email/mtxq.txt").empty());
  SmtpSession s;
  std::string big(SmtpSession::kLineMax + 10, 'x');
  big += "\r\n";
  EXPECT_EQ(s.Feed(big.data(), big.size()), "500 Line too long\n");
}

// The files of the email folder other than the route and account files.
std::vector<std::string> MailFiles() {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator("email")) {
    const std::string name = e.path().filename().string();
    if (name != "mroute.txt" && name != "pop3.txt") out.push_back(name);
  }
  return out;
}

TEST_F(Mail, RecipientsAreCappedAndEachAleAddressQueuedOnce) {
  SmtpSession s;
  s.Greet();
  std::string t = "HELO x\r\nMAIL FROM:<a@b>\r\n";
  for (int i = 0; i < 60; ++i) t += "RCPT TO:<u" + std::to_string(i) + "@mail.example.org>\r\n";
  for (int i = 0; i < 40; ++i) t += "RCPT TO:<v" + std::to_string(i) + "@example.com>\r\n";
  std::string want = "250\n250 OK\n";
  for (int i = 0; i < SmtpSession::kMaxRecipients; ++i) want += "250 OK\n";
  EXPECT_EQ(s.Feed(t.data(), t.size()), want);
  t = "RCPT TO:<w@example.com>\r\nRCPT TO:<x@nowhere.net>\r\n";
  EXPECT_EQ(s.Feed(t.data(), t.size()), "452 Too many recipients\n452 Too many recipients\n");
  t = "DATA\r\nbody\r\n.\r\n";
  EXPECT_EQ(s.Feed(t.data(), t.size()), "354\n250 OK\n");
  EXPECT_EQ(Slurp("email/mtxq.txt"), "email/m0000.txt ABC 0\nemail/m0000.txt DEF 0\n");
  // The next mail counts afresh.
  t = "MAIL FROM:<a@b>\r\nRCPT TO:<w@example.com>\r\n";
  EXPECT_EQ(s.Feed(t.data(), t.size()), "250 OK\n250 OK\n");
}

TEST_F(Mail, DataWithoutARecipientStoresNothing) {
  SmtpSession s;
  s.Greet();
  const std::string t = "HELO x\r\nMAIL FROM:<a@b>\r\nRCPT TO:<x@nowhere.net>\r\nDATA\r\n";
  EXPECT_EQ(s.Feed(t.data(), t.size()), "250\n250 OK\n550 No ALE Address map\n554 No valid recipients\n");
  const std::string none = "HELO x\r\nDATA\r\n";
  EXPECT_EQ(s.Feed(none.data(), none.size()), "250\n554 No valid recipients\n");
  EXPECT_TRUE(MailFiles().empty());
}

// Control characters a client sends reach the console (and so the logs)
// escaped, never raw.
TEST_F(Mail, ClientControlCharactersAreShownEscaped) {
  EXPECT_EQ(EscapeControls("HELO \x1b]0;PWNED\x07\x1b[2J\x7f\tok"), "HELO \\x1B]0;PWNED\\x07\\x1B[2J\\x7F\\x09ok");
  EXPECT_EQ(EscapeControls("caf\xc3\xa9"), "caf\xc3\xa9");  // UTF-8 stays as it is
  SmtpSession s;
  s.Greet();
  const std::string t = "HELO \x1b]0;PWNED\x07\x1b[2J\r\n";
  s.Feed(t.data(), t.size());
  Pop3Session p;
  p.Greet();
  const std::string u = "USER \x1b[2J\x07\r\n\x1b[2J\r\n";
  p.Feed(u.data(), u.size());
  const std::string console = TakeConsoleText();
  EXPECT_EQ(console.find_first_of("\x1b\x07"), std::string::npos);
  EXPECT_NE(console.find("HELO \\x1B]0;PWNED\\x07\\x1B[2J"), std::string::npos) << console;
}

// Bidi controls and zero-width characters in a client's line reach the
// console (and so the logs and the TCP echo) as \uHHHH, from SMTP and from
// POP3 once logged in.
TEST_F(Mail, BidiAndZeroWidthCharactersAreShownAsEscapes) {
  std::ofstream("email/pop3.txt") << "op secret\n";
  std::vector<unsigned> hidden = {0xFEFF};
  for (unsigned cp = 0x200B; cp <= 0x200F; ++cp) hidden.push_back(cp);
  for (unsigned cp = 0x202A; cp <= 0x202E; ++cp) hidden.push_back(cp);
  for (unsigned cp = 0x2066; cp <= 0x2069; ++cp) hidden.push_back(cp);
  for (unsigned cp : hidden) {
    const std::string raw = {char(0xE0 | cp >> 12), char(0x80 | (cp >> 6 & 0x3F)), char(0x80 | (cp & 0x3F))};
    char escaped[16];
    std::snprintf(escaped, sizeof escaped, "A\\u%04XZ", cp);
    SmtpSession s;
    s.Greet();
    const std::string helo = "HELO A" + raw + "Z\r\n";
    s.Feed(helo.data(), helo.size());
    Pop3Session p;
    p.Greet();
    const std::string pop = "USER op\r\nPASS secret\r\nNOOP A" + raw + "Z\r\n";
    EXPECT_EQ(p.Feed(pop.data(), pop.size()), "+OK\n+OK\n+OK\n");
    const std::string console = TakeConsoleText();
    EXPECT_EQ(console.find(raw), std::string::npos) << std::hex << cp;
    EXPECT_NE(console.find(std::string("HELO ") + escaped), std::string::npos) << console;
    EXPECT_NE(console.find(std::string("NOOP ") + escaped), std::string::npos) << console;
  }
}

// Every line of a login exchange reaches the console (and so the logs and
// the TCP echo) as its command word alone, however malformed: from the
// responders' sessions and from Python's poplib and smtplib over the wire.
TEST_F(Mail, LoginExchangesAreMaskedOnTheConsole) {
  std::ofstream("email/pop3.txt") << "op s3cret\n";
  SetPop3FailureDelayMs(0);
  struct Case {
    bool pop3;
    const char* lines;
    const char* shown;  // the console lines, each ended by LF
  };
  const Case cases[] = {
      {true, "USER op s3cret\r\n", "USER ****\n"},
      {true, "USER op\r\nPASS s3cret more words\r\n", "USER ****\nPASS ****\n"},
      {true, "PASSs3cret\r\n PASS s3cret\r\ns3cret\r\n", "****\n****\n****\n"},
      {true, "AUTH PLAIN\r\nAG9wAHMzY3JldA==\r\nCAPA\r\n", "AUTH ****\n****\nCAPA\n"},
      {false, "AUTH LOGIN\r\nb3A=\r\nczNjcmV0\r\nMAIL FROM:<a@b>\r\nNOOP\r\n",
       "AUTH ****\n****\n****\nMAIL FROM:<a@b>\nNOOP\n"},
      {false, "AUTH PLAIN AG9wAHMzY3JldA==\r\nauth plain\r\nAG9wAHMzY3JldA==\r\nHELO me\r\n",
       "AUTH ****\nAUTH ****\n****\nHELO me\n"},
      {false, "AUTH LOGIN b3A=\r\nczNjcmV0\r\nQUIT\r\n", "AUTH ****\n****\nQUIT\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    if (c.pop3) {
      Pop3Session p;
      p.Greet();
      p.Feed(c.lines, std::strlen(c.lines));
    } else {
      SmtpSession s;
      s.Greet();
      s.Feed(c.lines, std::strlen(c.lines));
    }
    std::string console = TakeConsoleText();
    for (const char* secret : {"s3cret", "b3A=", "czNjcmV0", "AG9wAHMzY3JldA==", "op "})
      EXPECT_EQ(console.find(secret), std::string::npos) << console;
    // The console text holds the newest line on top: the lines in the order
    // they came, whatever the store's order.
    for (std::string want = c.shown; !want.empty();) {
      const std::string line = want.substr(0, want.find('\n') + 1);
      EXPECT_NE(console.find(line), std::string::npos) << line << " in " << console;
      want.erase(0, line.size());
    }
  }
  if (!HavePython()) GTEST_SKIP() << "no python3";
  ASSERT_TRUE(Listen());
  const std::string script =
      "import poplib, smtplib, sys\n"
      "p = poplib.POP3('127.0.0.1', int(sys.argv[2]), timeout=10)\n"
      "for line in ('USER op s3cret', 'PASS s3cret more', 'AUTH PLAIN', 'AG9wAHMzY3JldA=='):\n"
      "    try:\n"
      "        p._shortcmd(line)\n"
      "    except poplib.error_proto:\n"
      "        pass\n"
      "p.user('op'); p.pass_('s3cret'); p.quit()\n"
      "s = smtplib.SMTP('127.0.0.1', int(sys.argv[1]), timeout=10)\n"
      "for line in ('AUTH LOGIN', 'b3A=', 'czNjcmV0', 'AUTH PLAIN AG9wAHMzY3JldA=='):\n"
      "    s.docmd(line)\n"
      "s.quit()\n";
  EXPECT_EQ(RunPython(script), 0) << Slurp("client.log");
  StopMailListeners();
  const std::string console = TakeConsoleText();
  for (const char* secret : {"s3cret", "b3A=", "czNjcmV0", "AG9wAHMzY3JldA==", "op "})
    EXPECT_EQ(console.find(secret), std::string::npos) << console;
  EXPECT_NE(console.find("PASS ****"), std::string::npos) << console;
}

TEST_F(Mail, Pop3NeverShowsThePassword) {
  std::ofstream("email/pop3.txt") << "op s3cret\n";
  Pop3Session p;
  EXPECT_EQ(p.Greet(), "+OK POP3 Server Ready\n");
  const std::string bad = "USER op\r\nPASS wrong\r\nSTAT\r\n";
  EXPECT_EQ(p.Feed(bad.data(), bad.size()), "+OK\n-ERR invalid user or password\n-ERR unknown command\n");
  const std::string good = "PASS s3cret\r\nSTAT\r\nQUIT\r\n";
  EXPECT_EQ(p.Feed(good.data(), good.size()), "+OK\n+OK 0 0\n+OK\n");
  const std::string console = TakeConsoleText();
  EXPECT_EQ(console.find("s3cret"), std::string::npos);
  EXPECT_EQ(console.find("wrong"), std::string::npos);
}

// What mail programs ask while they check for new mail, answered as for an
// empty mailbox; nothing is listed before the login.
TEST_F(Mail, Pop3AnswersAMailCheckForAnEmptyMailbox) {
  std::ofstream("email/pop3.txt") << "op s3cret\n";
  Pop3Session p;
  p.Greet();
  struct Case {
    const char *command, *reply;
  };
  const Case cases[] = {
      {"CAPA", "+OK capability list follows\nUSER\nUIDL\n.\n"},
      {"LIST", "-ERR unknown command\n"},
      {"UIDL", "-ERR unknown command\n"},
      {"USER op", "+OK\n"},
      {"PASS s3cret", "+OK\n"},
      {"LIST", "+OK 0 messages\n.\n"}, {"list", "+OK 0 messages\n.\n"},
      {"LIST 1", "-ERR no such message\n"},
      {"UIDL", "+OK\n.\n"},           {"UIDL 1", "-ERR no such message\n"},
      {"RETR 1", "-ERR no such message\n"}, {"TOP 1 0", "-ERR no such message\n"},
      {"DELE 1", "-ERR no such message\n"},
      {"NOOP", "+OK\n"},              {"RSET", "+OK\n"},
      {"CAPA", "+OK capability list follows\nUSER\nUIDL\n.\n"},
      {"STAT", "+OK 0 0\n"},
      {"QUIT", "+OK\n"},
  };
  for (const Case& c : cases) {
    const std::string line = std::string(c.command) + "\r\n";
    EXPECT_EQ(p.Feed(line.data(), line.size()), c.reply) << c.command;
  }
}

// Guesses sent in one burst are not all tried: the third failure closes.
TEST_F(Mail, Pop3ClosesAfterAFewFailedLogins) {
  std::ofstream("email/pop3.txt") << "op s3cret\n";
  Pop3Session p;
  p.Greet();
  std::string burst;
  for (int i = 0; i < 2000; ++i) burst += "USER op\r\nPASS guess" + std::to_string(i) + "\r\n";
  burst += "USER op\r\nPASS s3cret\r\nSTAT\r\n";
  const std::string reply = p.Feed(burst.data(), burst.size());
  EXPECT_EQ(reply, "+OK\n-ERR invalid user or password\n+OK\n-ERR invalid user or password\n"
                   "+OK\n-ERR invalid user or password\n");
  EXPECT_TRUE(p.closing());
  EXPECT_EQ(p.login_failures(), Pop3Session::kMaxLoginFailures);
}

// Over the wire each failure waits before its answer, and the connection
// ends after the last one allowed.
TEST_F(Mail, Pop3DelaysEachFailedLoginOverTheWire) {
  if (!HavePython()) GTEST_SKIP() << "no python3";
  std::ofstream("email/pop3.txt") << "op s3cret\n";
  SetPop3FailureDelayMs(300);
  ASSERT_TRUE(Listen());
  const std::string script =
      "import poplib, sys, time\n"
      "p = poplib.POP3('127.0.0.1', int(sys.argv[2]), timeout=10)\n"
      "start = time.monotonic()\n"
      "failed = 0\n"
      "try:\n"
      "    for i in range(10):\n"
      "        p.user('op')\n"
      "        try:\n"
      "            p.pass_('guess%d' % i)\n"
      "            sys.exit(3)\n"
      "        except poplib.error_proto:\n"
      "            failed += 1\n"
      "except (EOFError, OSError, poplib.error_proto):\n"
      "    pass\n"
      "took = time.monotonic() - start\n"
      "print(failed, took)\n"
      "sys.exit(0 if failed == 3 and took >= 0.85 else 4)\n";
  EXPECT_EQ(RunPython(script), 0) << Slurp("client.log");
}

// One client at a time on each responder: another is refused at once with
// a reply; a client that completes no line within the idle limit is let go,
// however many bytes it sends, and the next is served.
TEST_F(Mail, BusyAndIdleClients) {
  SetMailIdleLimitMs(500);
  ASSERT_TRUE(Listen());
  struct Case {
    uint16_t port;
    const char *greeting, *busy, *idle, *command;
  };
  const Case cases[] = {
      {SmtpListenPort(), "220\n", "421 Busy with another client, try again later\n", "421 Idle too long, closing\n",
       "RSET\r\n"},
      {Pop3ListenPort(), "+OK POP3 Server Ready\n", "-ERR Busy with another client, try again later\n", "",
       "NOOP\r\n"},
  };
  for (const Case& c : cases) {
    LoopbackClient first(c.port);
    EXPECT_EQ(first.ReadUntil(c.greeting, 2000), c.greeting);
    TakeConsoleText();
    // Each is told; the console says so once (a client connecting again and
    // again grew the log without end).
    for (int i = 0; i < 5; ++i) {
      LoopbackClient second(c.port);
      EXPECT_EQ(second.ReadUntil("\n", 2000), c.busy);
      EXPECT_TRUE(second.ClosedWithin(1000));
      first.Send(c.command);  // not idle meanwhile
    }
    // Whole commands keep the first connected past the limit...
    for (int i = 0; i < 10; ++i) {
      first.Send(c.command);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_FALSE(first.ClosedWithin(100)) << c.greeting;
    // ... bytes without a line end do not.
    bool closed = false;
    for (int i = 0; i < 30 && !closed; ++i) {
      first.Send("X");
      closed = first.ClosedWithin(100);
    }
    EXPECT_TRUE(closed) << c.greeting;
    const std::string got = first.ReadUntil("never", 0);
    EXPECT_EQ(got.substr(got.size() - std::strlen(c.idle)), c.idle);
    LoopbackClient next(c.port);
    EXPECT_EQ(next.ReadUntil(c.greeting, 2000), c.greeting);
    const std::string console = TakeConsoleText();
    const std::string name = c.port == SmtpListenPort() ? "SMTP" : "POP3";
    const std::string busy_line = name + " CLIENT REFUSED: BUSY\n";
    EXPECT_NE(console.find(busy_line), std::string::npos) << console;
    EXPECT_EQ(console.find(busy_line), console.rfind(busy_line)) << console;
    EXPECT_NE(console.find(name + ": 4 MORE CLIENTS REFUSED WHILE BUSY\n"), std::string::npos) << console;
  }
}

// There is no built-in account: without a readable email/pop3.txt holding a
// user and a password, every login is refused, the empty one too.
TEST_F(Mail, Pop3WithoutAnAccountFileRefusesEveryLogin) {
  struct Setup {
    const char* name;
    void (*make)();
  };
  const Setup setups[] = {
      {"no file", [] {}},
      {"unreadable (a folder)", [] { fs::create_directory("email/pop3.txt"); }},
      {"empty", [] { std::ofstream("email/pop3.txt"); }},
      {"user only", [] { std::ofstream("email/pop3.txt") << "op\n"; }},
  };
  const char* logins[] = {"USER op\r\nPASS s3cret\r\n", "USER \r\nPASS \r\n", "USER op\r\nPASS \r\n",
                          "USER\r\nPASS\r\n"};
  for (const Setup& setup : setups) {
    fs::remove_all("email/pop3.txt");
    setup.make();
    for (const char* login : logins) {
      Pop3Session p;
      p.Greet();
      const std::string t = std::string(login) + "STAT\r\n";
      EXPECT_EQ(p.Feed(t.data(), t.size()), "+OK\n-ERR invalid user or password\n-ERR unknown command\n")
          << setup.name << ": " << login;
    }
  }
  // A mail program gets the refusal too.
  if (!HavePython()) GTEST_SKIP() << "no python3";
  fs::remove_all("email/pop3.txt");
  SetPop3FailureDelayMs(0);
  ASSERT_TRUE(Listen());
  const std::string script =
      "import poplib, sys\n"
      "p = poplib.POP3('127.0.0.1', int(sys.argv[2]), timeout=10)\n"
      "p.user('op')\n"
      "try:\n"
      "    p.pass_('s3cret')\n"
      "except poplib.error_proto:\n"
      "    sys.exit(0)\n"
      "sys.exit(3)\n";
  EXPECT_EQ(RunPython(script), 0) << Slurp("client.log");
}

TEST_F(Mail, PythonClientsDeliverAndCheck) {
  if (!HavePython()) GTEST_SKIP() << "no python3";
  std::ofstream("email/pop3.txt") << "op s3cret\n";
  setenv("ALE_SMTP_PORT", "0", 1);
  setenv("ALE_POP3_PORT", "0", 1);
  SetEmailEnabled(1);
  InitMailListeners();  // started as at start-up, e-mail being enabled
  for (int i = 0; i < 100 && (SmtpListenPort() == 0 || Pop3ListenPort() == 0); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_NE(SmtpListenPort(), 0);
  const std::string script =
      "import smtplib, poplib, sys\n"
      "s = smtplib.SMTP('127.0.0.1', int(sys.argv[1]), timeout=10)\n"
      "s.sendmail('me@here', ['u@mail.example.org'], 'Subject: hi\\r\\n\\r\\nfirst\\r\\n')\n"
      "s.sendmail('me@here', ['u@example.com'], 'Subject: two\\r\\n\\r\\nsecond\\r\\n')\n"
      "refused = s.sendmail('me@here', ['u%d@mail.example.org' % i for i in range(120)], 'many\\r\\n')\n"
      "if len(refused) != 20: sys.exit(7)\n"
      "try:\n"
      "    s.sendmail('me@here', ['u@example.net'], 'x')\n"
      "    sys.exit(3)\n"
      "except smtplib.SMTPRecipientsRefused:\n"
      "    pass\n"
      "s.quit()\n"
      "p = poplib.POP3('127.0.0.1', int(sys.argv[2]), timeout=10)\n"
      "p.user('op'); p.pass_('s3cret')\n"
      "if p.stat() != (0, 0): sys.exit(4)\n"
      "if p.list()[1] != [] or p.uidl()[1] != []: sys.exit(5)\n"
      "if 'UIDL' not in p.capa(): sys.exit(6)\n"
      "p.noop(); p.rset(); p.quit()\n";
  EXPECT_EQ(RunPython(script), 0) << Slurp("client.log") << GetConsoleText();
  StopMailListeners();
  const std::string queue = Slurp("email/mtxq.txt");
  // What sends the mail on splits each queue line on blanks: three fields,
  // the first a file that is there.
  std::istringstream lines(queue);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::vector<std::string> fields;
    for (std::string w; words >> w;) fields.push_back(w);
    ASSERT_EQ(fields.size(), 3u) << line;
    EXPECT_TRUE(fs::exists(fields[0])) << line;
  }
  EXPECT_NE(queue.find("email/m0000.txt ABC 0\n"), std::string::npos) << queue;
  EXPECT_NE(queue.find("email/m0001.txt DEF 0\n"), std::string::npos) << queue;
  EXPECT_EQ(queue.find("email/m0002.txt ABC 0\n"), queue.rfind("email/m0002.txt"));  // one line, not 100
  EXPECT_NE(queue.find("email/m0002.txt ABC 0\n"), std::string::npos) << queue;
  EXPECT_NE(Slurp("email/m0000.txt").find("first"), std::string::npos);
  EXPECT_NE(Slurp("email/m0001.txt").find("second"), std::string::npos);
}

// A refused DATA leaves the body's lines ("body", ".") to be read as commands.
const std::string kBodyAsCommands = "502 Command not implemented\n502 Command not implemented\n";

// Files written through links planted in the station folder: a linked
// email folder, a linked queue file, a dangling link at the next message
// name. Nothing outside the folder is touched; each is said on the console.
TEST_F(Mail, NoMailFileIsWrittenThroughALink) {
  const fs::path outside = dir_ / "outside";
  const std::string mail = "HELO x\r\nMAIL FROM:<a@b>\r\nRCPT TO:<u@mail.example.org>\r\nDATA\r\nbody\r\n.\r\n";
  struct Row {
    const char* what;
    std::function<void()> plant;
    std::string reply, line;
  } rows[] = {
      {"email a link to a folder elsewhere",
       [&] {
         fs::rename("email", outside / "email");
         fs::create_directory_symlink(outside / "email", "email");
       },
       "250\n250 OK\n550 Unable to open ALE Queue File\n554 No valid recipients\n" + kBodyAsCommands,
       "SMTP: MAIL NOT STORED: THE FOLDER email IS A SYMBOLIC LINK\n"},
      {"the queue file a link to a file elsewhere",
       [&] { fs::create_symlink(outside / "victim", "email/mtxq.txt"); },
       "250\n250 OK\n550 Unable to open ALE Queue File\n554 No valid recipients\n" + kBodyAsCommands,
       "SMTP: email/mtxq.txt NOT WRITTEN (A SYMBOLIC LINK)\n"},
      {"the next message name a dangling link",
       [&] { fs::create_symlink(outside / "new", "email/m0000.txt"); },
       "250\n250 OK\n250 OK\n354\n250 OK\n",
       "SMTP: email/m0000.txt IS A SYMBOLIC LINK: LEFT ALONE, THE NEXT NAME TAKEN\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fs::remove_all("email");
    fs::remove_all(outside);
    fs::create_directories("email");
    fs::create_directories(outside);
    std::ofstream("email/mroute.txt") << "*.example.org ABC\n";
    std::ofstream(outside / "victim") << "keep";
    SetEmailFileNumber(0);
    row.plant();
    TakeConsoleText();
    SmtpSession s;
    s.Greet();
    EXPECT_EQ(s.Feed(mail.data(), mail.size()), row.reply);
    const std::string console = TakeConsoleText();
    EXPECT_NE(console.find(row.line), std::string::npos) << console;
    EXPECT_EQ(Slurp(outside / "victim"), "keep");
    EXPECT_FALSE(fs::exists(outside / "new"));
    EXPECT_FALSE(fs::exists(outside / "email" / "mtxq.txt"));
    EXPECT_FALSE(fs::exists(outside / "email" / "incoming.tmp"));
  }
  // The mail went to the next free name, and the queue says so.
  EXPECT_EQ(Slurp("email/m0001.txt"), "body\r\n");
  EXPECT_EQ(Slurp("email/mtxq.txt"), "email/m0001.txt ABC 0\n");
}

// A mail file number is taken by an accepted mail only (70,000 HELOs once
// moved the next mail to m1116F.txt); past FFFF the next free name is used,
// never an existing file; every name taken refuses the mail for now.
TEST_F(Mail, MailFileNumbersGoToAcceptedMailOnlyAndStayFourDigits) {
  SmtpSession s;
  s.Greet();
  std::string t;
  for (int i = 0; i < 70000; ++i) t += i % 3 == 0 ? "RSET\r\n" : i % 3 == 1 ? "HELO x\r\n" : "EHLO x\r\n";
  s.Feed(t.data(), t.size());
  // Mails refused or cut off take no number either.
  t = "MAIL FROM:<a@b>\r\nRCPT TO:<u@nowhere.net>\r\nDATA\r\n";
  EXPECT_EQ(s.Feed(t.data(), t.size()), "250 OK\n550 No ALE Address map\n554 No valid recipients\n");
  EXPECT_EQ(GetEmailFileNumber(), 0);
  const std::string mail = "MAIL FROM:<a@b>\r\nRCPT TO:<u@mail.example.org>\r\nDATA\r\nbody\r\n.\r\n";
  EXPECT_EQ(s.Feed(mail.data(), mail.size()), "250 OK\n250 OK\n354\n250 OK\n");
  EXPECT_TRUE(fs::exists("email/m0000.txt"));
  EXPECT_EQ(GetEmailFileNumber(), 1);

  std::ofstream("email/m0000.txt") << "queued earlier";
  SetEmailFileNumber(0xFFFF);
  EXPECT_EQ(s.Feed(mail.data(), mail.size()), "250 OK\n250 OK\n354\n250 OK\n");
  EXPECT_EQ(s.Feed(mail.data(), mail.size()), "250 OK\n250 OK\n354\n250 OK\n");
  EXPECT_EQ(Slurp("email/mFFFF.txt"), "body\r\n");
  EXPECT_EQ(Slurp("email/m0000.txt"), "queued earlier");
  EXPECT_EQ(Slurp("email/m0001.txt"), "body\r\n");
  EXPECT_EQ(GetEmailFileNumber(), 2);
  EXPECT_EQ(Slurp("email/mtxq.txt"),
            "email/m0000.txt ABC 0\nemail/mFFFF.txt ABC 0\nemail/m0001.txt ABC 0\n");
  // A counter beyond four digits from an older ALE.DAT starts at its low four.
  SetEmailFileNumber(0x1116F);
  EXPECT_EQ(s.Feed(mail.data(), mail.size()), "250 OK\n250 OK\n354\n250 OK\n");
  EXPECT_TRUE(fs::exists("email/m116F.txt"));
  for (const auto& e : fs::directory_iterator("email")) {
    const std::string name = e.path().filename().string();
    if (name != "mroute.txt") EXPECT_LE(name.size(), std::string("m0000.txt").size()) << name;
  }
}

// '*' is a pattern only in the route file: RCPT TO:<x@*.*> once matched
// every route.
TEST_F(Mail, AStarInAnAddressMatchesNoRoute) {
  std::ofstream("email/mroute.txt") << "*.example.org ABC\nexample.com DEF\n*.* GHI\n";
  const struct {
    const char *rcpt, *address;
  } cases[] = {
      {"RCPT TO:<x@*.*>", ""},           {"RCPT TO:<x@*.example.org>", ""}, {"RCPT TO:<x@mail.*>", ""},
      {"RCPT TO:<x@*>", ""},             {"RCPT TO:<x@a.example.org>", "ABC"},
      {"RCPT TO:<x@example.com>", "DEF"}, {"RCPT TO:<x@other.net>", "GHI"},
  };
  for (const auto& c : cases) EXPECT_EQ(LookupMailRoute(c.rcpt), c.address) << c.rcpt;
  EXPECT_FALSE(MailDomainMatches("*.org", "example.org"));
  EXPECT_TRUE(MailDomainMatches("a.org", "*.org"));
}

// Mail once filled the disk until SAVE DATABASE failed. While free space is
// below the reserve kept for ALE.DAT, mail is refused with a temporary error
// and a line, and nothing is stored; once there is room it is taken again.
TEST_F(Mail, MailIsRefusedForNowWhileTheDiskIsNearlyFull) {
  const uint64_t reserve = MailDiskReserveBytes();
  EXPECT_GE(reserve, 2 * uint64_t(2105012));
  SmtpSession s;
  s.Greet();
  const std::string mail = "HELO x\r\nMAIL FROM:<a@b>\r\nRCPT TO:<u@mail.example.org>\r\nDATA\r\nbody\r\n.\r\n";
  SetMailDiskReserveBytes(UINT64_MAX / 2);  // more than any disk has free
  EXPECT_EQ(s.Feed(mail.data(), mail.size()),
            "250\n452 Insufficient system storage, try again later\n250 OK\n"
            "452 Insufficient system storage, try again later\n" + kBodyAsCommands);
  EXPECT_NE(TakeConsoleText().find("SMTP: MAIL REFUSED FOR NOW: FREE DISK SPACE IS BELOW THE RESERVE KEPT FOR ALE.DAT"),
            std::string::npos);
  EXPECT_FALSE(fs::exists("email/m0000.txt"));
  EXPECT_FALSE(fs::exists("email/incoming.tmp"));
  SetMailDiskReserveBytes(reserve);
  EXPECT_EQ(s.Feed(mail.data(), mail.size()), "250\n250 OK\n250 OK\n354\n250 OK\n");
  EXPECT_EQ(Slurp("email/m0000.txt"), "body\r\n");
}

// A station folder without email/ once lost every mail ("550 Unable to open
// ALE Queue File"): the responders make it when they start, and say so;
// one that cannot be a folder is said too.
TEST_F(Mail, TheEmailFolderIsMadeWhenTheRespondersStart) {
  fs::remove_all("email");
  ASSERT_TRUE(Listen());
  EXPECT_TRUE(fs::is_directory(fs::symlink_status("email")));
  EXPECT_NE(TakeConsoleText().find("SMTP: FOLDER email MADE (ROUTES GO IN email/mroute.txt)\n"), std::string::npos);
  StopMailListeners();
  fs::remove_all("email");
  std::ofstream("email") << "a file where the folder should be";
  ASSERT_TRUE(Listen());
  EXPECT_NE(TakeConsoleText().find("SMTP: MAIL NOT STORED: THE FOLDER email IS NO FOLDER\n"), std::string::npos);
}

// What Python's mail clients see: EHLO is answered (as HELO), the mail file
// ends before the "." line, a star address is refused, a nearly full disk
// gives a temporary error the client may retry on.
TEST_F(Mail, PythonClientsSeeEhloWholeMailsAndTemporaryRefusals) {
  if (!HavePython()) GTEST_SKIP() << "no python3";
  ASSERT_TRUE(Listen());
  const std::string script =
      "import smtplib, sys\n"
      "s = smtplib.SMTP('127.0.0.1', int(sys.argv[1]), timeout=10)\n"
      "code, _ = s.ehlo()\n"
      "if code != 250: sys.exit(2)\n"
      "s.sendmail('me@here', ['u@mail.example.org'], 'Subject: hi\\r\\n\\r\\nfirst\\r\\n.dotted\\r\\n..two\\r\\n.\\r\\nlast\\r\\n')\n"
      "try:\n"
      "    s.sendmail('me@here', ['x@*.*'], 'x\\r\\n')\n"
      "    sys.exit(3)\n"
      "except smtplib.SMTPRecipientsRefused:\n"
      "    pass\n"
      "open('full', 'w').close()\n"
      "import time\n"
      "while __import__('os').path.exists('full'): time.sleep(0.05)\n"
      "try:\n"
      "    s.sendmail('me@here', ['u@mail.example.org'], 'later\\r\\n')\n"
      "    sys.exit(4)\n"
      "except smtplib.SMTPSenderRefused as e:\n"
      "    if e.smtp_code != 452: sys.exit(5)\n"
      "s.quit()\n";
  std::ofstream("client.py") << script;
  const std::string cmd = "python3 client.py " + std::to_string(SmtpListenPort()) + " >client.log 2>&1";
  std::thread client([&] { EXPECT_EQ(std::system(cmd.c_str()), 0) << Slurp("client.log"); });
  // The client says when it has sent its first mails; the disk is then made
  // "full" by raising the reserve above what any disk has free.
  const uint64_t reserve = MailDiskReserveBytes();
  for (int i = 0; i < 400 && !fs::exists("full"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  SetMailDiskReserveBytes(UINT64_MAX / 2);
  fs::remove("full");
  client.join();
  SetMailDiskReserveBytes(reserve);
  StopMailListeners();
  // smtplib dot-stuffs the body; the file holds the body it was given.
  EXPECT_EQ(Slurp("email/m0000.txt"), "Subject: hi\r\n\r\nfirst\r\n.dotted\r\n..two\r\n.\r\nlast\r\n");
  EXPECT_EQ(Slurp("email/mtxq.txt"), "email/m0000.txt ABC 0\n");
  EXPECT_FALSE(fs::exists("email/m0001.txt"));
}

// SMTP and POP3 serve a client from another address than loopback only
// when koral-allow.txt names it, as the TCP/IP text interface does. The
// responders listen on every interface and the client connects from this
// machine's own non-loopback address.
TEST_F(Mail, RespondersServeOtherAddressesOnlyWhenAllowed) {
  if (!HavePython()) GTEST_SKIP() << "no python3";
  const std::string find_ip =
      "ip -4 -o addr show scope global 2>/dev/null | awk '{print $4}' | cut -d/ -f1 | head -n1 > ip.txt";
  std::string ip;
  if (std::system(find_ip.c_str()) == 0) std::ifstream("ip.txt") >> ip;
  if (ip.empty() || ip.rfind("127.", 0) == 0) GTEST_SKIP() << "no address but loopback";
  SetApiAddress(0);
  ASSERT_TRUE(Listen());
  const std::string script =
      "import smtplib, poplib, socket, sys\n"
      "ip, allowed = sys.argv[3], sys.argv[4] == '1'\n"
      "for port, greeting in ((int(sys.argv[1]), b'220'), (int(sys.argv[2]), b'+OK')):\n"
      "    c = socket.create_connection((ip, port), timeout=3, source_address=(ip, 0))\n"
      "    got = b''\n"
      "    try:\n"
      "        while b'\\n' not in got:\n"
      "            part = c.recv(100)\n"
      "            if not part: break\n"
      "            got += part\n"
      "    except (socket.timeout, ConnectionResetError):\n"
      "        pass\n"
      "    c.close()\n"
      "    if got.startswith(greeting) != allowed: sys.exit(2)\n"
      "if allowed:\n"
      "    s = smtplib.SMTP(ip, int(sys.argv[1]), timeout=10, source_address=(ip, 0))\n"
      "    s.sendmail('me@here', ['u@mail.example.org'], 'from afar\\r\\n')\n"
      "    s.quit()\n"
      "    p = poplib.POP3(ip, int(sys.argv[2]), timeout=10)\n"
      "    p.quit()\n";
  std::ofstream("client.py") << script;
  for (const bool allowed : {false, true}) {
    SCOPED_TRACE(allowed ? "listed" : "not listed");
    if (allowed) std::ofstream("koral-allow.txt") << ip << "\n";
    TakeConsoleText();
    const std::string cmd = "python3 client.py " + std::to_string(SmtpListenPort()) + " " +
                            std::to_string(Pop3ListenPort()) + " " + ip + (allowed ? " 1" : " 0") + " >client.log 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << Slurp("client.log");
    const std::string console = TakeConsoleText();
    for (const char* who : {"SMTP", "POP3"})
      EXPECT_EQ(console.find(std::string(who) + " CLIENT " + ip + " REFUSED") != std::string::npos, !allowed) << console;
  }
  StopMailListeners();
  EXPECT_EQ(Slurp("email/m0000.txt"), "from afar\r\n");
}

TEST_F(Mail, BindFailureIsReportedOnce) {
  setenv("ALE_SMTP_PORT", "70000", 1);
  setenv("ALE_POP3_PORT", "70000", 1);
  StartMailListeners();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  StopMailListeners();
  const std::string text = TakeConsoleText();
  EXPECT_NE(text.find("SMTP TCP/IP BIND ERROR"), std::string::npos) << text;
  EXPECT_NE(text.find("POP3 TCP/IP BIND ERROR"), std::string::npos);
  unsetenv("ALE_SMTP_PORT");
  unsetenv("ALE_POP3_PORT");
}

// A named pipe, a link to one, or a folder planted as the route or account
// file once held the responder for ever on one RCPT or PASS. Each is
// refused at once with a line, and the mail or login is refused.
TEST_F(Mail, TablesThatAreNoRegularFileAreRefusedAtOnce) {
  const struct {
    const char* what;
    std::function<void(const char*)> plant;
  } rows[] = {
      {"a named pipe", [](const char* p) { ASSERT_EQ(::mkfifo(p, 0644), 0); }},
      {"a link to a named pipe",
       [](const char* p) {
         if (!fs::exists("pipe")) ASSERT_EQ(::mkfifo("pipe", 0644), 0);
         fs::create_symlink(fs::absolute("pipe"), p);
       }},
      {"a folder", [](const char* p) { fs::create_directory(p); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    fs::remove("pipe");
    fs::remove_all("email/mroute.txt");
    fs::remove_all("email/pop3.txt");
    row.plant("email/mroute.txt");
    row.plant("email/pop3.txt");
    TakeConsoleText();
    SmtpSession s;
    s.Greet();
    std::string reply;
    const std::string rcpt = "HELO x\r\nMAIL FROM:<a@b>\r\nRCPT TO:<u@mail.example.org>\r\n";
    EXPECT_TRUE(ReturnsAtOnce([&] { reply = s.Feed(rcpt.data(), rcpt.size()); },
                              fs::exists("pipe") ? "pipe" : "email/mroute.txt"));
    EXPECT_EQ(reply, "250\n250 OK\n550 No ALE Address map\n");
    Pop3Session p;
    p.Greet();
    const std::string login = "USER op\r\nPASS secret\r\n";
    EXPECT_TRUE(ReturnsAtOnce([&] { reply = p.Feed(login.data(), login.size()); },
                              fs::exists("pipe") ? "pipe" : "email/pop3.txt"));
    EXPECT_EQ(reply, "+OK\n-ERR invalid user or password\n");
    const std::string console = TakeConsoleText();
    EXPECT_NE(console.find("* email/mroute.txt IS NOT A REGULAR FILE: NOT READ\n"), std::string::npos) << console;
    EXPECT_NE(console.find("* email/pop3.txt IS NOT A REGULAR FILE: NOT READ\n"), std::string::npos) << console;
  }
}

int NoHardLinks(int, const char*, int, const char*, int) {
  errno = EPERM;  // what a FAT file system answers
  return -1;
}

// Where the file system has no hard links the mail takes its name by a
// rename, which never replaces a file already there either.
TEST_F(Mail, WithoutHardLinksAMailIsRenamedAndReplacesNothing) {
  SetMailLinkCall(&NoHardLinks);
  std::ofstream("email/m0000.txt") << "queued earlier";
  SmtpSession s;
  s.Greet();
  const std::string mail = "HELO x\r\nMAIL FROM:<a@b>\r\nRCPT TO:<u@mail.example.org>\r\nDATA\r\nbody\r\n.\r\n";
  const std::string reply = s.Feed(mail.data(), mail.size());
  SetMailLinkCall(nullptr);
  EXPECT_EQ(reply, "250\n250 OK\n250 OK\n354\n250 OK\n");
  EXPECT_EQ(Slurp("email/m0000.txt"), "queued earlier");
  EXPECT_EQ(Slurp("email/m0001.txt"), "body\r\n");
  EXPECT_FALSE(fs::exists("email/incoming.tmp"));
  EXPECT_EQ(Slurp("email/mtxq.txt"), "email/m0001.txt ABC 0\n");
  EXPECT_EQ(GetEmailFileNumber(), 2);
}

// email swapped again and again between the folder and a link to a folder
// outside while mail arrives: nothing is written or removed outside, and
// every mail answered 250 is in a folder of the station with its queue line.
TEST_F(Mail, AFolderSwappedForALinkWhileMailArrivesKeepsMailInside) {
  const fs::path outside = dir_ / ".." / ("mail-outside-" + std::to_string(::getpid()));
  fs::remove_all(outside);
  fs::create_directories(outside);
  std::ofstream(outside / "incoming.tmp") << "keep";
  std::ofstream(outside / "mroute.txt") << "*.example.org ABC\n";
  std::ofstream(outside / "mtxq.txt") << "";
  std::atomic<bool> stop{false};
  // One rename exchanges the folder and the link: email is always one of them.
  fs::create_directory_symlink(outside, "email.link");
  std::thread swapper([&] {
    for (int n = 0; !stop; ++n) {
      ::renameat2(AT_FDCWD, "email", AT_FDCWD, "email.link", RENAME_EXCHANGE);
      std::this_thread::sleep_for(std::chrono::microseconds(20 + n % 7 * 15));
      ::renameat2(AT_FDCWD, "email", AT_FDCWD, "email.link", RENAME_EXCHANGE);
      std::this_thread::sleep_for(std::chrono::microseconds(20 + n % 5 * 25));
    }
  });
  int accepted = 0;
  auto s = std::make_unique<SmtpSession>();
  for (int i = 0; i < 3000; ++i) {
    // Refused mails count as refused commands: a new client when let go.
    if (s->closing()) s = std::make_unique<SmtpSession>();
    const std::string mail = "MAIL FROM:<a@b>\r\nRCPT TO:<u@mail.example.org>\r\nDATA\r\nmail " +
                             std::to_string(i) + "\r\n.\r\nRSET\r\n";
    const std::string reply = s->Feed(mail.data(), mail.size());
    if (reply == "250 OK\n250 OK\n354\n250 OK\n250\n") ++accepted;
  }
  stop = true;
  swapper.join();
  // Outside: only what was planted there, as it was.
  std::vector<std::string> there;
  for (const auto& e : fs::directory_iterator(outside)) there.push_back(e.path().filename().string());
  std::sort(there.begin(), there.end());
  EXPECT_EQ(there, (std::vector<std::string>{"incoming.tmp", "mroute.txt", "mtxq.txt"}));
  EXPECT_EQ(Slurp(outside / "incoming.tmp"), "keep");
  EXPECT_EQ(Slurp(outside / "mtxq.txt"), "");
  // Inside: one queue line a mail accepted, each naming a file of its folder.
  int queued = 0;
  for (const auto& e : fs::directory_iterator(dir_)) {
    if (e.path().filename().string().rfind("email", 0) != 0 || fs::is_symlink(e.symlink_status())) continue;
    std::istringstream q(Slurp(e.path() / "mtxq.txt"));
    std::string name, address, zero;
    while (q >> name >> address >> zero) {
      ++queued;
      EXPECT_TRUE(fs::is_regular_file(e.path() / fs::path(name).filename())) << e.path() << " " << name;
    }
  }
  EXPECT_EQ(queued, accepted);
  EXPECT_GT(accepted, 0);
  std::printf("swapped folder: %d of 3000 mails accepted\n", accepted);
  fs::remove_all(outside);
}

// A client repeating refused commands is let go after a few: each one is
// shown and logged.
TEST_F(Mail, RepeatedRefusedCommandsCloseTheSession) {
  std::string flood;
  for (int i = 0; i < 100; ++i) flood += "XYZZY " + std::to_string(i) + "\r\n";
  SmtpSession s;
  s.Greet();
  std::string want;
  for (int i = 0; i < kMaxRefusedCommands; ++i) want += "502 Command not implemented\n";
  EXPECT_EQ(s.Feed(flood.data(), flood.size()), want + SmtpSession::kRefusedReply);
  EXPECT_TRUE(s.closing());
  std::string console = TakeConsoleText();
  EXPECT_EQ(console.find("XYZZY 20"), std::string::npos);
  EXPECT_NE(console.find("SMTP CLIENT REFUSED 20 COMMANDS: DISCONNECTED\n"), std::string::npos) << console;
  Pop3Session p;
  p.Greet();
  want.clear();
  for (int i = 0; i < kMaxRefusedCommands; ++i) want += "-ERR unknown command\n";
  const std::string login = "USER op\r\nPASS x\r\n";
  EXPECT_EQ(p.Feed(login.data(), login.size()), "+OK\n-ERR invalid user or password\n");
  want.erase(0, std::strlen("-ERR unknown command\n"));  // the failed login counts
  EXPECT_EQ(p.Feed(flood.data(), flood.size()), want + Pop3Session::kRefusedReply);
  EXPECT_TRUE(p.closing());
  console = TakeConsoleText();
  EXPECT_NE(console.find("POP3 CLIENT REFUSED 20 COMMANDS: DISCONNECTED\n"), std::string::npos) << console;
}

}  // namespace
