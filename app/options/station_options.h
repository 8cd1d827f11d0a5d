// Command-line options of the two station programs (ale-station and
// ale-station-gui). The station's own flags keep their single '-' (-P<port>
// enables the TCP/IP text interface, any other is echoed on the console);
// the programs' options begin with "--" (and -h), and one a program does not
// know is refused before the station starts.
#pragma once

namespace station_options {

enum class Read { kRun, kHelp, kDump, kBad };

// What the command line asks for. kDump only where dump_allowed and argv is
// exactly "--dump FILE". toolkit_options (or nullptr): "--" options another
// layer takes (the window toolkit's --display), each with its value as
// "--name=value" or as the next word. A refused option is named on standard
// error as "PROGRAM: unknown option X".
Read ReadOptions(const char* program, int argc, char** argv, bool dump_allowed,
                 const char* const* toolkit_options = nullptr);

// A TCP port as the options give it: decimal digits only, low to 65535.
bool IsPort(const char* text, long low);

// The port flag (-P<port>, 1 to 65535 written right after it) and the mail
// port variables ALE_SMTP_PORT and ALE_POP3_PORT (0 to 65535): false, with
// a line on standard error, when one is no port.
bool PortOptionsUsable(const char* program, int argc, char** argv);

// What a program does with what ReadOptions found before it starts: --help
// prints usage on standard output (status 0), a refused option or port
// prints it on standard error (status 2). -1 when the program goes on.
int StatusBeforeStart(const char* program, const char* usage, Read read, int argc, char** argv);

}  // namespace station_options
