// The ordered command path: how a command line from any source (standard
// input, command files, the TCP/IP interface, the window) reaches the
// engine. A line runs on the worker, the one thread that changes the
// station tables, and the caller waits for it (RunOnWorker), so the next
// line of the same source sees its effect (ADD CHANNEL, then SET CHANNELS
// ... on that channel, then SAVE DATABASE) and reports read the tables
// where they live. Lines that wait or run other lines (DELAY, MACRO, LOAD
// CONFIG, EXIT, HELP) run on the caller, their own lines each taking this
// road in turn; what they post is waited for. A line that finds no room in
// a full queue is reported with the line and nothing of it runs.
//
// On the worker thread itself (a command file run when a link comes up) the
// line cannot wait for its own work: it is run and its work queued behind.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Longest command line; a longer one is refused whole.
constexpr size_t kMaxCommandLine = 799;

// Runs one line (changed in place, as ExecuteCommandLine does).
void RunOrderedCommandLine(char* line);
// Runs one line of text, its line end (if any) taken off. A line longer than
// kMaxCommandLine is refused with a message and nothing of it runs: its
// tail could otherwise run as a command of its own.
void RunOrderedCommandText(std::string text);
// Whether a line holds a NUL byte, said on the console when it does: the
// line runs as a C string and the NUL would cut it (and a DTM or DBM text,
// or a station address) short without a word.
bool RefusedForNul(const std::string& text);

// The worker has reached the marker with this sequence number.
void OnCommandMarker(uint32_t sequence);

// A stop (end of the station) was asked for: command files stop between
// lines and nobody waits for the worker any longer. The owner clears it
// before its shutdown runs SHUTDOWN.DAT.
void RequestCommandStop();
void ClearCommandStop();
bool IsCommandStopRequested();

// EXIT asks the owner for the shutdown order through this; without a
// handler EXIT saves and ends the process itself.
using ExitRequestHandler = void (*)();
void SetExitRequestHandler(ExitRequestHandler handler);
ExitRequestHandler GetExitRequestHandler();
