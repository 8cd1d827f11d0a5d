// CMD word decoder: a CMD word opens a message section of a received frame
// (AMD text, QAMD codes, LQA, DTM/DBM header, CRC word or another orderwire
// command). The receive parser hands every CMD word, and the words of a
// message, to OnCommandWord, which classifies the command by its first
// character, starts or feeds the matching receiver, checks the message CRC
// and gives the parser its next state.
//
// The capture half records the words of each CMD message as they are sent or
// received and prints a plain description of it ("Trace Commands").
#pragma once
#include <cstdint>

struct RxWordRecord;

// CommandKind values; the other recognised commands share kCommandOther.
constexpr int kCommandNone = 0;
constexpr int kCommandText = 1;
constexpr int kCommandDtm = 6;
constexpr int kCommandOther = 2;

// RxCrcResult values.
constexpr int kRxCrcNone = 0;
constexpr int kRxCrcDtm = 1;
constexpr int kRxCrcGood = 2;
constexpr int kRxCrcBad = 3;

constexpr int kCaptureWords = 300;

namespace CommandWordDecoder {
// Next parser state: 0 (IDLE), 8 (COMMAND), 9 (MESSAGE TEXT), 12 (DATA BLOCK).
// The word of record is cleared to 0 after a CRC word.
int OnCommandWord(RxWordRecord& record);
// Every 2G word sent or received; only while "Trace Commands" is on.
void CaptureWord(uint32_t word);
// Prints the captured message.
void FormatCommand();
// The description FormatCommand prints, without the "[CMD " frame (tests).
const char* DescribeCapture();
const char* ModemName(int code);
}  // namespace CommandWordDecoder

// The CMD word opens a message this decoder knows: AMD text, QAMD codes or a
// command it recognises by its first (and, where it has several, second)
// character.
bool IsKnownCommandWord(uint32_t word);

// The non-CMD branch of OnCommandWord.
void OnMessageWord(RxWordRecord& record);
// The word's preamble replaced by CMD, then OnCommandWord.
int RepAsCommand(RxWordRecord& record);
// Ends a message text being collected.
void EndMessageText();
void ResetCommandKind();
int GetCommandKind();

int GetRxCrcResult();
void SetRxCrcResult(int result);

// The last LQA command word of the frame, 0 when none.
void SaveRxLqaWord(uint32_t word);
uint32_t GetRxLqaWord();
// Whether a "tw" command (slot width) was received since it was last cleared.
bool WasSlotWidthReceived();
void ClearSlotWidthReceived();

void ClearCommandCapture();
int GetCaptureCount();
uint32_t GetCapturedWord(int i);
