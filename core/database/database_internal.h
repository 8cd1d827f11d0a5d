// Shared by the database modules only: the block itself, its lock and the
// bounded text copy every field write uses.
#pragma once
#include <cstddef>
#include <cstring>

#include "core/database/ale_database.h"
#include "platform/critical_section.h"

namespace database_internal {

// The one block, zero-filled at start.
AleDatabase& Db();
platform::CriticalSection& Lock();

// Copies at most size - 1 characters of src (null = empty) into a field of
// size bytes and ends it with NUL; the rest of the field is zeroed, so no
// stale bytes follow the text in the file.
inline void CopyText(char* field, size_t size, const char* src) {
  size_t n = 0;
  if (src) {
    while (n + 1 < size && src[n] != '\0') ++n;
    std::memcpy(field, src, n);
  }
  std::memset(field + n, 0, size - n);
}

// Length of a text held in a field of size bytes (stops at the field's end
// when a foreign file left it unterminated).
inline size_t FieldLength(const char* field, size_t size) {
  size_t n = 0;
  while (n < size && field[n] != '\0') ++n;
  return n;
}

// A stored name equals the text exactly (whole string, case-sensitive).
inline bool NameIs(const char* field, size_t size, const char* name) {
  const size_t n = FieldLength(field, size);
  return n == std::strlen(name) && std::memcmp(field, name, n) == 0;
}

}  // namespace database_internal
