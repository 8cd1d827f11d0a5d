#include "core/event_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "console_capture.h"
#include "core/pointer_queue.h"

namespace {

class EventQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateEventQueue();
    DrainEventQueue();
  }
  void TearDown() override { DrainEventQueue(); }
  ConsoleCapture console;
};

EventRecord* Timer(uint32_t id) {
  EventRecord* r = NewEventRecord(0);
  r->type = kEventTimer;
  r->param = id;
  return r;
}

TEST_F(EventQueueTest, NewRecordHasClearedHeaderAndRoomBehindPayload) {
  EventRecord* r = NewEventRecord(10);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->type, 0u);
  EXPECT_EQ(r->count, 0);
  EXPECT_EQ(r->length, 0u);
  EXPECT_EQ(r->addresses[19][15], '\0');
  // n payload bytes plus a NUL behind them (and a little more) must be valid.
  for (int i = 0; i < 14; ++i) r->data[i] = 'x';
  FreeEventRecord(r);
  FreeEventRecord(nullptr);
}

TEST_F(EventQueueTest, OverflowLosesOnlyTheLastRecordAndSaysSoOnce) {
  for (uint32_t i = 0; i < kEventQueueCapacity; ++i) ASSERT_EQ(PostEvent(Timer(i)), 1);
  EXPECT_EQ(PostEvent(Timer(999)), 0);
  EXPECT_EQ(console.Count("ERROR API Queue Overflowed\n"), 1);
  EXPECT_EQ(QueueCount(EventQueue()), kEventQueueCapacity);
  for (uint32_t i = 0; i < kEventQueueCapacity; ++i) {
    auto* r = static_cast<EventRecord*>(QueuePop(EventQueue()));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->param, i);
    FreeEventRecord(r);
  }
  EXPECT_EQ(PostEvent(nullptr), 0);
}

TEST_F(EventQueueTest, LinkNoticesCarryTheirTypes) {
  EXPECT_EQ(PostLinkDownEvent(), 1);
  EXPECT_EQ(PostLinkUpEvent(), 1);
  EXPECT_EQ(PostCallFailedEvent(), 1);
  for (uint32_t want : {23u, 24u, 25u}) {
    auto* r = static_cast<EventRecord*>(QueuePop(EventQueue()));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->type, want);
    EXPECT_EQ(r->length, 0u);
    FreeEventRecord(r);
  }
}

TEST_F(EventQueueTest, CancelRetypesOnlyQueuedExpiriesOfThatId) {
  PostEvent(Timer(1001));
  PostEvent(Timer(1005));
  EventRecord* other = NewEventRecord(0);
  other->type = kEventCall;
  other->param = 1001;  // not a timer: left alone
  PostEvent(other);
  PostEvent(Timer(1001));
  EXPECT_EQ(CancelTimerEvents(1001), 2);
  std::vector<uint32_t> types;
  while (auto* r = static_cast<EventRecord*>(QueuePop(EventQueue()))) {
    types.push_back(r->type);
    FreeEventRecord(r);
  }
  EXPECT_EQ(types, (std::vector<uint32_t>{kEventNone, kEventTimer, kEventCall, kEventNone}));
}

// Cancelling while the consumer pops and frees must never touch a freed
// record (run under AddressSanitizer this catches the use after free).
TEST_F(EventQueueTest, CancelRacesTheConsumerSafely) {
  std::atomic<bool> done{false};
  std::thread producer([&] {
    for (int i = 0; i < 20000; ++i) {
      EventRecord* r = NewEventRecord(0);
      r->type = kEventTimer;
      r->param = 7;
      while (!QueuePush(EventQueue(), r)) std::this_thread::yield();
    }
    done = true;
  });
  std::thread canceller([&] {
    while (!done) CancelTimerEvents(7);
  });
  int popped = 0;
  while (popped < 20000) {
    if (auto* r = static_cast<EventRecord*>(QueuePop(EventQueue()))) {
      EXPECT_TRUE(r->type == kEventTimer || r->type == kEventNone);
      FreeEventRecord(r);
      ++popped;
    }
  }
  producer.join();
  canceller.join();
}

TEST(MakeAddressList, PointsAtTheRecordSlotsAndClampsTheCount) {
  EventRecord* r = NewEventRecord(0);
  char* list[kEventAddressSlots + 5] = {};
  MakeAddressList(r->addresses, list, 3);
  EXPECT_EQ(list[0], r->addresses[0]);
  EXPECT_EQ(list[2], r->addresses[2]);
  EXPECT_EQ(list[3], nullptr);
  MakeAddressList(r->addresses, list, 99);
  EXPECT_EQ(list[19], r->addresses[19]);
  EXPECT_EQ(list[20], nullptr);
  FreeEventRecord(r);
}

}  // namespace
