// Opening files named by operators and commands safely: a command file or a
// capture file must be a regular file (a named pipe would block the reader
// for ever, a device such as /dev/zero never ends), and a path that comes
// from a command must not lead out of its folder through a symbolic link.
#pragma once
#include <cstdio>
#include <string>

namespace platform {

// Opens path for reading ("rb") only when it is a regular file, without
// blocking on a pipe or device. nullptr when it cannot be opened; then
// *not_regular (when given) tells whether it exists but is no regular file.
std::FILE* OpenRegularFile(const char* path, bool* not_regular = nullptr);

// True when path, with every symbolic link followed, names a place inside
// folder (also resolved). A path that does not exist is judged by the
// nearest part of it that does, so a file about to be made is judged too.
bool IsPathInside(const std::string& path, const std::string& folder);

// Why OpenStationFile refused a file.
enum class StationFileError {
  kNone,
  kNotFound,    // it (or a folder on its way) does not exist
  kOutside,     // absolute, empty, or with a ".." part
  kLink,        // a symbolic link on its way or at its end
  kNotRegular,  // a pipe, device, socket or folder
  kExists,      // O_EXCL, and something has that name already
  kOther,       // any other failure; errno tells
};
// Why, as a console line says it ("A SYMBOLIC LINK", ...).
const char* StationFileErrorText(StationFileError why);

// Opens a regular file of the station folder (the working directory):
// relative_path must stay inside it (no root, no ".."), no part of it may
// be a symbolic link, and a pipe or device is refused without blocking on
// it. flags are open(2)'s (O_RDONLY, O_WRONLY | O_CREAT | O_TRUNC, ...);
// O_TRUNC takes effect only once the file is known to be a regular one.
// Returns the descriptor (close-on-exec, blocking) or -1 with *why set.
// base is the folder relative_path starts from (the station folder unless
// given); it is trusted as it is.
int OpenStationFile(const std::string& relative_path, int flags, StationFileError* why = nullptr,
                    unsigned mode = 0644, const std::string& base = ".");
// The same for a file name (no '/') in a folder open as dir: a process
// that works in one folder for a while keeps it open, so that a link put in
// the folder's place meanwhile leads nowhere.
int OpenFileInFolder(int dir, const std::string& name, int flags, StationFileError* why = nullptr,
                     unsigned mode = 0644);
// The same as a stdio stream ("rb" for O_RDONLY, "ab" with O_APPEND, "wb"
// otherwise).
std::FILE* OpenStationFileStream(const std::string& relative_path, int flags,
                                 StationFileError* why = nullptr, unsigned mode = 0644,
                                 const std::string& base = ".");
// A folder of the station folder, made when missing (mode 0755): false
// with *why set when it is a symbolic link or no folder, or cannot be made.
bool MakeStationFolder(const std::string& relative_path, StationFileError* why = nullptr,
                       const std::string& base = ".");

}  // namespace platform
