// TimerService: slot table, 10 ms tick and scan dwell count.
#include "core/timer_service.h"

#include <atomic>
#include <mutex>

#include "core/event_ids.h"
#include "core/database/config_block.h"
#include "core/display/display.h"
#include "core/event_queue.h"
#include "dsp/datalink/datalink_host.h"
#include "platform/periodic_tick.h"

namespace TimerService {

namespace {

struct TimerSlot {
  uint32_t id = 0;
  uint32_t reload = 0;
  uint32_t remaining = 0;
  uint32_t mode = kFree;
};

// Guards the slots and the dwell count. Held while an expiry is posted and
// while a stop cancels queued expiries, so a stop never misses an expiry the
// tick is posting. Never held while printing (printing may echo to a client).
std::mutex g_lock;
std::atomic<uint64_t> g_ticks{0};
TimerSlot g_slots[kSlotCount];
int32_t g_scan_dwell_count = 0;
platform::PeriodicTick g_tick;

// Both under g_lock.
int StopLocked(uint32_t id) {
  int freed = 0;
  for (TimerSlot& s : g_slots) {
    if (s.mode != kFree && s.id == id) {
      s.mode = kFree;
      ++freed;
      CancelTimerEvents(id);
    }
  }
  return freed;
}

bool AllocateLocked(uint32_t id, uint32_t ticks, uint32_t mode) {
  for (TimerSlot& s : g_slots) {
    if (s.mode == kFree) {
      s.id = id;
      s.reload = s.remaining = ticks;
      s.mode = mode;
      return true;
    }
  }
  return false;
}

bool PostExpiryLocked(uint32_t id) {
  EventRecord* r = NewEventRecord(0);
  if (!r) return true;  // no memory: this expiry is dropped
  r->type = kEventTimer;
  r->param = id;
  return TryPostEvent(r) != 0;
}

void ReportLost(int lost) {
  for (int i = 0; i < lost; ++i) DisplayPrintf("ERROR API Queue Overflowed\n");
}

int StartTimer(uint32_t id, uint32_t ticks, uint32_t mode) {
  bool ok;
  {
    std::lock_guard<std::mutex> g(g_lock);
    StopLocked(id);
    if (ticks == 0) return 0;
    ok = AllocateLocked(id, ticks, mode);
  }
  if (!ok) DisplayPrintf("No Timers left\n");
  return ok ? 1 : 0;
}

}  // namespace

void ClearAll() {
  std::lock_guard<std::mutex> g(g_lock);
  for (TimerSlot& s : g_slots) s = TimerSlot{};
  g_scan_dwell_count = 0;
}

void Start() {
  ClearAll();
  if (g_tick.running()) return;
  if (!g_tick.Start(kTickMs, [] { OnTick(); })) DisplayPrintf("Tick failed to start\n");
}

void Shutdown() { g_tick.Stop(); }

bool IsTickRunning() { return g_tick.running(); }

int StartOneShot(uint32_t id, uint32_t ms) {
  uint32_t ticks = ms / kTickMs;
  return StartTimer(id, ticks ? ticks : 1, kOneShot);
}

int StartPeriodic(uint32_t id, uint32_t ms) { return StartTimer(id, ms / kTickMs, kPeriodic); }

int Stop(uint32_t id) {
  std::lock_guard<std::mutex> g(g_lock);
  return StopLocked(id);
}

int Cancel(uint32_t id) { return Stop(id); }

void Extend(uint32_t id, uint32_t ms) {
  std::lock_guard<std::mutex> g(g_lock);
  for (TimerSlot& s : g_slots)
    if (s.mode != kFree && s.id == id) s.remaining += ms / kTickMs;
}

bool IsRunning(uint32_t id) {
  std::lock_guard<std::mutex> g(g_lock);
  for (const TimerSlot& s : g_slots)
    if (s.mode != kFree && s.id == id) return true;
  return false;
}

uint32_t Remaining(uint32_t id) {
  std::lock_guard<std::mutex> g(g_lock);
  for (const TimerSlot& s : g_slots)
    if (s.mode != kFree && s.id == id) return s.remaining;
  return 0;
}

int ActiveCount() {
  std::lock_guard<std::mutex> g(g_lock);
  int n = 0;
  for (const TimerSlot& s : g_slots) n += s.mode != kFree;
  return n;
}

int Allocate(uint32_t id, uint32_t ticks, uint32_t mode) {
  bool ok;
  {
    std::lock_guard<std::mutex> g(g_lock);
    ok = AllocateLocked(id, ticks, mode);
  }
  if (!ok) DisplayPrintf("No Timers left\n");
  return ok ? 1 : 0;
}

void StartScanDwell() {
  // 26.25 ms blocks, truncated: 1000 ms -> 38, 500 -> 19, 200 -> 7.
  const int32_t blocks = static_cast<int32_t>(GetScanDwellMs() * 4 / 105);
  std::lock_guard<std::mutex> g(g_lock);
  g_scan_dwell_count = blocks;
}

void StopScanDwell() {
  std::lock_guard<std::mutex> g(g_lock);
  g_scan_dwell_count = 0;
}

void ScanBlockTick() {
  bool lost = false;
  {
    std::lock_guard<std::mutex> g(g_lock);
    if (g_scan_dwell_count == 0) return;
    if (--g_scan_dwell_count == 0) lost = !PostExpiryLocked(EV_SCAN_TIMER);
  }
  if (lost) ReportLost(1);
}

int32_t ScanDwellCount() {
  std::lock_guard<std::mutex> g(g_lock);
  return g_scan_dwell_count;
}

uint64_t TickCount() { return g_ticks.load(std::memory_order_relaxed); }

void OnTick() {
  g_ticks.fetch_add(1, std::memory_order_relaxed);
  int lost = 0;
  {
    std::lock_guard<std::mutex> g(g_lock);
    for (TimerSlot& s : g_slots) {
      if (s.mode == kFree) continue;
      if (--s.remaining != 0) continue;
      if (!PostExpiryLocked(s.id)) ++lost;
      if (s.mode == kPeriodic)
        s.remaining = s.reload;
      else
        s.mode = kFree;
    }
  }
  ReportLost(lost);
  TickDataLink();
}

}  // namespace TimerService
