// The e-mail gateway: SMTP and POP3 responders.
#pragma once

void InitMailListeners();
void StopMailListeners();
