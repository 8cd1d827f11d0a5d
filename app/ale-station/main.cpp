// ale-station: the headless station. Loads ALE.DAT from the station folder
// (the working directory), starts the engine, prints the banner and the own
// addresses, runs CONFIG.DAT, then hands every line of standard input to the
// command interpreter, one at a time: a line is taken only when the worker
// has handled what the line before posted, so a script runs in the order it
// is written. End of input, EXIT, SIGINT, SIGTERM or SIGHUP runs the
// shutdown order. One station runs in a folder: a second one started there
// is refused at once. Exit code 0 when the shutdown saved ALE.DAT, 1 when the
// save failed or the station folder cannot be used (another station has it),
// 2 for an unknown option or a port that is no port.
//
// ale-station --dump FILE writes the database dump of the station folder's
// ALE.DAT to FILE (a .qrg command file) and exits, without starting the
// engine: 0 when written, 1 when not (no ALE.DAT, FILE not written, or FILE
// naming ALE.DAT or its backup ALE.DAT.bak, which are never written over).
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "app/options/station_options.h"
#include "core/database/ale_database.h"
#include "core/display/daily_logs.h"
#include "core/display/display.h"
#include "core/display/reports.h"
#include "core/engine_startup.h"
#include "core/event_queue.h"
#include "core/front_end.h"
#include "core/mmi/command_files.h"
#include "core/mmi/command_path.h"
#include "core/pointer_queue.h"
#include "dsp/sound/sound_card.h"
#include "headless_front_end.h"
#include "platform/clock.h"
#include "platform/station_folder.h"

