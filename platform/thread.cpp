#include "platform/thread.h"

#include <system_error>

namespace platform {

bool StoppableThread::Start(std::function<void()> body) {
  if (thread_.joinable()) return false;
  running_.store(true);
  try {
    thread_ = std::thread(std::move(body));
  } catch (const std::system_error&) {
    running_.store(false);
    return false;
  }
  return true;
}

StoppableThread::~StoppableThread() {
  Stop();
  if (thread_.joinable()) thread_.detach();
}

void StoppableThread::Stop() {
  running_.store(false);
  if (!thread_.joinable()) return;
  if (thread_.get_id() == std::this_thread::get_id()) return;
  thread_.join();
}

}  // namespace platform
