// Daily log files (main and data log) opened at start-up.
#include "core/display/daily_logs.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <fcntl.h>

#include "core/database/ale_database.h"
#include "core/display/display.h"
#include "core/display/display_options.h"
#include "core/station_clock.h"
#include "platform/regular_file.h"

namespace {

struct LogFile {
  std::FILE* file = nullptr;
  std::string path;
  bool held = false;  // text left out while the disk was nearly full
};

std::mutex g_log_mutex;
LogFile g_main;
LogFile g_data;
std::atomic<bool> g_as_printed{false};

void CloseFile(LogFile* log) {
  if (log->file != nullptr) std::fclose(log->file);
  log->file = nullptr;
  log->path.clear();
  log->held = false;
}

// Opens folder/name for appending, creating the folder when missing. Neither
// the folder nor the file is followed when it is a link someone planted
// (the log would be written wherever it points). A failure leaves the log
// closed and says so on the console (the caller prints outside the log
// lock).
void OpenLog(LogFile* log, const std::string& station, const char* folder,
             const std::string& name, std::string* note) {
  CloseFile(log);
  const std::string base = station.empty() ? std::string(".") : station;
  const std::string dir = station.empty() ? std::string(folder) : station + "/" + folder;
  platform::StationFileError why = platform::StationFileError::kNone;
  if (!platform::MakeStationFolder(folder, &why, base)) {
    const bool other = why == platform::StationFileError::kOther || why == platform::StationFileError::kNotFound;
    *note += "* CANNOT CREATE LOG FOLDER " + dir + " (" +
             (other ? std::strerror(errno) : platform::StationFileErrorText(why)) + ")\n";
    return;
  }
  const std::string path = dir + "/" + name;
  log->file = platform::OpenStationFileStream(std::string(folder) + "/" + name, O_WRONLY | O_CREAT | O_APPEND, &why,
                                              0644, base);
  if (log->file == nullptr) {
    const bool other = why == platform::StationFileError::kOther || why == platform::StationFileError::kNotFound;
    *note += "* CANNOT OPEN LOG FILE " + path + " (" +
             (other ? std::strerror(errno) : platform::StationFileErrorText(why)) + ")\n";
    return;
  }
  log->path = path;
}

void WriteLog(LogFile* log, const char* text) {
  if (text == nullptr || text[0] == '\0' || !display_options::LogToDisk()) return;
  std::string held_path;
  {
    std::lock_guard<std::mutex> lock(g_log_mutex);
    if (log->file == nullptr) return;
    // A log never takes the space kept for ALE.DAT (a client's flood of
    // lines once filled the disk until SAVE DATABASE failed): while the disk
    // is that full its text is left out, and the log says where.
    if (BelowDiskReserve(::fileno(log->file))) {
      if (!log->held) held_path = log->path;
      log->held = true;
    } else {
      if (log->held) std::fputs("* LOG TEXT LEFT OUT HERE: FREE DISK SPACE WAS BELOW THE RESERVE KEPT FOR ALE.DAT\n",
                                log->file);
      log->held = false;
      std::fputs(text, log->file);
      std::fflush(log->file);  // a crash must not take the text with it; tail -f sees it at once
    }
  }
  // Outside the lock: the line itself comes back here (and is left out).
  if (!held_path.empty())
    DisplayPrintf("* LOG %s NOT WRITTEN FOR NOW: FREE DISK SPACE IS BELOW THE RESERVE KEPT FOR ALE.DAT\n",
                  held_path.c_str());
}

}  // namespace

std::string SessionLogBanner(const StationClock& t) {
  static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const char* month = t.month >= 1 && t.month <= 12 ? kMonths[t.month - 1] : "???";
  char buf[128];
  std::snprintf(buf, sizeof buf, "\nSTARTED %s-%.2d-%.4d %.2d:%.2d Greenich Mean Time\n\n",
                month, t.day, t.year, t.hours, t.minutes);
  return buf;
}

void OpenSessionLogs() { OpenSessionLogs(std::string()); }

void OpenSessionLogs(const std::string& station_folder) {
  // The date is taken once: a run past midnight keeps its start day's logs.
  StationClock start = GetUtcTime();
  char date[32];
  std::snprintf(date, sizeof date, "%.4d%.2d%.2d", start.year, start.month, start.day);
  std::string note;
  {
    std::lock_guard<std::mutex> lock(g_log_mutex);
    OpenLog(&g_main, station_folder, "owlog", std::string(date) + ".ow", &note);
    OpenLog(&g_data, station_folder, "dalog", std::string(date) + ".da", &note);
    if (display_options::LogToDisk()) {
      std::string banner = SessionLogBanner(start);
      for (LogFile* log : {&g_main, &g_data}) {
        if (log->file == nullptr) continue;
        std::fputs(banner.c_str(), log->file);
        std::fflush(log->file);
      }
    }
  }
  if (!note.empty()) DisplayPrintf("%s", note.c_str());
}

void WriteMainLog(const char* text) {
  if (!g_as_printed.load()) WriteLog(&g_main, text);
}
void WriteDataLog(const char* text) {
  if (!g_as_printed.load()) WriteLog(&g_data, text);
}

void SetLogsWrittenAsPrinted(bool on) { g_as_printed.store(on); }
void LogPrintedText(bool data, const char* text) { WriteLog(data ? &g_data : &g_main, text); }

void FlushSessionLogs() {
  std::string console = TakeConsoleText();
  std::string data = TakeDataText();
  WriteMainLog(console.c_str());
  WriteDataLog(data.c_str());
  std::lock_guard<std::mutex> lock(g_log_mutex);
  for (LogFile* log : {&g_main, &g_data}) {
    if (log->file != nullptr) std::fflush(log->file);
  }
}

void CloseSessionLogs() {
  FlushSessionLogs();
  std::lock_guard<std::mutex> lock(g_log_mutex);
  CloseFile(&g_main);
  CloseFile(&g_data);
}

std::string MainLogPath() {
  std::lock_guard<std::mutex> lock(g_log_mutex);
  return g_main.path;
}

std::string DataLogPath() {
  std::lock_guard<std::mutex> lock(g_log_mutex);
  return g_data.path;
}
