// Not built yet: does nothing.
#include "ale/link_state_machine.h"

uint32_t GetLinkState() { return 0; }
bool IsScanningOrListening() { return false; }
bool IsLinkedIdle() { return false; }
bool IsAlternateMode() { return false; }
bool IsLinkedAndQuiet() { return false; }

void PostLinkEvent(uint32_t /*event_id*/) {}
void StartLinkController() {}
bool IsAqcBurstAfterFrom() { return false; }

uint32_t GetScanMode() { return 1; }
void SetFrameMode(uint32_t) {}
uint32_t GetCallClass() { return 0; }
