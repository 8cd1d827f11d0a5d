// Console output: console and data texts, stamps, display mode, serial traces
// and the status-bar texts.
//
// Locking: g_print_mutex (re-entrant, so a front end may print from inside
// ConsoleText) orders every print: the text enters the console, the echo
// queue and the front end in one order. g_text_mutex guards the texts
// themselves and is never held while calling out, so a reader (the window
// thread repainting) never waits on a front end.
#include "core/display/display.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "ale/link_state_machine.h"
#include "ale/protocol_trace.h"
#include "core/database/ale_database.h"
#include "core/display/daily_logs.h"
#include "core/display/display_options.h"
#include "core/display/tcp_echo.h"
#include "core/front_end.h"
#include "platform/clock.h"
#include "platform/regular_file.h"

namespace {

std::recursive_mutex g_print_mutex;
std::mutex g_text_mutex;
// Console text as whole lines (one print's worth at a time), front = top of
// the console. Putting lines in front costs nothing however long the
// console has grown.
std::deque<std::string> g_console;
// A line a thread has begun and not yet ended (a report printed in pieces):
// it stands above the console, whole, until its thread ends it. So the
// newest-on-top console stacks whole lines and never splits one (a value
// never stands above its label).
struct OpenLine {
  std::thread::id thread;
  std::string text;
};
std::vector<OpenLine> g_open_lines;  // newest first
size_t g_console_size = 0;  // characters in g_console and g_open_lines, under g_text_mutex
std::string g_data;

std::atomic<bool> g_tcp_echo{true};
std::atomic<int> g_display_mode{MANUAL};
std::atomic<bool> g_interface_trace{false};
// Set while an echo overflow has been reported and not yet cleared.
std::atomic<bool> g_echo_overflow_noted{false};

std::mutex g_status_mutex;
StatusBarTexts g_status{"", "", "RX"};
std::string g_recording_text;
std::string g_data_link_text;
std::string g_frame_mode_text;
std::string g_ber_text;
std::string g_sinad_text;

// Formats into a 4096-byte buffer; returns the length of the cut text. A cut
// text keeps the line end it had, or its line would stay open and the
// thread's next line would run onto it.
int FormatText(char* buf, const char* format, va_list args) {
  va_list again;
  va_copy(again, args);
  int n = std::vsnprintf(buf, kDisplayTextMax + 1, format, args);
  if (n < 0) {
    va_end(again);
    buf[0] = '\0';
    return 0;
  }
  if (n > kDisplayTextMax) {
    std::string whole(size_t(n) + 1, '\0');
    std::vsnprintf(whole.data(), whole.size(), format, again);
    whole.resize(size_t(n));
    size_t tail = 0;
    while (tail < 2 && tail < whole.size() && (whole[whole.size() - 1 - tail] == '\n' || whole[whole.size() - 1 - tail] == '\r'))
      ++tail;
    std::memcpy(buf + kDisplayTextMax - tail, whole.data() + whole.size() - tail, tail);
    n = kDisplayTextMax;
  }
  va_end(again);
  return n;
}

// The overflow note waits for the end of the line its thread is printing,
// so that it stands on a line of its own and never inside a report line.
thread_local bool t_overflow_note_due = false;

bool HasOpenLine(std::thread::id thread) {
  for (const OpenLine& l : g_open_lines)
    if (l.thread == thread) return true;
  return false;
}

// Under g_print_mutex, once the calling thread's line has ended.
void NoteEchoOverflowIfDue() {
  if (!t_overflow_note_due) return;
  // Console only: the client is the one falling behind.
  static const char kNote[] = "ERROR TCP Echo Queue Overflowed\n";
  {
    std::lock_guard<std::mutex> lock(g_text_mutex);
    if (HasOpenLine(std::this_thread::get_id())) return;
    g_console.emplace_front(kNote);
    g_console_size += sizeof kNote - 1;
  }
  t_overflow_note_due = false;
  GetFrontEnd().ConsoleText(kPaneConsole, kNote);
}

// Under g_text_mutex: a print put in front, joined to its thread's open line;
// what it ends goes on top of the console, what it leaves open waits.
void PutInFront(const char* text, size_t n) {
  const std::thread::id me = std::this_thread::get_id();
  std::string piece;
  for (auto it = g_open_lines.begin(); it != g_open_lines.end(); ++it) {
    if (it->thread != me) continue;
    piece.swap(it->text);
    g_open_lines.erase(it);
    break;
  }
  piece.append(text, n);
  g_console_size += n;
  const size_t last_end = piece.rfind('\n');
  if (last_end == std::string::npos) {
    g_open_lines.insert(g_open_lines.begin(), OpenLine{me, std::move(piece)});
    return;
  }
  if (last_end + 1 < piece.size())
    g_open_lines.insert(g_open_lines.begin(), OpenLine{me, piece.substr(last_end + 1)});
  piece.resize(last_end + 1);
  g_console.emplace_front(std::move(piece));
}

size_t OpenLinesSize() {
  size_t n = 0;
  for (const OpenLine& l : g_open_lines) n += l.text.size();
  return n;
}

// One console print. front: in front of the console text, else at its end.
int PrintConsole(bool front, bool echo, const char* format, va_list args) {
  char buf[kDisplayTextMax + 1];
  int n = FormatText(buf, format, args);
  std::lock_guard<std::recursive_mutex> order(g_print_mutex);
  if (n > 0) {
    std::lock_guard<std::mutex> lock(g_text_mutex);
    if (front) {
      PutInFront(buf, size_t(n));
    } else {
      g_console.emplace_back(buf, size_t(n));
      g_console_size += size_t(n);
    }
  }
  if (echo && g_tcp_echo.load()) {
    if (QueueEchoText(buf, size_t(n))) {
      g_echo_overflow_noted.store(false);
    } else if (!g_echo_overflow_noted.exchange(true)) {
      t_overflow_note_due = true;
    }
  }
  if (n > 0) GetFrontEnd().ConsoleText(front ? kPaneConsole : kPaneConsoleEnd, buf);
  NoteEchoOverflowIfDue();
  return n;
}

void AppendData(const char* text, size_t n) {
  std::string piece(text, n);
  std::lock_guard<std::recursive_mutex> order(g_print_mutex);
  {
    std::lock_guard<std::mutex> lock(g_text_mutex);
    g_data.append(piece);
  }
  GetFrontEnd().ConsoleText(kPaneData, piece.c_str());
}

std::string Join(const std::deque<std::string>& pieces) {
  size_t total = 0;
  for (const std::string& s : pieces) total += s.size();
  std::string out;
  out.reserve(total);
  for (const std::string& s : pieces) out.append(s);
  return out;
}

// Under g_text_mutex: the open lines on top, then the console.
std::string JoinConsole() {
  std::string out;
  for (const OpenLine& l : g_open_lines) out += l.text;
  return out + Join(g_console);
}

// A hexadecimal trace line in a 200-byte line buffer (line end and NUL
// included); bytes that do not fit are left out.
void TraceHex(const char* prefix, const uint8_t* bytes, int n) {
  if (!display_options::SerialTrace()) return;
  char line[200];
  size_t len = std::strlen(prefix);
  std::memcpy(line, prefix, len);
  for (int i = 0; bytes != nullptr && i < n; ++i) {
    if (len + 3 + 2 > sizeof line) break;
    std::snprintf(line + len, 4, "%.2X ", bytes[i]);
    len += 3;
  }
  line[len++] = '\n';
  line[len] = '\0';
  DisplayPrintf("%s", line);
}

}  // namespace

