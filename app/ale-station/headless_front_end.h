// HeadlessFrontEnd: the owner of the engine when there is no window. Console
// and data texts go to standard output as they are produced; message boxes
// become console lines; the own-address prompt tells the operator how to add
// one instead of waiting for an answer.
#pragma once
#include <cstdio>
#include <mutex>

#include "core/front_end.h"

class HeadlessFrontEnd : public FrontEnd {
 public:
  explicit HeadlessFrontEnd(std::FILE* out) : out_(out) {}
  void MessageBox(const char* text, const char* caption) override;
  void PostMessage(int, intptr_t, intptr_t) override {}
  void PromptOwnAddress() override;
  void Alarm(int) override {}
  void EnableDataDialogBar(int) override {}
  void ConsoleText(int pane, const char* text) override;

 private:
  std::FILE* out_;
  std::mutex lock_;
};