namespace {

// Nobody clears the panes of a headless station, so it empties them itself
// once this much text has gathered (the daily logs have had every line as
// it was printed), and the process does not grow without end.
constexpr size_t kClearPanesAfter = 1 << 20;

// After a stop signal the station has this long to finish its shutdown;
// past it (or at a second signal) the process ends at once, so a hang can
// never outlive the operator's signal.
constexpr int kForcedExitAfterMs = 10000;

HeadlessFrontEnd* g_front_end = nullptr;
size_t g_gathered = 0;
// EXIT was typed: its "Goodbye......" is the shutdown's last line.
std::atomic<bool> g_exit_command{false};
// Written to wake the command loop (a stop signal, EXIT).
int g_wake_fd = -1;

void ClearPanesWhenFull() {
  g_gathered += g_front_end->TakePrintedBytes();
  if (g_gathered < kClearPanesAfter) return;
  g_gathered = 0;
  ClearConsoleAll();
}


constexpr const char kUsage[] =
    "usage: ale-station [-P<port>] [-<flag> ...] [parameter]\n"
    "       ale-station --dump FILE\n"
    "       ale-station --help\n"
    "\n"
    "Runs the ALE station without a window. The station folder is the working\n"
    "directory: ALE.DAT, CONFIG.DAT, SHUTDOWN.DAT, MACRO/, help/ and the logs\n"
    "live there (scripts/station makes a new one). Command lines are read from\n"
    "standard input, one at a time; end of input, EXIT, SIGINT, SIGTERM or\n"
    "SIGHUP (a closed terminal) shuts the station down and saves ALE.DAT. One\n"
    "station runs in a folder at a time.\n"
    "\n"
    "  -P<port>      enable the TCP/IP text interface on this port (1-65535,\n"
    "                written right after -P)\n"
    "  -<flag>, parameter\n"
    "                any other flag with one '-' (-X), and a word without one,\n"
    "                is echoed to the console\n"
    "  --dump FILE   write the database of ALE.DAT as a command file and exit\n"
    "                (1 when the folder has no ALE.DAT)\n"
    "  --help, -h    print this text and exit\n"
    "\n"
    "Serial port n is the file comN in the station folder when it exists (a\n"
    "link to the device), else /dev/ttyS(n-1).\n"
    "\n"
    "ALE_AUDIO chooses the sound:\n"
    "  unset                 the sound card (build/tools/audiodevices/audiodevices\n"
    "                        lists the device numbers)\n"
    "  file:IN.wav[,OUT.wav] capture from and play to WAV files\n"
    "  sim:SOCKET            join the channel simulator at SOCKET\n"
    "\n"
    "Exit status: 0 when ALE.DAT was saved at the shutdown, 1 when it was not\n"
    "or the station folder cannot be used (or another station runs there), 2 for\n"
    "an unknown option (one that begins with --) or a bad port\n"
    "(-P, ALE_SMTP_PORT, ALE_POP3_PORT).\n";

void ShowSoundHint() {
  if (IsSoundInputOpen() && IsSoundOutputOpen()) return;
  DisplayPrintf(
      "[%s][%s][NO SOUND CARD: SET ALE_AUDIO=file:IN.wav[,OUT.wav] OR ALE_AUDIO=sim:SOCKET, "
      "OR SEE build/tools/audiodevices/audiodevices FOR THE DEVICES]\n",
      TimeStamp(), ChannelTag(GetCurrentChannel()));
}

// The last line of the start-up: from here on the station takes commands.
void ShowReady() {
  DisplayPrintf("[%s][%s][STATION UP: TYPE HELP FOR THE COMMANDS, EXIT TO END]\n", TimeStamp(),
                ChannelTag(GetCurrentChannel()));
}

void Wake() {
  const char c = 1;
  if (g_wake_fd >= 0) (void)!write(g_wake_fd, &c, 1);
}

void OnExitCommand() {
  g_exit_command.store(true);
  RequestCommandStop();
  Wake();
}

// Takes the stop signals for the whole process until done_fd becomes
// readable (the shutdown has ended).
void WatchSignals(int signal_fd, int done_fd) {
  pollfd fds[2] = {{signal_fd, POLLIN, 0}, {done_fd, POLLIN, 0}};
  while (poll(fds, 2, -1) < 0 && errno == EINTR) {
  }
  if (fds[1].revents || !(fds[0].revents & POLLIN)) return;
  signalfd_siginfo info;
  (void)!read(signal_fd, &info, sizeof info);
  RequestCommandStop();
  Wake();
  fds[0].revents = fds[1].revents = 0;
  const int ready = poll(fds, 2, kForcedExitAfterMs);
  if (ready > 0 && fds[1].revents) return;
  std::fprintf(stderr, ready == 0 ? "ale-station: the shutdown did not end within %d s; stopping now\n"
                                  : "ale-station: second stop signal; stopping now\n",
               kForcedExitAfterMs / 1000);
  std::fflush(nullptr);
  std::_Exit(1);
}

// Reads standard input until it ends or a stop is asked for.
void CommandLoop(int wake_fd) {
  std::string pending;
  char buf[4096];
  while (!IsCommandStopRequested()) {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_fd, POLLIN, 0}};
    const int ready = poll(fds, 2, 1000);
    ClearPanesWhenFull();
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[1].revents & POLLIN) continue;
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      pending.append(buf, static_cast<size_t>(n));
      size_t nl;
      while (!IsCommandStopRequested() && (nl = pending.find('\n')) != std::string::npos) {
        RunOrderedCommandText(pending.substr(0, nl));
        pending.erase(0, nl + 1);
      }
      // An endless line is refused whole; only its length is kept.
      if (pending.size() > 2 * kMaxCommandLine) pending.resize(kMaxCommandLine + 1);
    }
  }
  if (!pending.empty() && !IsCommandStopRequested()) RunOrderedCommandText(pending);
}

// The shutdown's last words, before the daily logs close.
void LastWords() {
  if (g_exit_command.load()) DisplayPrintf("Goodbye......");
  g_front_end->Drain();
}

// Commands posted by other threads still waiting for the worker are run
// before the shutdown stops it.
void WaitForPostedCommands() {
  for (int waited = 0; waited < 5000; waited += 10) {
    PointerQueue* q = EventQueue();
    if (q == nullptr || QueueCount(q) == 0) return;
    platform::SleepMs(10);
  }
}

// Whether path names the database or its backup, by any name, link or
// hard link: the dump written there would take the station it dumps.
bool NamesTheDatabase(const char* path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path given = fs::weakly_canonical(fs::absolute(path, ec), ec);
  for (const std::string& own : {GetAleDatabasePath(), GetAleDatabasePath() + ".bak"}) {
    std::error_code own_ec, same_ec;
    if (fs::equivalent(path, own, same_ec)) return true;
    const fs::path canonical = fs::weakly_canonical(fs::absolute(own, own_ec), own_ec);
    if (!ec && !own_ec && canonical == given) return true;
  }
  return false;
}

