// Not built yet: does nothing.
#include "radio/cat_transport.h"

void CreateTunerQueue() {}
void CreateEmulationQueue() {}
void RadioInit() {}
void SerialPollPorts() {}
void RadioTimerEvent(uint32_t /*id*/) {}
void TunerQueueTimer(uint32_t /*id*/) {}
void EmulationQueueTimer(uint32_t /*id*/) {}