// ---- Outside text ----

namespace {

void AppendHex(std::string& out, unsigned char b) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "\\x%02X", b);
  out += hex;
}

// Length of the well-formed UTF-8 sequence that starts text[at] (2 to 4), or
// 0 when none starts there.
size_t Utf8Length(std::string_view text, size_t at) {
  const auto b = static_cast<unsigned char>(text[at]);
  size_t n = 0;
  unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
  if (b >= 0xC2 && b <= 0xDF) n = 2;
  else if (b >= 0xE0 && b <= 0xEF) n = 3, low = b == 0xE0 ? 0xA0 : 0x80, high = b == 0xED ? 0x9F : 0xBF;
  else if (b >= 0xF0 && b <= 0xF4) n = 4, low = b == 0xF0 ? 0x90 : 0x80, high = b == 0xF4 ? 0x8F : 0xBF;
  if (n == 0 || at + n > text.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    const auto c = static_cast<unsigned char>(text[at + k]);
    if (k == 1 ? (c < low || c > high) : (c < 0x80 || c > 0xBF)) return 0;
  }
  return n;
}

// U+200B-U+200F (zero-width space, joiners, direction marks), U+202A-U+202E
// (bidi embeddings and overrides), U+2066-U+2069 (bidi isolates), U+FEFF.
bool IsInvisibleFormat(unsigned cp) {
  return (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) ||
         cp == 0xFEFF;
}

}  // namespace

