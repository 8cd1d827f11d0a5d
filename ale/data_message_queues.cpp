// Not built yet: does nothing.
#include "ale/data_message_queues.h"

int QueueDataMessageBlocks(DataMessageRequest* /*request*/) { return 0; }
void InitDataMessageQueues() {}
