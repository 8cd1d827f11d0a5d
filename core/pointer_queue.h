// PointerQueue: the engine's one hand-over queue between threads. A bounded
// FIFO ring of non-null pointers with its own lock; the records behind the
// pointers belong to the pusher until the consumer pops them.
#pragma once
#include <cstdint>
#include <functional>

struct PointerQueue;

// capacity >= 1; 0 (or a failed allocation) gives nullptr.
PointerQueue* QueueCreate(int32_t capacity);
// Only when no other thread can still reach the queue. nullptr is ignored.
void QueueDestroy(PointerQueue* q);
// Returns p on success, nullptr when the queue is full or null (the caller
// keeps ownership of p then). p must not be null.
void* QueuePush(PointerQueue* q, void* p);
// Oldest pointer, or nullptr when empty or null.
void* QueuePop(PointerQueue* q);
void* QueuePeek(PointerQueue* q);
// The pointer i places behind the oldest (0 = oldest); i is not checked
// against the count: callers pass 0..count-1. nullptr when empty or null.
void* QueueAt(PointerQueue* q, int32_t i);
int32_t QueueCount(PointerQueue* q);
int32_t QueueCapacity(PointerQueue* q);

// Calls fn on every held pointer, oldest first, with the queue lock held for
// the whole walk, so no consumer can pop (and free) an element meanwhile.
// fn must not call back into this queue.
void QueueForEach(PointerQueue* q, const std::function<void(void*)>& fn);

// Removes every pointer for which keep(p) is false, preserving the order of
// the rest, under the lock; drop(p) is called for each removed pointer (still
// under the lock). Returns the number removed.
int32_t QueueRemoveIf(PointerQueue* q, const std::function<bool(void*)>& keep,
                      const std::function<void(void*)>& drop);
