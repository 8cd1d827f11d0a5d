// ale-station-gui: the station with its window. The station folder is the
// working directory, as for ale-station, and as there one station runs in a
// folder at a time: a second one is refused before any window opens. So are
// --help (answered) and an option the program does not know: neither starts
// a station nor writes anything in the folder.
#include <cstdio>
#include <string>

#include "app/options/station_options.h"
#include "platform/station_folder.h"
#include "ui/app/ale_app.h"

wxIMPLEMENT_APP_NO_MAIN(AleApp);

namespace {

constexpr const char kUsage[] =
    "usage: ale-station-gui [-P<port>] [-<flag> ...] [FILE] [--display DISPLAY]\n"
    "       ale-station-gui --help\n"
    "\n"
    "Runs the ALE station with its window. The station folder is the working\n"
    "directory, as for ale-station; one station runs in a folder at a time.\n"
    "Closing the window, SIGINT, SIGTERM or SIGHUP shuts the station down and\n"
    "saves ALE.DAT. Without a screen, run it under xvfb-run.\n"
    "\n"
    "  -P<port>      enable the TCP/IP text interface on this port (1-65535,\n"
    "                written right after -P)\n"
    "  -<flag>       any other flag with one '-' is echoed to the console\n"
    "  FILE          a saved console text to show in the window\n"
    "  --display D   the X display (and the toolkit's other options: --class,\n"
    "                --name, --gtk-module, --g-fatal-warnings, --sync)\n"
    "  --help, -h    print this text and exit\n"
    "\n"
    "ALE_AUDIO chooses the sound as for ale-station (unset: the sound card;\n"
    "file:IN.wav[,OUT.wav]; sim:SOCKET).\n"
    "\n"
    "Exit status: 0 when the station shut down; 1 when the station folder is\n"
    "in use by another station; 2 for an unknown option (one that begins with\n"
    "--) or a bad port (-P, ALE_SMTP_PORT, ALE_POP3_PORT); 255 when the window\n"
    "cannot start (no display, or FILE cannot be read).\n";

// The "--" options GTK takes for itself.
constexpr const char* kToolkitOptions[] = {"--display", "--class", "--name", "--gtk-module",
                                           "--g-fatal-warnings", "--sync", nullptr};

}  // namespace

int main(int argc, char** argv) {
  const station_options::Read options =
      station_options::ReadOptions("ale-station-gui", argc, argv, false, kToolkitOptions);
  if (const int status = station_options::StatusBeforeStart("ale-station-gui", kUsage, options, argc, argv);
      status >= 0)
    return status;
  std::string why;
  if (!platform::LockStationFolder(&why)) {
    std::fprintf(stderr, "ale-station-gui: %s\n", why.c_str());
    return 1;
  }
  return wxEntry(argc, argv);
}
