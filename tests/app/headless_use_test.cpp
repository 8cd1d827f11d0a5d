// The headless station as people use it, through the real executable:
// standard output reads top-down in whole lines, every text on a line of
// its own; a script runs in the order written; EXIT runs the whole shutdown
// with a keyed radio on a pty; --help and the exit status.
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/database/ale_database.h"
#include "core/database/config_block.h"
#include "core/display/display.h"
#include "core/display/reports.h"
#include "fixtures/fresh_options_report.h"
#include "station_process.h"

namespace {

// Standard output with every time stamp made "[TT:TT:TT]".
std::string WithoutTimes(std::string out) {
  for (size_t at = out.find('['); at != std::string::npos; at = out.find('[', at + 1)) {
    if (at + 9 < out.size() && out[at + 3] == ':' && out[at + 6] == ':' && out[at + 9] == ']')
      out.replace(at + 1, 8, "TT:TT:TT");
  }
  return out;
}

// What a script's lines printed: between the end of the start-up (CONFIG.DAT,
// then the line that says the station is up) and the start of SHUTDOWN.DAT.
std::string ScriptPart(const std::string& out) {
  const std::string from =
      " FILE NOT FOUND CONFIG.DAT\n[TT:TT:TT][FRQ 00000000][STATION UP: TYPE HELP FOR THE COMMANDS, EXIT TO END]\n";
  const std::string to = " FILE NOT FOUND SHUTDOWN.DAT\n";
  const size_t begin = out.find(from), end = out.find(to);
  if (begin == std::string::npos || end == std::string::npos || end < begin) return "(not found) " + out;
  return out.substr(begin + from.size(), end - begin - from.size());
}

// Standard output reads top-down, as a TCP/IP client receives the texts,
// every line whole and ended: reports, the start-up texts, byte for byte.
TEST(HeadlessOutput, ReportsAndStartUpTextsReadTopDownInWholeLines) {
  const std::string own_book =
      "00 ............... 01 ............... 02 ............... 03 ............... \n"
      "04 ............... 05 ............... 06 ............... 07 ............... \n"
      "08 ............... 09 ............... 10 ............... 11 ............... \n"
      "12 ............... 13 ............... 14 ............... 15 ............... \n"
      "16 ............... 17 ............... 18 ............... 19 ............... \n";
  const std::string channel_header =
      "ID RX FREQ    MODE TX FREQ    MODE T/R GRPS SND SELF            ANT PWR USE KEY SND\n"
      "-- --------------- --------------- --- ---- --- --------------- --- --- --- --- ---\n";
  struct Row {
    const char* what;
    std::string input;
    std::string part;  // "": the start-up texts are checked instead
    std::string out;
  } rows[] = {
      {"OPTIONS", "OPTIONS\n", "script", kFreshOptionsReport},
      {"OWN", "OWN\n", "script", own_book},
      {"HELP", "HELP\n", "script",
       "ADD     OWN address | OTHER address | NET name member ... | CHANNEL rx [mode]\n"
       "DELETE  OWN address | OTHER address | NET name | CHANNEL n\n"
       "NET     [name]\n"
       "OTHER   [address [channel]]\n"
       "SELF\n"
       "ENABLE  SCANNING | SOUNDING | VOICE | GPS | ALLCALL | ANYCALL | POLL\n"
       "DISABLE SCANNING | SOUNDING | VOICE | GPS | ALLCALL | ANYCALL | POLL\n"
       "CALL    address ...\n"
       "AMD     address ... text\n"
       "CLEAR   address ...\n"
       "KILL\n"
       "STATUS\n"
       "OPTIONS\n"
       "SET     FVOTES n | FERRORS n | SVOTES n | SERRORS n\n"
       "SET     TXAL n | RXAL n | CHANNELS channel\n"
       "HELP    [topic]\n"
       "EXIT\n"},
      {"CHANNELS", "ADD CHANNEL 7102000\nADD OWN HOME\nCHANNELS\n", "script",
       channel_header + "01 7102000  Hz USB 7102000  Hz USB BX  0001 000 HOME            000 000  B  000  \n"},
      {"errors without a line end, each on a line of its own", "FOO\nS\nmyaddress\nNET NONE\n", "script",
       "SYNTAX ERROR -FOO-\nAMBIGUOUS COMMAND -S-\n* MY ADDRESS NOT SET\n* UNKNOWN NET ADDRESS NONE\n"},
      {"start-up texts in reading order", "", "",
       "[TT:TT:TT][FRQ 00000000][Begin display of current OWN Address Book listing]\n" + own_book +
           "\n[TT:TT:TT][FRQ 00000000][End of current OWN Address Book listing]\n"
           "[TT:TT:TT][FRQ 00000000][Varnel v1.075 Alpha is supported at www.varnel.example/Varnel_FORUM/]\n"
           "[TT:TT:TT][FRQ 00000000][Please report any issues with Varnel to support@varnel.example]\n"
           " FILE NOT FOUND CONFIG.DAT\n"},
  };
  for (const Row& row : rows) {
    StationFolder station;
    ASSERT_EQ(station.Run(row.input), 0) << row.what;
    const std::string out = WithoutTimes(station.Output());
    if (!row.part.empty()) {
      EXPECT_EQ(ScriptPart(out), row.out) << row.what;
    } else {
      const size_t begin = out.find("[TT:TT:TT][FRQ 00000000][Begin display");
      ASSERT_NE(begin, std::string::npos) << out;
      EXPECT_EQ(out.substr(begin, row.out.size()), row.out) << row.what;
    }
    EXPECT_EQ(out.back(), '\n') << row.what << ": the last line is ended";
  }
}

TEST(HeadlessOutput, EveryTextOnALineOfItsOwn) {
  StationFolder station;
  std::filesystem::create_directories(station.Path("help"));
  std::filesystem::copy(ALE_SOURCE_DIR "/help/SET.hlp", station.Path("help/SET.hlp"));
  ASSERT_EQ(station.Run("FOO\nSTATUS\nADD NET NETX A1 A2\nHELP SET\nCALL XX YY\nBAR\n"), 0);
  const std::string out = station.Output();
  struct Row {
    const char* what;
    std::vector<std::string> in_order;
  } rows[] = {
      {"an error without a line end ends before the next line's text",
       {"SYNTAX ERROR -FOO-\n[", "][STATUS: "}},
      {"status texts as a console line", {"][STATUS: ", "  RX  NORMAL]\n"}},
      {"a message box without a caption is its text", {"][Missing OWN Address]\n"}},
      {"a help file reads from its top", {"SET - change a setting\n", "Settings are kept in memory"}},
      {"each unknown address of a call on a line of its own",
       {"\nUNKNOWN OTHER ADDRESS -XX-\nUNKNOWN OTHER ADDRESS -YY-\n["}},
      {"the last error ends before the shutdown's text", {"SYNTAX ERROR -BAR-\n FILE NOT FOUND SHUTDOWN.DAT"}},
      {"a hint after a sound card that does not open",
       {"[Unable to Open Soundcard Input NODRIVER]\n", "ALE_AUDIO=file:IN.wav[,OUT.wav]",
        "ALE_AUDIO=sim:SOCKET", "build/tools/audiodevices/audiodevices"}},
  };
  for (const Row& row : rows) EXPECT_TRUE(InOrder(out, row.in_order)) << row.what << "\n" << out;
  EXPECT_EQ(out.find("[: "), std::string::npos) << out;
}

TEST(HeadlessOutput, ScriptsRunInTheOrderWritten) {
  const std::string edits =
      "ADD CHANNEL 7000000 USB\nSET CHANNELS RXFREQ 1 7100000\nCHANNELS 1\n";
  struct Row {
    const char* what;
    const char* file;  // written into the folder first
    std::string file_text;
    std::string input;
  } rows[] = {
      {"standard input", nullptr, "", edits},
      {"CONFIG.DAT", "CONFIG.DAT", edits, ""},
      {"LOAD CONFIG", "SETUP.DAT", edits, "LOAD CONFIG SETUP.DAT\n"},
  };
  for (const Row& row : rows) {
    StationFolder station;
    if (row.file) station.Write(row.file, row.file_text);
    ASSERT_EQ(station.Run(row.input), 0) << row.what;
    const std::string out = station.Output();
    EXPECT_NE(out.find("01 7100000  Hz USB 7000000  Hz USB"), std::string::npos) << row.what << "\n" << out;
    EXPECT_EQ(out.find("CHANNEL NOT IN USE"), std::string::npos) << row.what << "\n" << out;
  }
}

// A radio on a pty that com1 links to: the test reads what the station puts
// on the wire until the station has gone.
class PtyRadio {
 public:
  explicit PtyRadio(const StationFolder& station) {
    fd_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (fd_ < 0 || grantpt(fd_) != 0 || unlockpt(fd_) != 0) return;
    std::filesystem::create_symlink(ptsname(fd_), station.Path("com1"));
  }
  ~PtyRadio() {
    if (fd_ >= 0) close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  // Reads for up to limit_ms, or until done(wire) says enough.
  template <class Done>
  const std::string& ReadUntil(Done done, int limit_ms = 10000) {
    for (int waited = 0; waited < limit_ms && !done(wire_); waited += 50) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 50) > 0) {
        char buf[256];
        const ssize_t n = read(fd_, buf, sizeof buf);
        if (n > 0) wire_.append(buf, static_cast<size_t>(n));
      }
    }
    return wire_;
  }

 private:
  int fd_ = -1;
  std::string wire_;
};

