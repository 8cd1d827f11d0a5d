#include "headless_front_end.h"

#include <cstring>

#include "core/database/ale_database.h"
#include "core/display/display.h"

void HeadlessFrontEnd::MessageBox(const char* text, const char* caption) {
  DisplayPrintf("[%s][%s][%s: %s]\n", TimeStamp(), ChannelTag(GetCurrentChannel()),
                caption ? caption : "", text ? text : "");
}

void HeadlessFrontEnd::PromptOwnAddress() {
  DisplayPrintf("[%s][%s][NO OWN ADDRESS YET: ADD OWN <address> ADDS ONE]\n", TimeStamp(),
                ChannelTag(GetCurrentChannel()));
}

void HeadlessFrontEnd::ConsoleText(int, const char* text) {
  if (!text || !*text) return;
  const size_t n = std::strlen(text);
  printed_.fetch_add(n);
  {
    std::lock_guard<std::mutex> g(lock_);
    if (pending_bytes_ + n > kMaxPending) {
      dropped_bytes_ += n;
      return;
    }
    pending_.emplace_back(text, n);
    pending_bytes_ += n;
  }
  wake_.notify_one();
}

void HeadlessFrontEnd::StartOutput() {
  {
    std::lock_guard<std::mutex> g(lock_);
    stopping_ = false;
  }
  writer_.Start([this] { WriteLoop(); });
}

void HeadlessFrontEnd::StopOutput() {
  {
    std::lock_guard<std::mutex> g(lock_);
    stopping_ = true;
  }
  wake_.notify_one();
  writer_.Stop();
  // Anything queued while no writer ran.
  std::lock_guard<std::mutex> g(lock_);
  for (const std::string& s : pending_) std::fwrite(s.data(), 1, s.size(), out_);
  pending_.clear();
  pending_bytes_ = 0;
  std::fflush(out_);
}

void HeadlessFrontEnd::WriteLoop() {
  std::unique_lock<std::mutex> g(lock_);
  for (;;) {
    wake_.wait(g, [this] { return stopping_ || !pending_.empty(); });
    if (pending_.empty() && stopping_) return;
    std::deque<std::string> batch;
    batch.swap(pending_);
    pending_bytes_ = 0;
    const size_t dropped = dropped_bytes_;
    dropped_bytes_ = 0;
    g.unlock();
    if (dropped)
      std::fprintf(out_, "[%zu bytes of console text not shown: output not read]\n", dropped);
    for (const std::string& s : batch) std::fwrite(s.data(), 1, s.size(), out_);
    std::fflush(out_);
    g.lock();
  }
}
