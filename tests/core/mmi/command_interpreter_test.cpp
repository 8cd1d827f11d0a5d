// The interpreter: comments, prefixes and ambiguity, quoting, the token
// limit, the error report of each line, and text-entry mode with its ways out.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/event_ids.h"
#include "core/mmi/command_path.h"
#include "core/api/text_api_server.h"
#include "core/database/config_block.h"
#include "core/mmi/command_files.h"
#include "core/database/config_block.h"
#include "core/timer_service.h"
#include "mmi_fixture.h"

namespace {

std::string Words(int n) {
  std::string s = "QUIT";
  for (int i = 1; i < n; ++i) s += " W" + std::to_string(i);
  return s;
}

struct LineCase {
  const char* line;
  std::string printed;
};

TEST_F(MmiTest, EdgeCasesOfTheInterpreter) {
  const LineCase cases[] = {
      {"# a comment", ""},
      {"", ""},
      {"   \t ", ""},
      {" #x", "SYNTAX ERROR -#X-\n"},
      {"S", "AMBIGUOUS COMMAND -S-\n"},
      {"STA", "AMBIGUOUS COMMAND -STA-\n"},
      {"STAT", ""},                         // STATUS: the status bar only
      {"myaddress", "* MY ADDRESS NOT SET\n"},  // lower case reads as upper
      {"MYADDR", "* MY ADDRESS NOT SET\n"},
      {"DATE", "SYNTAX ERROR -DATE-\n"},      // a second word only
      {"LIST", "SYNTAX ERROR -LIST-\n"},      // in the table, opens no command
      {"END", "SYNTAX ERROR -END-\n"},        // the last row never matches
      {"xyzzy", "SYNTAX ERROR -XYZZY-\n"},
      {"\"\"", "AMBIGUOUS COMMAND --\n"},      // empty: a prefix of every keyword
      {"\"myaddress\"", "SYNTAX ERROR -myaddress-\n"},  // quotes keep the case
      {"SET RADIO 5", "AMBIGUOUS COMMAND -RADIO-\n"},
      {"SET RADIOSERVER 5", "SYNTAX ERROR -RADIOSERVER-\n"},
      {"NET NONE", "* UNKNOWN NET ADDRESS NONE\n"},
      {"ADD", "NOT ENOUGH PARAMETERS\n"},
      {"ADD BOGUS X", "SYNTAX ERROR -BOGUS-\n"},
      {"ADD O X", "AMBIGUOUS COMMAND -O-\n"},   // OWN, OTHER, OPTIONS...
      {"MACRO", "NOT ENOUGH PARAMETERS\n"},
      {"MACRO A B", ""},                     // surplus words: silent
      {"DELAY", "NOT ENOUGH PARAMETERS\n"},
      {"DELAY 5 6", ""},
      {"QUIT", ""},
  };
  for (const LineCase& c : cases) EXPECT_EQ(Run(c.line), c.printed) << c.line;

  // 50 tokens are taken; a 51st refuses the line, naming it.
  EXPECT_EQ(Run(Words(50)), "");
  EXPECT_EQ(Run(Words(51)), "SYNTAX ERROR -W50-\n");
  EXPECT_EQ(Run(Words(60)), "SYNTAX ERROR -W50-\n");
}

TEST_F(MmiTest, QuotedTokensKeepCaseAndBlanksAndEndAtTheQuote) {
  EXPECT_EQ(Run("scangroup 2 label \"Low band  Net\""), "");
  EXPECT_STREQ(GetConfig()->group_labels[1], "Low band  Net");
  // A letter right after the closing quote belongs to no token.
  EXPECT_EQ(Run("SCANGROUP 3 LABEL \"ab\"cd"), "");
  EXPECT_STREQ(GetConfig()->group_labels[2], "ab");
  // A quote left open runs to the end of the line.
  EXPECT_EQ(Run("SCANGROUP 4 LABEL \"open to the end"), "");
  EXPECT_STREQ(GetConfig()->group_labels[3], "open to the end");
}

TEST_F(MmiTest, ChannelsPrefixWithANumberShowsTheTable) {
  const std::string out = Run("CH 1");
  EXPECT_EQ(out.rfind("ID RX FREQ", 0), 0u) << out;
}

TEST_F(MmiTest, TextEntryPostsLinesUntilTheEndLine) {
  EXPECT_NE(Run("DTM").find("][MMI CHANGE: DTM TEXT ENTRY STARTED, A LINE OF +++ ENDS IT]\n"), std::string::npos)
      << "the console says text entry starts";
  EXPECT_EQ(GetMmiTextMode(), 1u);
  // Not executed: sent as the text of a data message, with its line break.
  // Without a link the console says what becomes of it.
  EXPECT_NE(Run("ADD OWN ABC").find("][DTM TEXT QUEUED: NO LINK; SENT ONCE A LINK IS UP, DROPPED IF SCANNING RESUMES FIRST]\n"),
            std::string::npos);
  EXPECT_EQ(FindOwnAddress("ABC"), nullptr);
  auto posted = TakePosted();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0]->type, uint32_t(kEventDtmText));
  EXPECT_EQ(posted[0]->subtype, 1u);  // broadcast
  EXPECT_EQ(std::string(reinterpret_cast<char*>(posted[0]->data), posted[0]->length), "ADD OWN ABC\n");
  FreeAll(posted);

  const std::string out = Run(" +++ \r\n");
  EXPECT_NE(out.find("[MMI CHANGE: TEXT ENTRY ENDED]\n"), std::string::npos) << out;
  EXPECT_EQ(GetMmiTextMode(), 0u);
  EXPECT_TRUE(TakePosted().empty());
  Run("ADD OWN ABC");
  EXPECT_NE(FindOwnAddress("ABC"), nullptr);

  // DBM with ARQ: type 9, sub-type 0.
  Run("SET DBM MODE ARQ");
  EXPECT_NE(Run("DBM").find("][MMI CHANGE: DBM TEXT ENTRY STARTED"), std::string::npos);
  EXPECT_NE(Run("HELLO").find("][DBM TEXT QUEUED: NO LINK;"), std::string::npos);
  posted = TakePosted();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0]->type, uint32_t(kEventDbmText));
  EXPECT_EQ(posted[0]->subtype, 0u);
  FreeAll(posted);
  Run("+++");
  EXPECT_EQ(GetMmiTextMode(), 0u);
  // "+++" as a command line is no command.
  EXPECT_EQ(Run("+++"), "SYNTAX ERROR -+++-\n");
}

