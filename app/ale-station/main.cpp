// ale-station: the headless station. Loads ALE.DAT from the station folder
// (the working directory), starts the engine, prints the banner and the own
// addresses, runs CONFIG.DAT, then hands every line of standard input to the
// command interpreter. End of input, SIGINT or SIGTERM runs the shutdown
// order; the exit code is 0.
//
// ale-station --dump FILE writes the database dump of the station folder's
// ALE.DAT to FILE (a .qrg command file) and exits, without starting the
// engine: 0 when written, 1 when not.
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "core/database/ale_database.h"
#include "core/display/display.h"
#include "core/display/reports.h"
#include "core/engine_startup.h"
#include "core/event_queue.h"
#include "core/front_end.h"
#include "core/mmi/command_files.h"
#include "core/mmi/command_interpreter.h"
#include "core/pointer_queue.h"
#include "headless_front_end.h"
#include "platform/clock.h"

namespace {

// The longest piece of a line the interpreter is given at once, as for
// command files; longer input is handed on in pieces.
constexpr size_t kLinePiece = 799;

// Nobody clears the panes of a headless station, so it clears them itself
// once this much text has gathered: the text goes to the daily logs and the
// process does not grow without end.
constexpr size_t kClearPanesAfter = 1 << 20;

HeadlessFrontEnd* g_front_end = nullptr;
size_t g_gathered = 0;

void ClearPanesWhenFull() {
  g_gathered += g_front_end->TakePrintedBytes();
  if (g_gathered < kClearPanesAfter) return;
  g_gathered = 0;
  ClearConsoleAll();
}

constexpr const char kSupportMail[] = "support@varnel.example";
constexpr const char kSupportForum[] = "www.varnel.example/Varnel_FORUM/";

void PrintBanner() {
  const int ch = GetCurrentChannel();
  DisplayPrintf("[%s][%s][Please report any issues with Varnel to %s]\n", TimeStamp(),
                ChannelTag(ch), kSupportMail);
  DisplayPrintf("[%s][%s][Varnel v1.075 Alpha is supported at %s]\n", TimeStamp(),
                ChannelTag(ch), kSupportForum);
  DisplayPrintf("\n[%s][%s][End of current OWN Address Book listing]\n", TimeStamp(),
                ChannelTag(ch));
  ShowOwnAddresses();
  DisplayPrintf("[%s][%s][Begin display of current OWN Address Book listing]\n", TimeStamp(),
                ChannelTag(ch));
}

void ExecuteLine(std::string line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  for (size_t at = 0; at == 0 || at < line.size(); at += kLinePiece) {
    std::string piece = line.substr(at, kLinePiece);
    ExecuteCommandLine(piece.data());
  }
}

// Reads standard input until it ends or a stop signal arrives.
void CommandLoop(int signal_fd) {
  std::string pending;
  char buf[4096];
  for (;;) {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signal_fd, POLLIN, 0}};
    const int ready = poll(fds, 2, 1000);
    ClearPanesWhenFull();
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[1].revents & POLLIN) break;
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      pending.append(buf, static_cast<size_t>(n));
      size_t nl;
      while ((nl = pending.find('\n')) != std::string::npos) {
        ExecuteLine(pending.substr(0, nl + 1));
        pending.erase(0, nl + 1);
      }
    }
  }
  if (!pending.empty()) ExecuteLine(pending);
}

// Commands posted by the last lines (channel edits, calls) still waiting for
// the worker are run before the shutdown stops it, so a script fed on
// standard input takes effect to its end.
void WaitForPostedCommands() {
  for (int waited = 0; waited < 5000; waited += 10) {
    PointerQueue* q = EventQueue();
    if (q == nullptr || QueueCount(q) == 0) return;
    platform::SleepMs(10);
  }
}

int DumpAndExit(HeadlessFrontEnd& front_end, const char* path) {
  LoadAleDatabase();
  const bool ok = DumpDatabaseFile(path);
  SetFrontEnd(nullptr);
  front_end.StopOutput();
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Stop signals are taken by the command loop only; every thread started
  // from here on inherits the mask.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  const int signal_fd = signalfd(-1, &stop_signals, SFD_CLOEXEC);
  // A client that goes away must not end the process.
  signal(SIGPIPE, SIG_IGN);

  static HeadlessFrontEnd front_end(stdout);
  front_end.StartOutput();
  SetFrontEnd(&front_end);
  g_front_end = &front_end;

  if (argc >= 2 && std::string(argv[1]) == "--dump") {
    if (argc != 3) {
      std::fprintf(stderr, "usage: ale-station --dump FILE\n");
      SetFrontEnd(nullptr);
      front_end.StopOutput();
      return 2;
    }
    return DumpAndExit(front_end, argv[2]);
  }

  AleCommandLineInfo command_line;
  ParseAleCommandLine(argc, argv, &command_line);
  SetAppCommandLine(command_line);

  LoadAleDatabase();
  EngineStartup::Start();
  PrintBanner();
  RunCommandFile("CONFIG.DAT");

  CommandLoop(signal_fd);
  WaitForPostedCommands();

  RunShutdownSequence();
  SetFrontEnd(nullptr);
  front_end.StopOutput();
  if (signal_fd >= 0) close(signal_fd);
  return 0;
}
