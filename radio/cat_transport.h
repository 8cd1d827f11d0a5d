// CAT transport: the paced serial output queues and the input poller.
#pragma once
#include <cstdint>

void CreateTunerQueue();
void CreateEmulationQueue();
void RadioInit();
void SerialPollPorts();
void RadioTimerEvent(uint32_t id);
void TunerQueueTimer(uint32_t id);
void EmulationQueueTimer(uint32_t id);
