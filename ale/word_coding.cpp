// Not built yet: does nothing.
#include "ale/word_coding.h"

void InitWordModem(int32_t /*event_queue_size*/, int32_t /*symbol_queue_size*/) {}
ModemEventRecord* PopModemEvent() { return nullptr; }
