// Command files, macros, help files and the database dump.
#include "core/mmi/command_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/database/ale_database.h"
#include "core/database/config_block.h"
#include "core/display/display.h"
#include "core/display/event_lines.h"
#include "core/mmi/command_interpreter.h"
#include "core/mmi/command_path.h"
#include "core/mmi/mmi_internal.h"
#include "platform/regular_file.h"

namespace {

// Pieces of a help file printed at once: 255 characters and the NUL.
constexpr int kHelpPiece = 256;
// A help file is a page of text: anything larger is no help file, and
// printing it would hold the worker and flood the console.
constexpr long kMaxHelpFile = 1024 * 1024;


// The help files the station was built with, for a folder without help/.
#ifdef ALE_BUILT_HELP_DIR
constexpr const char* kBuiltHelpFolder = ALE_BUILT_HELP_DIR;
#else
constexpr const char* kBuiltHelpFolder = "";
#endif

// Characters read between two looks at the stop request.
constexpr uint64_t kStopCheckEvery = 4096;

// Files being run on this thread, the outermost included.
thread_local int t_depth = 0;
// Files the outermost one has started so far (refused ones too), and
// whether the run has gone past its bound and is stopping.
thread_local int t_started = 0;
thread_local bool t_over = false;

// A file name comes with a command, perhaps a TCP/IP client's.
void ShowInvalidFileName(const char* name) { DisplayPrintf("* INVALID FILE NAME %s\n", EscapeControls(name).c_str()); }
void ShowNotRegularFile(const char* name) {
  DisplayPrintf("* NOT A REGULAR FILE %s: NOT RUN\n", EscapeControls(name).c_str());
}

// MACRO and HELP names: a plain file name, never a path.
bool IsPlainName(const char* name) {
  const size_t n = std::strlen(name);
  if (n == 0 || n > static_cast<size_t>(kMaxCommandFileName)) return false;
  for (size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (!std::isalnum(c) && c != '_' && c != '-') return false;
  }
  return true;
}

// A relative path that stays inside the station folder.
bool IsInsideStationFolder(const char* name) {
  if (name[0] == '\0') return false;
  const std::filesystem::path p(name);
  if (p.has_root_path()) return false;
  for (const auto& part : p)
    if (part == "..") return false;
  return true;
}

// What no dump line can carry: a line end would end the line there and
// run the rest as a command of its own, a double quote would end the quoted
// text early (the command language has no escape for either).
bool Carriable(const std::string& text) { return text.find_first_of("\"\r\n") == std::string::npos; }

// A name as the dump writes it: quoted when reading it back unquoted would
// change it (blanks, lower case, nothing at all). Empty when the name
// cannot be carried by a dump line at all.
std::string DumpName(const char* field, size_t size) {
  std::string name(field, strnlen(field, size));
  if (!Carriable(name)) return std::string();
  bool plain = !name.empty();
  for (char c : name)
    if (std::isspace(static_cast<unsigned char>(c)) || std::islower(static_cast<unsigned char>(c)))
      plain = false;
  return plain ? name : "\"" + name + "\"";
}

std::string OwnName(uint32_t index) {
  const OwnAddressRecord* own = index < uint32_t(kOwnAddressSlots) ? GetOwnAddressRecord(int(index)) : nullptr;
  if (own == nullptr || own->used != 1) return std::string();
  return DumpName(own->name, sizeof own->name);
}

std::string OtherName(uint32_t index) {
  const OtherAddressRecord* other =
      index < uint32_t(kOtherAddressSlots) ? GetOtherAddressRecord(int(index)) : nullptr;
  if (other == nullptr || other->used != 1) return std::string();
  return DumpName(other->name, sizeof other->name);
}

std::string ModeField(uint32_t code) {
  const char* name = ModeNameOfCode(code);
  return name ? std::string(name) : std::to_string(code);
}

void Append(std::string& out, const char* format, ...) ALE_PRINTF_FORMAT(2, 3);
void Append(std::string& out, const char* format, ...) {
  char buf[1024];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  if (n > 0) out.append(buf, static_cast<size_t>(n) < sizeof buf ? static_cast<size_t>(n) : sizeof buf - 1);
}

// In place of an entry that cannot be written: a comment line in the dump,
// and a console line once the tables are let go, so the loss is seen.
void NotWritten(std::string& out, std::vector<std::string>* not_written, const std::string& what) {
  const std::string why = what + " NOT WRITTEN: IT HOLDS A DOUBLE QUOTE OR A LINE END";
  out += "# " + why + "\n";
  not_written->push_back(why);
}

std::string DumpText(std::vector<std::string>* not_written) {
  DatabaseLock lock;
  std::string out;
  out += "#\n# ALE Database Dump File (Automatically Generated)\n#\n#\n";
  out += "# Add OWN addresses\n#\nRESET OWN\n";
  for (int i = 0; i < kOwnAddressSlots; ++i) {
    if (GetOwnAddressRecord(i)->used != 1) continue;
    const std::string name = OwnName(uint32_t(i));
    if (name.empty()) NotWritten(out, not_written, "OWN ADDRESS " + std::to_string(i));
    else out += "ADD OWN " + name + "\n";
  }
  out += "#\n# Add OTHER addresses\n#\nRESET OTHER\n";
  for (int i = 0; i < kOtherAddressSlots; ++i) {
    const OtherAddressRecord* o = GetOtherAddressRecord(i);
    if (o->used != 1 || o->dynamic == 1) continue;
    const std::string name = OtherName(uint32_t(i));
    if (name.empty()) NotWritten(out, not_written, "OTHER ADDRESS " + std::to_string(i));
    else out += "ADD OTHER " + name + "\n";
  }
  out += "#\n# Add NET Addresses\n#\nRESET NET\n";
  for (int i = 0; i < kNetSlots; ++i) {
    const NetRecord* net = GetNetRecord(i);
    if (net->used != 1) continue;
    const std::string net_name = DumpName(net->name, sizeof net->name);
    if (net_name.empty()) {
      NotWritten(out, not_written, "NET " + std::to_string(i));
      continue;
    }
    out += "ADD NET " + net_name + " ";
    const int members = net->member_count < kNetMembers ? net->member_count : kNetMembers;
    for (int j = 0; j < members; ++j) {
      const std::string name = uint32_t(j) == net->own_slot_0 ? OwnName(net->own_address) : OtherName(net->member[j]);
      // A member whose slot is no longer in use has no name to write.
      if (!name.empty()) out += name + " ";
    }
    out += "\n";
  }
  out += "#\n# Add CHANNELS\n#\nRESET CHANNELS\n";
  for (int n = 1; n <= kMaxChannel; ++n) {
    const ChannelRecord* c = GetChannelRecord(n);
    if (c->used != 1) continue;
    // An own-address index that names no address in use is written as a
    // word that names none, so the fields after it keep their places.
    std::string own = OwnName(c->own_address);
    if (own.empty()) own = "-";
    Append(out, "ADD CHANNEL %u %s %u %s %u %u %s %u %u %u %u %u %u\n", c->rx_frequency,
           ModeField(c->rx_mode).c_str(), c->tx_frequency, ModeField(c->tx_mode).c_str(), c->groups,
           c->permission, own.c_str(), c->antenna, c->power, c->usage, c->lp_key, c->flags,
           c->associated_channel);
  }
  const ConfigBlock* config = GetConfig();
  for (int g = 1; g <= kScanGroups; ++g) {
    const char* field = config->group_labels[g - 1];
    const std::string label(field, strnlen(field, kGroupLabelSize));
    if (!Carriable(label)) {
      NotWritten(out, not_written, "SCANGROUP " + std::to_string(g) + " LABEL");
      continue;
    }
    out += "SCANGROUP " + std::to_string(g) + " LABEL \"" + label + "\"\n";
  }
  return out;
}

}  // namespace

