// Command files, macros, help files, LOAD CONFIG, the database dump and its
// read-back, and EXIT.
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <map>
#include <sstream>

#include "core/database/config_block.h"
#include "core/mmi/command_files.h"
#include "core/mmi/command_path.h"
#include "mmi_fixture.h"

namespace {

// The tables a command file builds, as bytes, for comparison.
struct Tables {
  std::vector<uint8_t> own, other_names, nets, channels, labels;
};

Tables Snapshot() {
  Tables t;
  AleDatabase* db = GetAleDatabase();
  auto bytes = [](const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    return std::vector<uint8_t>(b, b + n);
  };
  t.own = bytes(db->own, sizeof db->own);
  for (const OtherAddressRecord& o : db->other) {
    auto v = bytes(&o, offsetof(OtherAddressRecord, heard_age));  // LQA tables aside
    t.other_names.insert(t.other_names.end(), v.begin(), v.end());
  }
  t.nets = bytes(db->nets, sizeof db->nets);
  t.channels = bytes(db->channels, sizeof db->channels);
  t.labels = bytes(db->config.group_labels, sizeof db->config.group_labels);
  return t;
}

const char kStationScript[] =
    "# a small station\n"
    "ADD OWN HOME\n"
    "ADD OWN ALT\n"
    "add other k1abc\n"
    "ADD OTHER K2ABC 3000 1200\n"
    "ADD NET NET1 HOME K1ABC K2ABC K3ABC\n"
    "ADD CHANNEL 7102000 USB 7102000 USB 3 3 HOME\n"
    "ADD CHANNEL 10145500 LSB-D 10146000 CW_R 2 1 ALT 1 50 2 0 1 0\n"
    "SCANGROUP 2 LABEL \"Night Band\"\n";

TEST_F(MmiTest, ConfigFileBuildsTheSameStationAsTypedCommands) {
  WriteFile("CONFIG.DAT", kStationScript);
  RunCommandFile("CONFIG.DAT");
  RunPosted();
  EXPECT_EQ(console_.Take(), "");
  const Tables from_file = Snapshot();
  ASSERT_NE(FindNet("NET1"), nullptr);
  ASSERT_TRUE(IsChannelInUse(2));

  ResetAleDatabase();
  std::istringstream lines(kStationScript);
  for (std::string line; std::getline(lines, line);) Run(line);
  RunPosted();
  const Tables typed = Snapshot();
  EXPECT_EQ(from_file.own, typed.own);
  EXPECT_EQ(from_file.other_names, typed.other_names);
  EXPECT_EQ(from_file.nets, typed.nets);
  EXPECT_EQ(from_file.channels, typed.channels);
  EXPECT_EQ(from_file.labels, typed.labels);
}

TEST_F(MmiTest, CommandFileLinesAndFailures) {
  // A line over 799 characters is refused whole: its tail (here EXIT) must
  // not run as a command of its own. 799 characters still run.
  WriteFile("LONG.DAT", "QUIT" + std::string(796, ' ') + "EXIT\n" + "QUIT" + std::string(795, ' ') +
                            "\nMYADDRESS\n");
  RunCommandFile("LONG.DAT");
  EXPECT_EQ(console_.Take(), "* LINE LONGER THAN 799 CHARACTERS: NOT RUN\n* MY ADDRESS NOT SET\n");

  // An error on one line does not stop the file.
  WriteFile("ERR.DAT", "BOGUS\nADD OWN AFTER\n");
  RunCommandFile("ERR.DAT");
  EXPECT_EQ(console_.Take(), "SYNTAX ERROR -BOGUS-\n");
  EXPECT_NE(FindOwnAddress("AFTER"), nullptr);

  RunCommandFile("MISSING.DAT");
  EXPECT_EQ(console_.Take(), " FILE NOT FOUND MISSING.DAT\n");
}

TEST_F(MmiTest, MacrosAndLoadedFilesNestToABoundedDepth) {
  WriteFile("MACRO/TWO.MAC", "ADD OTHER FROMMAC\n");
  EXPECT_EQ(Run("MACRO two"), "");
  EXPECT_NE(FindOtherAddress("FROMMAC"), nullptr);

  // A macro that runs itself stops at the limit with one message.
  WriteFile("MACRO/LOOP.MAC", "MACRO LOOP\n");
  EXPECT_EQ(Run("MACRO LOOP"), "* COMMAND FILES NESTED MORE THAN 8 DEEP: MACRO/LOOP.MAC NOT RUN\n");
  WriteFile("SELF.DAT", "LOAD CONFIG SELF.DAT\n");
  EXPECT_EQ(Run("LOAD CONFIG self.dat"), "* COMMAND FILES NESTED MORE THAN 8 DEEP: SELF.DAT NOT RUN\n");

  EXPECT_EQ(Run("MACRO NONE"), " FILE NOT FOUND MACRO/NONE.MAC\n");
  // Names never leave their folders.
  EXPECT_EQ(Run("MACRO \"../SELF\""), "* INVALID FILE NAME ../SELF\n");
  EXPECT_EQ(Run("MACRO A/B"), "* INVALID FILE NAME A/B\n");
}

// Depth alone did not bound the work: a file that loads itself 20 times ran
// 20^8 files (408,253 lines in 15 s from one KORAL line). One command starts
// at most kMaxCommandFilesPerRun files; past that it stops with one line,
// and the next command has the whole bound again.
TEST_F(MmiTest, OneCommandStartsABoundedNumberOfFiles) {
  std::string fan;
  for (int i = 0; i < 20; ++i) fan += "LOAD CONFIG FAN.QRG\n";
  WriteFile("FAN.QRG", fan + "ADD OTHER FANNED\n");
  for (int run = 0; run < 2; ++run) {
    // The run is waited for a while, not for ever: an unbounded one is
    // stopped, as the end of the station stops it, and the test says so.
    std::future<std::string> running = std::async(std::launch::async, [this] { return Run("LOAD CONFIG FAN.QRG"); });
    const bool ended = running.wait_for(std::chrono::seconds(15)) == std::future_status::ready;
    if (!ended) RequestCommandStop();
    const std::string out = running.get();
    ClearCommandStop();
    ASSERT_TRUE(ended) << "one LOAD CONFIG still ran command files after 15 s (" << out.size()
                       << " characters printed): the files one command starts are not bounded";
    size_t lines = 0, bound = 0;
    for (size_t at = 0; (at = out.find('\n', at)) != std::string::npos; ++at) ++lines;
    for (size_t at = 0; (at = out.find("MORE THAN 256 STARTED BY ONE COMMAND", at)) != std::string::npos; ++at) ++bound;
    EXPECT_EQ(bound, 1u) << "run " << run;
    EXPECT_LE(lines, size_t(kMaxCommandFilesPerRun) + 1) << "run " << run;
    EXPECT_EQ(out.substr(out.rfind('\n', out.size() - 2) + 1),
              "* COMMAND FILES: MORE THAN 256 STARTED BY ONE COMMAND: FAN.QRG NOT RUN, THE REST STOPPED\n");
  }
  // Within the bound every file runs: a file of 100 macros.
  WriteFile("MACRO/ONE.MAC", "ADD OTHER ONE\n");
  std::string hundred;
  for (int i = 0; i < 100; ++i) hundred += "MACRO ONE\n";
  WriteFile("MANY.DAT", hundred + "ADD OTHER AFTERALL\n");
  EXPECT_EQ(Run("LOAD CONFIG MANY.DAT"), "");
  EXPECT_NE(FindOtherAddress("AFTERALL"), nullptr);
}

TEST_F(MmiTest, LoadConfigStaysInsideTheStationFolder) {
  WriteFile("SUB/SETUP.DAT", "ADD OWN LOADED\n");
  EXPECT_EQ(Run("LOAD CONFIG sub/setup.dat"), "");
  EXPECT_NE(FindOwnAddress("LOADED"), nullptr);
  EXPECT_EQ(Run("LOAD CONFIG /etc/passwd"), "* INVALID FILE NAME /ETC/PASSWD\n");
  EXPECT_EQ(Run("LOAD CONFIG \"../x.dat\""), "* INVALID FILE NAME ../x.dat\n");
  EXPECT_EQ(Run("LOAD CONFIG SUB/../../X"), "* INVALID FILE NAME SUB/../../X\n");
  EXPECT_EQ(Run("LOAD CONFIG NONE.DAT"), " FILE NOT FOUND NONE.DAT\n");
  EXPECT_EQ(Run("LOAD CONFIG"), "NOT ENOUGH PARAMETERS\n");
}

TEST_F(MmiTest, HelpTopics) {
  WriteFile("help/ADD.hlp", "ADD adds\nan entry\n");
  EXPECT_EQ(Run("HELP add"), "ADD adds\nan entry\n");
  // The topics that are there are named.
  const std::string missing = Run("HELP nothing");
  EXPECT_EQ(missing.rfind("* Help on NOTHING not found\n\r* Help topics: ", 0), 0u) << missing;
  ASSERT_NE(missing.find("topics:"), std::string::npos);
  const std::string topics = missing.substr(missing.find("topics:"));
  for (const char* topic : {" ADD ", " KORAL ", " RADIO ", " REPORTS ", " SET "})
    EXPECT_NE(topics.find(topic), std::string::npos) << topic << " in " << topics;
  EXPECT_EQ(topics.find("NOTHING"), std::string::npos);
  EXPECT_EQ(topics.back(), '\n');
  // A folder without a help file of its own for a topic gets the one the
  // station was built with; its own file, where it has one, comes first.
  EXPECT_EQ(Run("HELP radio").rfind("RADIO - the radio model and the serial ports\n", 0), 0u);
  EXPECT_EQ(Run("HELP KORAL").rfind("KORAL - the TCP/IP text interface\n", 0), 0u);
  EXPECT_EQ(Run("HELP \"../help/ADD\""), "* INVALID FILE NAME ../help/ADD\n");
  EXPECT_EQ(Run("HELP").rfind("ADD     OWN address", 0), 0u);
}

// Every form the HELP summary lists works as typed: each alternative of each
// line, with a value in place of each lower-case word, runs without a
// syntax error.
TEST_F(MmiTest, TheHelpSummaryListsOnlyFormsThatWork) {
  Run("ADD OWN K1ABC");
  Run("ADD OTHER K2XYZ");
  Run("ADD CHANNEL 7102000 USB");
  Run("ADD NET NETA K2XYZ");
  RunPosted();
  console_.Take();
  const std::map<std::string, std::string> values = {
      {"address", "K2XYZ"}, {"name", "NETA"}, {"member", "K2XYZ"}, {"rx", "7100000"}, {"mode", "LSB"},
      {"n", "3"},           {"channel", "1"}, {"topic", "ADD"},    {"text", "\"HELLO THERE\""}};
  std::istringstream summary(Run("HELP"));
  int forms = 0;
  for (std::string line; std::getline(summary, line);) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "EXIT") continue;  // it would end the test
    std::string rest;
    std::getline(words, rest);
    rest += " |";
    std::string form = command;
    std::istringstream alternatives(rest);
    for (std::string word; alternatives >> word;) {
      if (word != "|") {
        word.erase(std::remove_if(word.begin(), word.end(), [](char c) { return c == '[' || c == ']'; }), word.end());
        if (word == "...") continue;
        if (std::islower(static_cast<unsigned char>(word[0]))) {
          ASSERT_EQ(values.count(word), 1u) << word << " in " << line;
          word = values.at(word);
        }
        form += " " + word;
        continue;
      }
      const std::string out = Run(form);
      RunPosted();
      for (const char* error : {"SYNTAX ERROR", "AMBIGUOUS COMMAND", "NOT ENOUGH PARAMETERS", "MUST BE", "not found"})
        EXPECT_EQ(out.find(error), std::string::npos) << form << ": " << out;
      ++forms;
      form = command;
    }
  }
  EXPECT_GE(forms, 30);
}

