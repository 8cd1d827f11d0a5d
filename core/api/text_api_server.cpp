// KORAL TCP/IP text interface: listener, line assembly, commands, notices.
#include "core/api/text_api_server.h"

#include <arpa/inet.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <mutex>

#include "ale/call_placement.h"
#include "ale/frame_composition.h"
#include "ale/link_state_machine.h"
#include "core/ale_utils.h"
#include "core/database/ale_database.h"
#include "core/database/config_block.h"
#include "core/display/display.h"
#include "core/display/event_lines.h"
#include "core/display/tcp_echo.h"
#include "core/mmi/command_interpreter.h"
#include "core/mmi/command_path.h"
#include "core/worker_call.h"
#include "core/worker_thread.h"
#include "platform/tcp_socket.h"
#include "platform/thread.h"
#include "radio/radio_models.h"

namespace TextApiServer {
namespace {

std::atomic<bool> g_running{false};
std::atomic<bool> g_amd_sent{false};
std::atomic<uint16_t> g_port{0};
platform::StoppableThread g_thread;
std::mutex g_start_lock;

// The kept AMD text and the remembered address: written by the receive
// thread, read by the notifying threads.
std::mutex g_state_lock;
std::string g_kept_amd;
std::string g_address;

// The connected client, shared by the receive thread and the echo sender.
std::mutex g_client_lock;
platform::TcpSocket* g_client = nullptr;
std::atomic<bool> g_drop_client{false};  // a send stalled: the client is let go

std::atomic<int> g_idle_limit_ms{60000};

std::atomic<CommandRunner> g_runner{nullptr};

void RunCommand(const std::string& line) {
  if (CommandRunner r = g_runner.load()) {
    r(line);
    return;
  }
  // The ordered path: the next line of this client sees what this one did.
  RunOrderedCommandText(line);
}

void Send(const std::string& text) {
  if (!g_running) return;
  std::string t = text;
  t.push_back('\r');
  QueueClientText(t.data(), t.size());
}

bool SendToClient(const std::string& text) {
  std::lock_guard<std::mutex> g(g_client_lock);
  if (!g_client || g_drop_client) return false;
  // A stalled client is let go; the receive thread closes its socket, which
  // it reads without this lock.
  if (!g_client->SendAll(text, 2000)) g_drop_client = true;
  return true;
}

}  // namespace

bool ClientAllowed(uint32_t peer_be) {
  if ((ntohl(peer_be) >> 24) == 127) return true;
  std::istringstream f(ReadStationTable("koral-allow.txt"));
  std::string word;
  while (f >> word) {
    in_addr a{};
    if (inet_pton(AF_INET, word.c_str(), &a) == 1 && a.s_addr == peer_be) return true;
  }
  return false;
}

namespace {

int Atoi(const std::string& s) { return std::atoi(s.c_str()); }

bool StartsWith(const std::string& s, const char* p) { return s.compare(0, std::strlen(p), p) == 0; }

void SendKeptAmd() {
  std::string text, address;
  {
    std::lock_guard<std::mutex> g(g_state_lock);
    if (g_kept_amd.empty()) return;
    text.swap(g_kept_amd);
    address = g_address;
  }
  char name[16];
  std::snprintf(name, sizeof name, "%s", address.c_str());
  char* list[1] = {name};
  StartCall(list, 1, text.c_str());
}

std::string Call(const std::string& rest, bool tis) {
  std::string address = !rest.empty() && rest[0] == '*' ? "@?@" : rest.substr(0, 15);
  std::string text, before;
  {
    std::lock_guard<std::mutex> g(g_state_lock);
    before = g_address;
    g_address = address;
    text.swap(g_kept_amd);
  }
  // The ending goes with this call only: a call refused (one under way)
  // changes nothing of the one on the air, and the next call from the
  // console asks for an answer again.
  if (!PlaceCallToAddressEnding(address.c_str(), text.c_str(), tis)) {
    // Refused: the kept AMD waits for the next call and the remembered
    // address is the call's under way again.
    std::lock_guard<std::mutex> g(g_state_lock);
    if (g_address == address) g_address = before;
    if (g_kept_amd.empty()) g_kept_amd.swap(text);
  }
  return "OK\n";
}

// Binds the configured address and port. On the console, not only the
// trace: an interface that looks enabled but cannot listen must be visible,
// and one that listens says where, the port the system chose too (the port
// and the enable are kept in ALE.DAT, so a later start listens without -P).
bool Listen(platform::TcpSocket& listener) {
  const char* step = nullptr;
  const uint32_t address = GetApiAddress();
  const uint16_t port = ntohs(static_cast<uint16_t>(GetApiPort() & 0xFFFF));
  const int err = listener.Listen(address, port, &step);
  if (err != 0) {
    DisplayPrintf("TCP/IP %s ERROR %d\n", step ? step : "BIND", err);
    return false;
  }
  g_port = listener.LocalPort();
  DisplayPrintf("[%s][%s][TCP/IP INTERFACE LISTENING ON %s PORT %u]\n", TimeStamp(),
                ChannelTag(GetCurrentChannel()), platform::AddressText(address).c_str(),
                static_cast<unsigned>(g_port.load()));
  return true;
}

void Serve(platform::TcpSocket& listener) {
  // A client that connected while the one before was leaving: served next.
  platform::TcpSocket next;
  uint32_t next_peer = 0;
  while (g_thread.running()) {
    uint32_t peer = next_peer;
    platform::TcpSocket client = next.is_open() ? std::move(next) : listener.Accept(200, &peer);
    next_peer = 0;
    if (!client.is_open()) continue;
    if (!ClientAllowed(peer)) {
      DisplayPrintf("TCP/IP CLIENT %s REFUSED\n", platform::AddressText(peer).c_str());
      continue;
    }
    client.EnableKeepAlive();  // a half-open connection is found and dropped
    g_drop_client = false;
    {
      std::lock_guard<std::mutex> g(g_client_lock);
      g_client = &client;
    }
    LineAssembler lines;
    std::string line;
    char buf[512];
    // The idle limit counts from the last complete line: bytes without a line
    // end do not keep a client connected.
    auto last_line = std::chrono::steady_clock::now();
    while (g_thread.running() && !g_drop_client) {
      // One client at a time; another is told so at once instead of waiting
      // unanswered.
      uint32_t other_peer = 0;
      platform::TcpSocket other = next.is_open() ? platform::TcpSocket() : listener.Accept(0, &other_peer);
      if (other.is_open()) {
        if (client.PeerClosed()) {
          // The current client has gone, its last lines still being read:
          // the interface is free for this one.
          next = std::move(other);
          next_peer = other_peer;
        } else if (ClientAllowed(other_peer)) {
          DisplayPrintf("TCP/IP CLIENT %s REFUSED: BUSY\n", platform::AddressText(other_peer).c_str());
          other.SendAndClose(std::string(kBusyReply) + "\r");
        } else {
          DisplayPrintf("TCP/IP CLIENT %s REFUSED\n", platform::AddressText(other_peer).c_str());
        }
      }
      const long n = client.Receive(buf, sizeof buf, 200);
      if (n < 0) break;
      for (long i = 0; i < n; ++i) {
        const LineAssembler::Result r = lines.Take(buf[i], &line);
        if (r == LineAssembler::kLine) Send(OnCommand(line));
        if (r == LineAssembler::kTooLong) Send(kLineTooLongReply);
        // Counted from the end of the command: one that ran long is no idleness.
        if (r != LineAssembler::kMore) last_line = std::chrono::steady_clock::now();
      }
      if (std::chrono::steady_clock::now() - last_line >= std::chrono::milliseconds(g_idle_limit_ms.load())) {
        DisplayPrintf("TCP/IP CLIENT IDLE FOR %d S: DISCONNECTED\n", g_idle_limit_ms.load() / 1000);
        break;
      }
    }
    // Replies already queued go out before the socket is given up.
    WaitEchoDrained(1000);
    // Text entry the client started ends with it.
    LeaveMmiTextMode();
    std::lock_guard<std::mutex> g(g_client_lock);
    g_client = nullptr;
  }
  g_port = 0;
}

}  // namespace

LineAssembler::Result LineAssembler::Take(char c, std::string* line) {
  if (c == '\n') {
    if (!buffer_.empty() && buffer_.back() == '\r') buffer_.pop_back();
    const bool too_long = overflow_ || buffer_.size() > kLineMax;
    overflow_ = false;
    line->swap(buffer_);
    buffer_.clear();
    return too_long ? kTooLong : kLine;
  }
  // One byte past the limit is kept: it may be the CR of a CR LF.
  if (buffer_.size() <= kLineMax) buffer_.push_back(c);
  else overflow_ = true;
  return kMore;
}

std::string OnCommand(const std::string& line) {
  // A NUL would cut the address or text of any command short.
  if (RefusedForNul(line)) return kNulReply;
  if (StartsWith(line, "AMD:")) {
    const std::string rest = line.substr(4);
    // Inside a link the machine sends it as soon as the channel allows (an
    // exchange or a frame being received only delays it): kept here it went
    // only with a later AMD, after it, or never.
    if (IsLinkUp()) {
      std::string address;
      {
        std::lock_guard<std::mutex> g(g_state_lock);
        address = g_address;
      }
      StartCallToAddress(address.c_str(), rest.substr(0, 90).c_str());
    } else {
      std::lock_guard<std::mutex> g(g_state_lock);
      g_kept_amd = rest.substr(0, 90);
    }
    return "OK\n";
  }
  if (StartsWith(line, "CALLTI:")) return Call(line.substr(7), true);
  if (StartsWith(line, "CALLTW:")) return Call(line.substr(7), false);
  if (StartsWith(line, "COM")) {
    int result = 0;
    RunOnWorker([&] { result = SetCatPortNumber(Atoi(line.substr(3))); });
    return result == 0 ? "OK\n" : "ERROR\n";
  }
  if (StartsWith(line, "DISCONNECT")) {
    // To the stations linked when the termination goes out, as CLEAR sends
    // it; given while a call is being placed it abandons the call.
    ClearEveryLink();
    return "OK\n";
  }
  if (StartsWith(line, "LINKTIMEOUT:")) {
    const int s = Atoi(line.substr(12));
    RunOnWorker([s] { SetTwa(s == 0 ? 10000 : s); });
    return "OK\n";
  }
  if (StartsWith(line, "RXAUTOFILL:")) {
    const char c = line.size() > 11 ? line[11] : '\0';
    if (c == '1' || c == '0') RunOnWorker([c] { SetRxAutoFill(c == '1'); });
    return "OK\n";
  }
  if (StartsWith(line, "SELF")) {
    // "SELF3: ABC": the slot from the fifth character, the address from the eighth.
    const int slot = line.size() > 4 ? Atoi(line.substr(4)) : -1;
    const std::string address = line.size() > 7 ? line.substr(7) : "";
    if (slot < 0 || slot >= kOwnAddressSlots || address.size() > 15 || !IsValidAddress(address.c_str()))
      return "ERROR\n";
    RunOnWorker([&] {
      SetOwnAddressAt(address.c_str(), slot);
      SetMyAddress(address.c_str());
    });
    return "OK\n";
  }
  if (StartsWith(line, "TXSILENT:")) {
    const char c = line.size() > 9 ? line[9] : '\0';
    if (c == '1' || c == '0') RunOnWorker([c] { SetAllChannelPermission(c == '1' ? 0 : 3); });
    return "OK\n";
  }
  if (StartsWith(line, "WAITRX:")) {
    const long long ms = static_cast<long long>(Atoi(line.substr(7))) * 1000;
    const auto twr = static_cast<uint32_t>(ms < 0 ? 0 : ms > 0xFFFFFFFFLL ? 0xFFFFFFFFLL : ms);
    RunOnWorker([twr] { SetAllOtherAddressTwr(twr); });
    return "OK\n";
  }
  for (const char* p : {"CH", "ERASE:", "FI", "FR", "GR", "LQA"})
    if (StartsWith(line, p)) return "OK\n";
  if (StartsWith(line, "CONNECTDASKEL:DSAPI")) return "READY\n";
  if (StartsWith(line, "CMD")) {
    RunCommand(line.substr(3));
    return "OK\n";
  }
  return "ERROR Command not supported:\n";
}

void SetCommandRunner(CommandRunner runner) { g_runner = runner; }
void SetIdleLimitMs(int ms) { g_idle_limit_ms = ms < 1 ? 1 : ms; }

void Init() {
  g_running = false;
  if (IsApiEnabled()) Start();
}

void Start() {
  std::lock_guard<std::mutex> g(g_start_lock);
  if (g_running) return;
  g_running = true;
  // Bound before the thread starts, so that its line stands among the
  // start-up's own; and before the echo, so that no client gets it.
  auto listener = std::make_shared<platform::TcpSocket>();
  const bool listening = Listen(*listener);
  AttachEchoSender(&SendToClient);
  if (listening) g_thread.Start([listener] { Serve(*listener); });
}

void Stop() {
  std::lock_guard<std::mutex> g(g_start_lock);
  if (!g_running) return;
  NotifyExit();
  WaitEchoDrained(1000);
  g_running = false;
  g_thread.Stop();
  DetachEchoSender();
}

bool IsRunning() { return g_running; }
uint16_t ListenPort() { return g_port; }

void FlagAmdSent() { g_amd_sent = true; }
void ClearAmdSentFlag() { g_amd_sent = false; }

namespace {

// A field of a notice as the client reads it: its control characters and
// its brackets written \xHH, so that no text from the air can end a field
// or make one up ("X][FAKE" stays one field). A field without them is sent
// byte for byte.
std::string NoticeField(const char* text) { return EscapeControls(text ? text : "", {}, "[]"); }

}  // namespace

void NotifyAmdReceived(const char* called, const char* sender, const char* text) {
  if (!g_running) return;
  Send("[AMD][" + std::string(TimeStamp()) + "][" + NoticeField(called) + "][" + NoticeField(text) + "][" +
       NoticeField(sender) + "]\r\n");
}

void NotifyLinked(const char* address) {
  if (!g_running) return;
  Send(std::string("LINKED") + (address ? address : ""));
  Send("\n");
  SendKeptAmd();
}

void NotifyLinkedTo(const char* address) {
  if (!g_running) return;
  {
    std::lock_guard<std::mutex> g(g_state_lock);
    g_address = std::string(address ? address : "").substr(0, 15);
  }
  Send(std::string("LINKED:") + (address ? address : ""));
  Send("\n");
}

void NotifyAmdSent() {
  // The console says so whether or not a client is connected.
  if (g_amd_sent.exchange(false)) {
    std::string to = JoinCallAddresses();
    while (!to.empty() && to.back() == ' ') to.pop_back();
    ShowAmdSent(to.c_str());
    if (g_running) Send("SENT AMD\n");
  }
  if (!g_running) return;
  SendKeptAmd();
}

void NotifyResumedScanning() {
  if (!g_running) return;
  char buf[64];
  std::snprintf(buf, sizeof buf, "[%s][RESUMED SCANNING]\n", TimeStamp());
  Send(buf);
}

void NotifyCallFailed() {}
void NotifyLinkDown(const char*) {}
void NotifyExit() { Send("EXIT\n"); }

}  // namespace TextApiServer
