#include "platform/station_folder.h"

#include <unistd.h>

#include <climits>
#include <cstdio>

namespace platform {

std::string StationFolder() {
  char buf[PATH_MAX];
  if (!getcwd(buf, sizeof buf)) return ".";
  return buf;
}

}  // namespace platform

namespace {
char g_path_buffer[1024];
}

const char* MakeProgramPath(const char* folder, const char* file) {
  std::snprintf(g_path_buffer, sizeof g_path_buffer, "%s/%s", folder ? folder : "",
                file ? file : "");
  return g_path_buffer;
}
