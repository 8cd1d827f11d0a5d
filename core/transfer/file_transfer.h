// File transfer over DBM or the data link.
#pragma once
struct EventRecord;

void SendFile(EventRecord* record);
