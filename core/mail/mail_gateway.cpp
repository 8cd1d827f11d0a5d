// Not built yet: does nothing.
#include "core/mail/mail_gateway.h"

void InitMailListeners() {}
void StopMailListeners() {}
