// Not built yet: formats the text and hands it to the owner's console.
#include "core/display/display.h"

#include <cstdarg>
#include <cstdio>

#include "core/front_end.h"

int DisplayPrintf(const char* format, ...) {
  char text[4096];
  va_list ap;
  va_start(ap, format);
  int n = std::vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  if (n < 0) return 0;
  if (text[0]) GetFrontEnd().ConsoleText(0, text);
  return n < static_cast<int>(sizeof text) ? n : static_cast<int>(sizeof text) - 1;
}