// A typed DTM or DBM text goes in 7-bit characters: a byte with the eighth
// bit set was once sent without it, and a line with a NUL stopped there.
// Each is refused whole with a line, nothing of it sent; every 7-bit byte
// is carried as typed.
TEST_F(MmiTest, TextEntryRefusesBytesItsMessageCannotCarry) {
  for (const char* kind : {"DTM", "DBM"}) {
    SCOPED_TRACE(kind);
    Run(kind);
    const struct {
      std::string line, refusal;
    } refused[] = {
        {"caf\xc3\xa9", "CHARACTER 4 IS THE BYTE C3"},
        {"\x80", "CHARACTER 1 IS THE BYTE 80"},
        {"AB\xff", "CHARACTER 3 IS THE BYTE FF"},
    };
    for (const auto& c : refused) {
      EXPECT_EQ(Run(c.line), std::string("* ") + kind + " TEXT NOT SENT: " + c.refusal +
                                 ", AND THE TEXT GOES IN 7-BIT CHARACTERS\n");
      EXPECT_TRUE(TakePosted().empty()) << c.refusal;
    }
    console_.Take();
    RunOrderedCommandText(std::string("HEL\0LO", 6));
    EXPECT_EQ(console_.Take(), "* LINE HOLDS A NUL BYTE AT CHARACTER 4: NOT RUN\n");
    EXPECT_TRUE(TakePosted().empty());
    // Every 7-bit byte, controls and DEL among them, goes as it was typed.
    const std::string seven = "A\x01\x1b\x7f~Z";
    Run(seven);
    auto posted = TakePosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(posted[0]->data), posted[0]->length), seven + "\n");
    FreeAll(posted);
    Run("+++");
  }
  // Outside text entry a NUL is refused the same way, for any command.
  RunOrderedCommandText(std::string("ADD OWN AB\0C", 12));
  EXPECT_EQ(console_.Take(), "* LINE HOLDS A NUL BYTE AT CHARACTER 11: NOT RUN\n");
  EXPECT_EQ(FindOwnAddress("AB"), nullptr);
}

