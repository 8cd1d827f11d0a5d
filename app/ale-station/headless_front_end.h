// HeadlessFrontEnd: the owner of the engine when there is no window. Console
// and data texts go to standard output in the order produced, written by a
// thread of its own so that a slow reader of the output never holds up an
// engine thread; message boxes become console lines; the own-address prompt
// tells the operator how to add one instead of waiting for an answer.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>

#include "core/front_end.h"
#include "platform/thread.h"

class HeadlessFrontEnd : public FrontEnd {
 public:
  explicit HeadlessFrontEnd(std::FILE* out) : out_(out) {}
  ~HeadlessFrontEnd() override { StopOutput(); }

  void MessageBox(const char* text, const char* caption) override;
  void PostMessage(int, intptr_t, intptr_t) override {}
  void PromptOwnAddress() override;
  void Alarm(int) override {}
  void EnableDataDialogBar(int) override {}
  void ConsoleText(int pane, const char* text) override;

  // Starts the output thread; until then texts are only queued.
  void StartOutput();
  // Writes out what is queued and joins the output thread.
  void StopOutput();

  // Bytes printed since the last call; the owner clears the panes (which
  // writes them to the daily logs) when enough has gathered.
  size_t TakePrintedBytes() { return printed_.exchange(0); }

 private:
  void WriteLoop();

  // Text waiting beyond this is dropped (and the loss reported) rather than
  // letting the queue grow while nobody reads the output.
  static constexpr size_t kMaxPending = 4 << 20;

  std::FILE* out_;
  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<std::string> pending_;
  size_t pending_bytes_ = 0;
  size_t dropped_bytes_ = 0;
  bool stopping_ = false;
  platform::StoppableThread writer_;
  std::atomic<size_t> printed_{0};
};