// A station folder whose ALE.DAT names the radio on CAT port 1, with one channel.
void WriteRadioStation(const StationFolder& station, int type, bool cat_ptt) {
  SetAleDatabasePath(station.Path("ALE.DAT"));
  LoadAleDatabase();
  SetRadioType(type);
  StoreCatPortNumber(1);
  GetConfig()->cat_ptt = cat_ptt ? 1 : 0;
  ChannelRecord* ch = GetChannelRecord(1);
  ch->used = 1;
  ch->permission = 3;
  ch->rx_frequency = ch->tx_frequency = 7102000;
  ch->rx_mode = ch->tx_mode = 1;
  ASSERT_TRUE(SaveAleDatabase());
}

// An IC-706 keyed over CAT: the last thing on the wire after the last key is
// the unkey, sent before the radio is handed back.
TEST(HeadlessOutput, ExitRunsTheShutdownWithTheTransmitterUnkeyed) {
  StationFolder station;
  WriteRadioStation(station, 6, true);  // the IC-706
  PtyRadio radio(station);
  ASSERT_TRUE(radio.ok());
  station.Write("SHUTDOWN.DAT", "MYADDRESS\n");

  // Input stays open: only EXIT can end the station here.
  station.Start("SET TRANSMIT ON\nEXIT\nADD OWN NEVER\n", {}, {}, nullptr, true);
  // Byte strings with their lengths: the frames hold a zero byte.
  const std::string key("\xFE\xFE\x48\xE0\x1C\x00\x01\xFD", 8);
  const std::string unkey("\xFE\xFE\x48\xE0\x1C\x00\x00\xFD", 8);
  ASSERT_NE(key, unkey);
  const std::string wire = radio.ReadUntil([&](const std::string& w) {
    const size_t keyed = w.rfind(key);
    return keyed != std::string::npos && w.find(unkey, keyed) != std::string::npos;
  });
  EXPECT_EQ(station.Wait(), 0);
  const size_t keyed = wire.rfind(key);
  ASSERT_NE(keyed, std::string::npos) << "the transmitter was never keyed";
  EXPECT_NE(wire.find(unkey, keyed), std::string::npos) << "left keyed";
  const std::string out = station.Output();
  EXPECT_TRUE(InOrder(out, {"* MY ADDRESS NOT SET\n", "Goodbye......\n"})) << "SHUTDOWN.DAT ran\n" << out;
  EXPECT_EQ(out.substr(out.size() - 14), "Goodbye......\n") << "the shutdown's last line\n" << out;
  EXPECT_EQ(out.find("NEVER"), std::string::npos) << "nothing after EXIT runs";
  EXPECT_EQ(ReadAleDatabase(), true) << "ALE.DAT saved whole";
}

