#include "core/pointer_queue.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

void* P(intptr_t v) { return reinterpret_cast<void*>(v); }

TEST(PointerQueue, NullAndZeroCapacity) {
  EXPECT_EQ(QueueCreate(0), nullptr);
  EXPECT_EQ(QueueCreate(-3), nullptr);
  PointerQueue* n = nullptr;
  EXPECT_EQ(QueuePush(n, P(1)), nullptr);
  EXPECT_EQ(QueuePop(n), nullptr);
  EXPECT_EQ(QueuePeek(n), nullptr);
  EXPECT_EQ(QueueAt(n, 0), nullptr);
  EXPECT_EQ(QueueCount(n), 0);
  QueueDestroy(n);
}

// Each row: capacity, then a script of operations; '+' pushes the next
// counter value, '-' pops and checks FIFO order, results must match.
struct Case {
  int capacity;
  const char* ops;
  const char* expect;  // per op: 'y' succeeded, 'n' refused/empty
};

TEST(PointerQueue, ScriptedEdgeCases) {
  const Case cases[] = {
      {1, "+-+-+-", "yyyyyy"},          // capacity 1 alternates full/empty
      {1, "++", "yn"},                  // second push refused
      {3, "+++++", "yyynn"},            // fills, then refuses
      {3, "+++-+", "yyyyy"},            // one pop frees exactly one slot
      {3, "+++-++", "yyyyyn"},
      {2, "--", "nn"},                  // empty pops
      {4, "++-+-+-+-+-+----", "yyyyyyyyyyyyyynn"},  // wraps several times
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ops);
    PointerQueue* q = QueueCreate(c.capacity);
    ASSERT_NE(q, nullptr);
    intptr_t next_push = 1, next_pop = 1;
    int held = 0;
    for (size_t i = 0; c.ops[i]; ++i) {
      bool ok;
      if (c.ops[i] == '+') {
        ok = QueuePush(q, P(next_push)) != nullptr;
        if (ok) ++next_push, ++held;
      } else {
        void* got = QueuePop(q);
        ok = got != nullptr;
        if (ok) {
          EXPECT_EQ(got, P(next_pop));
          ++next_pop, --held;
        }
      }
      EXPECT_EQ(ok, c.expect[i] == 'y') << "op " << i;
      EXPECT_EQ(QueueCount(q), held);
    }
    QueueDestroy(q);
  }
}

TEST(PointerQueue, PeekAndAtAcrossTheWrap) {
  PointerQueue* q = QueueCreate(4);
  EXPECT_EQ(QueuePeek(q), nullptr);
  EXPECT_EQ(QueueAt(q, 0), nullptr);
  for (int i = 1; i <= 4; ++i) QueuePush(q, P(i));
  for (int i = 0; i < 3; ++i) QueuePop(q);  // read now at the last slot
  QueuePush(q, P(5));                      // lands in slot 0
  EXPECT_EQ(QueuePeek(q), P(4));
  EXPECT_EQ(QueueAt(q, 0), P(4));
  EXPECT_EQ(QueueAt(q, 1), P(5));
  EXPECT_EQ(QueueCount(q), 2);
  QueueDestroy(q);
}

TEST(PointerQueue, RemoveIfKeepsOrderAcrossTheWrap) {
  PointerQueue* q = QueueCreate(5);
  for (int i = 1; i <= 5; ++i) QueuePush(q, P(i));
  QueuePop(q);
  QueuePop(q);
  QueuePush(q, P(6));
  QueuePush(q, P(7));  // full: 3 4 5 6 7
  std::vector<intptr_t> dropped;
  int removed = QueueRemoveIf(
      q, [](void* p) { return reinterpret_cast<intptr_t>(p) % 2 == 1; },
      [&](void* p) { dropped.push_back(reinterpret_cast<intptr_t>(p)); });
  EXPECT_EQ(removed, 2);
  EXPECT_EQ(dropped, (std::vector<intptr_t>{4, 6}));
  EXPECT_EQ(QueueCount(q), 3);
  EXPECT_NE(QueuePush(q, P(8)), nullptr);
  EXPECT_NE(QueuePush(q, P(9)), nullptr);
  EXPECT_EQ(QueuePush(q, P(10)), nullptr);
  for (intptr_t want : {3, 5, 7, 8, 9}) EXPECT_EQ(QueuePop(q), P(want));
  EXPECT_EQ(QueuePop(q), nullptr);
  QueueDestroy(q);
}

}  // namespace
