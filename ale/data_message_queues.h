// DTM/DBM data message queues.
#pragma once
#include <cstdint>

// One data message as a sender hands it on.
struct DataMessageRequest {
  uint8_t arq;             // 1 acknowledged, 0 broadcast
  uint32_t sequence;       // data-message sequence number
  uint32_t pass_through;   // handed to the data link unchanged
  uint32_t kind;           // 1 DTM, 2 DTM 7-bit, 3 DBM, 4 DBM 7-bit, 5 data link, 6 async modem
  uint32_t length;         // bytes of data, the PID included
  uint8_t* data;
};

int QueueDataMessageBlocks(DataMessageRequest* request);
void InitDataMessageQueues();

namespace DataMessageSender {
// LINKED IDLE's poll: the next DTM or DBM block (or its retry) into the
// traffic queue.
void NextBlock();
// Frees the blocks in flight and every queued block.
void Flush();
}  // namespace DataMessageSender
// Delay before the next data frame, ms.
int GetRetransmitDelay();
// The operator's modem reset: the blocks in flight are given up.
void AbandonInFlightBlocks();
