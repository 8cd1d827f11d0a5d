// The e-mail gateway: SMTP and POP3 responders for local mail programs.
//
// The SMTP responder (port 25) takes mail, maps each recipient's domain
// (without regard to case) to an ALE address through email/mroute.txt
// ("pattern address" pairs, '*' matching one label; in an address '*'
// matches nothing), writes each mail, the sender's dot-stuffing undone, to
// email/incoming.tmp and, once it is whole, gives it the next free name
// email/m%04X.txt and appends one line per accepted recipient, "file
// address 0", to email/mtxq.txt, all through one handle of the email folder.
// No file is written through a link, the route and account files are read
// only when they are regular files, and mail is refused for now (452) while
// free disk space is below the reserve kept for ALE.DAT. The POP3 responder (port 110) lets mail programs finish
// their check for new mail: its mailbox is always empty. Both listen on the
// TCP/IP text interface's address (loopback in a fresh database) with its
// allow rule (koral-allow.txt), serve one client at a time and never print a
// password or a mail body: every line of a login exchange is shown as its
// command word alone.
//
// The POP3 account is the first line of email/pop3.txt, "user password"; with
// no such file every login is refused. ALE_SMTP_PORT and ALE_POP3_PORT move
// the responders to other ports (0: any free port, for tests; or a station
// without the privilege to bind below 1024).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

void InitMailListeners();
void StartMailListeners();
void StopMailListeners();
// The ports the responders listen on (0 while not listening).
uint16_t SmtpListenPort();
uint16_t Pop3ListenPort();

// The ALE address for the domain of a RCPT line, empty when no route applies.
std::string LookupMailRoute(const std::string& rcpt_line);
// Whether two dotted names match label by label ('*' matches any one label).
bool MailDomainMatches(const std::string& domain, const std::string& pattern);
// "email/m%04X.txt" for a counter value (email/m001A.txt).
std::string MailFileName(uint32_t counter);

// One SMTP client's conversation. Bytes in, reply text out. A mail takes at
// most kMaxRecipients accepted RCPTs; recipients routed to the same ALE
// address give one queue line. A mail left unfinished (the client gone
// mid-DATA, the session ended) leaves no file and no queue line.
// Commands refused in one session (SMTP replies 5xx, POP3 -ERR) before the
// session is closed; the responder then pauses (the failed-login pause) before
// it takes the next client.
constexpr int kMaxRefusedCommands = 20;

class SmtpSession {
 public:
  static constexpr size_t kLineMax = 1000;
  static constexpr const char* kRefusedReply = "421 Too many refused commands, closing\n";
  static constexpr size_t kMailMax = 10 * 1024 * 1024;
  static constexpr int kMaxRecipients = 100;
  static constexpr const char* kBusyReply = "421 Busy with another client, try again later\n";
  static constexpr const char* kIdleReply = "421 Idle too long, closing\n";
  ~SmtpSession();
  std::string Greet();
  std::string Feed(const char* bytes, size_t n);
  bool closing() const { return closing_; }
  int refused() const { return refused_; }
  // Complete lines taken so far (commands and lines of mail data).
  size_t lines() const { return lines_; }

 private:
  std::string Command(const std::string& line);
  std::string EndOfData();
  std::string FileMail(int dir, bool written, bool complete, const std::vector<std::string>& recipients);
  int state_ = 0;  // 0 commands, 1 message data
  std::string line_;
  bool discarding_ = false;  // the rest of an over-long line
  void NewTransaction();
  std::vector<std::string> recipients_;  // ALE addresses, each once
  int accepted_rcpts_ = 0;
  std::FILE* data_ = nullptr;
  int folder_ = -1;  // the email folder, held from DATA to the mail's end
  size_t data_bytes_ = 0;    // as received
  size_t stored_bytes_ = 0;  // written, without the dots the sender added
  uint32_t window_ = 0;  // last four data bytes
  uint8_t before_window_ = 0;
  size_t lines_ = 0;
  bool closing_ = false;
  int refused_ = 0;
  bool in_login_ = false;  // from AUTH to the next command: masked on the console
};

// Each responder serves one client at a time and answers any other at once
// with its busy reply. A client that completes no line (command, or line of
// mail data) for the idle limit is let go: 300000 ms unless changed (tests).
void SetMailIdleLimitMs(int ms);

// Free disk space the mail never takes, so that ALE.DAT can always be saved:
// while less is free, mail is refused with a temporary error (452) and a
// console line. Four times the size of ALE.DAT unless changed (tests).
void SetMailDiskReserveBytes(uint64_t bytes);
uint64_t MailDiskReserveBytes();

// The call that gives a whole mail its message file name without replacing
// anything (linkat's form; nullptr: linkat itself). Where the file system
// has no hard links it fails with another error than EEXIST and the mail
// is renamed instead: tests stand such a file system in here.
using MailLinkCall = int (*)(int from_dir, const char* from, int to_dir, const char* to, int flags);
void SetMailLinkCall(MailLinkCall call);

// Pause before the reply to each failed POP3 login (2000 ms unless changed,
// tests); with several failures a connection is closed, so password guessing
// gets one try every few seconds.
void SetPop3FailureDelayMs(int ms);

// One POP3 client's conversation. After kMaxLoginFailures failed logins it
// closes (nothing after that command is handled).
class Pop3Session {
 public:
  static constexpr int kMaxLoginFailures = 3;
  static constexpr const char* kBusyReply = "-ERR Busy with another client, try again later\n";
  static constexpr const char* kIdleReply = "";  // closed without a word
  static constexpr const char* kRefusedReply = "-ERR too many refused commands, closing\n";
  std::string Greet();
  std::string Feed(const char* bytes, size_t n);
  bool closing() const { return closing_; }
  int login_failures() const { return login_failures_; }
  int refused() const { return refused_; }
  size_t lines() const { return lines_; }

 private:
  std::string Command(const std::string& line);
  int state_ = 1;  // 1 authorisation, 2 transaction
  std::string line_;
  bool discarding_ = false;
  std::string user_;
  int login_failures_ = 0;
  int refused_ = 0;
  size_t lines_ = 0;
  bool closing_ = false;
};
