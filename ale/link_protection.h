// Linking protection: scrambling of transmitted words and the receive seed
// search.
#pragma once

// The linking-protection level (0..4) of the received frame; 0 while the LP
// option is off or no candidate has been chosen.
int GetRxLpLevel();

void InitLinkProtection();
