// The command language interpreter: tokeniser, keyword table and dispatch,
// the per-line error report, and text-entry mode with its two ways out.
#include "core/mmi/command_interpreter.h"

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "ale/call_placement.h"
#include "core/event_ids.h"
#include "core/database/ale_database.h"
#include "core/display/display.h"
#include "core/display/event_lines.h"
#include "core/display/reports.h"
#include "core/event_queue.h"
#include "core/front_end.h"
#include "core/mmi/mmi_internal.h"
#include "core/mmi/radio_commands.h"
#include "core/timer_service.h"

namespace {

// Takes one line of text and either runs it as a command or sends it on as message text, depending
// on whether the source that typed it is in text entry. ExecuteCommandLine checks that mode first;
// a command line is split in place by Tokenise, handed on by Dispatch according to its first word,
// and any error left in the MmiLine is reported at the end. The modes sit in a locked map keyed by
// a source number, which each thread holds in t_source and the scope classes swap and put back.
// The "+++" collector has state and a lock of its own, and ends text entry from a timer.
struct KeywordEntry {
  // Holds at most 15 characters and the NUL; a longer keyword does not compile.
  char keyword[16];
  uint32_t code;
};

// The search stops at the first row whose code is 0, so END never matches.
constexpr KeywordEntry kKeywordTable[] = {
    {"LIST", kKwList},
    {"XCVR=SWITCH:TX", kKwXcvrSwitchTx},
    {"XCVR=SWITCH:RX", kKwXcvrSwitchRx},
    {"DELAY", kKwDelay},
    {"MACRO", kKwMacro},
    {"CR1", kKwCr1},
    {"CR2", kKwCr2},
    {"LFCR", kKwLfcr},
    {"LF1", kKwLf1},
    {"LF2", kKwLf2},
    {"QUIT", kKwQuit},
    {"EXIT", kKwExit},
    {"CHANNELS", kKwChannels},
    {"OWN", kKwOwn},
    {"OTHER", kKwOther},
    {"NET", kKwNet},
    {"RESOURCES", kKwResources},
    {"RELEASERADIO1", kKwReleaseradio1},
    {"RELEASERADIO2", kKwReleaseradio2},
    {"RELEASEALTPTT", kKwReleasealtptt},
    {"RELEASEORVEX", kKwReleaseorvex},
    {"ADD", kKwAdd},
    {"DELETE", kKwDelete},
    {"CALL", kKwCall},
    {"CLEAR", kKwClear},
    {"HELP", kKwHelp},
    {"SAVE", kKwSave},
    {"LOAD", kKwLoad},
    {"KILL", kKwKill},
    {"SET", kKwSet},
    {"GROUP", kKwGroup},
    {"RADIO", kKwRadio},
    {"ICOM", kKwIcom},
    {"SGC2000", kKwSgc2000},
    {"KENWOOD", kKwKenwood},
    {"TRANSMIT", kKwTransmit},
    {"RADCMD", kKwRadcmd},
    {"HEXRADCMD", kKwHexradcmd},
    {"AMD", kKwAmd},
    {"MYADDRESS", kKwMyaddress},
    {"OPTIONS", kKwOptions},
    {"SERRORS", kKwSerrors},
    {"SVOTES", kKwSvotes},
    {"FERRORS", kKwFerrors},
    {"FVOTES", kKwFvotes},
    {"DATABASE", kKwDatabase},
    {"CONFIG", kKwConfig},
    {"STOP", kKwStop},
    {"START", kKwStart},
    {"SCANNING", kKwScanning},
    {"RESET", kKwReset},
    {"INACTIVITY", kKwInactivity},
    {"DWELL", kKwDwell},
    {"SOUNDING", kKwSounding},
    {"ALLCALL", kKwAllcall},
    {"ANYCALL", kKwAnycall},
    {"SELECTIVE", kKwSelective},
    {"GLOBAL", kKwGlobal},
    {"LINKED", kKwLinked},
    {"STATUS", kKwStatus},
    {"KEYS", kKwKeys},
    {"ON", kKwOn},
    {"OFF", kKwOff},
    {"VOICE", kKwVoice},
    {"MANUAL", kKwManual},
    {"AUTO", kKwAuto},
    {"ENABLE", kKwEnable},
    {"DISABLE", kKwDisable},
    {"POLL", kKwPoll},
    {"GPS", kKwGps},
    {"SELF", kKwSelf},
    {"LQA", kKwLqa},
    {"DISPLAY", kKwDisplay},
    {"ECHO", kKwEcho},
    {"BELLS", kKwBells},
    {"IS", kKwIs},
    {"MOTD", kKwMotd},
    {"PTTD", kKwPttd},
    {"SCL", kKwScl},
    {"TRACE", kKwTrace},
    {"DATE", kKwDate},
    {"DTM", kKwDtm},
    {"DBM", kKwDbm},
    {"ARQ", kKwArq},
    {"BROADCAST", kKwBroadcast},
    {"RETRIES", kKwRetries},
    {"MODE", kKwMode},
    {"TIMEOUT", kKwTimeout},
    {"RESOUND", kKwResound},
    {"UPLOAD", kKwUpload},
    {"RXMODE", kKwRxmode},
    {"TXMODE", kKwTxmode},
    {"RXFREQ", kKwRxfreq},
    {"TXFREQ", kKwTxfreq},
    {"LP", kKwLp},
    {"AL0", kKwAl0},
    {"AL1", kKwAl1},
    {"AL2", kKwAl2},
    {"AL3", kKwAl3},
    {"AL4", kKwAl4},
    {"DCD", kKwDcd},
    {"TXAL", kKwTxal},
    {"RXAL", kKwRxal},
    {"MXAL", kKwMxal},
    {"SCANGROUP", kKwScangroup},
    {"REPORT", kKwReport},
    {"TWS", kKwTws},
    {"TIS", kKwTis},
    {"RPT", kKwRpt},
    {"TEXT", kKwText},
    {"ADR", kKwAdr},
    {"TCPECHO", kKwTcpecho},
    {"LDG", kKwLdg},
    {"ANT1", kKwAnt1},
    {"ANT2", kKwAnt2},
    {"INDDN", kKwInddn},
    {"INDUP", kKwIndup},
    {"CAPDN", kKwCapdn},
    {"CAPUP", kKwCapup},
    {"MEMTUNE", kKwMemtune},
    {"FULLTUNE", kKwFulltune},
    {"ALLUPDATE", kKwAllupdate},
    {"VER", kKwVer},
    {"REQ_ARM_CLEAR", kKwReqArmClear},
    {"REQ_CLEAR_MEM", kKwReqClearMem},
    {"STORE", kKwStore},
    {"FWDPWR", kKwFwdpwr},
    {"REFPWR", kKwRefpwr},
    {"VSWR", kKwVswr},
    {"UPDATEON", kKwUpdateon},
    {"UPDATEOFF", kKwUpdateoff},
    {"INDSET", kKwIndset},
    {"CAPSET", kKwCapset},
    {"REQ_MEM_DUMP", kKwReqMemDump},
    {"FREQ", kKwFreq},
    {"ACTIVE", kKwActive},
    {"BYPASS", kKwBypass},
    {"LOZ", kKwLoz},
    {"HIZ", kKwHiz},
    {"VSWR11", kKwVswr11},
    {"VSWR12", kKwVswr12},
    {"VSWR13", kKwVswr13},
    {"VSWR15", kKwVswr15},
    {"VSWR17", kKwVswr17},
    {"VSWR20", kKwVswr20},
    {"VSWR25", kKwVswr25},
    {"VSWR30", kKwVswr30},
    {"RMSBLOCK", kKwRmsblock},
    {"RADIOSERVER", kKwRadioserver},    {"END", 0},
};
// The count includes the END row, so adding or removing a keyword means changing this number too.
static_assert(sizeof(kKeywordTable) / sizeof(kKeywordTable[0]) == 150);

// Text entry belongs to the source that started it: the lines of one
// thread (the console, a TCP/IP client's thread, the worker), or of one
// command file while it runs. Another source's lines stay commands.
thread_local uint64_t t_source = 0;
// Starts at 1 because 0 in t_source means that the thread has no number yet.
std::atomic<uint64_t> g_next_source{1};
std::mutex g_modes_lock;
// A source that is absent here is in command mode; 0 is never stored.
std::map<uint64_t, uint32_t> g_modes;  // sources in text entry: mode 1 or 2

// A thread gets its number the first time it is asked for and keeps it, except while a scope
// object puts another in its place.
uint64_t ThisSource() {
  if (t_source == 0) t_source = g_next_source.fetch_add(1);
  return t_source;
}

// Uses find rather than the index operator, so that asking about a source does not add an entry
// for it.
uint32_t ModeOf(uint64_t source) {
  std::lock_guard<std::mutex> g(g_modes_lock);
  auto it = g_modes.find(source);
  return it == g_modes.end() ? 0 : it->second;
}

void SetModeOf(uint64_t source, uint32_t mode) {
  std::lock_guard<std::mutex> g(g_modes_lock);
  if (mode == 0)
    g_modes.erase(source);
  else
    g_modes[source] = mode;
}

// Returns the mode the source was in.
uint32_t ClearModeOf(uint64_t source) {
  // Reading and erasing under one lock means that, of two threads ending the same text entry, just
  // one gets the old mode back and announces the end.
  std::lock_guard<std::mutex> g(g_modes_lock);
  auto it = g_modes.find(source);
  if (it == g_modes.end()) return 0;
  const uint32_t was = it->second;
  g_modes.erase(it);
  return was;
}

void StartTextEntry(uint32_t mode) {
  SetModeOf(ThisSource(), mode);
  DisplayPrintf("[%s][%s][MMI CHANGE: %s TEXT ENTRY STARTED, A LINE OF +++ ENDS IT]\n", TimeStamp(),
                ChannelTag(GetCurrentChannel()), mode == 1 ? "DTM" : "DBM");
}

void LeaveTextEntryOf(uint64_t source);
// Shared by all sources. PostMmiText turns the value 1 into subtype 0 and any other value into
// subtype 1.
std::atomic<uint8_t> g_arq{0};

// The escape collector: typed '+' characters and whether the guard timer runs.
std::mutex g_escape_lock;
// Runs from 0 to 3. At 3 the guard timer has been started, so whoever lowers it from 3 also stops
// the timer.
int g_escape_plus = 0;
uint64_t g_escape_source = 0;  // whose typing fed the collector

// Takes g_escape_lock itself, and that mutex is not recursive: a caller must have let it go first,
// as OnEscapeGuardTimer does by closing its inner block.
void ClearEscapeCollector() {
  std::lock_guard<std::mutex> g(g_escape_lock);
  if (g_escape_plus == 3) TimerService::Stop(EV_TRANSPARENT_ESCAPE_TIMER);
  g_escape_plus = 0;
}

// The cast matters: isspace is undefined for a negative char, which a byte of 0x80 or more can be.
bool IsWhite(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// True for a line that holds only the end-of-text line (blanks and the line
// end around it allowed).
bool IsEndTextLine(const char* line) {
  while (IsWhite(*line)) ++line;
  const size_t n = std::strlen(kEndTextEntryLine);
  if (std::strncmp(line, kEndTextEntryLine, n) != 0) return false;
  for (line += n; *line; ++line)
    if (!IsWhite(*line)) return false;
  return true;
}

// Ends the token that begins at p (quoted or not, upper-cased outside
// quotes) and returns its start.
char* TerminateToken(char* p) {
  // A quoted token starts after the quote and keeps its case. Without a closing quote it runs to
  // the end of the line, where the NUL is written over the one already there.
  if (*p == '"') {
    char* q = ++p;
    while (*q && *q != '"') ++q;
    *q = '\0';
    return p;
  }
  char* q = p;
  for (; *q && !IsWhite(*q); ++q) *q = static_cast<char>(std::toupper(static_cast<unsigned char>(*q)));
  *q = '\0';
  return p;
}

// Splits the line in place. Returns the token count, or -1 when the line has
// more than kMaxTokens tokens (*extra then points at the first one too many).
int Tokenise(char* p, char** tokens, char** extra) {
  // Tokens are pointers into the caller's buffer: the blank or quote that ends each one is
  // overwritten with a NUL, so the buffer must outlive them.
  enum { kBetween, kInWord, kInQuotes } state = kBetween;
  int n = 0;
  for (; *p; ++p) {
    switch (state) {
      case kBetween:
        if (IsWhite(*p)) break;
        // Checked before a token is stored, so at most kMaxTokens entries are written. The excess
        // word is terminated here because the error report prints it alone.
        if (n == kMaxTokens) {
          *extra = TerminateToken(p);
          return -1;
        }
        // A quote opens quoted text only at the start of a token. Inside a word, as in AB"C, it is
        // an ordinary character.
        if (*p == '"') {
          *p = '\0';
          tokens[n++] = p + 1;
          state = kInQuotes;
        } else {
          *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
          tokens[n++] = p;
          state = kInWord;
        }
        break;
      case kInWord:
        if (IsWhite(*p)) {
          *p = '\0';
          state = kBetween;
        } else {
          *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
        }
        break;
      case kInQuotes:
        if (*p == '"') {
          *p = '\0';
          // Anything stuck to the closing quote is skipped up to the next blank: "ab"CD gives the
          // single token ab, since the NUL already ends it and CD starts no new one.
          state = kInWord;
        }
        break;
    }
  }
  return n;
}

// Needs at least one token. Handlers leave their errors in the line for ExecuteCommandLine to
// report.
void Dispatch(MmiLine& line) {
  char** tok = line.tokens;
  const int n = line.count;
  // A word that is unknown or ambiguous yields a code with no case below, so it reaches default,
  // where BadWord receives that code.
  const uint32_t code = LookupKeyword(tok[0]);
  switch (code) {
    case kKwQuit:
      break;
    case kKwOwn:
    case kKwSelf:
      ShowOwnAddresses();
      break;
    case kKwOther:
      ShowOtherAddresses(tok, n);
      break;
    case kKwChannels:
      if (n == 1)
        ShowGroupChannels();
      else
        ShowChannels(std::atoi(tok[1]));
      break;
    case kKwNet:
      if (n == 1) {
        ShowNetAddresses();
      } else if (const NetRecord* net = FindNet(tok[1])) {
        ShowNetAddress(net);
      } else {
        ShowUnknownNetAddress(tok[1]);
      }
      break;
    case kKwMyaddress:
      if (const OwnAddressRecord* own = GetMyAddressRecord())
        ShowMyAddress(own->name);
      else
        ShowMyAddressNotSet();
      break;
    case kKwOptions:
      ShowOptions();
      break;
    case kKwLinked:
      PrintLinkedStations();
      break;
    case kKwStatus:
      ShowLinkStatus();
      GetFrontEnd().StatusRequested();
      break;
    case kKwKeys:
      ShowKeys();
      break;
    case kKwTimeout:
      ShowDateTime();
      break;
    case kKwManual:
      SetDisplayModeManual();
      break;
    case kKwUpload:
      SetDisplayModeUpload();
      break;
    case kKwAdd: RunAddCommand(line); break;
    case kKwDelete: RunDeleteCommand(line); break;
    case kKwReset: RunResetCommand(line); break;
    case kKwSave: RunSaveCommand(line); break;
    case kKwLoad: RunLoadCommand(line); break;
    case kKwCall: RunCallCommand(line); break;
    case kKwClear: RunClearCommand(line); break;
    case kKwAmd: RunAmdCommand(line); break;
    case kKwGlobal: RunGlobalCommand(line); break;
    case kKwSelective: RunSelectiveCommand(line); break;
    case kKwKill: RunKillCommand(line); break;
    case kKwStop: RunStopCommand(line); break;
    case kKwStart: RunStartCommand(line); break;
    case kKwDtm:
      StartTextEntry(1);
      break;
    case kKwDbm:
      StartTextEntry(2);
      break;
    case kKwHelp: RunHelpCommand(line); break;
    case kKwMacro: RunMacroCommand(line); break;
    case kKwDelay: RunDelayCommand(line); break;
    case kKwExit: RunExitCommand(line); break;
    case kKwSet: RunSetCommand(line); break;
    case kKwEnable: RunEnableCommand(line, true); break;
    case kKwDisable: RunEnableCommand(line, false); break;
    case kKwScangroup: RunScangroupCommand(line); break;
    case kKwRadcmd:
    case kKwHexradcmd:
    case kKwLdg:
    case kKwXcvrSwitchTx:
    case kKwXcvrSwitchRx:
      // Radio commands return their error instead of setting it, so it is stored here to be
      // reported like the others. The code is passed on because five keywords share this call.
      line.error = RunRadioCommand(code, tok, n);
      break;
    default:
      line.BadWord(0, code);
      break;
  }
}

}  // namespace

// Accepts any abbreviation that fits a single row: DELA finds DELAY, while DEL fits both DELAY and
// DELETE and is ambiguous. The comparison respects case and relies on Tokenise having upper-cased
// unquoted words. An empty token, as from "", fits every row and so is ambiguous too.
uint32_t LookupKeyword(const char* token) {
  if (token == nullptr) return kKeywordNone;
  const size_t n = std::strlen(token);
  uint32_t found = kKeywordNone;
  int matches = 0;
  for (const KeywordEntry& e : kKeywordTable) {
    if (e.code == 0) break;
    if (std::strncmp(token, e.keyword, n) == 0) {
      found = e.code;
      ++matches;
    }
  }
  if (matches > 1) return kKeywordAmbiguous;
  return found;
}

// Needs a writable buffer, which Tokenise cuts up.
void ExecuteCommandLine(char* text) {
  if (text == nullptr) return;
  // Comes before the '#' test, so in text entry a line starting with '#' is sent as text and a
  // command word is not run.
  if (ModeOf(ThisSource()) != 0) {
    if (IsEndTextLine(text)) {
      LeaveMmiTextMode();
      return;
    }
    // The line goes with the line break it was typed with, so the other
    // station shows the lines as they were typed.
    std::string typed = text;
    while (!typed.empty() && (typed.back() == '\n' || typed.back() == '\r')) typed.pop_back();
    // Whatever line end was there becomes one '\n': "HELLO\r\n" and "HELLO" both go out as the 6
    // bytes "HELLO\n".
    typed += '\n';
    PostMmiText(typed.data(), typed.size());
    return;
  }
  // Only a '#' in the first column makes a comment; after a blank it is tokenised like any other
  // word.
  if (text[0] == '#') return;
  // The extra slot is never filled, so the array always ends in a null pointer.
  char* tokens[kMaxTokens + 1] = {};
  char* extra = nullptr;
  MmiLine line{tokens, 0};
  const int n = Tokenise(text, tokens, &extra);
  if (n < 0) {
    // Too many words to carry: the line is refused rather than cut.
    line.Fail(kMmiSyntaxError, extra);
  } else {
    // A blank line ends here, before the error report and EndConsoleLine.
    if (n == 0) return;
    line.count = n;
    Dispatch(line);
  }
  switch (line.error) {
    case kMmiSyntaxError:
      ShowSyntaxError(line.error_token);
      break;
    case kMmiNotEnough:
      ShowNotEnoughParameters();
      break;
    case kMmiAmbiguous:
      ShowAmbiguousCommand(line.error_token);
      break;
    default:
      break;
  }
  // Its messages without a line end must not run into the next line's.
  EndConsoleLine();
}

// Only answers the question, without running anything. It tokenises a copy because the caller
// still needs the line intact, and uses the same lookup as Dispatch, so an abbreviation such as
// HEL counts as HELP.
bool CommandRunsOnCaller(const char* text) {
  if (text == nullptr || ModeOf(ThisSource()) != 0) return false;
  std::string copy = text;
  char* tokens[kMaxTokens + 1] = {};
  char* extra = nullptr;
  const int n = Tokenise(copy.data(), tokens, &extra);
  // Covers both a blank line and one with too many words.
  if (n < 1) return false;
  switch (LookupKeyword(tokens[0])) {
    case kKwDelay:
    case kKwMacro:
    case kKwExit:
    case kKwHelp:
      return true;
    case kKwLoad:
      // Of the LOAD commands only LOAD CONFIG counts, the one that runs a command file.
      return n >= 2 && LookupKeyword(tokens[1]) == kKwConfig;
    default:
      return false;
  }
}

uint64_t CurrentMmiSource() { return ThisSource(); }

// Makes this thread act for another source, so its lines follow that source's text mode. The saved
// number may be 0 if the thread had none yet; restoring 0 lets it draw one later. As t_source is
// per thread, the object must be destroyed on the thread that made it.
MmiSourceAs::MmiSourceAs(uint64_t source) : outer_(t_source) { t_source = source; }
MmiSourceAs::~MmiSourceAs() { t_source = outer_; }

uint32_t GetMmiTextMode() { return ModeOf(ThisSource()); }

// Puts every source back in command mode, without the message that LeaveMmiTextMode prints. The
// collector is cleared before g_modes_lock is taken, so the two locks are not held together.
void ResetMmiTextMode() {
  ClearEscapeCollector();
  std::lock_guard<std::mutex> g(g_modes_lock);
  g_modes.clear();
}

namespace {
// Silent when the source was not in text entry, so calling it again does no harm.
void LeaveTextEntryOf(uint64_t source) {
  if (ClearModeOf(source) != 0)
    DisplayPrintf("[%s][%s][MMI CHANGE: TEXT ENTRY ENDED]\n", TimeStamp(), ChannelTag(GetCurrentChannel()));
}
}  // namespace

// The collector is shared, so pluses typed by another source are forgotten as well.
void LeaveMmiTextMode() {
  ClearEscapeCollector();
  LeaveTextEntryOf(ThisSource());
}

// A fresh number has no entry in g_modes, so the new source starts in command mode even when the
// outer one is in text entry.
MmiSourceScope::MmiSourceScope() : outer_(t_source) { t_source = g_next_source.fetch_add(1); }

MmiSourceScope::~MmiSourceScope() {
  // A file that ends in text entry takes its text entry with it.
  LeaveTextEntryOf(t_source);
  // Must come last: the line above still needs the number of the source that is ending.
  t_source = outer_;
}

// Fed one character at a time. Three pluses in a row start the timer; any further character before
// it runs out, a fourth '+' included, stops it and sets the count back to 0. So "++a+" leaves a
// count of 1, and "++++" leaves 0.
void CheckEscapeSequence(char c) {
  std::lock_guard<std::mutex> g(g_escape_lock);
  if (c == '+' && g_escape_plus < 3) {
    // Overwritten at each plus, so the source of the last one is the one that leaves text entry.
    g_escape_source = ThisSource();
    if (++g_escape_plus == 3) TimerService::StartOneShot(EV_TRANSPARENT_ESCAPE_TIMER, 1000);
    return;
  }
  if (g_escape_plus == 3) TimerService::Stop(EV_TRANSPARENT_ESCAPE_TIMER);
  g_escape_plus = 0;
}

void OnEscapeGuardTimer() {
  uint64_t source = 0;
  {
    std::lock_guard<std::mutex> g(g_escape_lock);
    // A character may have reset the count between the timer running out and this call; the escape
    // then no longer holds.
    if (g_escape_plus != 3) return;
    source = g_escape_source;
  }
  // On the worker thread: the source that typed the escape leaves.
  ClearEscapeCollector();
  LeaveTextEntryOf(source);
}

// Returns true when the text must not be sent, after naming the first byte that stands in the way.
// Positions count bytes from 1: "AÉ" in UTF-8 is reported as character 2, byte C3.
bool SevenBitTextRefused(const char* kind, std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) continue;
    DisplayPrintf("* %s TEXT NOT SENT: CHARACTER %zu IS THE BYTE %.2X, AND THE TEXT GOES IN 7-BIT CHARACTERS\n", kind,
                  i + 1, unsigned(b));
    return true;
  }
  return false;
}

