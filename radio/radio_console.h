// Console lines of radio control, each begun with the time stamp and the
// current channel's tag as every event line is.
#pragma once
#include "core/display/display.h"

// "[time][channel][Radio Setup: text]\n"
void RadioSetupLog(const char* text);
// "[time][channel][RADIO: text]\n", text formatted.
void RadioNotice(const char* format, ...) ALE_PRINTF_FORMAT(1, 2);
