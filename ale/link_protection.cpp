// Not built yet: does nothing.
#include "ale/link_protection.h"

int GetRxLpLevel() { return 0; }

void InitLinkProtection() {}