namespace {

// Whether a file may not start: nested too deep, or the run it belongs to
// has started all the files it may. The bound is said once; the run then
// stops as a whole.
bool TooDeep(const char* path) {
  if (t_depth == 0) {
    t_started = 0;
    t_over = false;
  }
  if (t_over) return true;
  if (++t_started > kMaxCommandFilesPerRun) {
    t_over = true;
    DisplayPrintf("* COMMAND FILES: MORE THAN %d STARTED BY ONE COMMAND: %s NOT RUN, THE REST STOPPED\n",
                  kMaxCommandFilesPerRun, EscapeControls(path).c_str());
    return true;
  }
  if (t_depth < kMaxCommandFileDepth) return false;
  DisplayPrintf("* COMMAND FILES NESTED MORE THAN %d DEEP: %s NOT RUN\n", kMaxCommandFileDepth,
                EscapeControls(path).c_str());
  return true;
}

// Runs the lines of an opened command file and closes it.
void RunOpenedCommandFile(std::FILE* f) {
  ++t_depth;
  // The file's lines are a source of their own: a DTM typed before it does
  // not take them as text, nor does one inside it outlive the file.
  MmiSourceScope source;
  std::string text;
  int c = 0;
  while (c != EOF && !IsCommandStopRequested() && !t_over) {
    text.clear();
    uint64_t read = 0;
    bool stopped = false;
    while ((c = std::fgetc(f)) != EOF && c != '\n') {
      // Past the limit only the length matters: the line is refused whole.
      if (text.size() <= kMaxCommandLine) text.push_back(static_cast<char>(c));
      // A file with no line end may be endless: a stop is heard inside a
      // line too.
      if ((++read & (kStopCheckEvery - 1)) == 0 && IsCommandStopRequested()) {
        stopped = true;
        break;
      }
    }
    if (stopped || (c == EOF && text.empty())) break;
    RunOrderedCommandText(text);
  }
  --t_depth;
  std::fclose(f);
}

// A file of a folder of the station (MACRO/, help/): opened only when
// neither the folder nor the file is a link (a link could lead out of the
// station folder) and the file is a regular one. nullptr after the message
// when it is refused; not_found tells a missing file apart.
std::FILE* OpenFolderFile(const std::string& path, const char* name, bool* not_found) {
  platform::StationFileError why = platform::StationFileError::kNone;
  std::FILE* f = platform::OpenStationFileStream(path, O_RDONLY, &why);
  *not_found = f == nullptr && why != platform::StationFileError::kLink &&
               why != platform::StationFileError::kNotRegular;
  if (why == platform::StationFileError::kLink) ShowInvalidFileName(name);
  if (why == platform::StationFileError::kNotRegular) ShowNotRegularFile(path.c_str());
  return f;
}

}  // namespace

