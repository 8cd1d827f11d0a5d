// SMTP and POP3 responders of the e-mail gateway.
#include "core/mail/mail_gateway.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <sstream>

#include "core/api/text_api_server.h"
#include "core/database/ale_database.h"
#include "core/database/config_block.h"
#include "core/display/display.h"
#include "core/worker_call.h"
#include "platform/clock.h"
#include "platform/regular_file.h"
#include "platform/tcp_socket.h"
#include "platform/thread.h"

namespace {

std::vector<std::string> Labels(const std::string& name) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : name) {
    if (c == '.') {
      out.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  out.push_back(cur);
  return out;
}

// Command words are case-insensitive in SMTP and POP3; Python's smtplib, for
// one, sends them in lower case.
std::string Verb(const std::string& line) {
  std::string v = line.substr(0, std::min<size_t>(4, line.find(' ')));  // "TOP 1 5": TOP
  for (char& c : v) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return v;
}

// A line of a login exchange as the console shows it: the command word
// alone, "****" for whatever follows it; a line that is no command of the
// list (a base64 answer to AUTH) is "****" whole.
std::string MaskedLine(const std::string& line, std::initializer_list<const char*> commands) {
  const size_t blank = line.find(' ');
  std::string word = line.substr(0, blank);
  for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const char* command : commands)
    if (word == command) return blank == std::string::npos ? word : word + " ****";
  return "****";
}

// A mail is written to incoming.tmp of the email folder while it arrives;
// only a whole, accepted mail takes a message file name (the responder
// serves one client at a time).
constexpr const char* kMailFolder = "email";
constexpr const char* kIncomingName = "incoming.tmp";
constexpr const char* kQueueFile = "email/mtxq.txt";

// The call that names a whole mail: linkat unless a test stands in a file
// system without hard links.
std::atomic<MailLinkCall> g_link_call{nullptr};

int LinkMail(int from_dir, const char* from, int to_dir, const char* to) {
  const MailLinkCall call = g_link_call.load();
  return call != nullptr ? call(from_dir, from, to_dir, to, 0) : ::linkat(from_dir, from, to_dir, to, 0);
}

constexpr const char* kNoRoomReply = "452 Insufficient system storage, try again later\n";

std::string NoRoom() {
  DisplayPrintf("SMTP: MAIL REFUSED FOR NOW: FREE DISK SPACE IS BELOW THE RESERVE KEPT FOR ALE.DAT\n");
  return kNoRoomReply;
}

// Why a mail file was not written, as the console line says it.
std::string WhyNot(platform::StationFileError why, int err) {
  if (why == platform::StationFileError::kOther || why == platform::StationFileError::kNotFound)
    return std::strerror(err);
  return platform::StationFileErrorText(why);
}

// The email folder, made when missing and opened without following a link:
// a mail is made, named and queued through this one handle, so that the
// folder swapped for a link while the mail arrives leads nowhere. -1 with
// a console line when it is a link someone planted (mail would be written
// wherever it points) or cannot be made.
int OpenMailFolder() {
  platform::StationFileError why = platform::StationFileError::kNone;
  if (platform::MakeStationFolder(kMailFolder, &why)) {
    const int fd = ::open(kMailFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) return fd;
    why = errno == ELOOP ? platform::StationFileError::kLink
          : errno == ENOTDIR ? platform::StationFileError::kNotRegular
                             : platform::StationFileError::kOther;
  }
  DisplayPrintf("SMTP: MAIL NOT STORED: THE FOLDER email IS %s\n",
                why == platform::StationFileError::kLink ? "A SYMBOLIC LINK"
                : why == platform::StationFileError::kNotRegular ? "NO FOLDER"
                                                                   : "MISSING AND CANNOT BE MADE");
  return -1;
}

bool MailFolderReady() {
  const int fd = OpenMailFolder();
  if (fd >= 0) ::close(fd);
  return fd >= 0;
}

