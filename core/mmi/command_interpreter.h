// The command language interpreter. Every command line, whatever its source
// (console entry, standard input of the headless station, command files,
// macros, .qrg loads, the TCP/IP interface's CMD line), goes through
// ExecuteCommandLine: it splits the line into tokens, looks the first one up
// in the keyword table (unique prefix), runs the command and prints the error
// the command left ("SYNTAX ERROR -%s-", "NOT ENOUGH PARAMETERS\n",
// "AMBIGUOUS COMMAND -%s-").
//
// Text-entry mode: after DTM or DBM every line of the same source is sent
// as a data message instead of being interpreted, until a line holding only
// "+++" (scripts, the TCP/IP interface, typed lines) or the guard-time escape
// on typed characters ("+++" and then one second without a keystroke) leaves
// the mode. A source is the thread that hands the interpreter its lines
// (the console, a TCP/IP client, the worker), or a command file while it
// runs (MmiSourceScope): the others' lines stay commands. The console says
// when text entry starts and ends.
//
// Runs on the caller's thread; the error of a line belongs to that call, so
// two threads never report each other's errors.
#pragma once
#include <string_view>
#include <cstddef>
#include <cstdint>

// Interprets one NUL-terminated line, which it changes in place (upper case
// outside quotes, NUL terminators between tokens).
void ExecuteCommandLine(char* line);

// Lines that wait (DELAY), run other lines (MACRO, LOAD CONFIG), end the
// station (EXIT) or only read help files: the ordered command path runs them
// on the caller's thread, every other line on the worker, which owns the
// tables. Text-entry lines are data and go to the worker.
bool CommandRunsOnCaller(const char* line);

// Releases the resources selected in the options (sound card, CAT port, PTT
// port) when the station holds them, takes them back when it does not, with
// the OPTIONS console line (ENABLE/DISABLE RESOURCES, the RESOURCES button).
void ToggleResources();

// The keyword code of a token: the code of the one keyword the token is a
// prefix of; kKeywordAmbiguous when it is a prefix of several, kKeywordNone
// when of none. Case-sensitive (tokens outside quotes are upper case).
constexpr uint32_t kKeywordNone = 0;
constexpr uint32_t kKeywordAmbiguous = 39;
uint32_t LookupKeyword(const char* token);

// Most tokens the interpreter takes from one line; a line with more is
// refused as a syntax error naming the first token too many.
constexpr int kMaxTokens = 50;

// Text-entry mode of the calling source: 0 command lines, 1 DTM text, 2 DBM
// text.
uint32_t GetMmiTextMode();
// At start-up: command lines, escape collector empty.
void ResetMmiTextMode();
// The calling source back to command lines; empties the escape collector.
// Prints a confirmation when the mode was on (also when a TCP/IP client that
// was in text entry goes away).
void LeaveMmiTextMode();

// The calling thread's source. A line run for it on another thread (the
// ordered command path runs lines on the worker) is run under MmiSourceAs,
// so it still belongs to that source.
uint64_t CurrentMmiSource();
class MmiSourceAs {
 public:
  explicit MmiSourceAs(uint64_t source);
  ~MmiSourceAs();
  MmiSourceAs(const MmiSourceAs&) = delete;
  MmiSourceAs& operator=(const MmiSourceAs&) = delete;

 private:
  uint64_t outer_;
};

// While it lives, the lines run on this thread are a source of their own (a
// command file); at its end that source's text entry ends.
class MmiSourceScope {
 public:
  MmiSourceScope();
  ~MmiSourceScope();
  MmiSourceScope(const MmiSourceScope&) = delete;
  MmiSourceScope& operator=(const MmiSourceScope&) = delete;

 private:
  uint64_t outer_;
};
// The line that ends text entry from any source.
constexpr const char kEndTextEntryLine[] = "+++";

// The guard-time escape, fed one typed character at a time while in text
// entry: "+++" starts a one-second guard timer (EV_TRANSPARENT_ESCAPE_TIMER);
// a fourth '+' or any other character empties the collector and stops it.
void CheckEscapeSequence(char c);
// The guard timer expired: leaves text entry when "+++" is still pending.
void OnEscapeGuardTimer();

// Wraps a text into a DTM (mode 1) or DBM (mode 2) send request and posts it;
// in mode 0 does nothing. A text that holds a byte the message cannot carry
// is refused whole (SevenBitTextRefused).
void PostMmiText(const char* text, size_t length);

// A typed DTM or DBM text goes in 7-bit characters: a byte from 80 hex up
// (the eighth bit) would be sent without it. True, after a console line
// naming kind ("DTM", "DBM") and the first such byte, when text holds one;
// nothing of it is sent.
bool SevenBitTextRefused(const char* kind, std::string_view text);

// The data-message ARQ flag of SET DTM MODE and SET DBM MODE (1 ARQ, 0
// broadcast); one flag serves both; not saved.
uint8_t GetDataMessageArq();
void SetDataMessageArq(uint8_t arq);