void RunCommandFile(const char* path) {
  if (path == nullptr || TooDeep(path)) return;
  bool not_regular = false;
  std::FILE* f = platform::OpenRegularFile(path, &not_regular);
  if (f == nullptr) {
    if (not_regular) return ShowNotRegularFile(path);
    ShowFileNotFound(path);
    return;
  }
  RunOpenedCommandFile(f);
}

void RunMacro(const char* name) {
  if (!IsPlainName(name)) return ShowInvalidFileName(name);
  const std::string path = "MACRO/" + std::string(name) + ".MAC";
  if (TooDeep(path.c_str())) return;
  bool not_found = false;
  std::FILE* f = OpenFolderFile(path, name, &not_found);
  if (f == nullptr) {
    if (not_found) ShowFileNotFound(path.c_str());
    return;
  }
  RunOpenedCommandFile(f);
}

void LoadConfigFile(const char* name) {
  if (!IsInsideStationFolder(name) || !platform::IsPathInside(name, ".")) return ShowInvalidFileName(name);
  RunCommandFile(name);
}

std::string HelpTopicList() {
  std::vector<std::string> topics;
  for (const char* folder : {"help", kBuiltHelpFolder}) {
    std::error_code err;
    if (*folder == '\0') continue;
    const bool own = folder == std::string("help");
    // The station folder's help/ only as far as it stays inside the folder:
    // no name from elsewhere is shown.
    if (own && !platform::IsPathInside(folder, ".")) continue;
    for (const auto& entry : std::filesystem::directory_iterator(folder, err)) {
      const std::filesystem::path& p = entry.path();
      if (p.extension() != ".hlp" || !IsPlainName(p.stem().c_str())) continue;
      if (own && (!platform::IsPathInside(p.string(), ".") || !entry.is_regular_file(err))) continue;
      topics.push_back(p.stem().string());  // as HELP must name it (HELP "name" keeps its case)
    }
  }
  std::sort(topics.begin(), topics.end());
  topics.erase(std::unique(topics.begin(), topics.end()), topics.end());
  std::string list;
  for (const std::string& t : topics) list += (list.empty() ? "" : " ") + t;
  return list;
}