// The one file in a log folder ("" when none).
std::string LogOf(const StationFolder& station, const std::string& folder) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(station.Path(folder), ec))
    return station.Read(folder + "/" + e.path().filename().string());
  return "";
}

// With log to disk on, the main log follows standard output line by line
// while the station runs (tail -f sees it), in time order, each line once.
TEST(HeadlessOutput, TheDailyLogFollowsTheStationLineByLine) {
  StationFolder station;
  SetAleDatabasePath(station.Path("ALE.DAT"));
  LoadAleDatabase();
  SetLogToDisk(1);
  ASSERT_TRUE(SaveAleDatabase());
  SetAleDatabasePath("ALE.DAT");
  station.Start("OPTIONS\n", {}, {}, nullptr, true);
  ASSERT_TRUE(station.WaitForOutput("RADIO TYPE    ICOM IC706\n"));
  std::string log;
  for (int i = 0; i < 100 && log.find("RADIO TYPE    ICOM IC706\n") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    log = LogOf(station, "owlog");
  }
  EXPECT_TRUE(InOrder(log, {" Greenich Mean Time\n\n", "][Begin display of current OWN Address Book listing]\n",
                            "][Please report any issues with Varnel", "VERSION       1.07    CURRENT GROUP 0 \n",
                            "RADIO TYPE    ICOM IC706\n"}))
      << "while the station runs\n" << log;
  station.CloseInput();
  ASSERT_EQ(station.Wait(), 0);
  log = LogOf(station, "owlog");
  EXPECT_TRUE(InOrder(log, {"RADIO TYPE    ICOM IC706\n", " FILE NOT FOUND SHUTDOWN.DAT\n"})) << log;
  size_t count = 0;
  for (size_t at = log.find("RADIO TYPE"); at != std::string::npos; at = log.find("RADIO TYPE", at + 1)) ++count;
  EXPECT_EQ(count, 1u) << "each line once\n" << log;
  EXPECT_NE(LogOf(station, "dalog").find(" Greenich Mean Time\n\n"), std::string::npos);
}

