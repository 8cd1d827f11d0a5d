// ALE timing: the periods the link state machine waits by (TWT, TWR, TWRT,
// TWA) and the slotted-response times of calls to several stations (SWT,
// TWAN on the called side, TWRN on the calling side), the AQC slot-width
// table, and the slot-width command. All slot arithmetic is in Tw =
// 130.666666 ms (a 392 ms word is 3 Tw).
//
// Takes: the current channel, the calling station's record, the settings,
// the received net/group/anycall calls. Gives: periods in whole milliseconds,
// each reported by its "... period %d ms" trace line.
#pragma once
#include <cstdint>

struct NetRecord;

constexpr double kTw = 130.666666;
constexpr int kSlotWidthEntries = 32;
constexpr uint32_t kSlotWidthWordBase = 0xDD3B80;  // CMD 't' 'w'

// ---- Periods read by the link state machine ----
int GetTwtPeriod();
int GetTwrPeriod();
int GetTwrtPeriod();
// Starts EV_TWA_TIMER with the inactivity time (0 s: never).
void StartTwaTimer();
int GetTwaPeriod();
int SwtPeriod();
int GetTwanPeriod();
// Clears the late-frame flag, then GetTwanPeriod.
int BeginTwanPeriod();
int GetTwrnPeriod();

// Set when TWAN ran out while a frame was still being received.
void SetLateFrameFlag(uint32_t flag);
uint32_t GetLateFrameFlag();

double GetSwtPeriodMs();
double GetTwanPeriodMs();
double GetTwrnPeriodMs();

// ---- Called side (received-frame handler, AQC receiver) ----
// caller: the calling station's address; lqa: the LQA-requested flag.
// aqc: the call came as AQC-ALE words (slots from the slot-width table).
void NetSlotWait(const NetRecord* net, const char* caller, int lqa, bool aqc);
void ComputeTwan(const NetRecord* net, const char* caller, int lqa, bool aqc);
// to_addresses: the TO addresses of the call in the order heard.
void GroupSlotWait(const char* const* to_addresses, int count, const char* caller, int lqa);
void GroupTwan(const char* const* to_addresses, int count, const char* caller, int lqa);
void RandomSlotWait(bool aqc);
void AnycallTwan(bool aqc, int lqa);
void AqcSlotWait(uint32_t slot);
void AqcSlotTwan(uint32_t slot);
// Start of AQC slot `slot` in Tw: the widths of the slots before it.
uint32_t AqcSlotStartTw(uint32_t slot);

// ---- Calling side (call placement) ----
void SetNetTwrn(const NetRecord* net, const char* own_address, int lqa, bool aqc);
void SetGroupTwrn(const char* const* addresses, int count, const char* own_address, int lqa);
void SetAnycallTwrn(bool aqc);

// ---- Slot widths ----
// The AQC slot-width table: entry 0 = 17 Tw, 1..31 = 11 Tw; the call slot
// width is cleared.
void ResetSlotWidths();
// Index below 32 and value below 512 only.
void SetSlotWidthEntry(uint32_t index, uint32_t width_tw);
uint32_t GetSlotWidthEntry(uint32_t index);
// The slot width of a call: cleared at each call placed and at the return to
// scan; set by a group call or a received "tw" command.
void ClearCallSlotWidth();
bool IsCallSlotWidthSet();
uint32_t GetCallSlotWidthTw();
double GetCallSlotWidthMs();
// Group call: no width when both the own and the longest called address have
// fewer than 2 words, else 3 x (longest + 2 x own words) + 5 Tw.
void SetGroupSlotWidth(const char* own_address, const char* const* addresses, int count);
// A received slot-width command's code; sets the width in force.
void SetCallSlotWidthFromCode(uint32_t code);
// The slot-width command word carrying the width in force.
uint32_t SlotWidthWord();

// Code of a width of n Tw; the code decodes to at least n, except beyond
// 31 x 82656 Tw, where the largest width (code 127) is given.
uint32_t EncodeSlotWidth(uint32_t n_tw);
uint32_t DecodeSlotWidth(uint32_t code);  // width in Tw
