// The KORAL TCP/IP text interface: one client program at a time places
// calls, sends AMD messages inside a link, sets a few station parameters and
// runs command-language lines; the station answers each command and tells the
// client when a link comes up, an AMD is sent or received, scanning resumes
// and the station shuts down. While TCP echo is on every console line is
// copied to the client too.
//
// Lines from the client end with LF (CR LF allowed); a line longer than 179
// characters is refused whole, so that no cut-off head of it runs. Everything sent to the client goes through the echo queue's
// drain thread, each text followed by one CR, so no engine thread ever waits
// for a client. The listener binds the configured address (127.0.0.1 in a
// fresh database); a client from another address is served only when the
// station folder's koral-allow.txt lists it (one IPv4 address a line).
#pragma once
#include <cstdint>
#include <string>

namespace TextApiServer {
constexpr size_t kLineMax = 179;

void Init();
void Start();
void Stop();
bool IsRunning();
// The port listened on (0 while not listening); the configured port may be 0
// in tests, which picks a free one.
uint16_t ListenPort();

// An AMD text went into a transmitted frame.
void FlagAmdSent();
void ClearAmdSentFlag();
// A received AMD: the own address or net it was sent to, the sender, the text.
void NotifyAmdReceived(const char* called, const char* sender, const char* text);
// Link notices to the client.
void NotifyLinked(const char* address);
void NotifyLinkedTo(const char* address);
// After a transmission: when it carried an AMD text, the console line
// "AMD SENT" naming the stations called, and "SENT AMD" to the client.
void NotifyAmdSent();
void NotifyResumedScanning();
void NotifyCallFailed();
void NotifyLinkDown(const char* address);
void NotifyExit();

// Whether a client from this IPv4 address (network byte order) is served:
// every loopback address (127/8), and the addresses the station folder's
// koral-allow.txt lists, one a line; anything else is refused.
bool ClientAllowed(uint32_t peer_be);

// One command line (without its line end) and the reply text (without the
// CR the wire adds). Runs on the interface's receive thread.
std::string OnCommand(const std::string& line);

// One client at a time: another that connects meanwhile gets kBusyReply
// (and a CR) and is let go; one that connects once the current client has
// closed its side is served next, even while that client's last lines still
// run. A client that completes no line for the idle
// limit is disconnected: 60000 ms unless changed (tests).
constexpr const char* kBusyReply = "ERROR Busy: another client is connected\n";
void SetIdleLimitMs(int ms);

// The reply to a line longer than kLineMax; nothing of it runs.
constexpr const char* kLineTooLongReply = "ERROR Line too long\n";
// The reply to a line holding a NUL byte (said on the console as for a
// console line); nothing of it runs.
constexpr const char* kNulReply = "ERROR Line holds a NUL byte\n";

// Line assembly of one client's byte stream: a line ends at LF, a CR right
// before the LF is taken off. A line over kLineMax characters is kept only
// as far as needed to know that, and reported as too long at its LF.
class LineAssembler {
 public:
  enum Result { kMore, kLine, kTooLong };
  // One byte; at kLine *line holds the complete line.
  Result Take(char c, std::string* line);

 private:
  std::string buffer_;
  bool overflow_ = false;
};
// How a command line reaches the command interpreter; the station's own
// ordered command path unless replaced (tests).
using CommandRunner = void (*)(const std::string& line);
void SetCommandRunner(CommandRunner runner);
}  // namespace TextApiServer
