// EventQueue and event records: allocation, posting, timer-expiry cancelling.
// Dispatch by type lives in event_dispatch.cpp.
#include "core/event_queue.h"

#include <atomic>
#include <cstring>
#include <new>

#include "core/display/display.h"
#include "core/pointer_queue.h"

namespace {
// Set once at start-up while the timer tick may already run, so atomic.
std::atomic<PointerQueue*> g_event_queue{nullptr};
}  // namespace

EventRecord* NewEventRecord(size_t n) {
  const size_t room = n + 4;
  void* mem = ::operator new(sizeof(EventRecord) + room, std::nothrow);
  if (!mem) return nullptr;
  auto* r = static_cast<EventRecord*>(mem);
  std::memset(r, 0, sizeof(EventRecord));
  r->room = static_cast<uint32_t>(n);
  r->data = reinterpret_cast<uint8_t*>(r) + sizeof(EventRecord);
  return r;
}

void FreeEventRecord(EventRecord* record) {
  if (record) ::operator delete(record);
}

void CreateEventQueue() {
  if (g_event_queue.load()) return;
  PointerQueue* q = QueueCreate(kEventQueueCapacity);
  PointerQueue* expected = nullptr;
  if (!g_event_queue.compare_exchange_strong(expected, q)) QueueDestroy(q);
}

PointerQueue* EventQueue() { return g_event_queue.load(); }

int32_t DrainEventQueue() {
  int32_t n = 0;
  while (void* p = QueuePop(EventQueue())) {
    FreeEventRecord(static_cast<EventRecord*>(p));
    ++n;
  }
  return n;
}

int TryPostEvent(EventRecord* record) {
  if (!record) return 0;
  if (QueuePush(EventQueue(), record)) return 1;
  FreeEventRecord(record);
  return 0;
}

int PostEvent(EventRecord* record) {
  if (!record) return 0;
  if (TryPostEvent(record)) return 1;
  DisplayPrintf("ERROR API Queue Overflowed\n");
  return 0;
}

int PostSimpleEvent(uint32_t type) {
  EventRecord* r = NewEventRecord(0);
  if (!r) return 0;
  r->type = type;
  return PostEvent(r);
}

int PostLinkUpEvent() { return PostSimpleEvent(kEventLinkUp); }
int PostLinkDownEvent() { return PostSimpleEvent(kEventLinkDown); }
int PostCallFailedEvent() { return PostSimpleEvent(kEventCallFailed); }

int32_t CancelTimerEvents(uint32_t id) {
  int32_t n = 0;
  QueueForEach(EventQueue(), [&](void* p) {
    auto* r = static_cast<EventRecord*>(p);
    if (r->type == kEventTimer && r->param == id) {
      r->type = kEventNone;
      ++n;
    }
  });
  return n;
}

void MakeAddressList(char (*addresses)[kEventAddressSize], char** list, int32_t n) {
  if (n < 0) n = 0;
  if (n > kEventAddressSlots) n = kEventAddressSlots;
  for (int32_t i = 0; i < n; ++i) list[i] = addresses[i];
}