// Whether email still names the folder open as dir: a mail named in a
// folder that was moved away meanwhile is not the station's mail.
bool StillTheMailFolder(int dir) {
  struct stat held {}, named {};
  return ::fstat(dir, &held) == 0 && ::fstatat(AT_FDCWD, kMailFolder, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISDIR(named.st_mode) && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// Opens a file of the email folder without following a link; nullptr after
// a console line. dir: the folder's handle (-1: the path from the station
// folder, walked without following a link).
std::FILE* OpenMailFile(int dir, const char* path, int flags) {
  platform::StationFileError why = platform::StationFileError::kNone;
  std::FILE* f = nullptr;
  if (dir < 0) {
    f = platform::OpenStationFileStream(path, flags, &why, 0644);
  } else {
    const int fd = platform::OpenFileInFolder(dir, std::string(path).substr(std::strlen(kMailFolder) + 1), flags,
                                              &why, 0644);
    f = fd >= 0 ? ::fdopen(fd, (flags & O_APPEND) ? "ab" : "wb") : nullptr;
    if (fd >= 0 && f == nullptr) {
      why = platform::StationFileError::kOther;
      const int err = errno;
      ::close(fd);
      errno = err;
    }
  }
  if (f == nullptr) DisplayPrintf("SMTP: %s NOT WRITTEN (%s)\n", path, WhyNot(why, errno).c_str());
  return f;
}

// Gives the incoming mail of the folder open as dir its message file name:
// the first free one from the counter on, past FFFF from 0000 again. A name
// that is taken (a mail queued before a crash rolled the counter back,
// anything planted there) is never written over. False when every name is
// taken.
bool NameIncomingMail(int dir, std::string* name) {
  bool named = false;
  // The counter is a setting: taken and moved on where the settings live.
  RunOnWorker([&] {
    uint32_t counter = static_cast<uint32_t>(GetEmailFileNumber()) & 0xFFFFu;
    for (uint32_t tries = 0; tries <= 0xFFFFu && !named; ++tries, counter = (counter + 1) & 0xFFFFu) {
      const std::string candidate = MailFileName(counter);
      const char* leaf = candidate.c_str() + std::strlen(kMailFolder) + 1;
      // Neither replaces what is at the new name, a dangling link included;
      // the rename serves where the file system has no hard links.
      if (LinkMail(dir, kIncomingName, dir, leaf) == 0 ||
          (errno != EEXIST && ::renameat2(dir, kIncomingName, dir, leaf, RENAME_NOREPLACE) == 0)) {
        *name = candidate;
        named = true;
        SetEmailFileNumber(static_cast<int>((counter + 1) & 0xFFFFu));
        break;
      }
      if (errno != EEXIST) break;
      struct stat st {};
      if (::fstatat(dir, leaf, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
        DisplayPrintf("SMTP: %s IS A SYMBOLIC LINK: LEFT ALONE, THE NEXT NAME TAKEN\n", candidate.c_str());
    }
  });
  ::unlinkat(dir, kIncomingName, 0);
  return named;
}

bool SameLabel(const std::string& a, const std::string& b) {
  // Domain names are case-blind: u@EXAMPLE.COM is u@example.com.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Counts a refused command of a session; true, with a console line, when
// that makes too many (each is shown and logged: a client repeating them
// would grow the log without end).
bool TooManyRefused(int* refused, const char* responder) {
  if (++*refused < kMaxRefusedCommands) return false;
  DisplayPrintf("%s CLIENT REFUSED %d COMMANDS: DISCONNECTED\n", responder, *refused);
  return true;
}

// One byte of a command stream: true when it completes a line (CR LF or LF
// taken off). A line longer than max is dropped whole: *too_long tells.
bool TakeLineByte(char c, std::string& line, bool& discarding, size_t max, std::string* done, bool* too_long) {
  if (c == '\n') {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    *too_long = discarding;
    discarding = false;
    done->swap(line);
    line.clear();
    return true;
  }
  if (discarding) return false;
  if (line.size() >= max) {
    line.clear();
    discarding = true;
    return false;
  }
  line.push_back(c);
  return false;
}

std::string Port(const char* env, uint16_t standard) {
  const char* v = std::getenv(env);
  return v && *v ? v : std::to_string(standard);
}

struct Responder {
  const char* name;  // "SMTP" or "POP3"
  const char* env;
  uint16_t standard_port;
  platform::StoppableThread thread;
  std::atomic<uint16_t> port{0};
};

Responder g_smtp{"SMTP", "ALE_SMTP_PORT", 25, {}, {}};
Responder g_pop3{"POP3", "ALE_POP3_PORT", 110, {}, {}};
std::mutex g_start_lock;
std::atomic<bool> g_started{false};
std::atomic<int> g_failure_delay_ms{2000};
// A client that completes no line for this long is let go.
std::atomic<int> g_idle_limit_ms{300000};

// Failed logins of the session so far (POP3 only).
int LoginFailures(const SmtpSession&) { return 0; }
int LoginFailures(const Pop3Session& s) { return s.login_failures(); }

// Sleeps ms in short steps, so that a stop is not held up; false when the
// responder was stopped meanwhile.
bool PauseUnlessStopped(Responder& r, int ms) {
  for (int slept = 0; slept < ms && r.thread.running(); slept += 50) platform::SleepMs(std::min(50, ms - slept));
  return r.thread.running();
}

template <typename Session>
void Serve(Responder& r) {
  platform::TcpSocket listener;
  const char* step = nullptr;
  const long port = std::strtol(Port(r.env, r.standard_port).c_str(), nullptr, 10);
  const int err = port >= 0 && port < 65536 ? listener.Listen(GetApiAddress(), static_cast<uint16_t>(port), &step) : EINVAL;
  if (err != 0) {
    // Reported once; the responder stays down until e-mail is switched on again.
    DisplayPrintf("%s TCP/IP %s ERROR %d\n", r.name, step ? step : "BIND", err);
    return;
  }
  r.port = listener.LocalPort();
  while (r.thread.running()) {
    uint32_t peer = 0;
    platform::TcpSocket client = listener.Accept(200, &peer);
    if (!client.is_open()) continue;
    // The allow rule of the TCP/IP text interface: loopback, or an address
    // koral-allow.txt names.
    if (!TextApiServer::ClientAllowed(peer)) {
      DisplayPrintf("%s CLIENT %s REFUSED\n", r.name, platform::AddressText(peer).c_str());
      continue;
    }
    Session session;
    bool ok = client.SendAll(session.Greet());
    // The idle limit counts from the last complete line, not the last byte: a
    // client dripping bytes cannot hold the responder.
    auto last_line = std::chrono::steady_clock::now();
    char buf[4096];
    int busy = 0;  // clients told so while this one is served
    while (ok && r.thread.running() && !session.closing()) {
      // One client at a time; the others are told so at once.
      uint32_t other_peer = 0;
      platform::TcpSocket other = listener.Accept(0, &other_peer);
      if (other.is_open() && !TextApiServer::ClientAllowed(other_peer)) {
        DisplayPrintf("%s CLIENT %s REFUSED\n", r.name, platform::AddressText(other_peer).c_str());
      } else if (other.is_open()) {
        // Shown once a served client: a client connecting again and again
        // would grow the log without end.
        if (busy++ == 0) DisplayPrintf("%s CLIENT REFUSED: BUSY\n", r.name);
        other.SendAndClose(Session::kBusyReply);
      }
      if (std::chrono::steady_clock::now() - last_line >= std::chrono::milliseconds(g_idle_limit_ms.load())) {
        DisplayPrintf("%s CLIENT IDLE TOO LONG: DISCONNECTED\n", r.name);
        client.SendAndClose(Session::kIdleReply);
        break;
      }
      const long n = client.Receive(buf, sizeof buf, 200);
      if (n < 0) break;
      if (n == 0) continue;
      const size_t lines = session.lines();
      const int failures = LoginFailures(session);
      const std::string reply = session.Feed(buf, static_cast<size_t>(n));
      // A failed login is answered only after a pause.
      if (LoginFailures(session) > failures &&
          !PauseUnlessStopped(r, g_failure_delay_ms * (LoginFailures(session) - failures)))
        break;
      if (session.lines() != lines) last_line = std::chrono::steady_clock::now();
      if (!reply.empty()) ok = client.SendAll(reply);
    }
    if (busy > 1) DisplayPrintf("%s: %d MORE CLIENTS REFUSED WHILE BUSY\n", r.name, busy - 1);
    // A client let go for its refused commands may come straight back.
    if (session.refused() >= kMaxRefusedCommands) PauseUnlessStopped(r, g_failure_delay_ms);
  }
  r.port = 0;
}

}  // namespace

bool MailDomainMatches(const std::string& domain, const std::string& pattern) {
  const auto d = Labels(domain), p = Labels(pattern);
  if (d.size() != p.size() || d.size() > 25) return false;
  for (size_t i = 0; i < d.size(); ++i) {
    if (d[i].size() > 39 || p[i].size() > 39) return false;
    // '*' is a pattern only in the route file: in an address it is a label
    // like any other (and no domain has it).
    if (!SameLabel(d[i], p[i]) && p[i] != "*") return false;
  }
  return true;
}

std::string LookupMailRoute(const std::string& rcpt_line) {
  const size_t at = rcpt_line.find('@');
  if (at == std::string::npos) return {};
  size_t end = rcpt_line.find_first_of("> \t\r\n", at + 1);
  const std::string domain = rcpt_line.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
  // x@*.* once matched every route.
  if (domain.find('*') != std::string::npos) return {};
  std::istringstream f(ReadStationTable("email/mroute.txt"));
  std::string pattern, address;
  while (f >> pattern >> address) {
    if (MailDomainMatches(domain, pattern)) return address.substr(0, 15);
  }
  return {};
}

std::string MailFileName(uint32_t counter) {
  // Zero-padded: the queue line is split on blanks by what sends it on.
  char buf[32];
  std::snprintf(buf, sizeof buf, "email/m%04X.txt", counter & 0xFFFFu);
  return buf;
}

// ---- SMTP ----

SmtpSession::~SmtpSession() {
  // A mail cut off mid-DATA is not kept half-written.
  if (data_) {
    std::fclose(data_);
    ::unlinkat(folder_, kIncomingName, 0);
  }
  if (folder_ >= 0) ::close(folder_);
}

void SmtpSession::NewTransaction() {
  recipients_.clear();
  accepted_rcpts_ = 0;
}

std::string SmtpSession::Greet() {
  state_ = 0;
  return "220\n";
}

std::string SmtpSession::Command(const std::string& line) {
  const std::string verb = Verb(line);
  // AUTH and the lines that answer it (LOGIN's user and password, PLAIN's
  // credentials, all base64) never reach the console, the logs or the TCP
  // echo: the exchange lasts until the next line that is a command.
  const std::string shown = MaskedLine(line, {"HELO", "EHLO", "MAIL", "RCPT", "DATA", "RSET", "QUIT", "NOOP",
                                              "VRFY", "EXPN", "HELP", "AUTH"});
  if (verb == "AUTH") in_login_ = true;
  else if (shown != "****") in_login_ = false;
  DisplayPrintf("%s\n", in_login_ ? shown.c_str() : EscapeControls(line).c_str());
  // EHLO as HELO: no service extensions, so the client sends as to HELO.
  // No mail file number is taken here: only a mail accepted whole takes one.
  if (verb == "HELO" || verb == "EHLO" || verb == "RSET") {
    NewTransaction();
    return "250\n";
  }
  if (verb == "MAIL") {
    NewTransaction();
    if (BelowDiskReserve()) return NoRoom();
    return "250 OK\n";
  }
  if (verb == "RCPT") {
    if (accepted_rcpts_ >= kMaxRecipients) return "452 Too many recipients\n";
    const std::string address = LookupMailRoute(line);
    if (address.empty()) return "550 No ALE Address map\n";
    std::FILE* q = MailFolderReady() ? OpenMailFile(-1, kQueueFile, O_WRONLY | O_CREAT | O_APPEND) : nullptr;
    if (!q) return "550 Unable to open ALE Queue File\n";
    std::fclose(q);
    ++accepted_rcpts_;
    if (std::find(recipients_.begin(), recipients_.end(), address) == recipients_.end())
      recipients_.push_back(address);
    return "250 OK\n";
  }
  if (verb == "DATA") {
    // A mail nobody would get is not stored: no orphan file.
    if (recipients_.empty()) return "554 No valid recipients\n";
    if (BelowDiskReserve()) return NoRoom();
    folder_ = OpenMailFolder();
    if (folder_ < 0) return "451 Unable to create message file\n";
    // Left over from a station that stopped mid-mail: removed, never followed.
    ::unlinkat(folder_, kIncomingName, 0);
    data_ = OpenMailFile(folder_, "email/incoming.tmp", O_WRONLY | O_CREAT | O_EXCL);
    if (!data_) {
      ::close(folder_);
      folder_ = -1;
      return "451 Unable to create message file\n";
    }
    data_bytes_ = 0;
    stored_bytes_ = 0;
    window_ = 0x0D0A;  // the DATA line's own end: a lone "." ends an empty mail
    before_window_ = 0;
    state_ = 1;
    return "354\n";
  }
  if (verb == "QUIT") {
    closing_ = true;
    return "221\n";
  }
  return "502 Command not implemented\n";
}

std::string SmtpSession::EndOfData() {
  const bool complete = data_bytes_ <= kMailMax;
  // The line "." that ended the data is no part of the mail: the file ends
  // with the CR LF before it (its dot, at the start of a line, was not
  // stored).
  bool written = complete && std::fflush(data_) == 0 &&
                 ::ftruncate(::fileno(data_), static_cast<off_t>(stored_bytes_ - 2)) == 0;
  if (std::fclose(data_) != 0) written = false;
  data_ = nullptr;
  state_ = 0;
  const std::vector<std::string> recipients = recipients_;
  NewTransaction();
  const int dir = folder_;
  folder_ = -1;
  const std::string reply = FileMail(dir, written, complete, recipients);
  ::close(dir);
  return reply;
}

std::string SmtpSession::FileMail(int dir, bool written, bool complete, const std::vector<std::string>& recipients) {
  if (!written) {
    ::unlinkat(dir, kIncomingName, 0);
    return complete ? "451 Unable to write message file\n" : "552 Message too large\n";
  }
  // The mail just written may have taken what ALE.DAT needs: it goes again.
  if (BelowDiskReserve(dir)) {
    ::unlinkat(dir, kIncomingName, 0);
    return NoRoom();
  }
  std::string name;
  if (!NameIncomingMail(dir, &name)) {
    DisplayPrintf("SMTP: MAIL NOT STORED: NO FREE MESSAGE FILE NAME IN email\n");
    return "452 No free message file name\n";
  }
  // The queue's names are read from the station folder: a mail named in a
  // folder moved away (email swapped for a link meanwhile) is no mail there.
  if (!StillTheMailFolder(dir)) {
    ::unlinkat(dir, name.c_str() + std::strlen(kMailFolder) + 1, 0);
    DisplayPrintf("SMTP: MAIL NOT STORED: THE FOLDER email WAS MOVED OR REPLACED WHILE THE MAIL ARRIVED\n");
    return "451 Unable to write message file\n";
  }
  // The queue learns of a mail only once it is whole.
  std::FILE* q = OpenMailFile(dir, kQueueFile, O_WRONLY | O_CREAT | O_APPEND);
  bool ok = q != nullptr;
  for (const std::string& a : recipients)
    if (ok) ok = std::fprintf(q, "%s %s %d\n", name.c_str(), a.c_str(), 0) > 0;
  if (q && std::fclose(q) != 0) ok = false;
  if (!ok) return "451 Unable to write ALE Queue File\n";
  return "250 OK\n";
}

std::string SmtpSession::Feed(const char* bytes, size_t n) {
  std::string reply;
  size_t i = 0;
  while (i < n && !closing_) {
    if (state_ == 1) {
      // Message data up to and with CR LF . CR LF, stored with the dot
      // that the sender put before each line beginning with one taken off
      // again (a line of mail "." would end it).
      for (; i < n; ++i) {
        const uint8_t b = static_cast<uint8_t>(bytes[i]);
        const bool line_start = (window_ & 0xFFFFu) == 0x0D0Au;
        if (data_bytes_ < kMailMax && !(line_start && b == '.')) {
          std::fputc(b, data_);
          ++stored_bytes_;
        }
        ++data_bytes_;
        if (b == '\n') ++lines_;
        before_window_ = static_cast<uint8_t>(window_ >> 24);
        window_ = window_ << 8 | b;
        if (before_window_ == '\r' && window_ == 0x0A2E0D0Au) {
          ++i;
          reply += EndOfData();
          break;
        }
      }
      continue;
    }
    std::string line;
    bool too_long = false;
    if (TakeLineByte(bytes[i++], line_, discarding_, kLineMax, &line, &too_long)) {
      ++lines_;
      const std::string answer = too_long ? "500 Line too long\n" : Command(line);
      reply += answer;
      if (!answer.empty() && answer[0] == '5' && TooManyRefused(&refused_, "SMTP")) {
        reply += kRefusedReply;
        closing_ = true;
      }
    }
  }
  return reply;
}

// ---- POP3 ----

std::string Pop3Session::Greet() {
  state_ = 1;
  return "+OK POP3 Server Ready\n";
}

std::string Pop3Session::Command(const std::string& line) {
  const std::string verb = Verb(line);
  // Until the login has succeeded every line may carry the password, however
  // malformed ("USER op secret", "PASS secret more", the base64 lines after
  // AUTH): the console, the logs and the TCP echo get its command word only.
  const bool login = state_ == 1 || verb == "USER" || verb == "PASS" || verb == "APOP" || verb == "AUTH";
  DisplayPrintf("%s\n", login ? MaskedLine(line, {"USER", "PASS", "APOP", "AUTH", "QUIT", "CAPA", "STLS", "STAT",
                                                     "LIST", "UIDL", "RETR", "DELE", "TOP", "NOOP", "RSET"})
                                      .c_str()
                                : EscapeControls(line).c_str());
  if (verb == "QUIT") {
    closing_ = true;
    return "+OK\n";
  }
  if (state_ == 1) {
    if (verb == "USER") {
      user_ = line.size() > 5 ? line.substr(5) : "";
      return "+OK\n";
    }
    if (verb == "PASS") {
      std::istringstream f(ReadStationTable("email/pop3.txt"));
      std::string user, password;
      const std::string given = line.size() > 5 ? line.substr(5) : "";
      if (f >> user >> password && user == user_ && password == given) {
        state_ = 2;
        return "+OK\n";
      }
      if (++login_failures_ >= kMaxLoginFailures) closing_ = true;
      return "-ERR invalid user or password\n";
    }
  } else {
    // The mailbox is always empty: what a mail program asks while it checks
    // for new mail is answered as for no messages.
    const bool argument = line.size() > 4 && line.find_first_not_of(' ', 4) != std::string::npos;
    if (verb == "STAT") return "+OK 0 0\n";
    if (verb == "LIST") return argument ? "-ERR no such message\n" : "+OK 0 messages\n.\n";
    if (verb == "UIDL") return argument ? "-ERR no such message\n" : "+OK\n.\n";
    if (verb == "RETR" || verb == "DELE" || verb == "TOP") return "-ERR no such message\n";
    if (verb == "NOOP" || verb == "RSET") return "+OK\n";
  }
  if (verb == "CAPA") return "+OK capability list follows\nUSER\nUIDL\n.\n";
  return "-ERR unknown command\n";
}

std::string Pop3Session::Feed(const char* bytes, size_t n) {
  std::string reply;
  for (size_t i = 0; i < n && !closing_; ++i) {
    std::string line;
    bool too_long = false;
    if (TakeLineByte(bytes[i], line_, discarding_, 1000, &line, &too_long)) {
      ++lines_;
      const std::string answer = too_long ? "-ERR line too long\n" : Command(line);
      reply += answer;
      if (!answer.empty() && answer[0] == '-' && !closing_ && TooManyRefused(&refused_, "POP3")) {
        reply += kRefusedReply;
        closing_ = true;
      }
    }
  }
  return reply;
}

// ---- Listeners ----

void InitMailListeners() {
  if (IsEmailEnabled()) StartMailListeners();
}

void StartMailListeners() {
  std::lock_guard<std::mutex> g(g_start_lock);
  if (g_started) return;
  g_started = true;
  // Mail is filed in email/: made now, so that a new station can take mail
  // once its route file is there.
  struct stat st {};
  const bool missing = ::lstat("email", &st) != 0 && errno == ENOENT;
  if (MailFolderReady() && missing) DisplayPrintf("SMTP: FOLDER email MADE (ROUTES GO IN email/mroute.txt)\n");
  g_smtp.thread.Start([] { Serve<SmtpSession>(g_smtp); });
  g_pop3.thread.Start([] { Serve<Pop3Session>(g_pop3); });
}

void StopMailListeners() {
  std::lock_guard<std::mutex> g(g_start_lock);
  g_smtp.thread.Stop();
  g_pop3.thread.Stop();
  g_started = false;
}

void SetMailIdleLimitMs(int ms) { g_idle_limit_ms = ms < 0 ? 0 : ms; }
void SetPop3FailureDelayMs(int ms) { g_failure_delay_ms = ms < 0 ? 0 : ms; }
void SetMailDiskReserveBytes(uint64_t bytes) { SetDiskReserveBytes(bytes); }
uint64_t MailDiskReserveBytes() { return DiskReserveBytes(); }
void SetMailLinkCall(MailLinkCall call) { g_link_call = call; }

uint16_t SmtpListenPort() { return g_smtp.port; }
uint16_t Pop3ListenPort() { return g_pop3.port; }
