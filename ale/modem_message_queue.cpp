// Not built yet: does nothing.
#include "ale/modem_message_queue.h"

void OnModemMessageRequest(EventRecord* /*record*/) {}
void NotifyModemMessageQueue(int /*code*/) {}
void InitModemMessageQueue() {}
