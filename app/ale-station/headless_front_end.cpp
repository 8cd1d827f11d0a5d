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
  if (!text) return;
  std::lock_guard<std::mutex> g(lock_);
  std::fwrite(text, 1, std::strlen(text), out_);
  std::fflush(out_);
}
