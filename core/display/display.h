// Console output: every text of the station goes through DisplayPrintf.
#pragma once

// Formats the text (at most 4095 characters) and puts it in front of the
// console. Returns the number of characters written.
int DisplayPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
