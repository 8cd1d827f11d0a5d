// ALE utilities: character classes, address and word checks, LQA texts.
#include "core/ale_utils.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "ale/aqc_words.h"
#include "ale/link_state_machine.h"
#include "ale/rx_frame_parser.h"
#include "core/database/config_block.h"

namespace {

// The basic set is tested first because it lies inside 0x20..0x5F and would otherwise come out as
// class 1. Lower-case letters are above 0x5F, so they get 0.
constexpr uint8_t ClassOf(int c) {
  if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '?' || c == '@') return 2;
  if (c >= 0x20 && c <= 0x5F) return 1;
  return 0;
}

struct ClassTable {
  uint8_t v[128];
  constexpr ClassTable() : v() {
    for (int c = 0; c < 128; ++c) v[c] = ClassOf(c);
  }
};
constexpr ClassTable kClasses;

// The range check guards the table index: negative codes and those from 128 up, such as the gap
// character 149, count as class 0.
int CharClass(int c) { return c >= 0 && c < 128 ? AleCharClass[c] : 0; }

// Three 7-bit characters fill bits 20..0, first one highest, below the 3-bit preamble. k must be
// 0..2, as 3 would make the shift negative.
int WordChar(uint32_t word, int k) { return int((word >> (14 - 7 * k)) & 0x7F); }
int Preamble(uint32_t word) { return int((word >> 21) & 7); }

const char* LqaText(char* buf, int v, bool fail_case) {
  if (v == 49) return std::strcpy(buf, " -");
  if (fail_case && v == 50) return std::strcpy(buf, " F");
  std::snprintf(buf, 16, "%2d", v);
  return buf;
}

}  // namespace

const uint8_t AleCharClass[128] = {
#define R(i) kClasses.v[i], kClasses.v[i + 1], kClasses.v[i + 2], kClasses.v[i + 3], \
             kClasses.v[i + 4], kClasses.v[i + 5], kClasses.v[i + 6], kClasses.v[i + 7]
    R(0),  R(8),  R(16), R(24), R(32), R(40), R(48), R(56),
    R(64), R(72), R(80), R(88), R(96), R(104), R(112), R(120),
#undef R
};

bool IsAleChar(int c) { return CharClass(c) != 0; }
bool IsBasicAleChar(int c) { return CharClass(c) == 2; }
bool IsNulChar(int c) { return c == 0; }

bool IsValidAddress(const char* s) {
  if (s == nullptr) return false;
  size_t n = std::strlen(s);
  if (n < 1 || n > 15) return false;
  for (size_t i = 0; i < n; ++i)
    if (!IsBasicAleChar(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

// Four characters give (4 + 2) / 3 = 2 words; null and empty texts give 0.
int WordsForText(const char* s) {
  if (s == nullptr) return 0;
  return int((std::strlen(s) + 2) / 3);
}

bool IsSameAddress(const char* a, const char* b) {
  if (a == nullptr || b == nullptr || a[0] == '\0') return false;
  return std::strcmp(a, b) == 0;
}

// '@' belongs to the basic set, so it needs its own exclusion. Characters after the first are not
// checked for class.
bool IsWildcardAddress(const char* s) {
  if (s == nullptr || s[0] == '@') return false;
  if (!IsBasicAleChar(static_cast<unsigned char>(s[0]))) return false;
  return std::strchr(s, '?') != nullptr;
}

void MakeUpperCase(char* s) {
  if (s == nullptr) return;
  // Without the cast a negative char would be undefined behaviour in toupper.
  for (; *s; ++s) *s = char(std::toupper(static_cast<unsigned char>(*s)));
}

bool IsValidTextWord(uint32_t word) {
  int p = Preamble(word);
  if (p != 0 && p != 6 && p != 7) return false;
  for (int k = 0; k < 3; ++k)
    if (!IsAleChar(WordChar(word, k))) return false;
  return true;
}

// 120..123 are outside the 64-character set, so a word accepted here fails IsValidTextWord.
bool IsCrcWord(uint32_t word) {
  int c = WordChar(word, 0);
  return Preamble(word) == 6 && c >= 120 && c <= 123;
}

namespace {

bool IsBasicWord(uint32_t word) {
  for (int k = 0; k < 3; ++k)
    if (!IsBasicAleChar(WordChar(word, k))) return false;
  return true;
}

}  // namespace

bool IsValidReceivedWord(uint32_t word) {
  if (IsScanningOrListening()) {
    // Tested before AQC, so a word that fits both selects normal mode. A rejected word leaves the
    // mode as it was.
    if (IsBasicWord(word)) {
      SetAqcReceiveMode(0);
      return true;
    }
    if (IsAqcEnabled() && IsAqcWord(word)) {
      SetAqcReceiveMode(1);
      return true;
    }
    return false;
  }
  return IsAlternateMode() ? IsAqcWord(word) : IsBasicWord(word);
}

const char* FormatLqaCode(int v) {
  // Each call overwrites the text of the previous one on the same thread, so copy it before
  // formatting a second value.
  thread_local char buf[16];
  return LqaText(buf, v, true);
}

const char* FormatLqaScore(int v) {
  thread_local char buf[16];
  return LqaText(buf, v, false);
}

int ClampSinad(double x) {
  if (!(x > 0)) return 0;  // also NaN
  if (x >= 30) return 30;
  return int(x);
}

// A negative v gives more than 30: -5 returns 35.
int ComplementTo30(int v) { return v < 30 ? 30 - v : 0; }

// With "ABCD" (2 words) and "XYZ" (1 word): 3 * (4 + 1) + 5 = 20, or 23 with the flag.
int FrameLengthTw(const char* a, const char* b, int flag) {
  return 3 * (2 * WordsForText(a) + WordsForText(b)) + 5 + (flag != 0 ? 3 : 0);
}
