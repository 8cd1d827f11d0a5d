#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

namespace platform {

std::FILE* OpenRegularFile(const char* path, bool* not_regular) {
  if (not_regular) *not_regular = false;
  if (path == nullptr) return nullptr;
  // Non-blocking, so that opening a pipe with no writer returns at once.
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    struct stat st{};
    if (not_regular && ::stat(path, &st) == 0 && !S_ISREG(st.st_mode)) *not_regular = true;
    return nullptr;
  }
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (not_regular) *not_regular = true;
    ::close(fd);
    return nullptr;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  std::FILE* f = ::fdopen(fd, "rb");
  if (f == nullptr) ::close(fd);
  return f;
}

bool IsPathInside(const std::string& path, const std::string& folder) {
  std::error_code ec;
  // Absolute first: a relative path with no existing part would stay
  // relative.
  const std::filesystem::path base = std::filesystem::weakly_canonical(std::filesystem::absolute(folder, ec), ec);
  if (ec) return false;
  const std::filesystem::path target = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
  if (ec) return false;
  auto b = base.begin();
  auto t = target.begin();
  for (; b != base.end(); ++b, ++t) {
    // weakly_canonical may leave an empty last part for a trailing '/'.
    if (b->empty()) continue;
    if (t == target.end() || *t != *b) return false;
  }
  return true;
}

