// TimerService: 25 software timers on the station's 10 ms tick. A timer is
// named by the event id it delivers; on expiry the service posts an
// EventRecord {type 2, param = id} to the EventQueue, so every expiry is
// handled on the worker thread. Beside the slots it keeps the scan dwell
// count, counted down per 26.25 ms audio block by the audio thread.
// All calls are safe from any thread (one lock guards the slots and the dwell
// count); the tick itself never blocks on anything but that lock and the
// queue's.
#pragma once
#include <cstdint>

namespace TimerService {

constexpr int kSlotCount = 25;
constexpr uint32_t kTickMs = 10;
enum SlotMode : uint32_t { kFree = 0, kOneShot = 1, kPeriodic = 2 };

// Frees every slot and starts the 10 ms tick ("Tick failed to start" when it
// cannot be started; nothing expires then).
void Start();
// Stops and joins the tick; no expiry is posted after it returns.
void Shutdown();
bool IsTickRunning();
// Frees every slot and ends the scan dwell, leaving the tick as it is.
void ClearAll();

// Stops every timer of id, then starts a one-shot of ms / 10 ticks (at least
// one). Returns 1 when started, 0 when no slot was free ("No Timers left").
int StartOneShot(uint32_t id, uint32_t ms);
// Stops every timer of id, then starts a periodic timer of ms / 10 ticks; ms
// below 10 starts nothing (returns 0).
int StartPeriodic(uint32_t id, uint32_t ms);
// Frees every active slot of id and turns its expiries still queued into
// no-ops. Returns the number of slots freed.
int Stop(uint32_t id);
int Cancel(uint32_t id);
// Adds ms / 10 ticks to every active slot of id.
void Extend(uint32_t id, uint32_t ms);
bool IsRunning(uint32_t id);
// Ticks left on the first active slot of id, 0 when none.
uint32_t Remaining(uint32_t id);
// Number of active slots.
int ActiveCount();

// Takes the first free slot; prints "No Timers left" and returns 0 when none
// is free. ticks >= 1, mode kOneShot or kPeriodic.
int Allocate(uint32_t id, uint32_t ticks, uint32_t mode);

// Scan dwell: the configured dwell time (ms) / 26.25 audio blocks.
void StartScanDwell();
void StopScanDwell();
// Once per 8000 Hz audio block (audio thread): counts the dwell down and
// posts EV_SCAN_TIMER when it reaches 0.
void ScanBlockTick();
int32_t ScanDwellCount();

// Ticks run since program start: the station's 10 ms clock, which tests
// drive as they drive the timers.
uint64_t TickCount();

// The 10 ms tick: counts every active slot down, posts expiries in slot
// order, then runs the data link's clock. Public so tests can drive time.
void OnTick();

}  // namespace TimerService