std::string EscapeControls(std::string_view text, std::string_view keep, std::string_view also) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80) {
      const size_t n = Utf8Length(text, i);
      // Marks that reorder or hide text (bidi overrides and isolates,
      // zero-width characters, the byte order mark) would make a line read
      // otherwise than it is: written \uHHHH.
      if (n == 3) {
        const unsigned cp = (b & 0x0Fu) << 12 | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6 |
                            (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
        if (IsInvisibleFormat(cp)) {
          char u[8];
          std::snprintf(u, sizeof u, "\\u%04X", cp);
          out += u;
          i += n;
          continue;
        }
      }
      // C2 80 to C2 9F are the C1 controls written in UTF-8.
      if (n > 0 && !(b == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0)) {
        out.append(text.substr(i, n));
        i += n;
        continue;
      }
      // A C1 control (0x9B is CSI on an 8-bit terminal), in either form; a
      // byte from 0xA0 up that is no UTF-8 stays, as Latin-1 shows it.
      const size_t end = n > 0 ? i + n : i + 1;
      for (; i < end; ++i) {
        const auto d = static_cast<unsigned char>(text[i]);
        if (n > 0 || d < 0xA0) AppendHex(out, d);
        else out.push_back(text[i]);
      }
      continue;
    }
    if (((b < 0x20 || b == 0x7F) && keep.find(c) == std::string_view::npos) ||
        also.find(c) != std::string_view::npos)
      AppendHex(out, b);
    else
      out.push_back(c);
    ++i;
  }
  return out;
}

void ShowOutsideText(std::string_view text) {
  const std::string shown = EscapeControls(text, "\t\r\n");
  DisplayLongAux(shown.data(), static_cast<int>(shown.size()));
}

std::string ReadStationTable(const char* path) {
  bool not_regular = false;
  std::FILE* f = platform::OpenRegularFile(path, &not_regular);
  if (not_regular) DisplayPrintf("* %s IS NOT A REGULAR FILE: NOT READ\n", EscapeControls(path).c_str());
  std::string text;
  if (f == nullptr) return text;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
  std::fclose(f);
  return text;
}

// ---- Writing ----

int DisplayPrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = PrintConsole(true, true, format, args);
  va_end(args);
  return n;
}

int DisplayPrintV(const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  int n = PrintConsole(false, true, format, copy);
  va_end(copy);
  return n;
}

int DisplayPrintAux(const char* format, ...) {
  char buf[kDisplayTextMax + 1];
  va_list args;
  va_start(args, format);
  int n = FormatText(buf, format, args);
  va_end(args);
  if (n > 0) AppendData(buf, size_t(n));
  return n;
}

void DisplayLongAux(const char* text, int length) {
  if (text == nullptr || length <= 0) return;
  // The pane takes it piece by piece; the front end gets it as one text,
  // so a front end that writes lines never cuts a long one.
  std::string whole(text, size_t(length));
  std::lock_guard<std::recursive_mutex> order(g_print_mutex);
  {
    std::lock_guard<std::mutex> lock(g_text_mutex);
    for (size_t at = 0; at < whole.size(); at += kDisplayTextMax)
      g_data.append(whole, at, std::min(whole.size() - at, size_t(kDisplayTextMax)));
  }
  GetFrontEnd().ConsoleText(kPaneData, whole.c_str());
}

void DisplayTrace(const char* format, ...) {
  if (!g_interface_trace.load()) return;
  va_list args;
  va_start(args, format);
  PrintConsole(false, false, format, args);
  va_end(args);
}

void SetInterfaceTrace(bool on) { g_interface_trace.store(on); }
bool IsInterfaceTraceOn() { return g_interface_trace.load(); }

void ExitProgram() {
  DisplayPrintf("Goodbye......");
  platform::SleepMs(1000);
  // The tail of the session would otherwise never reach the log.
  FlushSessionLogs();
  std::fflush(nullptr);
  std::_Exit(0);
}

// ---- Clearing ----

