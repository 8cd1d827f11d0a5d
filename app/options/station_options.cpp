// Command-line options of the station programs. See station_options.h.
#include "app/options/station_options.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace station_options {

namespace {

// Index of the toolkit option a word names (with or without "=value"), or -1.
int ToolkitOption(const std::string& word, const char* const* toolkit_options) {
  if (toolkit_options == nullptr) return -1;
  for (int i = 0; toolkit_options[i] != nullptr; ++i) {
    const std::string name = toolkit_options[i];
    if (word == name || word.rfind(name + "=", 0) == 0) return i;
  }
  return -1;
}

}  // namespace

Read ReadOptions(const char* program, int argc, char** argv, bool dump_allowed,
                 const char* const* toolkit_options) {
  if (argc < 2) return Read::kRun;
  const std::string first = argv[1];
  if (dump_allowed && first == "--dump") {
    if (argc == 3) return Read::kDump;
    std::fprintf(stderr, "%s: --dump takes one FILE and nothing else\n", program);
    return Read::kBad;
  }
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") return Read::kHelp;
    if (a.rfind("--", 0) != 0) continue;
    if (ToolkitOption(a, toolkit_options) >= 0) {
      if (a.find('=') == std::string::npos) ++i;  // its value is the next word
      continue;
    }
    std::fprintf(stderr, "%s: unknown option %s\n", program, a.c_str());
    return Read::kBad;
  }
  return Read::kRun;
}

bool IsPort(const char* text, long low) {
  if (text == nullptr || *text == '\0' || std::strlen(text) > 5) return false;
  for (const char* c = text; *c; ++c)
    if (!std::isdigit(static_cast<unsigned char>(*c))) return false;
  const long v = std::strtol(text, nullptr, 10);
  return v >= low && v <= 65535;
}

// A value that is no port would otherwise give a port the system picks, or
// none, without a word. A KORAL client must know the port, so -P takes 1 to
// 65535; the variables also take 0 (any free port, for tests). "-P 8000" is
// refused: the flag is one word, and 8000 alone would be the plain parameter.
bool PortOptionsUsable(const char* program, int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (a[0] != '-' || (a[1] != 'P' && a[1] != 'p')) continue;
    if (IsPort(a + 2, 1)) continue;
    std::fprintf(stderr,
                 "%s: %s: the TCP/IP port must be a number 1 to 65535 written right after -P (-P8000)\n",
                 program, a);
    return false;
  }
  for (const char* name : {"ALE_SMTP_PORT", "ALE_POP3_PORT"}) {
    const char* v = std::getenv(name);
    if (v == nullptr || *v == '\0' || IsPort(v, 0)) continue;
    std::fprintf(stderr, "%s: %s=%s: the port must be a number 0 to 65535\n", program, name, v);
    return false;
  }
  return true;
}

int StatusBeforeStart(const char* program, const char* usage, Read read, int argc, char** argv) {
  if (read == Read::kHelp) {
    std::fputs(usage, stdout);
    return 0;
  }
  if (read == Read::kBad) {
    std::fputs(usage, stderr);
    return 2;
  }
  return PortOptionsUsable(program, argc, argv) ? -1 : 2;
}

}  // namespace station_options
