// Call placement: the link controller's outer layer. The entry points through
// which the operator, the command language, the TCP/IP interface, the
// database ageing and the sounding scheduler ask for calls, polls, soundings,
// link clearing and kills; the call set-up they prepare for the link state
// machine (channel list, call addresses, message sections); the table of
// linked stations; and the common actions the machine runs when a link comes
// up, returns to idle, goes down and when the station returns to scanning.
//
// An entry point never transmits: it prepares the call and starts a 100 ms
// one-shot timer whose id is the initiate event, so the machine takes the
// request on the worker thread. The entry points of calls, clears, polls,
// soundings, kill, scan and modem reset run on the worker: called on any
// other thread (the window, the TCP/IP interface) they hand themselves to
// it and return once it has run them, so they read the address book and
// the settings where those are written. They hold LinkLock while they write
// the call set-up, so one of them and a step of the machine never
// interleave. A caller off the worker must not hold LinkLock.
//
// Addresses are NUL-terminated texts of at most 15 characters; a message is
// at most 90 characters.
#pragma once
#include <cstdint>

struct OtherAddressRecord;
struct SectionRecord;

constexpr int kMaxLinkedStations = 20;
constexpr int kMaxCallMessage = 90;
constexpr int kCallChannelListSlots = 101;

// ---- Calls ----

// A call from scanning (state below 11). Bad input (no address, an empty
// address, a message over 90 characters, a call while the machine is busy
// with another call) prints a console line and changes nothing.
void PlaceCall(char** addresses, int32_t count, const char* message);
void PlaceCallToAddress(const char* address, const char* message);
// The same with this call's frame ending given (true: TIS, false: TWAS).
// Both forms leave the shared ending at TIS once the call is placed: an
// ending given with a call is that call's alone. False when the call was
// refused with its line (nothing of it set up).
bool PlaceCallToAddressEnding(const char* address, const char* message, bool tis);
void PlaceCallWithEnding(char** addresses, int32_t count, const char* message, bool tis);
// PlaceCallToAddress with the configured rapid-call address, no message.
void PlaceRapidCall();
// A call inside a link. 1 when started, 0 when the address list names no
// callable class (the failed-address line is printed).
int CallWhileLinked(char** addresses, int32_t count, const char* message);
int CallAddressWhileLinked(const char* address, const char* message);
// PlaceCall below LINKED IDLE, CallWhileLinked from it up.
void StartCall(char** addresses, int32_t count, const char* message);
void StartCallToAddress(const char* address, const char* message);

// Brings the link to the listed stations down (EV_INITIATE_CLEAR after
// 100 ms). The clear keeps its addresses until the machine takes it: after
// any call or message placed before it, once the exchange under way is
// over. It ends in CLEARED for the stations it took out of the link, in
// NOT LINKED for those it named that are not linked here, or, given while
// this station's own call is being placed, in CALL ABANDONED (the call goes
// no further). An address of no class is refused at once.
void ClearLink(char** addresses, int32_t count, const char* message);
void ClearLinkWithAddress(const char* address, const char* message);
// The same for every station linked when the clear goes out.
void ClearEveryLink();
// A clear whose termination frame the caller has set up already (call
// address, sections, flags), taken after delay_ms as any clear is.
void ClearWithPreparedFrame(uint32_t delay_ms);

// Database ageing: poll a station whose LQA has expired, on channel.
void StartPoll(const char* address, int channel);
// The machine answers a poll: the LQA section into the acknowledgement.
void QueuePollAck();
// A TIS sounding was heard from a station on the ambush list.
void StartAmbushCall(const char* address);

// ---- Soundings ----

// The channel minute tick, when a channel's sounding countdown ends; only in
// SCANNING.
void InitiateTwsSounding(int channel);
void InitiateTisSounding(int channel);
void InitiateTwsReport(int channel);
// Menu: a sounding of the configured sounding mode on the current channel.
void StartManualSounding();

// ---- Kill, scan, modem reset ----

// Drops everything queued for the air, empties the linked stations and brings
// the link down at once.
void KillLink();
void ToggleScanning();
void ResetAleModem();

// ---- Message sections of a call ----

void SetQamdMode(uint32_t flag);
uint32_t GetQamdMode();
// A message text into a section queue through push (one of the frame
// composer's Push...Section): as a QAMD section (AQC message type 6) in QAMD
// mode, else as an AMD section (type 1). An empty text queues nothing.
using SectionPush = int (*)(SectionRecord* record);
void QueueCallMessage(const char* text, SectionPush push);
// The message of the day into the response queue, when enabled and set.
void QueueMotd();

// ---- Linked stations (20 entries, with holes) ----

void AddLinkedStation(const char* address);
// Adds the station and shows it linked, on an AQC line when aqc.
void AddAndShowLinked(const char* address, bool aqc);
void RemoveLinkedStation(const char* address);
void ClearLinkedStations();
int CountLinkedStations();
bool IsLinkedStation(const char* address);
// The call address list becomes the linked stations, when there are any.
void CallLinkedStations();
// Command LINKED.
void PrintLinkedStations();
// Name of entry i, "" when empty (tests and reports).
const char* LinkedStationName(int i);

// Each linked station's link lasts while that station keeps sending to this
// one: the inactivity time (TWA) counts from the last frame it sent here.
// A frame for this station from a linked station.
void NoteLinkedStationHeard(const char* address);
// Traffic the machine cannot tell the sender of (the operator keying the
// radio by hand for voice): every linked station counts as heard.
void NoteLinkActivity();
// Milliseconds until the first linked station has been quiet for twa_ms;
// twa_ms when none is linked.
uint32_t MsUntilFirstLinkTimeOut(uint32_t twa_ms);
// Takes every linked station quiet for twa_ms out of the table with its TIME
// OUT line. Returns how many it took out.
int TimeOutQuietLinkedStations(uint32_t twa_ms);

// ---- QSY inside an AQC link ----

void MarkQsyPending();
void TuneQsyChannel();
void RestoreQsyChannel();
void ClearQsyPending();
uint32_t GetQsyState();

// ---- In-link data frame flag ----

void SetDataFrameFlag();
void ClearInLinkDataFrame();
uint32_t GetInLinkDataFrame();

// ---- Common actions of the machine (run under LinkLock) ----

void ReturnToScan();
void KillLinkTimers();
// 0 when a channel was taken, 1 when none is left.
int NextCallChannel();
void OnLinkUp();
void BackToLinkedIdle();
void OnLinkDown();
// The parts of OnLinkDown other than the return to scan, for a link that
// some other path already left.
void RunLinkDownActions();
void CallFailed();
// Queued to run after the step: LINKED.DAT, linkup.bat, the data bar.
void RunLinkUpHooks();
// Queued to run after the step: UNLINKED.DAT, linkdown.bat.
void RunLinkDownHooks();

// The calling or sounding station's name for lines and answers: the record's
// name, else the address heard, never a missing record.
const char* CalledStationName();

// Replaces how the link-up and link-down scripts and batch files run (tests);
// nullptr restores the command interpreter and the shell.
using LinkHookRunner = void (*)(int link_up);
void SetLinkHookRunner(LinkHookRunner runner);
