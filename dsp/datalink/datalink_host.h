// Station-side glue of the data link.
#pragma once

// The data link's 10 ms clock, run by the station tick after its timers.
void TickDataLink();
