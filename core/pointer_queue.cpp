#include "core/pointer_queue.h"

#include <mutex>
#include <new>

namespace {
constexpr int32_t kStateFull = 2;
constexpr int32_t kStateEmpty = 3;
}  // namespace

struct PointerQueue {
  std::mutex lock;
  int32_t count = 0;
  int32_t last = 0;  // capacity - 1
  void** slots = nullptr;
  int32_t write = 0;
  int32_t read = 0;
  int32_t state = kStateEmpty;  // meaningful only while write == read
};

PointerQueue* QueueCreate(int32_t capacity) {
  if (capacity <= 0) return nullptr;
  auto* q = new (std::nothrow) PointerQueue;
  if (!q) return nullptr;
  q->slots = new (std::nothrow) void*[capacity]();
  if (!q->slots) {
    delete q;
    return nullptr;
  }
  q->last = capacity - 1;
  return q;
}

void QueueDestroy(PointerQueue* q) {
  if (!q) return;
  delete[] q->slots;
  delete q;
}

void* QueuePush(PointerQueue* q, void* p) {
  if (!q || !p) return nullptr;
  std::lock_guard<std::mutex> g(q->lock);
  if (q->write == q->read && q->state == kStateFull) return nullptr;
  q->slots[q->write] = p;
  q->write = q->write == q->last ? 0 : q->write + 1;
  ++q->count;
  if (q->write == q->read) q->state = kStateFull;
  return p;
}

void* QueuePop(PointerQueue* q) {
  if (!q) return nullptr;
  std::lock_guard<std::mutex> g(q->lock);
  if (q->count == 0) return nullptr;
  void* p = q->slots[q->read];
  q->slots[q->read] = nullptr;
  q->read = q->read == q->last ? 0 : q->read + 1;
  --q->count;
  if (q->read == q->write) q->state = kStateEmpty;
  return p;
}

void* QueuePeek(PointerQueue* q) {
  if (!q) return nullptr;
  std::lock_guard<std::mutex> g(q->lock);
  return q->count == 0 ? nullptr : q->slots[q->read];
}

void* QueueAt(PointerQueue* q, int32_t i) {
  if (!q || i < 0) return nullptr;
  std::lock_guard<std::mutex> g(q->lock);
  if (q->count == 0) return nullptr;
  return q->slots[(q->read + i) % (q->last + 1)];
}

int32_t QueueCount(PointerQueue* q) {
  if (!q) return 0;
  std::lock_guard<std::mutex> g(q->lock);
  return q->count;
}

int32_t QueueCapacity(PointerQueue* q) { return q ? q->last + 1 : 0; }

void QueueForEach(PointerQueue* q, const std::function<void(void*)>& fn) {
  if (!q) return;
  std::lock_guard<std::mutex> g(q->lock);
  const int32_t cap = q->last + 1;
  for (int32_t i = 0; i < q->count; ++i) fn(q->slots[(q->read + i) % cap]);
}

int32_t QueueRemoveIf(PointerQueue* q, const std::function<bool(void*)>& keep,
                      const std::function<void(void*)>& drop) {
  if (!q) return 0;
  std::lock_guard<std::mutex> g(q->lock);
  const int32_t cap = q->last + 1;
  int32_t kept = 0;
  for (int32_t i = 0; i < q->count; ++i) {
    void* p = q->slots[(q->read + i) % cap];
    if (keep(p)) {
      q->slots[(q->read + kept) % cap] = p;
      ++kept;
    } else {
      drop(p);
    }
  }
  for (int32_t i = kept; i < q->count; ++i) q->slots[(q->read + i) % cap] = nullptr;
  const int32_t removed = q->count - kept;
  q->count = kept;
  q->write = (q->read + kept) % cap;
  q->state = kept == cap ? kStateFull : kStateEmpty;
  return removed;
}
