// ALE.DAT: the CRC, a fresh database, files written by other programs,
// damaged files, and the atomic save.
#include <fcntl.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <thread>

#include "fixtures/bounded_child.h"
#include "core/crc16.h"
#include "database_fixture.h"

namespace {

// Bit by bit, independent of the table the station uses.
uint16_t ReferenceCrc(const uint8_t* p, size_t n) {
  uint16_t r = 0xFFFF;
  for (size_t i = 0; i < n; ++i) {
    r ^= static_cast<uint16_t>(p[i] << 8);
    for (int b = 0; b < 8; ++b) r = (r & 0x8000) ? static_cast<uint16_t>((r << 1) ^ 0x1021) : static_cast<uint16_t>(r << 1);
  }
  return r;
}

// Little-endian field writers and readers on a raw file image.
void Put32(std::vector<uint8_t>& f, size_t off, uint32_t v) {
  for (int i = 0; i < 4; ++i) f[off + i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutText(std::vector<uint8_t>& f, size_t off, const char* s) {
  std::memcpy(&f[off], s, std::strlen(s) + 1);
}
uint32_t Get32(const std::vector<uint8_t>& f, size_t off) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(f[off + i]) << (8 * i);
  return v;
}
void SealCrc(std::vector<uint8_t>& f) {
  Put32(f, 2105008, 0);
  Put32(f, 2105008, ReferenceCrc(f.data(), f.size()));
}

// A fresh station with the own address KEEPME, saved: the file's bytes.
std::vector<uint8_t> SavedStationKeepingKeepme() {
  std::filesystem::remove(GetAleDatabasePath());
  LoadAleDatabase();
  OwnAddressRecord own{};
  std::strcpy(own.name, "KEEPME");
  AddOwnAddress(&own);
  if (!SaveAleDatabase()) return {};
  std::ifstream f(GetAleDatabasePath(), std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

constexpr size_t kChannels = 0, kOwn = 7676, kOther = 8156, kNets = 2072156, kKeys = 2074476,
                 kConfig = 2074556, kAmdIndex = 2089000, kAmds = 2089004, kAgeTime = 2105004;

}  // namespace

TEST(Crc16, CheckValueAndUnits) {
  uint32_t reg;
  Crc16Init(reg);
  EXPECT_EQ(reg, 0xFFFFu);
  Crc16Bytes("", 0, reg);
  EXPECT_EQ(reg, 0xFFFFu);
  for (const char* p = "123456789"; *p; ++p) Crc16Byte(static_cast<uint8_t>(*p), reg);
  EXPECT_EQ(reg, 0x29B1u);
  EXPECT_EQ(Crc16Table[1], 0x1021);

  // A 12-bit unit is its upper byte then its low nibble; a 24-bit word is
  // three bytes, high first.
  uint32_t a = 0xFFFF, b = 0xFFFF;
  Crc16Unit12(0xABC, a);
  Crc16Byte(0xAB, b);
  Crc16Nibble(0xC, b);
  EXPECT_EQ(a, b);
  const uint8_t bytes[3] = {0x12, 0x34, 0x56};
  a = 0xFFFF;
  Crc16Unit24(0x123456, a);
  EXPECT_EQ(a, ReferenceCrc(bytes, 3));
}

TEST_F(DatabaseTest, FreshStationHasDefaultsAndIsWrittenOnlyAtTheFirstSave) {
  LoadFresh();
  EXPECT_EQ(WasDatabaseCreated(), 1);
  EXPECT_TRUE(IsDatabaseLoaded());
  EXPECT_FALSE(Exists(Path())) << "the load itself writes nothing";
  EXPECT_EQ(GetCurrentChannel(), 1);

  ASSERT_TRUE(SaveAleDatabase());
  const auto f = ReadFile(Path());
  ASSERT_EQ(f.size(), 2105012u);
  std::vector<uint8_t> zeroed = f;
  Put32(zeroed, 2105008, 0);
  EXPECT_EQ(Get32(f, 2105008), ReferenceCrc(zeroed.data(), zeroed.size()));
  struct stat st {};
  ASSERT_EQ(stat(Path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the file holds keys";

  // Records.
  for (int n = 0; n <= 100; ++n) {
    const size_t c = kChannels + 76 * n;
    EXPECT_EQ(f[c], n);
    EXPECT_EQ(Get32(f, c + 4), 0u);        // free
    EXPECT_EQ(Get32(f, c + 36), 1u);       // USB
    EXPECT_EQ(Get32(f, c + 8), n ? 1u : 0u);  // retune after load
  }
  for (int i : {0, 19}) EXPECT_EQ(f[kOwn + 24 * i], i);
  for (int i : {0, 999}) {
    const size_t o = kOther + 2064 * static_cast<size_t>(i);
    EXPECT_EQ(f[o], static_cast<uint8_t>(i));
    EXPECT_EQ(Get32(f, o + 36), 0x7FFFFFFFu);
    for (int ch : {0, 100}) {
      const size_t e = o + 44 + 20 * ch;
      EXPECT_EQ(Get32(f, e), 49u | (49u << 6) | (7u << 12));
      EXPECT_EQ(Get32(f, e + 4), 0x7FFFFFFFu);
      EXPECT_EQ(Get32(f, e + 8), 49u | (49u << 6) | (7u << 12));
      EXPECT_EQ(Get32(f, e + 12), 0x7FFFFFFFu);
    }
  }
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(Get32(f, kKeys + 16 * k + 8), 1u);   // AL0
    EXPECT_EQ(Get32(f, kKeys + 16 * k + 12), 0u);  // no key
  }

  // Settings, at their offsets in the block.
  struct Field {
    size_t offset;
    uint32_t value;
  };
  const Field fields[] = {
      {0, 0},         {10244, 1},     {10248, 360},   {10252, 6},     {13920, 30},
      {13924, 10},    {13928, 0},     {13932, 30},    {13936, 3},     {13940, 12},
      {13944, 30},    {13948, 10},    {13952, 30},    {13956, 10},    {13960, 180},
      {13964, 60},    {13968, 4},     {13976, 50},    {13980, 50},    {13984, 50},
      {13988, 1},     {13992, 1},     {13996, 1},     {14000, 1},     {14004, 1},
      {14008, 10},    {14016, 0xFFFFFFFF}, {14020, 0xFFFFFFFF}, {14080, 1},
      {14120, 1},     {14124, 1},     {14136, 1},     {14180, 1},     {14196, 1},
      {14200, 0},     {14228, 1},     {14236, 100},   {14240, 10},    {14248, 1},
      {14256, 6},     {14260, 300},   {14264, 1200},  {14332, 1},     {14348, 18},
      {14352, 30},    {14364, 1},     {14376, 1},     {14384, 1},     {14400, 25},
      {14404, 1},     {14408, 1},     {14044, 0x0100007F},  // 127.0.0.1, network order
  };
  for (const Field& fd : fields)
    EXPECT_EQ(Get32(f, kConfig + fd.offset), fd.value) << "config offset " << fd.offset;
  EXPECT_STREQ(reinterpret_cast<const char*>(&f[kConfig + 4]), "NO LABEL 0");
  EXPECT_STREQ(reinterpret_cast<const char*>(&f[kConfig + 4 + 640 * 15]), "NO LABEL 15");
  EXPECT_STREQ(reinterpret_cast<const char*>(&f[kConfig + 11574]), "GPR");
  EXPECT_EQ(GetScanDwellMs(), 500u);
  EXPECT_EQ(TimeQualityClass(), 0);
}

// A file that another program wrote from the documented layout loads into
// exactly the records it describes, and saving it gives back the same bytes.
TEST_F(DatabaseTest, ForeignFileLoadsUnchangedAndSavesBackByteForByte) {
  std::vector<uint8_t> f(2105012, 0);
  for (int n = 1; n <= 100; ++n) Put32(f, kChannels + 76 * n + 8, 1);  // retune, as after a load
  const size_t ch = kChannels + 76 * 7;
  f[ch] = 7;
  const uint32_t channel_words[19] = {7, 1, 1, 1, 3, 2, 4, 80, 0x8005, 22, 21, 2, 3,
                                      7102000, 7100000, 0, 5, 9, 0xDEADBEEF};
  for (int w = 1; w < 19; ++w) Put32(f, ch + 4 * w, channel_words[w]);
  f[kOwn + 24 * 2] = 2;
  Put32(f, kOwn + 24 * 2 + 4, 1);
  PutText(f, kOwn + 24 * 2 + 8, "K1ABC");
  const size_t o = kOther + 2064 * 300;
  f[o] = static_cast<uint8_t>(300);
  Put32(f, o + 4, 1);
  Put32(f, o + 8, 1);
  PutText(f, o + 12, "W2XYZ");
  Put32(f, o + 28, 3000);
  Put32(f, o + 32, 1200);
  Put32(f, o + 36, 12);
  f[o + 40] = 7;
  for (int c = 0; c <= 100; ++c) {
    const size_t e = o + 44 + 20 * c;
    Put32(f, e, c == 7 ? (20u | (25u << 6) | (3u << 12)) : (49u | (49u << 6) | (7u << 12)));
    Put32(f, e + 4, c == 7 ? 4 : 0x7FFFFFFF);
    Put32(f, e + 8, 49u | (49u << 6) | (7u << 12));
    Put32(f, e + 12, 0x7FFFFFFF);
    Put32(f, e + 16, c == 7 ? 15 : 0);
  }
  const size_t net = kNets + 116 * 4;
  f[net] = 4;
  Put32(f, net + 4, 1);
  PutText(f, net + 8, "NET1");
  f[net + 24] = 2;
  f[net + 25] = 2;
  Put32(f, net + 28, 300);
  Put32(f, net + 32, 2);
  Put32(f, net + 108, 2);
  Put32(f, net + 112, 1);
  Put32(f, kKeys + 16 * 3, 0xABCDEF);
  Put32(f, kKeys + 16 * 3 + 4, 0x01234567);
  Put32(f, kKeys + 16 * 3 + 8, 0x3);
  Put32(f, kKeys + 16 * 3 + 12, 1);
  Put32(f, kConfig + 10252, 101);
  Put32(f, kConfig + 13960, 240);
  Put32(f, kConfig + 14080, 1);
  PutText(f, kConfig + 4 + 640 * 15, "LABEL SIXTEEN");
  PutText(f, kConfig + 11640 + 17 * 19, "AMBUSHER");
  Put32(f, kAmdIndex, 4);
  const size_t amd = kAmds + 160 * 3;
  Put32(f, amd, 1);
  const uint32_t time[7] = {0, 30, 15, 12, 24, 12, 2023};
  for (int w = 0; w < 7; ++w) Put32(f, amd + 4 + 4 * w, time[w]);
  PutText(f, amd + 48, "W2XYZ");
  PutText(f, amd + 64, "HELLO THERE");
  Put32(f, amd + 156, 7);
  Put32(f, kAgeTime, g_test_now);  // aged just now: nothing to catch up
  SealCrc(f);
  WriteFile(Path(), f);

  LoadAleDatabase();
  ASSERT_EQ(WasDatabaseCreated(), 0);
  const ChannelRecord* c7 = GetChannelRecord(7);
  ASSERT_TRUE(IsChannelInUse(7));
  EXPECT_EQ(c7->permission, 3u);
  EXPECT_EQ(c7->own_address, 2u);
  EXPECT_EQ(c7->groups, 0x8005u);
  EXPECT_EQ(c7->rx_mode, 22u);
  EXPECT_EQ(c7->tx_frequency, 7102000u);
  EXPECT_EQ(c7->rx_frequency, 7100000u);
  EXPECT_EQ(c7->flags, 5u);
  EXPECT_EQ(c7->reserved, 0xDEADBEEFu);
  EXPECT_EQ(FindOwnAddress("K1ABC"), GetOwnAddressRecord(2));
  const OtherAddressRecord* w2 = FindOtherAddress("W2XYZ");
  ASSERT_EQ(w2, GetOtherAddressRecord(300));
  EXPECT_EQ(w2->twr, 3000u);
  EXPECT_EQ(w2->heard_age, 12);
  EXPECT_EQ(LqaSinad(w2->lqa[7].measured), 25u);
  EXPECT_EQ(LqaBer(w2->lqa[7].measured), 20u);
  const NetRecord* n1 = FindNet("NET1");
  ASSERT_EQ(n1, GetNetRecord(4));
  EXPECT_EQ(n1->member_count, 2);
  EXPECT_TRUE(IsOtherAddressInUse(300));
  EXPECT_TRUE(IsOwnAddressInUse(2));
  EXPECT_EQ(GetLpKeyRecord(3)->key_high, 0xABCDEFu);
  EXPECT_EQ(GetRadioType(), 101);
  EXPECT_EQ(GetLqaTimeout(), 240);
  EXPECT_STREQ(GetConfig()->group_labels[15], "LABEL SIXTEEN");
  EXPECT_EQ(IsAmbushAddress("AMBUSHER"), 1);
  EXPECT_EQ(GetAmdRingIndex(), 4);
  EXPECT_STREQ(GetAmdStore()[3].text, "HELLO THERE");

  ASSERT_TRUE(SaveAleDatabase());
  EXPECT_EQ(ReadFile(Path()), f);
}

// Every record kind changed through the accessors survives a save and a load.
TEST_F(DatabaseTest, RoundTripOfEveryRecordKind) {
  LoadFresh();
  ChannelRecord in{};
  in.permission = 3;
  in.groups = 0x21;
  in.rx_mode = 21;
  in.tx_mode = 22;
  in.rx_frequency = 14109000;
  in.tx_frequency = 14109500;
  in.flags = kChannelNoCalling;
  ASSERT_NE(AddChannelRecord(&in), nullptr);
  OwnAddressRecord own{};
  std::strcpy(own.name, "MYCALL");
  ASSERT_NE(AddOwnAddress(&own), nullptr);
  const char* net[] = {"NETA", "MYCALL", "FRIEND"};
  ASSERT_EQ(DefineNet(net, 3), 1);
  UpdateLqa("HEARD", 1, 22, 17, 15);
  SetLpKey(1, 0x00ABCDEF01234567ull, 0x1F);
  AmdRecord amd{};
  amd.time[6] = 2024;
  std::strcpy(amd.sender, "HEARD");
  std::strcpy(amd.text, "TEST MESSAGE");
  amd.channel = 1;
  StoreAmd(&amd);
  AddAmbushAddress("BADGUY");
  SetAmbushText("BADGUY", "GOTCHA");
  SetTwa(120);
  SetMotdText("good day");
  AgeByMinutes(0);  // aged now: the load has nothing to catch up
  ASSERT_TRUE(SaveAleDatabase());
  const auto saved = ReadFile(Path());

  LoadAleDatabase();
  EXPECT_EQ(WasDatabaseCreated(), 0);
  ASSERT_TRUE(IsChannelInUse(1));
  EXPECT_EQ(GetChannelRecord(1)->rx_frequency, 14109000u);
  EXPECT_EQ(GetChannelRecord(1)->flags, kChannelNoCalling);
  EXPECT_NE(FindOwnAddress("MYCALL"), nullptr);
  ASSERT_NE(FindNet("NETA"), nullptr);
  EXPECT_EQ(FindNet("NETA")->member_count, 2);
  ASSERT_NE(FindOtherAddress("HEARD"), nullptr);
  EXPECT_EQ(LqaSinad(FindOtherAddress("HEARD")->lqa[1].measured), 22u);
  EXPECT_EQ(GetLpKeyRecord(1)->key_low, 0x01234567u);
  EXPECT_EQ(GetLpKeyRecord(1)->valid, 1u);
  EXPECT_STREQ(GetAmdStore()[0].text, "TEST MESSAGE");
  EXPECT_STREQ(GetAmbushText("BADGUY"), "GOTCHA");
  EXPECT_EQ(GetTwa(), 120);
  EXPECT_STREQ(GetMotdText(), "GOOD DAY");
  ASSERT_TRUE(SaveAleDatabase());
  EXPECT_EQ(ReadFile(Path()), saved);
}

// A damaged file is moved aside whole, and the station starts from defaults.
TEST_F(DatabaseTest, DamagedFilesAreKeptAsideAndDefaultsUsed) {
  const auto good = SavedStationKeepingKeepme();
  ASSERT_FALSE(good.empty());

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* says;
  };
  std::vector<Case> cases;
  cases.push_back({"truncated", std::vector<uint8_t>(good.begin(), good.end() - 1000), "BYTES INSTEAD OF"});
  auto flipped = good;
  flipped[8156 + 2064 * 500 + 20] ^= 0x40;
  cases.push_back({"flipped byte", flipped, "FAILED ITS CRC CHECK"});
  auto longer = good;
  longer.push_back(0);
  cases.push_back({"one byte too long", longer, "BYTES INSTEAD OF"});

  std::vector<std::string> kept = {Path(".bad"), Path(".bad.1"), Path(".bad.2")};
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    WriteFile(Path(), cases[i].bytes);
    LoadAleDatabase();
    EXPECT_EQ(WasDatabaseCreated(), 1);
    EXPECT_EQ(FindOwnAddress("KEEPME"), nullptr);
    EXPECT_EQ(GetTwa(), 360);
    EXPECT_TRUE(front_.Printed(cases[i].says));
    EXPECT_FALSE(Exists(Path()));
    // Every damaged file is kept, none overwrites an older one.
    for (size_t k = 0; k <= i; ++k) EXPECT_EQ(ReadFile(kept[k]), cases[k].bytes);
  }
  // The backup of the last good save is still there too.
  EXPECT_FALSE(Exists(Path(".bak")));  // only one save so far: nothing before it
  ASSERT_TRUE(SaveAleDatabase());
  EXPECT_TRUE(Exists(Path()));
}

// The last good copy is never lost: a damaged ALE.DAT falls back to a good
// backup, a database made from defaults never replaces a backup, and every
// damaged or unreadable file keeps a name of its own.
TEST_F(DatabaseTest, TheLastGoodCopySurvivesDamagedFiles) {
  const auto good = SavedStationKeepingKeepme();
  ASSERT_FALSE(good.empty());
  auto damaged = good;
  damaged[kOther + 20] ^= 0x40;

  enum Start { kDamaged, kUnreadable, kPipe };
  struct Case {
    const char* what;
    Start start;
    bool good_backup;
    int old_bad_files;  // .bad and .bad.1 .. .bad.N-1 already there
    bool loads_backup;
    const char* says;
    const char* damaged_kept_as;
  } cases[] = {
      {"damaged file, good backup", kDamaged, true, 0, true, "KEPT AS " , ".bad"},
      {"damaged file, damaged backup", kDamaged, false, 0, false, "STARTING FROM DEFAULTS", ".bad"},
      {"a hundred damaged files before", kDamaged, true, 100, true, "KEPT AS ", ".bad.100"},
      {"unreadable file, good backup", kUnreadable, true, 0, false, "CANNOT BE READ", ".bad"},
      {"a named pipe, good backup", kPipe, true, 0, false, "CANNOT BE READ (it is not a regular file)", ".bad"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : std::filesystem::directory_iterator(dir_)) std::filesystem::remove(e.path());
    WriteFile(Path(".bak"), c.good_backup ? good : damaged);
    for (int n = 0; n < c.old_bad_files; ++n)
      WriteFile(Path(n == 0 ? std::string(".bad") : ".bad." + std::to_string(n)), {1, 2, 3});
    // The pipe is held open at both ends here, so a reader that would wait
    // for a writer gets past the open, and the test cannot hang on it.
    int pipe_ends = -1;
    if (c.start == kDamaged) {
      WriteFile(Path(), damaged);
    } else if (c.start == kPipe) {
      ASSERT_EQ(mkfifo(Path().c_str(), 0600), 0);
      pipe_ends = open(Path().c_str(), O_RDWR | O_NONBLOCK);
    } else {
      std::filesystem::create_symlink("ALE.DAT", Path());  // a loop: no one can read it
    }
    const auto backup = ReadFile(Path(".bak"));

    LoadAleDatabase();
    EXPECT_TRUE(front_.Printed(c.says));
    EXPECT_EQ(FindOwnAddress("KEEPME") != nullptr, c.loads_backup);
    EXPECT_EQ(WasDatabaseCreated(), c.loads_backup ? 0 : 1);
    if (c.loads_backup) {
      EXPECT_TRUE(front_.Printed("LOADING " + Path(".bak")));
    }
    // Two saves: neither puts a database made from defaults, nor the
    // damaged file, in place of the backup.
    ASSERT_TRUE(SaveAleDatabase());
    ASSERT_TRUE(SaveAleDatabase());
    if (!c.loads_backup) {
      EXPECT_EQ(ReadFile(Path(".bak")), backup);
    }
    if (c.start == kDamaged) {
      EXPECT_EQ(ReadFile(Path(c.damaged_kept_as)), damaged);
      EXPECT_TRUE(front_.Printed("KEPT AS " + Path(c.damaged_kept_as)));
    } else if (c.start == kPipe) {
      EXPECT_TRUE(std::filesystem::is_fifo(Path(c.damaged_kept_as))) << "moved aside";
      close(pipe_ends);
    } else {
      EXPECT_TRUE(std::filesystem::is_symlink(Path(c.damaged_kept_as))) << "moved aside, not lost";
    }
    if (c.old_bad_files > 0) {
      EXPECT_EQ(ReadFile(Path(".bad")), (std::vector<uint8_t>{1, 2, 3}));
    }
  }
}

// A named pipe under the name with no one writing to it: the start-up and
// LOAD DATABASE read it without waiting for a writer and report it, where a
// blocking open would hold the station for ever.
TEST_F(DatabaseTest, APipeWithNoWriterAtTheNameIsReportedAtOnce) {
  struct Row {
    const char* what;
    bool (*load)();
    const char* says;
  } rows[] = {
      {"start-up", [] { LoadAleDatabase(); return true; },
       "CANNOT BE READ (it is not a regular file): STARTING FROM DEFAULTS"},
      {"LOAD DATABASE", [] { return !ReadAleDatabase(); },
       "CANNOT BE READ (it is not a regular file): DATABASE NOT LOADED"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    LoadFresh();
    ASSERT_EQ(mkfifo(Path().c_str(), 0600), 0);
    const std::string says = row.says;
    ASSERT_EQ(RunInChild([&] { return row.load() && front_.Printed(says) ? 0 : 1; }, 5), 0);
    std::filesystem::remove(Path());
  }
}

TEST_F(DatabaseTest, LoadDatabaseAtRunTimeNeverLosesTheStation) {
  LoadFresh();
  OwnAddressRecord own{};
  std::strcpy(own.name, "LIVE");
  AddOwnAddress(&own);

  // No file: nothing changes, nothing is written.
  EXPECT_FALSE(ReadAleDatabase());
  EXPECT_NE(FindOwnAddress("LIVE"), nullptr);
  EXPECT_FALSE(Exists(Path()));
  EXPECT_TRUE(front_.Printed("ERROR"));

  ASSERT_TRUE(SaveAleDatabase());
  auto f = ReadFile(Path());
  DeleteOwnAddress(FindOwnAddress("LIVE")->index);

  // A damaged or short file is refused whole.
  auto bad = f;
  bad[100] ^= 1;
  WriteFile(Path(), bad);
  EXPECT_FALSE(ReadAleDatabase());
  EXPECT_EQ(FindOwnAddress("LIVE"), nullptr);
  WriteFile(Path(), std::vector<uint8_t>(f.begin(), f.begin() + 5000));
  EXPECT_FALSE(ReadAleDatabase());
  EXPECT_EQ(FindOwnAddress("LIVE"), nullptr);

  // The good file is read back.
  WriteFile(Path(), f);
  EXPECT_TRUE(ReadAleDatabase());
  EXPECT_NE(FindOwnAddress("LIVE"), nullptr);
}

TEST_F(DatabaseTest, SaveKeepsThePreviousFileAndReportsFailure) {
  LoadFresh();
  ASSERT_TRUE(SaveAleDatabase());
  const auto first = ReadFile(Path());
  SetTwa(99);
  ASSERT_TRUE(SaveAleDatabase());
  EXPECT_EQ(ReadFile(Path(".bak")), first);
  EXPECT_NE(ReadFile(Path()), first);
  EXPECT_FALSE(Exists(Path(".tmp")));

  // The temporary file cannot be created: the saved file stays as it was.
  const auto second = ReadFile(Path());
  std::filesystem::create_directory(Path(".tmp"));
  SetTwa(7);
  EXPECT_FALSE(SaveAleDatabase());
  EXPECT_TRUE(front_.Printed("ERROR"));
  EXPECT_EQ(ReadFile(Path()), second);
  std::filesystem::remove(Path(".tmp"));
  EXPECT_TRUE(SaveAleDatabase());
}

// A kill during a save once left no ALE.DAT.bak (4 of 30 rounds): the old
// backup was removed before the new one was made. The folder is watched
// while the station saves: neither ALE.DAT nor its backup is ever removed
// (each is only replaced, by a rename), and after each save the backup is
// the file before it.
TEST_F(DatabaseTest, AGoodPreviousCopyExistsAtEveryInstantOfASave) {
  LoadFresh();
  ASSERT_TRUE(SaveAleDatabase());
  LoadAleDatabase();  // a station loaded from its file: each save keeps a backup
  SetTwa(1);
  ASSERT_TRUE(SaveAleDatabase());
  ASSERT_TRUE(Exists(Path(".bak")));
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, dir_.c_str(), IN_DELETE | IN_MOVED_FROM), 0);
  std::vector<std::string> removed;
  auto drain = [&] {
    alignas(inotify_event) char buf[8192];
    for (ssize_t n; (n = read(watch, buf, sizeof buf)) > 0;)
      for (char* p = buf; p < buf + n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(p);
        const std::string name = e->len ? e->name : "";
        if (name == "ALE.DAT" || name == "ALE.DAT.bak") removed.push_back(name);
        p += sizeof(inotify_event) + e->len;
      }
  };
  for (int round = 2; round < 12; ++round) {
    const auto before = ReadFile(Path());
    SetTwa(round);
    ASSERT_TRUE(SaveAleDatabase());
    drain();
    EXPECT_EQ(ReadFile(Path(".bak")), before) << "round " << round;
  }
  close(watch);
  EXPECT_TRUE(removed.empty()) << removed.size() << " removals, the first of " << removed.front();
  EXPECT_FALSE(Exists(Path(".bak.tmp")));
}

// A link or a pipe left under the temporary file's name: the save removes
// it and makes its own file, never writing through the link (which would
// overwrite what it points at) nor waiting for a reader of the pipe.
TEST_F(DatabaseTest, SaveNeverWritesThroughALinkOrIntoAPipeAtTheTemporaryName) {
  const std::string outside = dir_ + "/outside.txt";
  struct Row {
    const char* what;
    bool fifo;
  } rows[] = {{"a link to a file elsewhere", false}, {"a named pipe", true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    LoadFresh();
    WriteFile(outside, {'k', 'e', 'e', 'p'});
    if (row.fifo) {
      ASSERT_EQ(mkfifo(Path(".tmp").c_str(), 0600), 0);
    } else {
      std::filesystem::create_symlink(outside, Path(".tmp"));
    }
    SetTwa(42);
    ASSERT_EQ(RunInChild([] { return SaveAleDatabase() ? 0 : 1; }, 10), 0);
    EXPECT_EQ(ReadFile(outside), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(Path(".tmp"))));
    LoadAleDatabase();
    EXPECT_FALSE(WasDatabaseCreated());
    EXPECT_EQ(GetTwa(), 42);
  }
}

// Saves while other threads change the tables always give a file whose CRC
// holds: the block is copied under the database lock before it is written.
TEST_F(DatabaseTest, SaveDuringChangesWritesAConsistentFile) {
  LoadFresh();
  std::atomic<bool> stop{false};
  std::vector<std::thread> writers;
  for (int t = 0; t < 3; ++t)
    writers.emplace_back([t, &stop] {
      for (int i = 0; !stop.load(); ++i) {
        const std::string name = "T" + std::to_string(t) + "X" + std::to_string(i % 300);
        UpdateLqa(name.c_str(), 1 + i % 100, i % 31, i % 31, 15);
        SetTwa(i);
      }
    });
  for (int s = 0; s < 10; ++s) {
    ASSERT_TRUE(SaveAleDatabase());
    EXPECT_TRUE(ReadAleDatabase()) << "save " << s;
  }
  stop.store(true);
  for (auto& w : writers) w.join();
}
