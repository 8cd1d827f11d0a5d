// TCP/IP echo queue and its drain thread.
#include "core/display/tcp_echo.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// Passes texts from the printing threads to a single drain thread through a bounded queue. g_mutex
// guards the queue, the sender and both flags, and g_cv signals new text, a stop and the end of a
// send. Texts are kept only while a sender is attached, and detaching joins the thread before
// clearing the state for the next attach.
std::mutex g_mutex;
std::condition_variable g_cv;
struct Item {
  std::string text;
  bool add_cr;
};
std::deque<Item> g_queue;
EchoSender g_sender;
std::thread g_thread;
bool g_stop = false;
bool g_busy = false;  // drain thread is sending or pacing
std::atomic<int> g_pacing_ms{100};
// Serialises attach and detach so two callers cannot start two threads.
std::mutex g_attach_mutex;

void DrainLoop() {
  std::unique_lock<std::mutex> lock(g_mutex);
  for (;;) {
    g_cv.wait(lock, [] { return g_stop || !g_queue.empty(); });
    if (g_stop) return;
    std::string text = std::move(g_queue.front().text);
    bool add_cr = g_queue.front().add_cr;
    g_queue.pop_front();
    // Set before the lock is released, so WaitEchoDrained does not take an empty queue for a
    // finished send.
    g_busy = true;
    // The copy lets the send run unlocked, so a slow client holds up no printing thread, and
    // attaching another sender cannot disturb the call in progress.
    EchoSender sender = g_sender;
    lock.unlock();
    if (add_cr) text.push_back('\r');
    bool taken = sender && sender(text);
    lock.lock();
    if (taken) {
      int ms = g_pacing_ms.load();
      // Only a stop ends the pacing early; new texts do not.
      if (ms > 0) g_cv.wait_for(lock, std::chrono::milliseconds(ms), [] { return g_stop; });
    }
    g_busy = false;
    g_cv.notify_all();
    if (g_stop) return;
  }
}

}  // namespace

void AttachEchoSender(EchoSender sender) {
  std::lock_guard<std::mutex> attach(g_attach_mutex);
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    // A thread is already running, so only the sender changes; queued texts go to the new one.
    if (g_thread.joinable()) {
      g_sender = std::move(sender);
      return;
    }
    g_sender = std::move(sender);
    g_stop = false;
  }
  g_thread = std::thread(DrainLoop);
}

void DetachEchoSender() {
  std::lock_guard<std::mutex> attach(g_attach_mutex);
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_stop = true;
  }
  g_cv.notify_all();
  // Joined without g_mutex, which the drain thread needs to finish. A sender must not detach
  // itself.
  if (g_thread.joinable()) g_thread.join();
  std::lock_guard<std::mutex> lock(g_mutex);
  g_queue.clear();
  g_sender = nullptr;
  g_busy = false;
  g_stop = false;
}

bool IsEchoSenderAttached() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return static_cast<bool>(g_sender);
}

namespace {

bool Queue(const char* text, size_t n, bool add_cr) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_sender) return true;  // no interface running: nobody to send to
    // When full, the new text is refused and those waiting stay.
    if (g_queue.size() >= kEchoQueueCapacity) return false;
    g_queue.push_back(Item{std::string(text, n), add_cr});
  }
  g_cv.notify_all();
  return true;
}

}  // namespace

bool QueueEchoText(const char* text, size_t n) { return Queue(text, n, true); }
bool QueueClientText(const char* text, size_t n) { return Queue(text, n, false); }

size_t EchoQueueCount() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_queue.size();
}

bool WaitEchoDrained(int timeout_ms) {
  std::unique_lock<std::mutex> lock(g_mutex);
  // A missing sender also counts as drained.
  return g_cv.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                       [] { return (g_queue.empty() && !g_busy) || !g_sender; });
}

void SetEchoPacingMs(int ms) { g_pacing_ms.store(ms < 0 ? 0 : ms); }