void ShowHelpTopic(const char* topic) {
  if (!IsPlainName(topic)) return ShowInvalidFileName(topic);
  const std::string name = std::string(topic) + ".hlp";
  platform::StationFileError why = platform::StationFileError::kNone;
  std::FILE* f = platform::OpenStationFileStream("help/" + name, O_RDONLY, &why);
  // A folder not made by scripts/station has no help/ of its own: the help
  // files the station was built with serve it.
  if (f == nullptr && *kBuiltHelpFolder != '\0')
    f = platform::OpenRegularFile((std::string(kBuiltHelpFolder) + "/" + name).c_str());
  if (f == nullptr) {
    DisplayPrintf("* Help on %s not found\n\r", topic);
    const std::string topics = HelpTopicList();
    DisplayPrintf("* Help topics: %s\n", topics.empty() ? "none (no help folder)" : topics.c_str());
    return;
  }
  struct stat st;
  if (::fstat(fileno(f), &st) != 0 || st.st_size > kMaxHelpFile) {
    std::fclose(f);
    DisplayPrintf("* Help on %s too large (over 1 MB): not shown\n\r", topic);
    return;
  }
  // The console puts each text on top of the one before, so a file printed
  // in pieces would read bottom-up there: a help file that fits one text is
  // printed as one. A longer one goes in pieces, as read.
  std::string text;
  char piece[kHelpPiece];
  bool whole = true;
  while (!IsCommandStopRequested() && std::fgets(piece, sizeof piece, f) != nullptr) {
    if (whole && text.size() + std::strlen(piece) <= static_cast<size_t>(kDisplayTextMax)) {
      text += piece;
      continue;
    }
    if (whole) {
      for (size_t at = 0; at < text.size(); at += kHelpPiece - 1)
        DisplayPrintf("%s", text.substr(at, kHelpPiece - 1).c_str());
      whole = false;
    }
    DisplayPrintf("%s", piece);
  }
  std::fclose(f);
  if (whole && !text.empty()) DisplayPrintf("%s", text.c_str());
}

bool DumpDatabaseFile(const char* path) {
  if (path == nullptr) return false;
  std::vector<std::string> not_written;
  const std::string text = DumpText(&not_written);
  for (const std::string& why : not_written) DisplayPrintf("* DUMP: %s\n", why.c_str());
  // A file is replaced whole, as SAVE DATABASE replaces ALE.DAT: a full disk
  // leaves the old dump (or none), never a cut one. A pipe or a terminal
  // named as the dump is written as it is.
  struct stat st {};
  if (::stat(path, &st) == 0 && !S_ISREG(st.st_mode)) {
    std::FILE* f = std::fopen(path, "w");
    if (f == nullptr) {
      ShowFileNotFound(path);
      return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    const int err = errno;
    const bool closed = std::fclose(f) == 0;
    if (written && closed) return true;
    DisplayPrintf("ERROR %s NOT WRITTEN (%s)\n", EscapeControls(path).c_str(), std::strerror(written ? errno : err));
    return false;
  }
  const int err = WriteFileAtomically(path, text.data(), text.size(), false);
  if (err == 0) return true;
  if (err == ENOENT || err == ENOTDIR) {
    ShowFileNotFound(path);
  } else {
    DisplayPrintf("ERROR %s NOT WRITTEN (%s)\n", EscapeControls(path).c_str(), std::strerror(err));
  }
  return false;
}