// A help file is shown up to 1 MB; a larger one is refused unread.
TEST_F(MmiTest, HelpFileOverOneMegabyteIsRefused) {
  const std::string line(63, 'x');
  std::string page;
  while (page.size() < 1024 * 1024) page += line + "\n";
  WriteFile("help/BIG.hlp", page);
  EXPECT_EQ(Run("HELP big").size(), page.size());
  WriteFile("help/BIG.hlp", page + "x");
  EXPECT_EQ(Run("HELP big"), "* Help on BIG too large (over 1 MB): not shown\n\r");
}

TEST_F(MmiTest, DumpReadsBackToTheSameTables) {
  Run("ADD OWN HOME");
  Run("ADD OTHER K1ABC");
  AddOtherAddress("HEARD", 1, 0, 0);  // dynamic: not dumped
  Run("ADD NET NET1 K1ABC HOME");
  Run("ADD CHANNEL 7102000 CW_R 7103000 USB-D 6 1 HOME 2 40 1 3 4 9");
  Run("ADD CHANNEL 14000000 14");  // a mode code that has no name
  Run("SCANGROUP 16 LABEL \"Sixteen\"");
  RunPosted();
  // An own-address index that names an unused slot.
  GetChannelRecord(2)->own_address = 7;

  ASSERT_TRUE(DumpDatabaseFile("station.qrg"));
  const std::string dump = ReadText("station.qrg");
  EXPECT_EQ(dump.rfind("#\n# ALE Database Dump File (Automatically Generated)\n#\n#\n"
                       "# Add OWN addresses\n#\nRESET OWN\nADD OWN HOME\n"
                       "#\n# Add OTHER addresses\n#\nRESET OTHER\nADD OTHER K1ABC\n"
                       "#\n# Add NET Addresses\n#\nRESET NET\nADD NET NET1 K1ABC HOME \n"
                       "#\n# Add CHANNELS\n#\nRESET CHANNELS\n"
                       "ADD CHANNEL 7102000 CW_R 7103000 USB-D 6 1 HOME 2 40 1 3 4 9\n"
                       "ADD CHANNEL 14000000 14 14000000 14 1 3 - 0 0 0 0 0 0\n"
                       "SCANGROUP 1 LABEL \"NO LABEL 0\"\n",
                       0),
            0u)
      << dump;
  EXPECT_NE(dump.find("SCANGROUP 16 LABEL \"Sixteen\"\n"), std::string::npos);
  const Tables before = Snapshot();

  ResetAleDatabase();
  Run("ADD OWN STALE");
  RunCommandFile("station.qrg");
  RunPosted();
  EXPECT_EQ(console_.Take(), "");
  const Tables after = Snapshot();
  EXPECT_EQ(after.own, before.own);
  EXPECT_EQ(after.nets, before.nets);
  EXPECT_EQ(after.labels, before.labels);
  EXPECT_EQ(FindOtherAddress("HEARD"), nullptr);
  ASSERT_NE(FindOtherAddress("K1ABC"), nullptr);
  const ChannelRecord* a = GetChannelRecord(1);
  EXPECT_EQ(a->rx_mode, 8u);
  EXPECT_EQ(a->tx_mode, 22u);
  EXPECT_EQ(a->flags, 4u);
  EXPECT_EQ(a->associated_channel, 9u);
  const ChannelRecord* b = GetChannelRecord(2);
  ASSERT_EQ(b->used, 1u);
  EXPECT_EQ(b->rx_mode, 14u);
  EXPECT_EQ(b->groups, 1u);
  EXPECT_EQ(b->permission, 3u);
  // Written again, the dump is the same but for the unused own slot, which
  // reads back as slot 0.
  ASSERT_TRUE(DumpDatabaseFile("again.qrg"));
  std::string expected = dump;
  const std::string unused = "14 1 3 - 0";
  expected.replace(expected.find(unused), unused.size(), "14 1 3 HOME 0");
  EXPECT_EQ(ReadText("again.qrg"), expected);

  EXPECT_FALSE(DumpDatabaseFile("no/such/folder/x.qrg"));
  EXPECT_EQ(console_.Take(), " FILE NOT FOUND no/such/folder/x.qrg\n");
}

