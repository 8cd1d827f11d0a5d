// Linking protection: scrambling of transmitted words and the receive seed
// search.
#pragma once
#include <cstdint>

// The linking-protection level (0..4) of the received frame; 0 while the LP
// option is off or no candidate has been chosen.
int GetRxLpLevel();

void InitLinkProtection();

struct RxWordRecord;

// Protects a word on its way to the coder, in place, by its TxWordFlag.
void ProtectTxWord(uint32_t& word);
// Replaces a received record's word by its clear form.
void UnprotectRxWord(RxWordRecord& record);
// Restarts the receive seed search (word sync was reset).
void ResetRxLp();

// The CMD decoder: an AMD or QAMD message section begins.
void SetRxLpMessageSection();
