// ALE timing: wait times, response slots and slot widths.
#pragma once

// Starts the link's inactivity timer (EV_TWA_TIMER) for the configured TWA.
void StartTwaTimer();
