// Receive frame parser: the worker thread's handling of each received ALE
// word. Routes a word to the DBM row receiver, the AQC-ALE receiver or the 2G
// parser; the 2G parser is a state machine over the word preambles that
// assembles the frame's addresses (THRU, TO, FROM, TIS, TWAS), marks the
// start of its message section, hands CMD and message words to the CMD
// decoder, collects AMD and QAMD text, keeps per-frame SNR and error counts
// and the TO addresses heard, and raises receive events by calling the
// received-frame handler while the collected text is still in place.
//
// Every length taken from the air is bounded: addresses and texts stop at 96
// characters of a 100-character buffer, a finished address must be a valid
// address (1 to 15 characters) before anything is raised.
#pragma once
#include <cstdint>

struct RxWordRecord;

// Parser states (7 is not used).
enum RxParserState : int {
  kRxIdle = 0,
  kRxThruAddress = 1,
  kRxToAfterData = 2,
  kRxToAfterRep = 3,
  kRxToAddress = 4,
  kRxFromAddress = 5,
  kRxFromAfterData = 6,
  kRxCommand = 8,
  kRxMessageText = 9,
  kRxTextAfterData = 10,
  kRxTextAfterRep = 11,
  kRxDataBlock = 12,
  kRxTisAddress = 13,
  kRxTwasAddress = 14,
  kRxTwasAfterData = 15,
  kRxTwasAfterRep = 16,
  kRxTisAfterData = 17,
  kRxTisAfterRep = 18,
};
constexpr int kBadWordPreamble = 9;
constexpr int kRxTextBufferSize = 100;
constexpr int kRxTextLimit = 96;
constexpr int kHeardAddressSlots = 20;

// The worker thread's handler of EV_ALE_WORD.
void OnAleWord(RxWordRecord* record);
void ParseRxWord(const RxWordRecord& record);
// True when ParseRxWord would take the word as a good word of the frame in
// the present state (not bad, not past the frame's end, not taken for noise).
bool RxParserTakesWord(const RxWordRecord& record);
// One step of the state machine with preamble p (0..7, or 9 for a bad word).
void StepRxParser(int p);
void ResetRxParser();
// The receiver is started afresh (a return to scan, a change of channel):
// the parser resets, and the words already on their way to it, of the frame
// it gave up, are dropped until the acquisition marks a new frame's first
// word. Worker thread.
void RestartRxParser();
// The frame whose word is being handled has ended, or its words make no
// sense any more: the acquisition stops decoding it (unless it has found
// the next frame meanwhile). Worker thread.
void EndRxWordSync();
// While EV_RX_THIS_IS or EV_RX_THIS_WAS is raised: the address shows itself
// whole without a second copy (its own words show it complete, or the word
// before it, an earlier repetition's last, is its own last word).
bool RxEndingAddressIsWhole();
int GetRxParserState();
// A 2G frame is being received: words of it have come and its end has not
// (the parser is out of IDLE). Worker thread.
bool IsRxFrameInProgress();

// The text being collected (an address, or the message text) and its length.
const char* GetRxTextBuffer();
int GetRxTextLength();

// Frame statistics, read by the received-frame handler for LQA.
int GetFrameMeanDisagreements();
double GetFrameSnrDb();
void AccumulateFrameStats(const RxWordRecord& record);

// Running CRC over the received 2G words since its last reset.
uint32_t GetRxWordCrc();
void ResetRxWordCrc();

// TO addresses heard in the frame, each followed by one blank.
const char* GetHeardAddressText();
void AddHeardAddress(const char* address);

// Flags, safe from any thread: the audio thread switches the receive mode
// through the word acceptance test and reads the DBM flag.
int RxFrameIsAqc();
void SetAqcReceiveMode(int value);
int IsDbmReceiving();
void SetDbmReceiving();
void ClearDbmReceiving();

// Message text driven by the CMD decoder.
void StartAmdText(uint32_t word);
void StartQamdText(uint32_t word);
void AppendMessageChars(uint32_t word);
void EndAmdText();