// A new operator's topics each have a help file, shown whole by HELP.
TEST(HeadlessOutput, OperatorTopicsHaveHelpFiles) {
  StationFolder station;
  std::filesystem::create_directories(station.Path("help"));
  for (const auto& e : std::filesystem::directory_iterator(ALE_SOURCE_DIR "/help"))
    std::filesystem::copy(e.path(), station.Path("help/" + e.path().filename().string()));
  const char* const topics[] = {"RADIO", "KORAL", "MAIL", "MODEM", "GPS", "DTM"};
  std::string script;
  for (const char* t : topics) script += std::string("HELP ") + t + "\n";
  ASSERT_EQ(station.Run(script), 0);
  const std::string out = station.Output();
  for (const char* t : topics) {
    const std::string file = station.Read(std::string("help/") + t + ".hlp");
    ASSERT_FALSE(file.empty()) << t;
    EXPECT_NE(out.find(file), std::string::npos) << t << "\n" << out;
  }
  EXPECT_EQ(out.find("not found\n"), std::string::npos) << out;
}

// A Kenwood's hand-back is queued with pauses between its commands: all of it
// leaves before the station stops the timers that send it.
TEST(HeadlessOutput, ShutdownSendsTheWholeHandBack) {
  StationFolder station;
  WriteRadioStation(station, 53, false);  // Kenwood
  PtyRadio radio(station);
  ASSERT_TRUE(radio.ok());
  station.Start("EXIT\n");
  std::atomic<bool> gone{false};
  std::thread waiter([&] {
    station.Wait();
    gone = true;
  });
  radio.ReadUntil([&](const std::string&) { return gone.load(); }, 30000);
  waiter.join();
  const std::string wire = radio.ReadUntil([](const std::string&) { return false; }, 300);
  const std::string hand_back = "FR0;FT0;AG0025;";
  ASSERT_GE(wire.size(), hand_back.size()) << wire;
  EXPECT_EQ(wire.substr(wire.size() - hand_back.size()), hand_back) << wire;
}

void LeaveTheFolder() { std::filesystem::remove(std::filesystem::current_path()); }

TEST(HeadlessOutput, HelpOptionAndExitStatus) {
  struct Row {
    const char* what;
    std::vector<std::string> args;
    const char* blocker;  // a directory made where the save writes
    void (*before_exec)();
    int status;
    const char* text;  // in standard output or error
    bool starts;       // the station came up (its logs were opened)
    bool saved;
  } rows[] = {
      {"--help", {"--help"}, nullptr, nullptr, 0, "ALE_AUDIO", false, false},
      {"-h", {"-h"}, nullptr, nullptr, 0, "usage: ale-station", false, false},
      {"unknown option", {"--bogus"}, nullptr, nullptr, 2, "unknown option --bogus\nusage: ale-station", false, false},
      {"a station's own flag is no option", {"-Q"}, nullptr, nullptr, 0, "Q\r\n", true, true},
      {"shutdown save fails", {}, "ALE.DAT.tmp", nullptr, 1,
       "ERROR ALE.DAT NOT SAVED (Is a directory): THERE IS NO PREVIOUS FILE", true, false},
      {"station folder gone", {}, nullptr, LeaveTheFolder, 1, "cannot be used", false, false},
  };
  for (const Row& row : rows) {
    StationFolder station;
    if (row.blocker) std::filesystem::create_directory(station.Path(row.blocker));
    EXPECT_EQ(station.Run("", row.args, {}, row.before_exec), row.status) << row.what;
    if (row.before_exec) continue;  // its folder is gone
    EXPECT_NE((station.Output() + station.Errors()).find(row.text), std::string::npos)
        << row.what << "\n" << station.Output() << station.Errors();
    EXPECT_EQ(station.Exists("ALE.DAT"), row.saved) << row.what;
    EXPECT_EQ(station.Exists("owlog"), row.starts) << row.what;
  }
}