// A dump that the disk cannot take whole (here a file-size limit, as a
// full disk) once left a cut or empty file behind: it now says so and
// leaves the file that was there, or none, and no temporary file.
TEST_F(MmiTest, ADumpTheDiskCannotTakeLeavesNoCutFile) {
  Run("ADD OWN HOME");
  for (int i = 0; i < 40; ++i) Run("ADD OTHER K" + std::to_string(i));
  ASSERT_TRUE(DumpDatabaseFile("old.qrg"));
  const std::string old = ReadText("old.qrg");
  ASSERT_GT(old.size(), 200u);
  console_.Take();
  rlimit was{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
  rlimit small = was;
  small.rlim_cur = old.size() / 2;
  auto* const old_handler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  Run("ADD OTHER LATER");
  const bool over_old = DumpDatabaseFile("old.qrg");
  const bool fresh = DumpDatabaseFile("new.qrg");
  setrlimit(RLIMIT_FSIZE, &was);
  signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(over_old);
  EXPECT_FALSE(fresh);
  EXPECT_EQ(ReadText("old.qrg"), old);
  EXPECT_FALSE(std::filesystem::exists("new.qrg"));
  EXPECT_FALSE(std::filesystem::exists("old.qrg.tmp"));
  EXPECT_FALSE(std::filesystem::exists("new.qrg.tmp"));
  EXPECT_EQ(console_.Take(), "ERROR old.qrg NOT WRITTEN (File too large)\nERROR new.qrg NOT WRITTEN (File too large)\n");
}

// Names and labels that hold what no dump line can carry (a line end, a
// double quote), as a crafted or damaged ALE.DAT may: the dump leaves them
// out with a comment and a console line, so its replay runs no line of
// theirs; everything else reads back exactly.
TEST_F(MmiTest, DumpNeverWritesALabelOrNameThatWouldRunAsCommands) {
  Run("ADD OWN HOME");
  Run("ADD OTHER K1ABC");
  Run("ADD OTHER K2ABC");
  Run("ADD NET NET1 K1ABC HOME");
  Run("ADD NET NET2 K2ABC HOME");
  Run("SCANGROUP 2 LABEL \"Night Band\"");
  const char injected[] = "x\"\nADD OTHER INJECTED\nEXIT";
  std::snprintf(GetConfig()->group_labels[2], sizeof GetConfig()->group_labels[2], "%s", injected);
  std::snprintf(GetConfig()->group_labels[3], sizeof GetConfig()->group_labels[3], "%s", "A\rB");
  struct Row {
    char* name;
    size_t size;
    const char* value;
  } names[] = {
      {FindOtherAddress("K2ABC")->name, sizeof OtherAddressRecord::name, "K2\nADD OWN X"},
      {GetNetRecord(1)->name, sizeof NetRecord::name, "N\"\nEXIT"},
  };
  for (const Row& r : names) std::snprintf(r.name, r.size, "%s", r.value);
  ASSERT_TRUE(DumpDatabaseFile("station.qrg"));
  const std::string dump = ReadText("station.qrg");
  const std::string said = console_.Take();
  for (const char* what : {"OTHER ADDRESS 1", "NET 1", "SCANGROUP 3 LABEL", "SCANGROUP 4 LABEL"}) {
    const std::string line = std::string(what) + " NOT WRITTEN: IT HOLDS A DOUBLE QUOTE OR A LINE END\n";
    EXPECT_NE(dump.find("\n# " + line), std::string::npos) << what << "\n" << dump;
    EXPECT_NE(said.find("* DUMP: " + line), std::string::npos) << said;
  }
  EXPECT_EQ(dump.find("INJECTED"), std::string::npos);
  EXPECT_EQ(dump.find("EXIT"), std::string::npos);
  EXPECT_EQ(dump.find("ADD OWN X"), std::string::npos);
  const Tables before = Snapshot();

  // An EXIT that got through must not end the test.
  static bool exit_asked;
  exit_asked = false;
  SetExitRequestHandler([] { exit_asked = true; });
  ResetAleDatabase();
  RunCommandFile("station.qrg");
  RunPosted();
  SetExitRequestHandler(nullptr);
  ClearCommandStop();
  EXPECT_FALSE(exit_asked);
  EXPECT_EQ(console_.Take(), "");
  EXPECT_EQ(FindOtherAddress("INJECTED"), nullptr);
  ASSERT_NE(FindOtherAddress("K1ABC"), nullptr);
  EXPECT_EQ(std::memcmp(&GetAleDatabase()->nets[0], before.nets.data(), sizeof(NetRecord)), 0);
  EXPECT_EQ(GetNetRecord(1)->used, 0u);
  EXPECT_EQ(std::memcmp(&GetAleDatabase()->own, before.own.data(), before.own.size()), 0);
  EXPECT_STREQ(GetScanGroupLabel(2), "Night Band");
  for (int g : {1, 5, 16}) EXPECT_EQ(std::string(GetScanGroupLabel(g)), "NO LABEL " + std::to_string(g - 1));
}

using MmiDeathTest = MmiTest;

TEST_F(MmiDeathTest, ExitSavesTheDatabaseAndEndsTheProcess) {
  Run("ADD OWN SAVED");
  EXPECT_EXIT(Run("EXIT"), ::testing::ExitedWithCode(0), "");
  ASSERT_TRUE(std::filesystem::exists("ALE.DAT"));
  ResetAleDatabase();
  ASSERT_TRUE(ReadAleDatabase());
  EXPECT_NE(FindOwnAddress("SAVED"), nullptr);
}

}  // namespace
