// The ordered command path: one line at a time, each waiting for the work it
// posted.
#include "core/mmi/command_path.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>

#include "core/display/display.h"
#include "core/event_queue.h"
#include "core/front_end.h"
#include "core/mmi/command_interpreter.h"
#include "core/pointer_queue.h"
#include "core/worker_call.h"
#include "core/worker_thread.h"
#include "platform/clock.h"

namespace {

// A marker stands behind the line's work in the queue; the worker reaching
// it means the work ahead has been handled. Sequence numbers are given out
// and queued under one lock, so they reach the worker in rising order.
std::mutex g_marker_lock;
std::condition_variable g_marker_reached;
uint32_t g_next_marker = 0;
uint32_t g_reached_marker = 0;
std::atomic<bool> g_stop{false};
std::atomic<ExitRequestHandler> g_exit_handler{nullptr};

// The worker never takes this long over one record; past it the line is
// given up on rather than holding its source for ever.
constexpr auto kMarkerWaitLimit = std::chrono::seconds(10);

bool Reached(uint32_t sequence) { return int32_t(g_reached_marker - sequence) >= 0; }

// Queues a marker, waiting for room as PostEvent does, but never while
// holding the lock the worker needs to note a marker.
bool QueueMarker(uint32_t* sequence) {
  for (int waited = 0; waited <= kPostWaitMs; ++waited) {
    EventRecord* marker = NewEventRecord(0);
    if (marker == nullptr) return false;
    marker->type = kEventCommandMarker;
    {
      std::lock_guard<std::mutex> g(g_marker_lock);
      marker->param = g_next_marker + 1;
      if (TryPostEvent(marker)) {
        *sequence = ++g_next_marker;
        return true;
      }
    }
    platform::SleepMs(1);
  }
  return false;
}

// false when the marker could not be queued.
bool WaitForWorker() {
  uint32_t sequence = 0;
  if (!QueueMarker(&sequence)) return false;
  std::unique_lock<std::mutex> g(g_marker_lock);
  const auto limit = std::chrono::steady_clock::now() + kMarkerWaitLimit;
  while (!Reached(sequence)) {
    if (g_stop.load() || !WorkerThread::IsAlive() || std::chrono::steady_clock::now() > limit) break;
    g_marker_reached.wait_for(g, std::chrono::milliseconds(50));
  }
  return true;
}

}  // namespace

void RunOrderedCommandLine(char* line) {
  if (line == nullptr) return;
  FrontEnd& owner = GetFrontEnd();
  owner.CommandOutputBegins();
  const bool may_wait = !WorkerThread::IsWorkerThread() && WorkerThread::IsAlive();
  std::string original = line;
  while (!original.empty() && (original.back() == '\n' || original.back() == '\r')) original.pop_back();
  if (may_wait && !CommandRunsOnCaller(line)) {
    // The worker owns the tables: the line runs there, and what it posts
    // is done before the next line of this source.
    const uint64_t source = CurrentMmiSource();  // text entry stays this source's
    if (!RunOnWorker([line, source, &owner] {
          // The worker prints the line's texts: they are one command's.
          owner.CommandOutputBegins();
          MmiSourceAs as(source);
          ExecuteCommandLine(line);
          owner.CommandOutputEnds();
        }))
      DisplayPrintf("* COMMAND NOT DONE, QUEUE FULL: %s\n", EscapeControls(original).c_str());
    owner.CommandOutputEnds();
    return;
  }
  const uint64_t posted_before = PostedByThisThread();
  const uint64_t lost_before = LostByThisThread();
  const bool waited_before = SetPostWaitsForRoom(may_wait);
  ExecuteCommandLine(line);
  SetPostWaitsForRoom(waited_before);
  if (LostByThisThread() != lost_before) {
    DisplayPrintf("* COMMAND NOT DONE, QUEUE FULL: %s\n", EscapeControls(original).c_str());
  } else if (may_wait && PostedByThisThread() != posted_before && !WaitForWorker()) {
    DisplayPrintf("* COMMAND NOT DONE IN ORDER, QUEUE FULL: %s\n", EscapeControls(original).c_str());
  }
  owner.CommandOutputEnds();
}

bool RefusedForNul(const std::string& text) {
  const size_t at = text.find('\0');
  if (at == std::string::npos) return false;
  DisplayPrintf("* LINE HOLDS A NUL BYTE AT CHARACTER %zu: NOT RUN\n", at + 1);
  return true;
}

void RunOrderedCommandText(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (RefusedForNul(text)) return;
  if (text.size() > kMaxCommandLine) {
    DisplayPrintf("* LINE LONGER THAN %zu CHARACTERS: NOT RUN\n", kMaxCommandLine);
    return;
  }
  RunOrderedCommandLine(text.data());
}

void OnCommandMarker(uint32_t sequence) {
  {
    std::lock_guard<std::mutex> g(g_marker_lock);
    if (!Reached(sequence)) g_reached_marker = sequence;
  }
  g_marker_reached.notify_all();
}

void RequestCommandStop() {
  g_stop.store(true);
  g_marker_reached.notify_all();
}
void ClearCommandStop() { g_stop.store(false); }
bool IsCommandStopRequested() { return g_stop.load(); }

void SetExitRequestHandler(ExitRequestHandler handler) { g_exit_handler.store(handler); }
ExitRequestHandler GetExitRequestHandler() { return g_exit_handler.load(); }
