// The queue of 110A modem messages waiting for a link.
#pragma once
struct EventRecord;

void OnModemMessageRequest(EventRecord* record);
void NotifyModemMessageQueue(int code);
void InitModemMessageQueue();