// Each program answers --help with its options and exit status, and
// refuses an option it does not know; neither starts a station (no window,
// no ALE.DAT or logs in the folder), and the window program needs no display
// for either.
TEST(HeadlessOutput, EveryProgramAnswersHelpAndRefusesWhatItDoesNotKnow) {
  struct Program {
    const char* name;
    const char* exe;
    std::vector<const char*> in_help;  // options and texts its help names
  };
  std::vector<Program> programs = {
      {"ale-station", ALE_STATION_EXE, {"-P<port>", "--dump FILE", "Exit status: 0", "2 for"}},
      {"hfchannel", HFCHANNEL_EXE, {"--socket PATH", "--lead-ms MS", "--tap-dir DIR", "Exit status: 0", "2 for"}},
  };
#ifdef ALE_STATION_GUI_EXE
  programs.push_back({"ale-station-gui", ALE_STATION_GUI_EXE, {"-P<port>", "--display", "Exit status: 0", "2 for"}});
#endif
  for (const Program& p : programs) {
    for (const char* help : {"--help", "-h"}) {
      SCOPED_TRACE(std::string(p.name) + " " + help);
      StationFolder folder;
      folder.UseProgram(p.exe);
      EXPECT_EQ(folder.Run("", {help}, {"DISPLAY="}), 0) << folder.Errors();
      EXPECT_EQ(folder.Output().rfind(std::string("usage: ") + p.name, 0), 0u) << folder.Output();
      for (const char* text : p.in_help) EXPECT_NE(folder.Output().find(text), std::string::npos) << text;
      for (const char* made : {"ALE.DAT", "owlog", "dalog"}) EXPECT_FALSE(folder.Exists(made)) << made;
    }
    for (const char* bad : {"--bogus", "--lead-ms=5"}) {
      SCOPED_TRACE(std::string(p.name) + " " + bad);
      StationFolder folder;
      folder.UseProgram(p.exe);
      EXPECT_EQ(folder.Run("", {bad}, {"DISPLAY="}), 2);
      EXPECT_NE(folder.Errors().find(std::string(p.name) + ": unknown option " + bad), std::string::npos)
          << folder.Errors();
      EXPECT_NE(folder.Errors().find(std::string("usage: ") + p.name), std::string::npos) << folder.Errors();
      for (const char* made : {"ALE.DAT", "owlog", "dalog"}) EXPECT_FALSE(folder.Exists(made)) << made;
    }
  }
  // hfchannel names the value it cannot take.
  StationFolder folder;
  folder.UseProgram(HFCHANNEL_EXE);
  EXPECT_EQ(folder.Run("", {"--socket", "s", "--snr", "loud"}), 2);
  EXPECT_NE(folder.Errors().find("hfchannel: --snr loud: not a value it takes"), std::string::npos)
      << folder.Errors();
}

// scripts/station passes its options on to the station, with or without a
// folder before them (the station given by ALE_STATION_EXE, so that the
// script neither sets up nor builds here).
TEST(HeadlessOutput, TheStationScriptPassesOptionsOn) {
  struct Row {
    const char* args;
    const char* folder;  // where the station ran
    int status;
    const char* text;  // in its output
  } rows[] = {
      {"--help", "station", 0, "usage: ale-station"},
      {"-P48731", "station", 0, "KORAL - the TCP/IP text interface"},
      {"mine -P48731", "mine", 0, "KORAL - the TCP/IP text interface"},
      {"mine --bogus", "mine", 2, "usage: ale-station"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.args);
    StationFolder place;  // the directory the script is started in
    const std::string cmd = "cd " + place.Path("") + " && echo 'HELP KORAL' | ALE_STATION_EXE=" ALE_STATION_EXE
                            " timeout 60 " ALE_SOURCE_DIR "/scripts/station " + std::string(row.args) +
                            " >out.txt 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), row.status) << place.Read("out.txt");
    EXPECT_NE(place.Read("out.txt").find(row.text), std::string::npos) << place.Read("out.txt");
    EXPECT_TRUE(place.Exists(std::string(row.folder) + "/help/KORAL.hlp"));
    for (const char* stray : {"-P48731", "--help", "--bogus", "-P48731/help"}) EXPECT_FALSE(place.Exists(stray));
  }
}

}  // namespace