// An empty text tells the owner that a pane changed with nothing new in it:
// a window repaints it, an owner that prints has nothing to print.
void ClearConsole() {
  std::string text = TakeConsoleText();
  WriteMainLog(text.c_str());
  GetFrontEnd().ConsoleText(kPaneConsole, "");
}

void ClearConsoleAll() {
  std::string console = TakeConsoleText();
  std::string data = TakeDataText();
  WriteMainLog(console.c_str());
  WriteDataLog(data.c_str());
  GetFrontEnd().ConsoleText(kPaneConsole, "");
  GetFrontEnd().ConsoleText(kPaneData, "");
}

// ---- Reading ----

std::string GetConsoleText() {
  std::lock_guard<std::mutex> lock(g_text_mutex);
  return JoinConsole();
}

std::string GetDataText() {
  std::lock_guard<std::mutex> lock(g_text_mutex);
  return g_data;
}

void SetConsoleText(const std::string& text) {
  std::lock_guard<std::mutex> lock(g_text_mutex);
  g_console.clear();
  if (!text.empty()) g_console.push_back(text);
  g_console_size = text.size() + OpenLinesSize();
}

void EndConsoleLine() {
  const std::thread::id me = std::this_thread::get_id();
  std::lock_guard<std::recursive_mutex> order(g_print_mutex);
  {
    std::lock_guard<std::mutex> lock(g_text_mutex);
    for (auto it = g_open_lines.begin(); it != g_open_lines.end(); ++it) {
      if (it->thread != me) continue;
      std::string line = std::move(it->text);
      g_open_lines.erase(it);
      // A carriage return after a line end (a text meant for the TCP/IP
      // client) is no line of its own.
      if (line == "\r") {
        --g_console_size;
        break;
      }
      line += '\n';
      ++g_console_size;
      g_console.emplace_front(std::move(line));
      break;
    }
  }
  NoteEchoOverflowIfDue();
}

std::string TakeConsoleText() {
  // Only the hand-over is locked: joining and freeing a long console must
  // not hold up the threads that print.
  // Lines still open stay: they are not whole yet.
  std::deque<std::string> taken;
  {
    std::lock_guard<std::mutex> lock(g_text_mutex);
    taken.swap(g_console);
    g_console_size = OpenLinesSize();
  }
  return Join(taken);
}

std::string GetConsoleTextHead(size_t max_chars, size_t* total) {
  std::string out;
  std::lock_guard<std::mutex> lock(g_text_mutex);
  for (const OpenLine& l : g_open_lines) out.append(l.text, 0, max_chars - std::min(max_chars, out.size()));
  for (const std::string& s : g_console) {
    if (out.size() >= max_chars) break;
    out.append(s, 0, max_chars - out.size());
  }
  if (total) *total = g_console_size;
  return out;
}

std::string TakeDataText() {
  std::lock_guard<std::mutex> lock(g_text_mutex);
  std::string out;
  out.swap(g_data);
  return out;
}

// ---- Stamps and formatters ----

const char* TimeStamp() {
  thread_local char buf[48];
  StationClock t = GetUtcTime();
  std::snprintf(buf, sizeof buf, "%.2d:%.2d:%.2d", t.hours, t.minutes, t.seconds);
  return buf;
}

const char* ChannelTag(int n) {
  thread_local char buf[48];
  if (display_options::FrequencyDisplay()) {
    std::snprintf(buf, sizeof buf, "FRQ %-.8d", display_options::ChannelRxFrequency(n));
  } else {
    std::snprintf(buf, sizeof buf, "CHN %.2d", n);
  }
  return buf;
}

const char* FormatDateTime(const StationClock& t) {
  thread_local char buf[96];
  std::snprintf(buf, sizeof buf, "%.2d-%.2d-%.4d %.2d:%.2d:%.2d", t.month, t.day, t.year,
                t.hours, t.minutes, t.seconds);
  return buf;
}

const char* FormatDateTime(const int32_t* w) {
  StationClock t;
  if (w != nullptr) {
    t.milliseconds = w[0];
    t.seconds = w[1];
    t.minutes = w[2];
    t.hours = w[3];
    t.day = w[4];
    t.month = w[5];
    t.year = w[6];
  }
  return FormatDateTime(t);
}

const char* DateTimeStamp() {
  thread_local char buf[96];
  std::snprintf(buf, sizeof buf, "%s", FormatDateTime(GetUtcTime()));
  return buf;
}

