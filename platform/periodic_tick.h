// PeriodicTick: the periodic timer that drives the station's 10 ms tick. The
// callback runs on a thread of its own; deadlines are absolute (start + n x
// period), so late wake-ups do not accumulate into drift. When the thread
// falls more than a few periods behind it skips the missed deadlines rather
// than firing a burst.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>

#include "platform/thread.h"

namespace platform {

class PeriodicTick {
 public:
  PeriodicTick() = default;
  ~PeriodicTick() { Stop(); }
  PeriodicTick(const PeriodicTick&) = delete;
  PeriodicTick& operator=(const PeriodicTick&) = delete;

  // period_ms >= 1. Returns false when already running or the thread cannot
  // be started.
  bool Start(uint32_t period_ms, std::function<void()> on_tick);
  // Stops and joins the tick thread: no callback runs after Stop returns
  // (unless Stop is called from inside the callback, where it only asks).
  void Stop();
  bool running() const { return thread_.running(); }
  // Number of callbacks run since Start.
  uint64_t ticks() const { return ticks_.load(); }

 private:
  StoppableThread thread_;
  std::atomic<uint64_t> ticks_{0};
};

}  // namespace platform
