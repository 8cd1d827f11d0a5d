// A station's playback on its way to the air: late and bursty answers within
// the lead go out without a gap, keying holds at its place in the stream, and
// the latency a stall leaves behind is taken out of silence only.
#include "tools/channel/playback_queue.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr size_t kStep = 4;

// Frames of kStep samples numbered on from `next`, so that a gap or a repeat
// shows in what is taken.
std::vector<int16_t> Frame(int16_t* next) {
  std::vector<int16_t> f(kStep);
  for (auto& v : f) v = (*next)++;
  return f;
}

// Pushes n frames numbered on from `next`.
void Push(hfsim::PlaybackQueue& q, int16_t* next, int n = 1) {
  for (int i = 0; i < n; ++i) {
    const auto f = Frame(next);
    q.Push(f.data(), f.size());
  }
}

struct Taken {
  std::vector<int16_t> samples;
  std::vector<bool> keyed;  // per step
};

void TakeStep(hfsim::PlaybackQueue& q, Taken* t) {
  std::vector<int16_t> out;
  bool keyed = false;
  q.Take(&out, &keyed);
  ASSERT_EQ(out.size(), kStep);
  t->samples.insert(t->samples.end(), out.begin(), out.end());
  t->keyed.push_back(keyed);
}

// The samples of the keyed steps, in order.
std::vector<int16_t> KeyedSamples(const Taken& t) {
  std::vector<int16_t> out;
  for (size_t step = 0; step < t.keyed.size(); ++step)
    if (t.keyed[step]) out.insert(out.end(), t.samples.begin() + step * kStep, t.samples.begin() + (step + 1) * kStep);
  return out;
}

// Within the keyed part every sample follows the one before it.
bool Contiguous(const Taken& t) {
  for (size_t step = 0; step + 1 < t.keyed.size(); ++step)
    for (size_t i = step * kStep; i < (step + 1) * kStep; ++i)
      if (t.keyed[step] && i + 1 < t.samples.size() && t.samples[i] != 0 && t.samples[i + 1] != t.samples[i] + 1 &&
          t.keyed[(i + 1) / kStep])
        return false;
  return true;
}

TEST(PlaybackQueue, LateAndBurstyAnswersWithinTheLeadLeaveNoGap) {
  hfsim::PlaybackQueue q(kStep, 3);
  Taken t;
  int16_t next = 1;
  q.Key(true);
  // Answers: on time, then two steps with none, then three at once, and so on.
  const int arrivals[] = {1, 1, 1, 1, 0, 0, 3, 1, 0, 2, 1, 0, 0, 0, 4, 1, 1, 1, 1, 1};
  for (int n : arrivals) {
    Push(q, &next, n);
    TakeStep(q, &t);
  }
  EXPECT_EQ(q.Gaps(), 0u);
  EXPECT_EQ(q.Dropped(), 0u);
  EXPECT_TRUE(Contiguous(t));
  EXPECT_EQ(t.samples[3 * kStep], 1) << "the air runs the lead behind";
}

// The simulator's default lead rides out a station held up for 120 ms while
// it transmits (then answering all it owes at once), as a busy machine does.
TEST(PlaybackQueue, DefaultLeadRidesOutAStationHeldUpWhileKeyed) {
  hfsim::PlaybackQueue q(kStep, hfsim::kDefaultLeadSteps);
  Taken t;
  int16_t next = 1;
  q.Key(true);
  std::vector<int> arrivals(30, 1);
  arrivals.insert(arrivals.end(), 12, 0);
  arrivals.push_back(13);
  arrivals.insert(arrivals.end(), 30, 1);
  for (int n : arrivals) {
    Push(q, &next, n);
    TakeStep(q, &t);
  }
  EXPECT_EQ(q.Gaps(), 0u);
  EXPECT_TRUE(Contiguous(t));
}

TEST(PlaybackQueue, UnkeyTakesEffectAfterTheAudioAheadOfIt) {
  hfsim::PlaybackQueue q(kStep, 2);
  Taken t;
  int16_t next = 1;
  for (int i = 0; i < 2; ++i) {
    Push(q, &next);
    TakeStep(q, &t);
  }
  q.Key(true);
  for (int i = 0; i < 5; ++i) {
    Push(q, &next);
    TakeStep(q, &t);
  }
  q.Key(false);  // the sound thread's last answer may come after it
  Push(q, &next);
  for (int i = 0; i < 6; ++i) TakeStep(q, &t);
  // Every keyed sample from the key's frame (3rd) to the last frame went out keyed.
  const std::vector<int16_t> keyed_samples = KeyedSamples(t);
  ASSERT_EQ(keyed_samples.size(), 6 * kStep);
  EXPECT_EQ(keyed_samples.front(), 2 * kStep + 1);
  EXPECT_EQ(keyed_samples.back(), 8 * kStep);
  EXPECT_FALSE(t.keyed.back());
}

// A station that closes right after its transmission has played: the lead's
// worth of its signal still goes out keyed, then nothing keyed is left.
TEST(PlaybackQueue, AStationThatLeavesHasItsQueuedSignalOnTheAir) {
  hfsim::PlaybackQueue q(kStep, 3);
  Taken t;
  int16_t next = 1;
  q.Key(true);
  for (int i = 0; i < 6; ++i) {
    Push(q, &next);
    TakeStep(q, &t);
  }
  q.Key(false);
  q.Leave();
  int steps = 0;
  while (q.KeyedAudioQueued() && steps < 10) {
    TakeStep(q, &t);
    ++steps;
  }
  const std::vector<int16_t> keyed_samples = KeyedSamples(t);
  ASSERT_FALSE(keyed_samples.empty());
  EXPECT_EQ(keyed_samples.back(), 6 * kStep);  // the last sample played
  EXPECT_TRUE(Contiguous(t));
  EXPECT_FALSE(q.KeyedAudioQueued());
}

TEST(PlaybackQueue, LatencyLeftByAStallIsTakenOutOfSilenceOnly) {
  hfsim::PlaybackQueue q(kStep, 2);
  Taken t;
  int16_t next = 1;
  auto push = [&](int n) { Push(q, &next, n); };
  q.Key(true);
  for (int i = 0; i < 4; ++i) push(1), TakeStep(q, &t);
  // A stall longer than the lead: the keyed signal runs short once...
  for (int i = 0; i < 4; ++i) TakeStep(q, &t);
  EXPECT_GT(q.Gaps(), 0u);
  push(5);  // ...and the burst that follows leaves more than the lead queued
  for (int i = 0; i < 3; ++i) push(1), TakeStep(q, &t);
  EXPECT_EQ(q.Dropped(), 0u) << "keyed audio is never thrown away for latency";
  const size_t keyed_backlog = q.Backlog();
  EXPECT_GT(keyed_backlog, 3 * kStep);
  q.Key(false);
  for (int i = 0; i < 10; ++i) push(1), TakeStep(q, &t);
  EXPECT_GT(q.Dropped(), 0u);
  EXPECT_LE(q.Backlog(), 2 * kStep) << "back to the lead once unkeyed";
}

}  // namespace