const char* FormatAge(int32_t minutes) {
  thread_local char buf[48];
  if (minutes == 0x7FFFFFFF) {
    std::snprintf(buf, sizeof buf, "??:??:??");
  } else {
    std::snprintf(buf, sizeof buf, "%.2d:%.2d:%.2d", minutes / 1440, (minutes / 60) % 24,
                  minutes % 60);
  }
  return buf;
}

const char* FormatGroupMask(uint32_t mask) {
  thread_local char buf[9];
  for (int g = 0; g < 8; ++g) buf[g] = (mask >> g) & 1 ? char('A' + g) : '.';
  buf[8] = '\0';
  return buf;
}

const char* ModeName(int code) {
  switch (code) {
    case 0: return "LSB";
    case 1: return "USB";
    case 2: return "CW ";
    case 3: return "FM ";
    case 4: return "FMW";
    case 5: return "AM ";
    case 6: return "FSK";
    case 7: return "RTTY";
    case 8: return "CWR";
    case 9: return "TUNE";
    case 10: return "FSKR";
    case 21: return "LSB-D";
    case 22: return "USB-D";
    default: return "???";
  }
}

const char* PermissionText(int permission) {
  switch (permission) {
    case 0: return "RX ";
    case 1: return "TX ";
    case 3: return "BX ";
    default: return "???";
  }
}

const char* UsageLetter(int usage) {
  switch (usage) {
    case 0: return "B";
    case 1: return "V";
    case 2: return "D";
    default: return "U";
  }
}

void ShowDateTime() { DisplayPrintf("%s\n", DateTimeStamp()); }

// ---- Display mode and echo ----

DisplayMode GetDisplayMode() { return DisplayMode(g_display_mode.load()); }
void SetDisplayModeManual() { g_display_mode.store(MANUAL); }
void SetDisplayModeUpload() { g_display_mode.store(UPLOAD); }
void SetDisplayModeAuto() { g_display_mode.store(AUTO); }
void EnableTcpEcho() { g_tcp_echo.store(true); }
void InitTcpEcho() { g_tcp_echo.store(true); }
void DisableTcpEcho() { g_tcp_echo.store(false); }
bool IsTcpEchoOn() { return g_tcp_echo.load(); }

// ---- Serial traces ----

void TraceSerialTx(const uint8_t* bytes, int n) { TraceHex("SERIAL TX: ", bytes, n); }
void TraceSerialRx(const uint8_t* bytes, int n) { TraceHex("SERIAL RX: ", bytes, n); }
void TraceCatRxHex(const uint8_t* bytes, int n) { TraceHex("CAT EMULATION RX: ", bytes, n); }
void TraceCatTxHex(const uint8_t* bytes, int n) { TraceHex("CAT EMULATION TX: ", bytes, n); }

void TraceCatRxText(const char* text, int n) {
  if (!display_options::SerialTrace() || text == nullptr) return;
  // The other program's text, its control characters made visible; one
  // line per piece, so a long text is shown whole.
  const std::string shown = EscapeControls(std::string_view(text, n < 0 ? 0 : size_t(n)));
  static const char kPrefix[] = "CAT EMULATION RX: ";
  const size_t piece_max = size_t(kDisplayTextMax) - (sizeof kPrefix - 1) - 1;
  size_t at = 0;
  do {
    const size_t piece = std::min(shown.size() - at, piece_max);
    DisplayPrintf("%s%.*s\n", kPrefix, int(piece), shown.data() + at);
    at += piece_max;
  } while (at < shown.size());
}

// ---- Status bar and tune bar ----

StatusBarTexts GetStatusBarTexts() {
  std::lock_guard<std::mutex> lock(g_status_mutex);
  return g_status;
}

std::string GetRecordingText() {
  std::lock_guard<std::mutex> lock(g_status_mutex);
  return g_recording_text;
}

std::string GetDataLinkText() {
  std::lock_guard<std::mutex> lock(g_status_mutex);
  return g_data_link_text;
}

std::string GetFrameModeText() {
  std::lock_guard<std::mutex> lock(g_status_mutex);
  return g_frame_mode_text;
}

std::string GetBerText() {
  std::lock_guard<std::mutex> lock(g_status_mutex);
  return g_ber_text;
}

std::string GetSinadText() {
  std::lock_guard<std::mutex> lock(g_status_mutex);
  return g_sinad_text;
}

