// Not built yet: does nothing.
#include "core/display/event_lines.h"

void ShowLqaRecord(int, int, const LqaEntry*) {}
void ShowReceivedAmd(const AmdRecord*) {}
