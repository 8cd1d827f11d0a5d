// Console lines of radio control. See radio_console.h.
#include "radio/radio_console.h"

#include <cstdarg>
#include <cstdio>

#include "core/database/ale_database.h"

void RadioSetupLog(const char* text) {
  DisplayPrintf("[%s][%s][Radio Setup: %s]\n", TimeStamp(), ChannelTag(GetCurrentChannel()), text);
}

void RadioNotice(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  DisplayPrintf("[%s][%s][RADIO: %s]\n", TimeStamp(), ChannelTag(GetCurrentChannel()), text);
}