void PostStatusRefresh() { GetFrontEnd().PostMessage(kWmRefreshStatus, 0, 0); }

void PostTuneBarUpdate(intptr_t wparam, intptr_t lparam) {
  GetFrontEnd().PostMessage(kWmRefreshMeters, wparam, lparam);
}

void ShowRecordingState(const char* text) {
  {
    std::lock_guard<std::mutex> lock(g_status_mutex);
    g_recording_text = text ? text : "";
  }
  GetFrontEnd().PostMessage(kWmSetRecordingText, 0, 0);
}

void ShowModemStatus(const char* first, const char* second) {
  {
    std::lock_guard<std::mutex> lock(g_status_mutex);
    if (second != nullptr && second[0] != '\0') {
      g_data_link_text = second;
    } else if (first != nullptr && first[0] != '\0') {
      g_data_link_text = first;
    } else {
      g_data_link_text.clear();
    }
  }
  GetFrontEnd().PostMessage(kWmSetDataLinkText, 0, 0);
}

void ShowFrameMode(const char* text) {
  {
    std::lock_guard<std::mutex> lock(g_status_mutex);
    g_frame_mode_text = text ? text : "";
  }
  GetFrontEnd().PostMessage(kWmSetAleModeText, 0, 0);
}

void SetStatusTx() {
  {
    std::lock_guard<std::mutex> lock(g_status_mutex);
    g_status.tx_rx = "TX";
  }
  PostStatusRefresh();
}

void SetStatusRx() {
  {
    std::lock_guard<std::mutex> lock(g_status_mutex);
    g_status.tx_rx = "RX";
  }
  PostStatusRefresh();
}

const char* LinkStateWord(int state) {
  switch (state) {
    case 0:
    case 1: return "STOPPED    ";
    case 2: return "SCANNING   ";
    case 3: return "PAUSING    ";
    case 4: return "PAUSING ";
    case 5: return "LISTEN CHAN";
    case 6: return "RESPONDING ";
    case 7: return "CALLING    ";
    case 8: return "ACKING    ";
    case 9: return "WAIT ACK  ";
    case 10: return "WAIT RESP  ";
    case 11: return "LINKED     ";
    case 12: case 13: case 14: case 15: case 16:
    case 23: case 24: case 25: case 26: case 27: return "HANDSHAKING ";
    case 17: return "CLEARING   ";
    case 18: return "WAIT RESP  ";
    case 19: return "CALLING    ";
    case 20: return "ACKING     ";
    case 21: return "WAIT ACK   ";
    case 22: return "WAIT RESP  ";
    case 28: case 29: case 31: case 32: return "SOUNDING    ";
    case 30: case 33: return "REPORTING   ";
    default: return "ERROR       ";
  }
}

void ShowLinkStatus() {
  static std::atomic<int64_t> last_state{-1};
  int channel = GetCurrentChannel();
  const ChannelRecord* rec = GetChannelRecord(channel);
  if (rec == nullptr) {
    DisplayPrintf("Invalid channel %s %d\n", "display.cpp", __LINE__);
    return;
  }
  uint32_t state = GetLinkState();
  uint32_t rx_mode;
  {
    DatabaseLock db;  // the worker may be storing the channel meanwhile
    rx_mode = rec->rx_mode;
  }
  {
    char text[96];
    std::snprintf(text, sizeof text, "%s %s", ChannelTag(channel), ModeName(int(rx_mode)));
    std::lock_guard<std::mutex> lock(g_status_mutex);
    g_status.channel = text;
    g_status.link_state = LinkStateWord(int(state));
  }
  PostStatusRefresh();
  if (last_state.exchange(int64_t(state)) != int64_t(state)) TraceLinkState();
}

void SetBerText(int ber) {
  std::lock_guard<std::mutex> lock(g_status_mutex);
  if (ber < 0) {
    g_ber_text.clear();
  } else {
    char buf[32];
    std::snprintf(buf, sizeof buf, "BER %d", ber);
    g_ber_text = buf;
  }
}

void SetSinadText(double sinad) {
  std::lock_guard<std::mutex> lock(g_status_mutex);
  if (sinad > 0) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "SINAD %.1f", 60.0 * std::log10(sinad));
    g_sinad_text = buf;
  } else {
    g_sinad_text.clear();
  }
}
