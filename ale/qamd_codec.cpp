// QAMD codec: code texts, separators, the two dictionaries and the words of
// a QAMD section.
#include "ale/qamd_codec.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "ale/frame_builders.h"
#include "ale/frame_composition.h"
#include "core/display/display.h"

namespace {

const char* const kBuiltinWords[30] = {
    "A",     "AN",  "AND",  "ARE",    "AS",   "BE",   "CAN",  "EACH", "EAST", "FOR",
    "FROM",  "IN",  "IS",   "NORTH",  "NOT",  "OF",   "ON",   "OR",   "SIZE", "SOUTH",
    "SYSTEM", "THAT", "THE", "THIS",  "TO",   "USE",  "WEST", "WILL", "WITH", "YOU",
};

// Loaded at start-up, read by the worker and window threads afterwards.
std::mutex dictionary_lock;
char dictionaries[2][kQamdDictionaryLines][kQamdLineMax + 1];

void LoadOne(const char* name, char (&lines)[kQamdDictionaryLines][kQamdLineMax + 1]) {
  for (auto& l : lines) l[0] = '\0';
  // A pipe or device there would hold the start-up for ever.
  const std::string text = ReadStationTable(name);
  size_t at = 0;
  for (int i = 0; i < kQamdDictionaryLines && at < text.size(); ++i) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    // As fgets read it: a line longer than a dictionary line goes on as the next.
    const size_t take = std::min(end + 1 - at, size_t(kQamdLineMax));
    std::string line = text.substr(at, take);
    at += take;
    line.resize(std::strcspn(line.c_str(), "\r\n"));
    memcpy(lines[i], line.c_str(), line.size() + 1);
  }
}

}  // namespace

void LoadDictionaries() {
  std::lock_guard<std::mutex> guard(dictionary_lock);
  LoadOne("dict1.txt", dictionaries[0]);
  LoadOne("dict2.txt", dictionaries[1]);
}

void InitQamdDictionaries() { LoadDictionaries(); }

const char* GetQamdDictionaryLine(int dictionary, int line) {
  static thread_local char copy[kQamdLineMax + 1];
  if (dictionary < 1 || dictionary > 2 || line < 0 || line >= kQamdDictionaryLines) return "";
  std::lock_guard<std::mutex> guard(dictionary_lock);
  memcpy(copy, dictionaries[dictionary - 1][line], sizeof copy);
  return copy;
}

const char* DecodeQamdCode(uint32_t code, int* token_class, int* dictionary) {
  static thread_local char text[kQamdLineMax + 16];
  code &= 127;
  int cls = 2;
  if (code <= 1) {
    *dictionary = static_cast<int>(code) + 1;
    cls = 1;
    text[0] = '\0';
  } else if (code < 32) {
    snprintf(text, sizeof text, "%s", kBuiltinWords[code - 2]);
  } else if (code < 96) {
    const char c = static_cast<char>(code);
    cls = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ? 3 : 4;
    text[0] = c;
    text[1] = '\0';
  } else {
    const char* line = GetQamdDictionaryLine(*dictionary, static_cast<int>(code) - 96);
    if (line[0] != '\0')
      snprintf(text, sizeof text, "%s", line);
    else
      snprintf(text, sizeof text, "{%d.%d}", *dictionary, static_cast<int>(code));
  }
  if (token_class != nullptr) *token_class = cls;
  return text;
}

const char* QamdSeparator(int previous_class, int current_class) {
  if (previous_class == 2 && (current_class == 2 || current_class == 3)) return " ";
  if ((previous_class == 3 || previous_class == 4) && current_class == 2) return " ";
  return "";
}

const char* DecodeQamdText(const uint8_t* codes, char* out, int count) {
  out[0] = '\0';
  if (codes == nullptr || count <= 0) return out;
  if (count > kMaxQamdCodes) count = kMaxQamdCodes;
  int dictionary = 1;
  int previous = 0;
  size_t used = 0;
  for (int i = 0; i < count; ++i) {
    int cls = 0;
    const char* token = DecodeQamdCode(codes[i], &cls, &dictionary);
    used += static_cast<size_t>(
        snprintf(out + used, kQamdDecodedMax - used, "%s%s", QamdSeparator(previous, cls), token));
    if (used >= kQamdDecodedMax) used = kQamdDecodedMax - 1;
    previous = cls;
  }
  return out;
}

int BuildQamdWordList(const uint8_t* codes, int n, uint32_t* out) {
  if (codes == nullptr || n <= 0 || n > kMaxQamdCodes) return 0;
  auto code = [&](int i) { return i < n ? static_cast<int>(codes[i] & 127) : 32; };
  int count = 0;
  out[count++] = WithKind(MakeWord(kPreambleCmd, 0, code(0), code(1)), kKindCommand);
  for (int i = 2, k = 0; i < n; i += 3, ++k)
    out[count++] = MakeWord(k % 2 == 0 ? kPreambleData : kPreambleRep, code(i), code(i + 1), code(i + 2));
  for (int i = 0; i < count; ++i) CrcAddWord(out[i]);
  return count;
}

int BuildQamdWords(const QamdSectionRecord* section, uint32_t* out) {
  if (section == nullptr) return 0;
  return BuildQamdWordList(section->codes, static_cast<int>(section->length), out);
}
