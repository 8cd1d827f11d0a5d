// Radio set-up: RadioSetupPorts, which applies the configured model's row
// (its default serial settings, whether the custom settings may replace them,
// the two reply terminators, handshaking, the set-up steps and the log lines;
// the rows live in the families' files, see radio_ops.h) and sets up the PTT,
// GPS and CAT-emulation ports. Also the SGC-2000 and TXDPULSE
// break-pulse sequences.
//
// Takes: the configuration (radio type, port numbers, line options, custom
// settings), the driver set-up commands. Gives: the opened ports, the queued
// set-up commands, the "Radio Setup" console lines and the serial-port
// message boxes.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "core/database/ale_database.h"
#include "radio/radio_ops.h"

constexpr int kRadioTypeMax = 173;

// The model name, "UNKNOWN" for 0 and "-" for numbers without a model.
const char* RadioModelName(int type);
// The OPTIONS report's name of a type ("UNKNOWN ..." for types without one).
const RadioReportName& RadioReportNameOf(int type);
// The settings text the type is opened with: its default, or "%d,%c,%c,%c"
// from the custom settings when the row allows them and the custom baud rate
// is not 0.
void RadioSettingsFor(const RadioModel& model, char* out, int size);

// The whole set-up (closes, sets up and opens the CAT and PTT ports, queues
// the model's commands, unkeys and applies the scan mute, then the GPS and
// emulation ports). Runs on the calling thread, with its pauses.
void RadioSetupPorts();
void OpenGpsPort();
void OpenEmulationPort();
// The CAT queue's news for the set-up's lines, worker thread: the radio
// answered a command, or a command's pacing time ran out unanswered. For a
// family whose radio answers every command, the set-up holds its lines until
// the first answer; after kUnansweredBeforeNoRadio commands without any
// answer it says that no radio answered instead (and the held lines still
// come should the radio answer later).
constexpr int kUnansweredBeforeNoRadio = 3;
void NoteRadioAnswered();
void NoteRadioCommandUnanswered();
// 0 on success, -1 when the port cannot be opened (it is left closed and the
// stored number unchanged).
int SetCatPortNumber(int port);
int SetPttPortNumber(int port);
int SetGpsPortNumber(int port);
int SetEmulationPortNumber(int port);

// Break-pulse timer handlers (worker thread) and their starters.
void Sgc2000InitBreakOn();
void Sgc2000InitBreakOff();
void Sgc2000TuneBreakOn();
void Sgc2000TuneBreakOff();
void Sgc2000InitBreakOn2();
void Sgc2000InitBreakOff2();
void Sgc2000SetBreakOn();
void Sgc2000SetBreakOff();
void Sgc2000PttBreakOn();
void Sgc2000PttBreakOff();
void TxdPulseStart();
void TxdPulseEnd();

// The sleeps of the set-up steps and the dispatchers' pauses. Tests install a
// recorder so that nothing waits; nullptr restores the real sleep.
void SetRadioSleep(void (*sleep_ms)(uint32_t ms));
void RadioSleep(uint32_t ms);