void PostMmiText(const char* text, size_t length) {
  const uint32_t mode = ModeOf(ThisSource());
  // Outside text entry the text is dropped without a message.
  if (mode == 0 || text == nullptr) return;
  if (SevenBitTextRefused(mode == 1 ? "DTM" : "DBM", std::string_view(text, length))) return;
  EventRecord* r = NewEventRecord(length);
  if (r == nullptr) return;
  // Copies exactly length bytes; no NUL is added, so readers must go by r->length.
  std::memcpy(r->data, text, length);
  r->length = static_cast<uint32_t>(length);
  r->type = mode == 1 ? kEventDtmText : kEventDbmText;
  r->subtype = g_arq.load() == 1 ? 0 : 1;
  // The record is complete before it is posted and is not touched afterwards; the notice below
  // uses only the local mode.
  PostEvent(r);
  // Data messages go only inside a link: without one the text waits in its
  // queue, and is dropped at the next return to scan unless a link comes up
  // first. Say so rather than let it seem sent.
  if (CountLinkedStations() == 0)
    DisplayPrintf("[%s][%s][%s TEXT QUEUED: NO LINK; SENT ONCE A LINK IS UP, DROPPED IF SCANNING RESUMES FIRST]\n",
                  TimeStamp(), ChannelTag(GetCurrentChannel()), mode == 1 ? "DTM" : "DBM");
}

uint8_t GetDataMessageArq() { return g_arq.load(); }
void SetDataMessageArq(uint8_t arq) { g_arq.store(arq); }
