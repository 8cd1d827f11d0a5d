// Protocol trace of the ALE engine.
#pragma once

// "State = %s\n" with the current link state, while state tracing is on.
void TraceLinkState();
#include <cstdint>

// Received 2G words (Trace RX words): the frame start.
void TraceRxFrameStart(bool alternate, int channel);
// Transmitted words (Trace TX words): each word as it is sent.
void TraceTxWord(uint32_t word);
