// The station folder: the working directory of the process holds ALE.DAT, the
// command scripts and the station's sub-folders (owlog, dalog, email, ...).
#pragma once
#include <string>

namespace platform {

// The station folder as an absolute path ("." when it cannot be read).
std::string StationFolder();

}  // namespace platform

// Builds folder + "/" + file into the station's path buffer (1024 bytes, cut
// to fit) and returns it. The buffer is shared: copy the result before the
// next call.
const char* MakeProgramPath(const char* folder, const char* file);
