// Console output: every text the station shows goes through here. Keeps the
// console text (newest text in front) and the data text (appended), each
// under a lock; hands every printed text to the front end (FrontEnd::
// ConsoleText) in the order printed, and to the TCP/IP echo queue while echo
// is on. Also the stamps that begin every event line, the display mode, the
// serial traces, and the status-bar and frame texts with their refresh
// messages.
//
// Stamps and formatters return a text in a buffer of their own that the next
// call of the same routine on the same thread overwrites.
#pragma once
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "core/station_clock.h"

#if defined(__GNUC__)
#define ALE_PRINTF_FORMAT(f, a) __attribute__((format(printf, f, a)))
#else
#define ALE_PRINTF_FORMAT(f, a)
#endif

// Longest text one print produces; longer output is cut.
constexpr int kDisplayTextMax = 4095;

// ---- Outside text ----

// A text that came from outside (a received message, a file name from the
// air, a TCP line, a mail line, a GPS or CAT reply, a name read from
// ALE.DAT) as the console shows and logs it: every control character (below
// 0x20, DEL, and the C1 controls 0x80-0x9F, also in their UTF-8 form C2 80 to
// C2 9F) becomes \xHH, byte by byte, so the sender cannot drive the
// operator's terminal, retitle it or write raw control bytes into the logs.
// Characters in keep (TAB, CR, LF of a multi-line text) stay as they are;
// characters in also are written \xHH too (the brackets of a KORAL notice
// field). The marks that would make a line read otherwise than it is
// written (bidi embeddings, overrides and isolates U+202A-U+202E and
// U+2066-U+2069, the zero-width characters U+200B-U+200F and U+FEFF)
// become \uHHHH. Other UTF-8 stays as it is.
std::string EscapeControls(std::string_view text, std::string_view keep = {}, std::string_view also = {});
// A received text of any length for the data pane (DisplayLongAux): its
// line ends and tabs kept, every other control character made visible.
void ShowOutsideText(std::string_view text);
// One of the station's own tables (email/mroute.txt, email/pop3.txt,
// dict1.txt, koral-allow.txt) read whole, only when it is a regular file and
// without blocking on a pipe or device: anything else is refused with the
// line "* path IS NOT A REGULAR FILE: NOT READ". "" then, and when the file
// is missing or cannot be read.
std::string ReadStationTable(const char* path);

// ---- Writing ----

// Formats and puts the text in front of the console text (when not empty),
// then echoes it (also when empty) while echo is on. The console stacks
// whole lines: a text without a line end opens a line that the thread's
// next texts go on with, shown on top until it is ended. Returns the length of the
// text written. Never waits: callable from any thread, also the audio thread
// and the 10 ms tick.
int DisplayPrintf(const char* format, ...) ALE_PRINTF_FORMAT(1, 2);
// Ends the calling thread's open console line, if any (the end of a command
// line): it stands on the console as a line of its own.
void EndConsoleLine();
// As DisplayPrintf, but the text is appended at the end of the console text.
int DisplayPrintV(const char* format, va_list args) ALE_PRINTF_FORMAT(1, 0);
// Formats and appends to the data text; no echo.
int DisplayPrintAux(const char* format, ...) ALE_PRINTF_FORMAT(1, 2);
// Appends a text of any length to the data text, in pieces of 4095 characters.
void DisplayLongAux(const char* text, int length);
// The interface trace: appends to the console text while its switch is on.
void DisplayTrace(const char* format, ...) ALE_PRINTF_FORMAT(1, 2);
void SetInterfaceTrace(bool on);
bool IsInterfaceTraceOn();

// Prints "Goodbye......", waits one second and ends the process.
[[noreturn]] void ExitProgram();

// ---- Clearing ----

// The console text goes to the main log, then is emptied.
void ClearConsole();
// The console text to the main log, the data text to the data log; both
// emptied.
void ClearConsoleAll();

// ---- Reading (window layer, headless station, tests) ----

std::string GetConsoleText();
// The first max_chars characters of the console text (its newest part) and,
// when total is given, the length of the whole text; copies no more than
// that, so a window can show a long console often.
std::string GetConsoleTextHead(size_t max_chars, size_t* total);
std::string GetDataText();
// Replaces the console text (a saved console text opened again).
void SetConsoleText(const std::string& text);
// Takes the text out, leaving it empty, in one step.
std::string TakeConsoleText();
std::string TakeDataText();

// ---- Stamps and formatters ----

// "%.2d:%.2d:%.2d": hours, minutes, seconds of GetUtcTime.
const char* TimeStamp();
// "CHN %.2d" with n; with the frequency-display option on, "FRQ %-.8d" with
// channel n's receive frequency in Hz.
const char* ChannelTag(int n);
// "%.2d-%.2d-%.4d %.2d:%.2d:%.2d": month, day, year, hours, minutes, seconds.
const char* DateTimeStamp();
const char* FormatDateTime(const StationClock& time);
// The seven time words of an AMD record (milliseconds first).
const char* FormatDateTime(const int32_t* seven_words);
// "%.2d:%.2d:%.2d": days, hours and minutes of an age in minutes;
// 0x7FFFFFFF (never) gives "??:??:??".
const char* FormatAge(int32_t minutes);
// Eight characters for groups 0..7: 'A'..'H' when set, '.' when not.
const char* FormatGroupMask(uint32_t mask);
// Mode code text: 0 "LSB", 1 "USB", ... 21 "LSB-D", 22 "USB-D", other "???".
const char* ModeName(int code);
// 0 "RX ", 1 "TX ", 3 "BX ", other "???".
const char* PermissionText(int permission);
// 0 "B", 1 "V", 2 "D", other "U".
const char* UsageLetter(int usage);
// Prints DateTimeStamp and a new line.
void ShowDateTime();

// ---- Display mode and echo ----

enum DisplayMode : int { MANUAL = 0, UPLOAD = 1, AUTO = 2 };
DisplayMode GetDisplayMode();
void SetDisplayModeManual();
void SetDisplayModeUpload();
// The command ENABLE AUTO prints the full status (ShowAll) after this.
void SetDisplayModeAuto();
void EnableTcpEcho();
void InitTcpEcho();
void DisableTcpEcho();
bool IsTcpEchoOn();

// ---- Serial traces (printed only while the serial-trace switch is on) ----

void TraceSerialTx(const uint8_t* bytes, int n);
void TraceSerialRx(const uint8_t* bytes, int n);
void TraceCatRxHex(const uint8_t* bytes, int n);
void TraceCatTxHex(const uint8_t* bytes, int n);
void TraceCatRxText(const char* text, int n);

// ---- Status bar and tune bar ----

// Copies of the three status texts the main frame shows on WM_USER+5.
struct StatusBarTexts {
  std::string channel;     // "CHN 01 USB"
  std::string link_state;  // "SCANNING   "
  std::string tx_rx;       // "TX" or "RX"
};
StatusBarTexts GetStatusBarTexts();
std::string GetRecordingText();
std::string GetDataLinkText();
std::string GetFrameModeText();
std::string GetBerText();
std::string GetSinadText();

void PostStatusRefresh();
void PostTuneBarUpdate(intptr_t wparam, intptr_t lparam);
void ShowRecordingState(const char* text);
void ShowModemStatus(const char* first, const char* second);
void ShowFrameMode(const char* text);
void SetStatusTx();
void SetStatusRx();
void ShowLinkStatus();
// The link-state word of the status bar for a link state.
const char* LinkStateWord(int state);
void SetBerText(int ber);
void SetSinadText(double sinad);
