// Test front end that keeps every text handed to it, in call order (the
// order a TCP/IP client receives them).
#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "core/front_end.h"

class CallOrderCapture : public NullFrontEnd {
 public:
  CallOrderCapture() { SetFrontEnd(this); }
  ~CallOrderCapture() override { SetFrontEnd(nullptr); }
  void ConsoleText(int pane, const char* text) override {
    std::lock_guard<std::mutex> lock(mutex_);
    (pane == 0 ? console_ : data_) += text;
    ++count_;
  }
  void MessageBox(const char* text, const char*) override {
    std::lock_guard<std::mutex> lock(mutex_);
    boxes_.push_back(text);
  }
  // Everything printed to the console since the last Take, in call order.
  std::string Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string out;
    out.swap(console_);
    return out;
  }
  std::string TakeData() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string out;
    out.swap(data_);
    return out;
  }
  std::vector<std::string> Boxes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return boxes_;
  }

 private:
  std::mutex mutex_;
  std::string console_;
  std::string data_;
  std::vector<std::string> boxes_;
  int count_ = 0;
};
