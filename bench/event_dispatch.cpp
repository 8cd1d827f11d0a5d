// Event queue and tick figures: how many records per second go through
// PostEvent and DispatchEvent (one thread, and four posting threads feeding
// one dispatcher), and how exactly the 10 ms tick keeps time over 1000 ticks
// (mean and worst lateness of a tick, and the drift of the 1000th).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "core/event_queue.h"
#include "core/pointer_queue.h"
#include "platform/periodic_tick.h"

namespace {

using Clock = std::chrono::steady_clock;

double SingleThreadRate(int n) {
  const auto t0 = Clock::now();
  for (int i = 0; i < n; ++i) {
    EventRecord* r = NewEventRecord(0);
    r->type = kEventNone;
    PostEvent(r);
    DispatchEvent(static_cast<EventRecord*>(QueuePop(EventQueue())));
  }
  const double s = std::chrono::duration<double>(Clock::now() - t0).count();
  return n / s;
}

double FourProducerRate(int per_producer) {
  std::atomic<bool> go{false};
  std::vector<std::thread> producers;
  for (int p = 0; p < 4; ++p) {
    producers.emplace_back([&] {
      while (!go) std::this_thread::yield();
      for (int i = 0; i < per_producer; ++i) {
        EventRecord* r = NewEventRecord(0);
        r->type = kEventNone;
        while (!TryPostEvent(r)) {  // full: wait for the dispatcher
          std::this_thread::yield();
          r = NewEventRecord(0);
          r->type = kEventNone;
        }
      }
    });
  }
  const int total = 4 * per_producer;
  const auto t0 = Clock::now();
  go = true;
  for (int done = 0; done < total;) {
    if (void* p = QueuePop(EventQueue())) {
      DispatchEvent(static_cast<EventRecord*>(p));
      ++done;
    }
  }
  const double s = std::chrono::duration<double>(Clock::now() - t0).count();
  for (auto& t : producers) t.join();
  return total / s;
}

}  // namespace

int main() {
  CreateEventQueue();
  const double single = SingleThreadRate(2000000);
  const double multi = FourProducerRate(250000);

  constexpr int kTicks = 1000;
  std::vector<Clock::time_point> at;
  at.reserve(kTicks);
  platform::PeriodicTick tick;
  const auto start = Clock::now();
  tick.Start(10, [&] {
    if (at.size() < kTicks) at.push_back(Clock::now());
  });
  while (tick.ticks() < kTicks) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  tick.Stop();

  double sum_us = 0, max_us = 0;
  for (int i = 0; i < kTicks; ++i) {
    const auto ideal = start + std::chrono::milliseconds(10 * (i + 1));
    const double late = std::chrono::duration<double, std::micro>(at[i] - ideal).count();
    sum_us += std::max(0.0, late);
    max_us = std::max(max_us, late);
  }
  const double drift_ms =
      std::chrono::duration<double, std::milli>(at[kTicks - 1] - start).count() - 10.0 * kTicks;

  std::printf("post_dispatch_single_thread: %.0f events/s\n", single);
  std::printf("post_dispatch_four_producers: %.0f events/s\n", multi);
  std::printf("tick_lateness_mean: %.1f us\n", sum_us / kTicks);
  std::printf("tick_lateness_max: %.1f us\n", max_us);
  std::printf("tick_drift_after_1000: %.3f ms\n", drift_ms);
  return 0;
}
