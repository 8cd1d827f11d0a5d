// Saved console texts. See console_archive.h.
#include "ui/views/console_archive.h"

#include "core/database/ale_database.h"

#include <cstdint>
#include <cstdio>
#include <memory>

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

void PutLe(std::string& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

uint64_t GetLe(const unsigned char* p, int bytes) {
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

}  // namespace

bool WriteConsoleArchive(const std::string& path, const std::string& text) {
  std::string out;
  const uint64_t n = text.size();
  if (n < 0xFF) {
    PutLe(out, n, 1);
  } else if (n < 0xFFFE) {
    out.push_back('\xFF');
    PutLe(out, n, 2);
  } else {
    out.push_back('\xFF');
    PutLe(out, 0xFFFF, 2);
    PutLe(out, n, 4);
    if (n > 0xFFFFFFFEu) return false;
  }
  out += text;
  // Written beside and renamed, as ALE.DAT is, so a failed save keeps the
  // earlier file and a link planted at the temporary name is never followed.
  return WriteFileAtomically(path, out.data(), out.size(), false) == 0;
}

bool ReadConsoleArchive(const std::string& path, std::string* text, std::string* error) {
  File f(std::fopen(path.c_str(), "rb"));
  if (!f) {
    *error = "Cannot open " + path;
    return false;
  }
  std::string data;
  char buf[65536];
  size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, f.get())) > 0) data.append(buf, got);
  const auto* p = reinterpret_cast<const unsigned char*>(data.data());
  const size_t size = data.size();
  size_t at = 0;
  uint64_t n = 0;
  auto need = [&](size_t bytes) { return size - at >= bytes; };
  if (!need(1)) {
    *error = path + " is not a saved console text";
    return false;
  }
  n = p[at++];
  if (n == 0xFF) {
    if (!need(2)) n = UINT64_MAX;
    else {
      n = GetLe(p + at, 2);
      at += 2;
      if (n == 0xFFFE) n = UINT64_MAX;  // a wide-character text: not ours
      else if (n == 0xFFFF) {
        if (!need(4)) n = UINT64_MAX;
        else {
          n = GetLe(p + at, 4);
          at += 4;
        }
      }
    }
  }
  if (n == UINT64_MAX || n != size - at) {
    *error = path + " is not a saved console text";
    return false;
  }
  text->assign(data, at, static_cast<size_t>(n));
  return true;
}