namespace {

StationFileError ErrorOf(int err) {
  switch (err) {
    case ENOENT: return StationFileError::kNotFound;
    // O_NOFOLLOW on a link gives ELOOP; O_DIRECTORY on a link to a file or
    // on a file gives ENOTDIR.
    case ELOOP: return StationFileError::kLink;
    case ENOTDIR: return StationFileError::kNotRegular;
    // A pipe with no reader, opened for writing without blocking.
    case ENXIO: return StationFileError::kNotRegular;
    case EEXIST: return StationFileError::kExists;
    default: return StationFileError::kOther;
  }
}

// The parts of a relative path, or false when it leaves the folder.
bool SplitRelative(const std::string& path, std::vector<std::string>* parts) {
  if (path.empty() || path[0] == '/') return false;
  size_t at = 0;
  while (at <= path.size()) {
    size_t slash = path.find('/', at);
    if (slash == std::string::npos) slash = path.size();
    const std::string part = path.substr(at, slash - at);
    if (part == "..") return false;
    if (!part.empty() && part != ".") parts->push_back(part);
    at = slash + 1;
  }
  return !parts->empty();
}

// ELOOP or ENOTDIR may come from a link or from something that is no
// folder: tell the two apart by looking.
StationFileError Classify(int dir, const std::string& name, int err) {
  struct stat st{};
  if ((err == ELOOP || err == ENOTDIR) && dir >= 0 && ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
    return S_ISLNK(st.st_mode) ? StationFileError::kLink : StationFileError::kNotRegular;
  // O_EXCL on a link, dangling or not, gives EEXIST.
  if (err == EEXIST && dir >= 0 && ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
    return StationFileError::kLink;
  return ErrorOf(err);
}

// Opens the folders of parts (all but the last) one by one, none through a
// link. Returns the descriptor of the last folder, or -1 with *why and
// errno set.
int OpenFolders(const std::string& base, const std::vector<std::string>& parts, StationFileError* why) {
  int dir = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) *why = ErrorOf(errno);
  for (size_t i = 0; dir >= 0 && i + 1 < parts.size(); ++i) {
    const int next = ::openat(dir, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int err = errno;
    if (next < 0) *why = Classify(dir, parts[i], err);
    ::close(dir);
    dir = next;
    errno = err;
  }
  return dir;
}

}  // namespace

int OpenStationFile(const std::string& relative_path, int flags, StationFileError* why, unsigned mode,
                    const std::string& base) {
  StationFileError dummy;
  if (why == nullptr) why = &dummy;
  *why = StationFileError::kNone;
  std::vector<std::string> parts;
  if (!SplitRelative(relative_path, &parts)) {
    *why = StationFileError::kOutside;
    errno = EINVAL;
    return -1;
  }
  const int dir = OpenFolders(base, parts, why);
  if (dir < 0) return -1;
  const int fd = OpenFileInFolder(dir, parts.back(), flags, why, mode);
  const int err = errno;
  ::close(dir);
  errno = err;
  return fd;
}

int OpenFileInFolder(int dir, const std::string& name, int flags, StationFileError* why, unsigned mode) {
  StationFileError dummy;
  if (why == nullptr) why = &dummy;
  *why = StationFileError::kNone;
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
    *why = StationFileError::kOutside;
    errno = EINVAL;
    return -1;
  }
  const bool truncate = (flags & O_TRUNC) != 0;
  // Non-blocking, so that a pipe with no writer (or no reader) or a device
  // returns at once; no link is followed at the end either.
  const int open_flags = (flags & ~O_TRUNC) | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
  const int fd = ::openat(dir, name.c_str(), open_flags, static_cast<mode_t>(mode));
  if (fd < 0) {
    const int err = errno;
    *why = Classify(dir, name, err);
    errno = err;
    return -1;
  }
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    *why = StationFileError::kNotRegular;
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  if (truncate && ::ftruncate(fd, 0) != 0) {
    const int err = errno;
    *why = StationFileError::kOther;
    ::close(fd);
    errno = err;
    return -1;
  }
  const int now = ::fcntl(fd, F_GETFL);
  if (now >= 0) ::fcntl(fd, F_SETFL, now & ~O_NONBLOCK);
  return fd;
}

std::FILE* OpenStationFileStream(const std::string& relative_path, int flags, StationFileError* why,
                                 unsigned mode, const std::string& base) {
  const int fd = OpenStationFile(relative_path, flags, why, mode, base);
  if (fd < 0) return nullptr;
  const bool read_only = (flags & O_ACCMODE) == O_RDONLY;
  const char* how = read_only ? "rb" : (flags & O_ACCMODE) == O_RDWR ? "r+b" : (flags & O_APPEND) ? "ab" : "wb";
  std::FILE* f = ::fdopen(fd, how);
  if (f == nullptr) {
    const int err = errno;
    ::close(fd);
    if (why) *why = StationFileError::kOther;
    errno = err;
  }
  return f;
}

bool MakeStationFolder(const std::string& relative_path, StationFileError* why, const std::string& base) {
  StationFileError dummy;
  if (why == nullptr) why = &dummy;
  *why = StationFileError::kNone;
  std::vector<std::string> parts;
  if (!SplitRelative(relative_path, &parts)) {
    *why = StationFileError::kOutside;
    return false;
  }
  const int dir = OpenFolders(base, parts, why);
  if (dir < 0) return false;
  const char* name = parts.back().c_str();
  if (::mkdirat(dir, name, 0755) != 0 && errno != EEXIST) {
    *why = ErrorOf(errno);
    ::close(dir);
    return false;
  }
  struct stat st{};
  bool ok = ::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (!ok) *why = ErrorOf(errno);
  else if (S_ISLNK(st.st_mode)) *why = StationFileError::kLink;
  else if (!S_ISDIR(st.st_mode)) *why = StationFileError::kNotRegular;
  ::close(dir);
  return *why == StationFileError::kNone;
}

const char* StationFileErrorText(StationFileError why) {
  switch (why) {
    case StationFileError::kNone: return "DONE";
    case StationFileError::kNotFound: return "NOT FOUND";
    case StationFileError::kOutside: return "OUTSIDE THE FOLDER";
    case StationFileError::kLink: return "A SYMBOLIC LINK";
    case StationFileError::kNotRegular: return "NOT A REGULAR FILE OR FOLDER";
    case StationFileError::kExists: return "ALREADY THERE";
    default: return "CANNOT BE OPENED";
  }
}

}  // namespace platform
