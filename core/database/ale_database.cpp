// The station database block: load, check, defaults, atomic save, ageing and
// the link-quality updates.
#include "core/database/ale_database.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "ale/call_placement.h"
#include "core/ale_utils.h"
#include "core/crc16.h"
#include "core/database/database_internal.h"
#include "core/display/display.h"
#include "core/display/event_lines.h"
#include "radio/radio_models.h"

namespace database_internal {

AleDatabase& Db() {
  static AleDatabase block{};
  return block;
}

platform::CriticalSection& Lock() {
  static platform::CriticalSection lock;
  return lock;
}

}  // namespace database_internal

using database_internal::Db;
using database_internal::Lock;

namespace {

std::atomic<int> g_loaded{0};
std::atomic<int> g_created{0};
std::atomic<uint32_t (*)()> g_time_source{nullptr};

// One file operation at a time; they share the file buffer.
std::mutex g_file_mutex;
AleDatabase& FileBuffer() {
  static AleDatabase buffer{};
  return buffer;
}

std::string& PathStore() {
  static std::string path = "ALE.DAT";
  return path;
}

uint32_t Now() {
  auto source = g_time_source.load();
  return source ? source() : static_cast<uint32_t>(std::time(nullptr));
}

// The CRC of a block with its CRC word taken as 0.
uint32_t CrcOf(const AleDatabase& db) {
  static const uint8_t zero[4] = {0, 0, 0, 0};
  uint32_t reg;
  Crc16Init(reg);
  Crc16Bytes(&db, offsetof(AleDatabase, crc), reg);
  Crc16Bytes(zero, sizeof zero, reg);
  return reg;
}

// Saturating: an age never wraps into a negative value or the "never" mark.
int32_t AddAge(int32_t age, int32_t m) {
  if (age == kNeverAge) return age;
  const int64_t sum = static_cast<int64_t>(age) + m;
  if (sum >= kNeverAge) return kNeverAge - 1;
  if (sum < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(sum);
}

uint32_t MergeBer(uint32_t stored, uint32_t v) {
  if (stored == kLqaNoValue || stored == kLqaNoResponse) return v;
  return v > stored ? v : (v + stored) / 2;
}

uint32_t MergeSinad(uint32_t stored, uint32_t v) {
  if (stored == kLqaNoValue) return v;
  return v > stored ? v : (v + stored) / 2;
}

bool LqaAddressAccepted(const char* address, int channel) {
  return IsValidAddress(address) && address[0] != '@' && channel >= 0 &&
         channel <= kMaxChannel;
}

enum class ReadResult { kOk, kMissing, kUnreadable, kWrongSize, kBadCrc };

struct ReadOutcome {
  ReadResult result = ReadResult::kOk;
  long long size = 0;
  int error = 0;
  const char* reason = nullptr;  // in place of strerror(error) when set
};

const char* ReasonOf(const ReadOutcome& r) { return r.reason ? r.reason : std::strerror(r.error); }

// Reads the file into into and checks its size and CRC.
ReadOutcome ReadInto(const std::string& path, AleDatabase& into) {
  ReadOutcome out;
  // Without blocking: a pipe left under the name would hold the load (and
  // every save, which checks the file before keeping it as the backup).
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    out.error = errno;
    out.result = errno == ENOENT ? ReadResult::kMissing : ReadResult::kUnreadable;
    return out;
  }
  struct stat st {};
  const bool stat_ok = ::fstat(fd, &st) == 0;
  if (!stat_ok || !S_ISREG(st.st_mode)) {
    out.error = stat_ok ? 0 : errno;
    if (stat_ok) out.reason = "it is not a regular file";
    ::close(fd);
    out.result = ReadResult::kUnreadable;
    return out;
  }
  out.size = static_cast<long long>(st.st_size);
  if (st.st_size != static_cast<off_t>(kAleDatabaseSize)) {
    ::close(fd);
    out.result = ReadResult::kWrongSize;
    return out;
  }
  auto* p = reinterpret_cast<uint8_t*>(&into);
  size_t got = 0;
  while (got < kAleDatabaseSize) {
    const ssize_t n = ::read(fd, p + got, kAleDatabaseSize - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      out.error = n < 0 ? errno : 0;
      break;
    }
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  if (got != kAleDatabaseSize) {
    out.result = out.error ? ReadResult::kUnreadable : ReadResult::kWrongSize;
    out.size = static_cast<long long>(got);
    return out;
  }
  if (into.crc != CrcOf(into)) out.result = ReadResult::kBadCrc;
  return out;
}

// Into FileBuffer(); the caller holds g_file_mutex.
ReadOutcome ReadIntoBuffer(const std::string& path) { return ReadInto(path, FileBuffer()); }

bool IsGoodDatabaseFile(const std::string& path) {
  auto copy = std::make_unique<AleDatabase>();
  return ReadInto(path, *copy).result == ReadResult::kOk;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// Moves a damaged file aside as .bad, or .bad.N when older ones exist, so
// nothing the operator had is lost: every damaged file gets a name of its
// own that no later step writes over. Gives the new name, or "" when it
// stays.
std::string KeepDamagedFile(const std::string& path) {
  std::string name = path + ".bad";
  for (int n = 1; Exists(name) && n < 1000000; ++n) name = path + ".bad." + std::to_string(n);
  // link fails rather than replace a file that appeared meanwhile; rename
  // serves where the file system has no hard links.
  if (::link(path.c_str(), name.c_str()) == 0) {
    ::unlink(path.c_str());
    return name;
  }
  if (errno == EEXIST || Exists(name) || ::rename(path.c_str(), name.c_str()) != 0) return "";
  return name;
}

// then: what the station does instead ("STARTING FROM DEFAULTS", ...).
void ReportDamagedFile(const std::string& path, const ReadOutcome& r, const std::string& then) {
  const std::string kept = KeepDamagedFile(path);
  const char* where = kept.empty() ? path.c_str() : kept.c_str();
  if (r.result == ReadResult::kWrongSize) {
    DisplayPrintf("%s HAS %lld BYTES INSTEAD OF %zu: KEPT AS %s, %s\n", path.c_str(), r.size,
                  kAleDatabaseSize, where, then.c_str());
  } else {
    DisplayPrintf("%s FAILED ITS CRC CHECK: KEPT AS %s, %s\n", path.c_str(), where, then.c_str());
  }
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool WriteAll(int fd, const uint8_t* p, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// Copies src to dst with mode 0600 (where hard links are not available).
bool CopyFile(const std::string& src, const std::string& dst) {
  const int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  // The name was just removed: made afresh, never through a link.
  const int out = ::open(dst.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (out < 0) {
    ::close(in);
    return false;
  }
  uint8_t buf[65536];
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    if (!WriteAll(out, buf, static_cast<size_t>(n))) {
      ok = false;
      break;
    }
  }
  ::close(in);
  if (::close(out) != 0) ok = false;
  return ok;
}

// The current file becomes the backup; ALE.DAT itself stays in place until
// the rename replaces it, so there is never a moment without one. Only a
// good database becomes the backup (a damaged or unreadable one is moved to
// a name of its own), and a database made from defaults never replaces a
// backup: that may be the last good copy.
void KeepBackup(const std::string& path) {
  if (!Exists(path)) return;
  const std::string bak = path + ".bak";
  if (!IsGoodDatabaseFile(path)) {
    KeepDamagedFile(path);
    return;
  }
  if (g_created.load() == 1 && Exists(bak)) return;
  // The new backup is made under a name of its own and renamed over the old
  // one: a kill at any moment leaves a good backup (the old one or the new
  // one), never a moment without one.
  const std::string next = bak + ".tmp";
  ::unlink(next.c_str());
  if (::link(path.c_str(), next.c_str()) != 0 && !CopyFile(path, next)) {
    ::unlink(next.c_str());
    return;
  }
  if (::rename(next.c_str(), bak.c_str()) != 0) ::unlink(next.c_str());
}

}  // namespace

int WriteFileAtomically(const std::string& path, const void* data, size_t size, bool owner_only,
                        const std::function<void()>& before_rename) {
  const std::string tmp = path + ".tmp";
  // A stale temporary file goes first (a link or a pipe left under that name
  // is only removed, never followed); the new one is made afresh, so the
  // data is never written through a link nor blocks on a pipe.
  if (::unlink(tmp.c_str()) != 0 && errno != ENOENT) return errno;
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, owner_only ? 0600 : 0666);
  if (fd < 0) return errno;
  int err = 0;
  if (owner_only && ::fchmod(fd, 0600) != 0) err = errno;
  if (!err && !WriteAll(fd, static_cast<const uint8_t*>(data), size)) err = errno ? errno : EIO;
  if (!err && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && !err) err = errno;
  if (err) {
    ::unlink(tmp.c_str());
    return err;
  }
  if (before_rename) before_rename();
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    err = errno;
    ::unlink(tmp.c_str());
    return err;
  }
  const int dir = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return 0;
}

namespace {

// Writes the block image atomically. Returns 0 or the errno of the failure.
// The file holds the linking-protection and transfer keys: owner only.
int WriteDatabaseFile(const std::string& path, const AleDatabase& image) {
  return WriteFileAtomically(path, &image, kAleDatabaseSize, true, [&path] { KeepBackup(path); });
}

void SetDefaultRecords() {
  AleDatabase& db = Db();
  for (int n = 0; n < kChannelSlots; ++n) {
    ChannelRecord& ch = db.channels[n];
    ch.number = static_cast<uint8_t>(n);
    ch.used = 0;
    ch.groups = 0;
    ch.rx_mode = 1;
  }
  for (int i = 0; i < kOwnAddressSlots; ++i) {
    db.own[i].index = static_cast<uint8_t>(i);
    db.own[i].used = 0;
  }
  for (int i = 0; i < kNetSlots; ++i) {
    db.nets[i].index = static_cast<uint8_t>(i);
    db.nets[i].used = 0;
  }
  for (int i = 0; i < kOtherAddressSlots; ++i) {
    OtherAddressRecord& o = db.other[i];
    o.index = static_cast<uint8_t>(i);
    o.used = 0;
    o.heard_age = kNeverAge;
    ResetLqaTable(o.lqa);
  }
  std::memset(db.amds, 0, sizeof db.amds);
  db.amd_ring_index = 0;
}

}  // namespace

// ---------------------------------------------------------------------------

DatabaseLock::DatabaseLock() { Lock().Enter(); }
DatabaseLock::~DatabaseLock() { Lock().Leave(); }

AleDatabase* GetAleDatabase() { return &Db(); }

void SetAleDatabasePath(const std::string& path) {
  std::lock_guard<std::mutex> g(g_file_mutex);
  PathStore() = path;
}

const std::string& GetAleDatabasePath() { return PathStore(); }

void SetDatabaseTimeSource(uint32_t (*now)()) { g_time_source.store(now); }

bool IsDatabaseLoaded() { return g_loaded.load() == 1; }
int WasDatabaseCreated() { return g_created.load(); }

void ComputeDatabaseCrc() {
  platform::CriticalSectionGuard g(Lock());
  Db().crc = CrcOf(Db());
}

bool VerifyDatabaseCrc() {
  platform::CriticalSectionGuard g(Lock());
  return Db().crc == CrcOf(Db());
}

void LoadAleDatabase() {
  g_loaded.store(0);
  ReadOutcome r;
  std::string path;
  {
    std::lock_guard<std::mutex> fg(g_file_mutex);
    path = PathStore();
    r = ReadIntoBuffer(path);
    platform::CriticalSectionGuard g(Lock());
    if (r.result == ReadResult::kOk)
      std::memcpy(&Db(), &FileBuffer(), kAleDatabaseSize);
    else
      std::memset(&Db(), 0, kAleDatabaseSize);
  }
  if (r.result == ReadResult::kWrongSize || r.result == ReadResult::kBadCrc) {
    // The backup is the last good copy: use it rather than the defaults.
    const std::string bak = path + ".bak";
    std::lock_guard<std::mutex> fg(g_file_mutex);
    const bool bak_good = ReadIntoBuffer(bak).result == ReadResult::kOk;
    ReportDamagedFile(path, r, bak_good ? "LOADING " + bak : std::string("STARTING FROM DEFAULTS"));
    if (bak_good) {
      platform::CriticalSectionGuard g(Lock());
      std::memcpy(&Db(), &FileBuffer(), kAleDatabaseSize);
      r.result = ReadResult::kOk;
    }
  }
  if (r.result == ReadResult::kOk) {
    ClampConfigToLimits(&Db().config);
    const RadioModel* radio = FindRadioModel(static_cast<int>(Db().config.radio_type));
    if (radio != nullptr && radio->scratch_channel_in_use) {
      // That radio (the SGC-2000) keeps the scratch channel in use in group 8.
      platform::CriticalSectionGuard g(Lock());
      Db().channels[0].used = 1;
      Db().channels[0].groups = 128;
    } else {
      CatchUpAging();
    }
    g_created.store(0);
  } else {
    if (r.result == ReadResult::kUnreadable) {
      DisplayPrintf("ERROR %s CANNOT BE READ (%s): STARTING FROM DEFAULTS\n", path.c_str(), ReasonOf(r));
    }
    // A missing file is a new station: the file is written at the first save.
    ResetAleDatabase();
    g_created.store(1);
  }
  {
    platform::CriticalSectionGuard g(Lock());
    for (int n = 1; n <= kMaxChannel; ++n) {
      Db().channels[n].sounding_countdown = 0;
      Db().channels[n].retune = 1;
    }
  }
  SelectChannel(1);
  g_loaded.store(1);
}

namespace {

// The tables of a loaded file replace the running ones while the station
// runs: other threads read settings words without the lock (the receiver
// its votes and error counts), so every word is stored whole, as the
// settings accessors store them, never by a byte copy. The caller holds
// the database lock.
void StoreRunningImage(const AleDatabase& image) {
  static_assert(kAleDatabaseSize % sizeof(uint32_t) == 0 && alignof(AleDatabase) >= alignof(uint32_t));
  auto* to = reinterpret_cast<uint32_t*>(&Db());
  const auto* from = reinterpret_cast<const uint32_t*>(&image);
  for (size_t i = 0; i < kAleDatabaseSize / sizeof(uint32_t); ++i)
    std::atomic_ref<uint32_t>(to[i]).store(from[i], std::memory_order_relaxed);
}

}  // namespace

bool ReadAleDatabase() {
  ReadOutcome r;
  std::string path;
  {
    std::lock_guard<std::mutex> fg(g_file_mutex);
    path = PathStore();
    r = ReadIntoBuffer(path);
    if (r.result == ReadResult::kOk) {
      // Brought inside the limits before the station sees it.
      ClampConfigToLimits(&FileBuffer().config);
      platform::CriticalSectionGuard g(Lock());
      StoreRunningImage(FileBuffer());
      return true;
    }
  }
  switch (r.result) {
    case ReadResult::kMissing:
      DisplayPrintf("ERROR %s NOT FOUND: DATABASE NOT LOADED\n", path.c_str());
      break;
    case ReadResult::kUnreadable:
      DisplayPrintf("ERROR %s CANNOT BE READ (%s): DATABASE NOT LOADED\n", path.c_str(), ReasonOf(r));
      break;
    case ReadResult::kWrongSize:
      DisplayPrintf("ERROR %s HAS %lld BYTES INSTEAD OF %zu: DATABASE NOT LOADED\n",
                    path.c_str(), r.size, kAleDatabaseSize);
      break;
    default:
      DisplayPrintf("ERROR %s FAILED ITS CRC CHECK: DATABASE NOT LOADED\n", path.c_str());
      break;
  }
  return false;
}

namespace {
std::atomic<int32_t> g_saved_twa_override{-1};
}  // namespace

void SetSavedTwaOverride(int32_t seconds) { g_saved_twa_override.store(seconds < 0 ? -1 : seconds); }

bool SaveAleDatabase() {
  if (g_loaded.load() != 1) return false;
  std::lock_guard<std::mutex> fg(g_file_mutex);
  AleDatabase& image = FileBuffer();
  {
    // A consistent copy: no accessor changes the block between copy and CRC.
    platform::CriticalSectionGuard g(Lock());
    std::memcpy(&image, &Db(), kAleDatabaseSize);
    const int32_t twa = g_saved_twa_override.load();
    if (twa >= 0) image.config.twa = static_cast<uint32_t>(twa);
    image.crc = CrcOf(image);
    Db().crc = image.crc;
  }
  const int err = WriteDatabaseFile(PathStore(), image);
  if (err) {
    DisplayPrintf("ERROR %s NOT SAVED (%s): %s\n", PathStore().c_str(), std::strerror(err),
                  Exists(PathStore()) ? "THE PREVIOUS FILE IS KEPT" : "THERE IS NO PREVIOUS FILE");
    return false;
  }
  return true;
}

void ResetAleDatabase() {
  {
    platform::CriticalSectionGuard g(Lock());
    SetDefaultRecords();
  }
  SetDefaultConfig();
  ResetLpKeys();
}

void ResetLqaEntry(LqaEntry* e) {
  if (!e) return;
  const uint32_t cleared = MakeLqaWord(kLqaNoValue, kLqaNoValue, kLqaNoMultipath);
  e->measured = cleared;
  e->measured_age = kNeverAge;
  e->reported = cleared;
  e->reported_age = kNeverAge;
}

void ResetLqaTable(LqaEntry* table) {
  if (!table) return;
  for (int c = 0; c < kChannelSlots; ++c) ResetLqaEntry(&table[c]);
}

void ResetAllLqa() {
  platform::CriticalSectionGuard g(Lock());
  for (auto& o : Db().other) ResetLqaTable(o.lqa);
}

void ResetLpKeys() {
  platform::CriticalSectionGuard g(Lock());
  for (auto& k : Db().lp_keys) {
    k = LpKeyRecord{};
    k.levels = 1;  // AL0 only
  }
}

// ---------------------------------------------------------------------------
// Ageing.

void CountTimeSyncMinute() {
  platform::CriticalSectionGuard g(Lock());
  uint32_t& m = Db().config.time_sync_minutes;
  if (m != UINT32_MAX) ++m;
}

int TimeQualityClass() {
  const uint32_t m = Db().config.time_sync_minutes;
  if (m == 0) return 0;
  if (m <= 20) return 1;
  if (m <= 100) return 2;
  if (m <= 500) return 3;
  if (m <= 2000) return 4;
  if (m <= 10000) return 5;
  if (m <= 60000) return 6;
  return 7;
}

void SetTimeQualityClass(int c) {
  static const uint32_t kLowest[8] = {0, 1, 21, 101, 501, 2001, 10001, 60001};
  if (c < 0 || c > 7) return;
  SetTimeSyncMinutes(kLowest[c]);
}

void AgeByMinutes(int minutes) {
  // A clock set back gives a negative gap: it counts as none, so no age falls
  // and no expiry is put off.
  const int32_t m = minutes > 0 ? minutes : 0;
  platform::CriticalSectionGuard g(Lock());
  AleDatabase& db = Db();
  for (auto& o : db.other) {
    if (!o.used || o.heard_age == kNeverAge) continue;
    o.heard_age = AddAge(o.heard_age, m);
    for (int c = 1; c <= kMaxChannel; ++c) {
      o.lqa[c].measured_age = AddAge(o.lqa[c].measured_age, m);
      o.lqa[c].reported_age = AddAge(o.lqa[c].reported_age, m);
    }
  }
  uint32_t& sync = db.config.time_sync_minutes;
  sync = static_cast<uint32_t>(m) > UINT32_MAX - sync ? UINT32_MAX : sync + static_cast<uint32_t>(m);
  db.last_ageing_time = Now();
}

void CatchUpAging() {
  int64_t d;
  uint32_t timeout;
  {
    platform::CriticalSectionGuard g(Lock());
    d = static_cast<int64_t>(Now()) - static_cast<int64_t>(Db().last_ageing_time);
    timeout = Db().config.lqa_timeout;
  }
  const int64_t limit = static_cast<int64_t>(timeout) * 60;
  if (d > limit) d = limit;
  if (d < 0) d = 0;
  AgeByMinutes(static_cast<int>(d / 60));
}

void AgeDatabase() {
  {
    platform::CriticalSectionGuard g(Lock());
    AleDatabase& db = Db();
    const int64_t timeout = db.config.lqa_timeout;
    for (auto& o : db.other) {
      if (!o.used || o.heard_age == kNeverAge) continue;
      o.heard_age = AddAge(o.heard_age, 1);
      if (o.heard_age >= timeout && o.dynamic == 1) o.used = 0;
      for (int c = 1; c <= kMaxChannel; ++c) {
        LqaEntry& e = o.lqa[c];
        e.reported_age = AddAge(e.reported_age, 1);
        e.measured_age = AddAge(e.measured_age, 1);
        if (e.measured_age >= timeout) ResetLqaEntry(&e);
      }
    }
  }
  CountTimeSyncMinute();
  platform::CriticalSectionGuard g(Lock());
  Db().last_ageing_time = Now();
}

void ChannelMinuteTick() {
  int chosen = 0;
  int mode = 0;
  {
    platform::CriticalSectionGuard g(Lock());
    AleDatabase& db = Db();
    for (int n = 1; n <= kMaxChannel; ++n)
      if (db.channels[n].sounding_countdown > 0) --db.channels[n].sounding_countdown;
    mode = static_cast<int>(db.config.sounding_mode);
    if (mode < 1 || mode > 3) return;
    for (int n = 1; n <= kMaxChannel && !chosen; ++n) {
      const ChannelRecord& ch = db.channels[n];
      if (!IsChannelInCurrentGroup(n) || ch.sounding_countdown != 0 || ch.permission == 0)
        continue;
      const uint32_t excluded = mode == 3 ? kChannelNoReporting : kChannelNoSounding;
      if (ch.flags & excluded) continue;
      chosen = n;
    }
  }
  // Started outside the lock: the call placement takes its own locks.
  if (!chosen) return;
  if (mode == 1) InitiateTwsSounding(chosen);
  else if (mode == 2) InitiateTisSounding(chosen);
  else InitiateTwsReport(chosen);
}

// ---------------------------------------------------------------------------
// Link quality.

void UpdateLqa(const char* address, int channel, int sinad, int ber, int q) {
  if (!LqaAddressAccepted(address, channel)) return;
  platform::CriticalSectionGuard g(Lock());
  OtherAddressRecord* o = FindOtherAddress(address);
  if (!o) {
    if (!Db().config.rx_auto_fill) return;
    o = AddOtherAddress(address, 1, kDefaultTwr, kDefaultTt);
    if (!o) return;
  }
  LqaEntry& e = o->lqa[channel];
  o->heard_age = 0;
  o->last_channel = static_cast<uint8_t>(channel);
  e.frame_quality = static_cast<uint32_t>(q) & 0xFF;
  const uint32_t b = MergeBer(LqaBer(e.measured), static_cast<uint32_t>(ber) & 0x3F);
  const uint32_t s = MergeSinad(LqaSinad(e.measured), static_cast<uint32_t>(sinad) & 0x3F);
  e.measured = MakeLqaWord(b, s, LqaMultipath(e.measured));
  e.measured_age = 0;
}

void UpdateReportedLqa(const char* address, int channel, int sinad, int ber) {
  if (!IsValidAddress(address) || channel < 0 || channel > kMaxChannel) return;
  const uint32_t s = sinad == 31 ? kLqaNoValue : static_cast<uint32_t>(sinad) & 0x3F;
  const uint32_t b = ber == 31 ? kLqaNoValue : static_cast<uint32_t>(ber) & 0x3F;
  struct Shown {
    int station;
    LqaEntry entry;
  };
  std::vector<Shown> shown;
  {
    platform::CriticalSectionGuard g(Lock());
    for (int i = 0; i < kOtherAddressSlots; ++i) {
      OtherAddressRecord& o = Db().other[i];
      if (!o.used || !database_internal::NameIs(o.name, sizeof o.name, address)) continue;
      LqaEntry& e = o.lqa[channel];
      uint32_t rb = LqaBer(e.reported);
      uint32_t rs = LqaSinad(e.reported);
      if (s != kLqaNoValue) rs = MergeSinad(rs, s);
      if (b != kLqaNoValue) rb = MergeBer(rb, b);
      e.reported = MakeLqaWord(rb, rs, LqaMultipath(e.reported));
      e.reported_age = 0;
      shown.push_back({i, e});
    }
  }
  // Printed outside the lock: the console has its own.
  for (const Shown& s2 : shown) ShowLqaRecord(s2.station, channel, &s2.entry);
}

void MarkLqaNoResponse(const char* address, int channel) {
  if (!IsValidAddress(address) || channel < 0 || channel > kMaxChannel) return;
  platform::CriticalSectionGuard g(Lock());
  OtherAddressRecord* o = FindOtherAddress(address);
  if (!o) return;
  o->lqa[channel].measured = MakeLqaWord(kLqaNoResponse, kLqaNoValue, kLqaNoMultipath);
}

// ---- Free disk space kept for ALE.DAT ----

namespace {
std::atomic<uint64_t> g_disk_reserve{4 * uint64_t(kAleDatabaseSize)};
}  // namespace

void SetDiskReserveBytes(uint64_t bytes) { g_disk_reserve = bytes; }
uint64_t DiskReserveBytes() { return g_disk_reserve; }

bool BelowDiskReserve(int fd) {
  struct statvfs v {};
  if ((fd < 0 ? ::statvfs(".", &v) : ::fstatvfs(fd, &v)) != 0) return false;
  return uint64_t(v.f_bavail) * uint64_t(v.f_frsize) < g_disk_reserve.load();
}
