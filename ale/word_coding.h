// ALE word coding and the word modem queues.
#pragma once
#include <cstdint>

#include "ale/word_acquisition.h"

// One item of the ModemEventQueue.
struct ModemEventRecord {
  int32_t event_id;  // EV_ALE_WORD or EV_ALE_TX_UNDERUN
  RxWordRecord word;
};

void InitWordModem(int32_t event_queue_size, int32_t symbol_queue_size);
ModemEventRecord* PopModemEvent();
