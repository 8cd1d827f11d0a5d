// DBM data block coding.
#pragma once

void AllocDbmBuffers();

#include <cstdint>
struct RxWordRecord;
struct SectionRecord;

// 1 accepted, 0 ignored: a 'b' command word (CMD decoder).
int DecodeDataBlockHeader(RxWordRecord& record);
// 147 raw bits of a row while a DBM block is being received.
void ReceiveDataBlockRow(const uint8_t* bits);
// Section emitter: the DBM acknowledgement word into out (its count), and a
// whole DBM message sent straight to the air.
int SendDbmAck(uint32_t toggle_bits, uint32_t* out);
void SendDataBlockMessage(SectionRecord* block);

// The DBM receiver to its start (return to scan).
void ResetDbmReceiver();
