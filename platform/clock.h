// Millisecond sleeps and the monotonic tick count that stand in for the
// Windows Sleep/GetTickCount pair.
#pragma once
#include <cstdint>

namespace platform {

// Sleeps the calling thread for ms milliseconds (0 yields).
void SleepMs(uint32_t ms);

// Milliseconds since an arbitrary fixed point; monotonic, wraps after ~49 days
// like the interface it replaces.
uint32_t TickCountMs();

}  // namespace platform
