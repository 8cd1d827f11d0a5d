// Not built yet: does nothing.
#include "ale/data_message_queues.h"

int QueueDataMessageBlocks(DataMessageRequest* /*request*/) { return 0; }
void InitDataMessageQueues() {}
namespace DataMessageSender {
void NextBlock() {}
void Flush() {}
}  // namespace DataMessageSender
int GetRetransmitDelay() { return 100; }
void AbandonInFlightBlocks() {}