// A folder without a usable ALE.DAT has no database to dump: the defaults
// written out would read as an empty station.
int DumpAndExit(HeadlessFrontEnd& front_end, const char* path) {
  const std::string& database = GetAleDatabasePath();
  bool ok = false;
  if (NamesTheDatabase(path)) {
    std::fprintf(stderr, "ale-station: %s is the station's database or its backup: the dump is not written over it\n",
                 path);
  } else if (access(database.c_str(), F_OK) != 0) {
    std::fprintf(stderr, "ale-station: no %s in the station folder: there is no database to dump\n",
                 database.c_str());
  } else {
    LoadAleDatabase();
    if (WasDatabaseCreated())
      std::fprintf(stderr, "ale-station: %s could not be read: there is no database to dump\n",
                   database.c_str());
    else
      ok = DumpDatabaseFile(path);
  }
  SetFrontEnd(nullptr);
  front_end.StopOutput();
  return ok ? 0 : 1;
}

bool StationFolderUsable() {
  if (access(".", R_OK | W_OK | X_OK) == 0) return true;
  char where[4096];
  std::fprintf(stderr, "ale-station: the station folder %s cannot be used: %s\n",
               getcwd(where, sizeof where) ? where : ".", std::strerror(errno));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const station_options::Read options = station_options::ReadOptions("ale-station", argc, argv, true);
  if (const int status = station_options::StatusBeforeStart("ale-station", kUsage, options, argc, argv);
      status >= 0)
    return status;

  // Stop signals are taken by the watcher only; every thread started from
  // here on inherits the mask.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  // A closed terminal or a dropped ssh session: everything typed since the
  // last SAVE DATABASE is kept as at any other stop.
  sigaddset(&stop_signals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  const int signal_fd = signalfd(-1, &stop_signals, SFD_CLOEXEC);
  // A client that goes away must not end the process.
  signal(SIGPIPE, SIG_IGN);
  int wake[2] = {-1, -1};
  if (pipe(wake) == 0) g_wake_fd = wake[1];
  int done[2] = {-1, -1};
  std::thread watcher;
  if (signal_fd >= 0 && pipe(done) == 0) watcher = std::thread(WatchSignals, signal_fd, done[0]);
  const auto stop_watcher = [&] {
    if (!watcher.joinable()) return;
    (void)!write(done[1], "", 1);
    watcher.join();
  };

  if (!StationFolderUsable()) {
    stop_watcher();
    return 1;
  }
  // The dump only reads ALE.DAT; a running station may keep the folder.
  if (options != station_options::Read::kDump) {
    std::string why;
    if (!platform::LockStationFolder(&why)) {
      std::fprintf(stderr, "ale-station: %s\n", why.c_str());
      stop_watcher();
      return 1;
    }
  }

  static HeadlessFrontEnd front_end(stdout);
  // Without panes to clear, the logs get every line as it is printed.
  front_end.SetLogsAsPrinted(true);
  SetLogsWrittenAsPrinted(true);
  front_end.StartOutput();
  SetFrontEnd(&front_end);
  g_front_end = &front_end;

  if (options == station_options::Read::kDump) {
    const int status = DumpAndExit(front_end, argv[2]);
    stop_watcher();
    return status;
  }

  AleCommandLineInfo command_line;
  ParseAleCommandLine(argc, argv, &command_line);
  SetAppCommandLine(command_line);
  SetExitRequestHandler(OnExitCommand);

  LoadAleDatabase();
  EngineStartup::Start();
  ShowSoundHint();
  front_end.CommandOutputBegins();
  PrintStartupBannerInReadingOrder();
  front_end.CommandOutputEnds();
  RunCommandFile("CONFIG.DAT");
  ShowReady();

  CommandLoop(wake[0]);
  WaitForPostedCommands();

  // SHUTDOWN.DAT runs in full unless a stop signal comes now.
  ClearCommandStop();
  const bool saved = RunShutdownSequence(LastWords);
  SetFrontEnd(nullptr);
  front_end.StopOutput();
  stop_watcher();
  return saved ? 0 : 1;
}