// Text entry is the mode of the source that typed DTM: another thread's
// lines (the worker's, a TCP/IP client's) and a command file's stay
// commands; a file's own text entry ends with the file; a TCP/IP client's
// ends when it goes away.
TEST_F(MmiTest, TextEntryBelongsToTheSourceThatStartedIt) {
  Run("DTM");
  std::thread([] {
    char line[] = "ADD OWN XYZ";
    ExecuteCommandLine(line);
  }).join();
  EXPECT_NE(FindOwnAddress("XYZ"), nullptr) << "another thread's line ran as a command";
  EXPECT_TRUE(TakePosted().empty());

  WriteFile("F.DAT", "ADD OWN FROMFILE\nDTM\nFILE TEXT\n");
  RunCommandFile("F.DAT");
  EXPECT_NE(FindOwnAddress("FROMFILE"), nullptr) << "a file's line ran as a command";
  auto posted = TakePosted();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(posted[0]->data), posted[0]->length), "FILE TEXT\n");
  FreeAll(posted);
  EXPECT_NE(console_.Take().find("[MMI CHANGE: TEXT ENTRY ENDED]"), std::string::npos) << "with the file";

  // The console's text entry held throughout.
  Run("STILL TEXT");
  posted = TakePosted();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(posted[0]->data), posted[0]->length), "STILL TEXT\n");
  FreeAll(posted);
  Run("+++");

  // A TCP/IP client's text entry ends when it disconnects.
  TextApiServer::SetCommandRunner([](const std::string& line) {
    std::vector<char> buf(line.begin(), line.end());
    buf.push_back('\0');
    ExecuteCommandLine(buf.data());
  });
  SetApiPort(0);
  TextApiServer::Start();
  for (int i = 0; i < 100 && TextApiServer::ListenPort() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_NE(TextApiServer::ListenPort(), 0);
  const auto client = [](const std::string& lines) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(TextApiServer::ListenPort());
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    (void)!send(fd, lines.data(), lines.size(), MSG_NOSIGNAL);
    std::string got;
    char buf[512];
    timeval tv{0, 100000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    // Every line answered: all of them ran.
    for (int i = 0; i < 50 && std::count(got.begin(), got.end(), 'O') < std::count(lines.begin(), lines.end(), '\n'); ++i) {
      const ssize_t n = recv(fd, buf, sizeof buf, 0);
      if (n > 0) got.append(buf, static_cast<size_t>(n));
    }
    close(fd);
  };
  client("CMDDTM\nCMDADD OWN NOTRUN\n");
  std::string said;
  for (int i = 0; i < 100 && said.find("TEXT ENTRY ENDED") == std::string::npos; ++i) {
    said += console_.Take();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_NE(said.find("[MMI CHANGE: TEXT ENTRY ENDED]"), std::string::npos) << said;
  client("CMDADD OWN RUNS\n");
  for (int i = 0; i < 100 && FindOwnAddress("RUNS") == nullptr; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_NE(FindOwnAddress("RUNS"), nullptr) << "the next client's line is a command";
  EXPECT_EQ(FindOwnAddress("NOTRUN"), nullptr);
  TextApiServer::Stop();
  TextApiServer::SetCommandRunner(nullptr);
  FreeAll(TakePosted());
}

TEST_F(MmiTest, GuardTimeEscapeOnTypedCharacters) {
  Run("DTM");
  for (char c : std::string("+++")) CheckEscapeSequence(c);
  EXPECT_TRUE(TimerService::IsRunning(EV_TRANSPARENT_ESCAPE_TIMER));
  // A keystroke within the guard time cancels the escape.
  CheckEscapeSequence('x');
  EXPECT_FALSE(TimerService::IsRunning(EV_TRANSPARENT_ESCAPE_TIMER));
  OnEscapeGuardTimer();
  EXPECT_EQ(GetMmiTextMode(), 1u);
  // So does a fourth '+'.
  for (char c : std::string("++++")) CheckEscapeSequence(c);
  EXPECT_FALSE(TimerService::IsRunning(EV_TRANSPARENT_ESCAPE_TIMER));
  EXPECT_EQ(GetMmiTextMode(), 1u);
  // "+++" and a quiet second: the timer's expiry leaves text entry.
  for (char c : std::string("+++")) CheckEscapeSequence(c);
  EXPECT_TRUE(TimerService::IsRunning(EV_TRANSPARENT_ESCAPE_TIMER));
  TimerService::Stop(EV_TRANSPARENT_ESCAPE_TIMER);
  DispatchTimerEvent(EV_TRANSPARENT_ESCAPE_TIMER);
  EXPECT_EQ(GetMmiTextMode(), 0u);
  EXPECT_NE(console_.Take().find("TEXT ENTRY ENDED"), std::string::npos);
}

TEST_F(MmiTest, LookupKeywordReservesItsTwoAnswers) {
  EXPECT_EQ(LookupKeyword("ZZZ"), kKeywordNone);
  EXPECT_EQ(LookupKeyword("S"), kKeywordAmbiguous);
  EXPECT_EQ(LookupKeyword("VSWR"), kKeywordAmbiguous);  // VSWR11..VSWR30 too
  // Every keyword that is a prefix of no other one finds a code of its own.
  const char* unique[] = {"LIST", "XCVR=SWITCH:TX", "RADIOSERVER", "REQ_MEM_DUMP", "VSWR30", "AL4"};
  std::vector<uint32_t> codes;
  for (const char* k : unique) {
    const uint32_t c = LookupKeyword(k);
    EXPECT_NE(c, kKeywordNone) << k;
    EXPECT_NE(c, kKeywordAmbiguous) << k;
    for (uint32_t other : codes) EXPECT_NE(c, other) << k;
    codes.push_back(c);
  }
}

}  // namespace
