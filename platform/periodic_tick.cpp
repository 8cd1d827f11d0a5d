#include "platform/periodic_tick.h"

#include <chrono>
#include <thread>

namespace platform {

namespace {
// Falling further behind than this many periods resynchronises the schedule.
constexpr int kMaxLagPeriods = 5;
}  // namespace

bool PeriodicTick::Start(uint32_t period_ms, std::function<void()> on_tick) {
  if (period_ms == 0 || !on_tick || thread_.joinable()) return false;
  ticks_.store(0);
  return thread_.Start([this, period_ms, on_tick = std::move(on_tick)] {
    using clock = std::chrono::steady_clock;
    const auto period = std::chrono::milliseconds(period_ms);
    auto deadline = clock::now() + period;
    while (thread_.running()) {
      std::this_thread::sleep_until(deadline);
      if (!thread_.running()) break;
      on_tick();
      ticks_.fetch_add(1);
      deadline += period;
      const auto now = clock::now();
      if (now - deadline > kMaxLagPeriods * period) deadline = now + period;
    }
  });
}

void PeriodicTick::Stop() { thread_.Stop(); }

}  // namespace platform
