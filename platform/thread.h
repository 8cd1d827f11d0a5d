// Threads that stop on a flag and are joined when stopped. Stands in for the
// worker threads of the class library: the body polls running() and returns
// when it turns false; Stop() clears the flag and waits for the body to end,
// so nothing the thread uses is freed under it.
#pragma once
#include <atomic>
#include <functional>
#include <thread>

namespace platform {

class StoppableThread {
 public:
  StoppableThread() = default;
  StoppableThread(const StoppableThread&) = delete;
  StoppableThread& operator=(const StoppableThread&) = delete;
  // Stops and joins; on the thread itself (a process ending from inside it)
  // it can only let the thread go.
  ~StoppableThread();

  // Starts body on a new thread with the run flag set. Returns false when the
  // thread is already running or could not be created.
  bool Start(std::function<void()> body);
  // Clears the run flag; does not wait.
  void RequestStop() { running_.store(false); }
  // Clears the run flag and joins. Safe to call more than once; a call from
  // the thread itself only clears the flag.
  void Stop();
  bool running() const { return running_.load(); }
  bool joinable() const { return thread_.joinable(); }

 private:
  std::atomic<bool> running_{false};
  std::thread thread_;
};

}  // namespace platform
