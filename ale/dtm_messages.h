// DTM data words and received-message delivery.
#pragma once
#include <cstdint>

struct RxWordRecord;
struct SectionRecord;

void AllocDtmBuffers();
void ResetMessageText();

// Received-message delivery: a character of received text, and the hand-over
// of the collected text to the received-message pane.
void PutMessageChar(char c);
void FlushMessageText();

// Receive side, called by the CMD decoder and the frame parser.
void ReceiveDtmDbmWord(RxWordRecord& record);
void OnDtmDataWord(RxWordRecord& record);
void OnDtmCrcWord(RxWordRecord& record);
void ClearDtmBuffer();
// Transmit side, called by the section emitter: words into out, their count.
int SendDtmAck(uint32_t toggle_bits, uint32_t* out);
int SendDtmDbmBlock(SectionRecord* block, uint32_t* out);

// The DTM receiver's buffer and toggles to their start (return to scan).
void ResetDtmReceiver();
