// Not built yet: does nothing.
#include "ale/link_protection.h"

int GetRxLpLevel() { return 0; }

void InitLinkProtection() {}

void ProtectTxWord(uint32_t&) {}
void UnprotectRxWord(RxWordRecord&) {}
void ResetRxLp() {}

void SetRxLpMessageSection() {}
