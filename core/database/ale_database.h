// Station database: every persistent record of the station in one block of
// 2,105,012 bytes, saved and loaded whole as ALE.DAT (little-endian, no
// header, NUL-terminated texts in fixed fields) with a CRC-16 in its last word.
//
// Takes: ALE.DAT from the station folder (the working directory), link-quality
// measurements and reports from received frames, the 60 s ageing tick, and the
// table operations of every subsystem.
// Gives: the channel table with the current channel and the scan order, the
// own, other and net address books with their link quality, the linking-
// protection keys, the received-AMD ring, the ambush list and the ConfigBlock
// (config_block.h). Nothing outside this module holds a pointer into the block
// beyond one call.
//
// Saving copies the block under DatabaseLock and writes the copy atomically
// (temporary file, fsync, rename), keeping the previous file as ALE.DAT.bak.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "core/database/config_block.h"

static_assert(std::endian::native == std::endian::little,
              "ALE.DAT is stored as the block in memory: little-endian hosts only");

constexpr int kChannelSlots = 101;      // 0 scratch, 1..100 the operator's channels
constexpr int kMaxChannel = 100;
constexpr int kOwnAddressSlots = 20;
constexpr int kOtherAddressSlots = 1000;
constexpr int kNetSlots = 20;
constexpr int kNetMembers = 20;
constexpr int kLpKeySlots = 5;
constexpr int kAmdSlots = 100;
constexpr int kAddressSize = 16;        // 15 characters and NUL
constexpr int kAmdTextSize = 91;
constexpr int32_t kNeverAge = 0x7FFFFFFF;  // "never" in every age field

// LQA value codes.
constexpr uint32_t kLqaNoValue = 49;       // BER and SINAD
constexpr uint32_t kLqaNoResponse = 50;    // BER only
constexpr uint32_t kLqaNoMultipath = 7;

// Channel flags.
constexpr uint32_t kChannelNoSounding = 1;
constexpr uint32_t kChannelNoReporting = 2;
constexpr uint32_t kChannelNoCalling = 4;

struct ChannelRecord {
  uint8_t number;               // 0   its own slot index
  uint8_t pad_1[3];
  uint32_t used;                // 4   1 in use
  uint32_t retune;              // 8   1 = tune the radio again before use
  uint32_t attn;                // 12  attenuator
  uint32_t permission;          // 16  0 RX only, 1 TX, 3 both; callable with bit value 2
  uint32_t own_address;         // 20  own-address index 0..19
  uint32_t antenna;             // 24
  uint32_t power;               // 28  percent
  uint32_t groups;              // 32  bit g = member of scan group g (0..15)
  uint32_t rx_mode;             // 36  mode code
  uint32_t tx_mode;             // 40  mode code
  uint32_t usage;               // 44  0 both, 1 voice, 2 data
  uint32_t lp_key;              // 48  LpKeyRecord index 0..4
  uint32_t tx_frequency;        // 52  Hz
  uint32_t rx_frequency;        // 56  Hz
  int32_t sounding_countdown;   // 60  minutes until the channel may be sounded
  uint32_t flags;               // 64  kChannelNo*
  uint32_t associated_channel;  // 68
  uint32_t reserved;            // 72  kept as stored
};
static_assert(sizeof(ChannelRecord) == 76);
static_assert(offsetof(ChannelRecord, permission) == 16);
static_assert(offsetof(ChannelRecord, groups) == 32);
static_assert(offsetof(ChannelRecord, tx_frequency) == 52);
static_assert(offsetof(ChannelRecord, sounding_countdown) == 60);
static_assert(offsetof(ChannelRecord, reserved) == 72);

struct OwnAddressRecord {
  uint8_t index;                // 0   its slot
  uint8_t pad_1[3];
  uint32_t used;                // 4
  char name[kAddressSize];      // 8   1..15 characters of the basic ALE set
};
static_assert(sizeof(OwnAddressRecord) == 24);

// Measured and reported link quality of one station on one channel. Each
// value word: bits 0-5 BER code (0..30, 49 none, 50 no response), bits 6-11
// SINAD dB (0..30, 49 none), bits 12-14 multipath (7 none).
struct LqaEntry {
  uint32_t measured;            // 0
  int32_t measured_age;         // 4   minutes; kNeverAge = never
  uint32_t reported;            // 8
  int32_t reported_age;         // 12  minutes; kNeverAge = never
  uint32_t frame_quality;       // 16  low byte: 15 for 2G frames, the AQC quality
};
static_assert(sizeof(LqaEntry) == 20);

constexpr uint32_t LqaBer(uint32_t w) { return w & 0x3F; }
constexpr uint32_t LqaSinad(uint32_t w) { return (w >> 6) & 0x3F; }
constexpr uint32_t LqaMultipath(uint32_t w) { return (w >> 12) & 0x7; }
constexpr uint32_t MakeLqaWord(uint32_t ber, uint32_t sinad, uint32_t multipath) {
  return (ber & 0x3F) | ((sinad & 0x3F) << 6) | ((multipath & 0x7) << 12);
}

struct OtherAddressRecord {
  uint8_t index;                // 0   low 8 bits of the slot number
  uint8_t pad_1[3];
  uint32_t used;                // 4
  uint32_t dynamic;             // 8   1 = added from a reception
  char name[kAddressSize];      // 12
  uint32_t twr;                 // 28  ms (2048 when not given)
  uint32_t tt;                  // 32  ms (1045 when not given)
  int32_t heard_age;            // 36  minutes since last heard; kNeverAge = never
  uint8_t last_channel;         // 40
  uint8_t pad_41[3];
  LqaEntry lqa[kChannelSlots];  // 44  by channel number
};
static_assert(sizeof(OtherAddressRecord) == 2064);
static_assert(offsetof(OtherAddressRecord, name) == 12);
static_assert(offsetof(OtherAddressRecord, heard_age) == 36);
static_assert(offsetof(OtherAddressRecord, lqa) == 44);

constexpr uint32_t kDefaultTwr = 2048;
constexpr uint32_t kDefaultTt = 1045;

struct NetRecord {
  uint8_t index;                // 0
  uint8_t pad_1[3];
  uint32_t used;                // 4
  char name[kAddressSize];      // 8
  uint8_t own_address;          // 24  own-address index of the net
  uint8_t member_count;         // 25  0..20
  uint8_t pad_26[2];
  uint32_t member[kNetMembers]; // 28  other-address index; own-address index at the own slot
  uint32_t own_slot_1;          // 108 own slot counted from 1
  uint32_t own_slot_0;          // 112 own slot counted from 0
};
static_assert(sizeof(NetRecord) == 116);
static_assert(offsetof(NetRecord, member) == 28);
static_assert(offsetof(NetRecord, own_slot_1) == 108);

struct LpKeyRecord {
  uint32_t key_high;            // 0   key bits 55..32 (24 bits)
  uint32_t key_low;             // 4   key bits 31..0
  uint32_t levels;              // 8   bit n = ALn, n = 0..4
  uint32_t valid;               // 12  1 = a key is set
};
static_assert(sizeof(LpKeyRecord) == 16);

struct AmdRecord {
  uint32_t used;                // 0
  int32_t time[7];              // 4   UTC ms, s, min, h, day, month 1..12, year
  int32_t time_spare[3];        // 32  0
  uint32_t crc_status;          // 44  2 good, 3 bad; stored copies hold 0
  char sender[kAddressSize];    // 48
  char text[kAmdTextSize];      // 64  a first byte of 128 marks a QAMD text
  uint8_t pad_155;              // 155 0
  uint32_t channel;             // 156
};
static_assert(sizeof(AmdRecord) == 160);
static_assert(offsetof(AmdRecord, crc_status) == 44);
static_assert(offsetof(AmdRecord, text) == 64);
static_assert(offsetof(AmdRecord, channel) == 156);

struct AleDatabase {
  ChannelRecord channels[kChannelSlots];          // 0
  OwnAddressRecord own[kOwnAddressSlots];         // 7676
  OtherAddressRecord other[kOtherAddressSlots];   // 8156
  NetRecord nets[kNetSlots];                      // 2072156
  LpKeyRecord lp_keys[kLpKeySlots];               // 2074476
  ConfigBlock config;                             // 2074556
  uint32_t amd_ring_index;                        // 2089000 next slot, 0..99
  AmdRecord amds[kAmdSlots];                      // 2089004
  uint32_t last_ageing_time;                      // 2105004 seconds since 1970 UTC
  uint32_t crc;                                   // 2105008 CRC-16, high half 0
};
constexpr size_t kAleDatabaseSize = 2105012;
static_assert(sizeof(AleDatabase) == kAleDatabaseSize);
static_assert(offsetof(AleDatabase, own) == 7676);
static_assert(offsetof(AleDatabase, other) == 8156);
static_assert(offsetof(AleDatabase, nets) == 2072156);
static_assert(offsetof(AleDatabase, lp_keys) == 2074476);
static_assert(offsetof(AleDatabase, config) == 2074556);
static_assert(offsetof(AleDatabase, amd_ring_index) == 2089000);
static_assert(offsetof(AleDatabase, amds) == 2089004);
static_assert(offsetof(AleDatabase, last_ageing_time) == 2105004);
static_assert(offsetof(AleDatabase, crc) == 2105008);

// ---------------------------------------------------------------------------
// The block, loading and saving.

// Held by every accessor that changes the block, and by the save while it
// copies the block. Re-entrant. Code that writes fields in place through a
// record pointer or GetConfig may hold it too.
class DatabaseLock {
 public:
  DatabaseLock();
  ~DatabaseLock();
  DatabaseLock(const DatabaseLock&) = delete;
  DatabaseLock& operator=(const DatabaseLock&) = delete;
};

// The whole block (tools and tests; the engine uses the accessors).
AleDatabase* GetAleDatabase();

// The file that load and save use; "ALE.DAT" (in the working directory) unless
// changed. Its backup, temporary and damaged copies are named from it.
void SetAleDatabasePath(const std::string& path);
const std::string& GetAleDatabasePath();

// Once at start-up, before the engine starts. A missing, short, over-long or
// damaged file leaves the defaults (WasDatabaseCreated gives 1); a damaged or
// wrong-sized file is first renamed to ALE.DAT.bad (or .bad.N) and reported.
void LoadAleDatabase();
// LOAD DATABASE at run time: replaces the block with ALE.DAT only when the file
// has the right size and CRC; otherwise prints an "ERROR ..." line and keeps
// the block. true when loaded.
bool ReadAleDatabase();
// Writes a whole file so that path holds either its old content or all of
// the new one, never a part: a temporary file path + ".tmp", written,
// flushed to disk, then renamed over path (before_rename, when given, runs
// just before). owner_only gives mode 0600, else the umask's. Returns 0 or
// the errno of the failure; on failure path is as it was.
int WriteFileAtomically(const std::string& path, const void* data, size_t size, bool owner_only,
                        const std::function<void()>& before_rename = {});
// Only once the database is loaded. Writes ALE.DAT atomically with mode 0600;
// a failure prints an "ERROR ..." line and leaves the old file. true on success.
bool SaveAleDatabase();
// While the station's resources are released its live TWA is 0; every save
// then writes this inactivity time instead, so a restart keeps the
// operator's setting. -1 (the default) writes the live value.
void SetSavedTwaOverride(int32_t seconds);
// Stores the CRC-16 of the block (CRC word taken as 0) in its CRC word.
void ComputeDatabaseCrc();
// true when the stored CRC word matches.
bool VerifyDatabaseCrc();
bool IsDatabaseLoaded();
int WasDatabaseCreated();

// Defaults of every record, the settings and the keys.
void ResetAleDatabase();
void ResetLqaTable(LqaEntry* table);  // the 101 entries of one station
void ResetLqaEntry(LqaEntry* entry);
void ResetAllLqa();
void ResetLpKeys();

// Ageing: AgeDatabase then ChannelMinuteTick on every 60 s tick.
void AgeDatabase();
void ChannelMinuteTick();
void CatchUpAging();
void AgeByMinutes(int minutes);

// The clock the ageing reads (seconds since 1970 UTC); tests replace it.
// nullptr restores the system clock.
void SetDatabaseTimeSource(uint32_t (*now)());

// Link quality. address: a station name; channel: 0..100.
// sinad 0..30, ber 0..30 (50 = no response), q: frame-quality byte.
void UpdateLqa(const char* address, int channel, int sinad, int ber, int q);
// From an LQA word: 31 means "unknown".
void UpdateReportedLqa(const char* address, int channel, int sinad, int ber);
void MarkLqaNoResponse(const char* address, int channel);

// Time quality: minutes since the station clock was set, by class 0..7.
void CountTimeSyncMinute();
int TimeQualityClass();
void SetTimeQualityClass(int c);

// ---------------------------------------------------------------------------
// Channel table (numbers 0..100).

ChannelRecord* GetChannelTable();
ChannelRecord* GetChannelRecord(int n);              // null outside 0..100
// First free slot 1..100; null when none.
ChannelRecord* AddChannelRecord(const ChannelRecord* rec);
// Into the slot rec->number names (0..100); false when refused.
bool StoreChannelRecord(const ChannelRecord* rec);
void DeleteChannel(int n);
void ClearChannels();
void SetChannelOwnAddress(int n, int i);
// Set the field when channel n is in use; give the value, or 0 when not.
uint32_t SetChannelRxMode(int n, uint32_t mode);
uint32_t SetChannelTxMode(int n, uint32_t mode);
uint32_t SetChannelTxFrequency(int n, uint32_t hz);
uint32_t SetChannelRxFrequency(int n, uint32_t hz);
void SetChannelLpKey(int n, int k);
void AddChannelGroups(int n, uint32_t bits);
bool IsChannelInUse(int n);
bool IsChannelInCurrentGroup(int n);
bool IsChannelCallable(const ChannelRecord* rec);
int CountChannelsInCurrentGroup();
void SetAllChannelPermission(uint32_t p);
void SetCurrentGroup(int g);                          // 0..15; others ignored
int GetCurrentGroup();
void AddGroupsToChannelRecord(ChannelRecord* rec, uint32_t bits);
void RemoveGroupsFromChannelRecord(ChannelRecord* rec, uint32_t bits);
int TestAndClearRetune(int n);

// Current channel: a copy of the record the radio is on, whose frequencies
// and modes are the values in use.
void SelectChannel(int n);
int GetCurrentChannel();
void CopyCurrentChannelRecord(ChannelRecord* dest);  // the stored record
void SetCurrentRxFrequency(uint32_t hz);
uint32_t GetCurrentRxFrequency();
void SetCurrentTxFrequency(uint32_t hz);
uint32_t GetCurrentTxFrequency();
uint32_t GetCurrentRxMode();
uint32_t GetCurrentTxMode();
bool IsCurrentChannelTxAllowed();
void RestartChannelSoundingCountdown();

// Scan order over the channels in use and in the current group.
ChannelRecord* NextScanChannel();
ChannelRecord* PreviousScanChannel();
ChannelRecord* GetScanChannelRecord();
int GetScanPosition();

// ---------------------------------------------------------------------------
// Own addresses (20 slots). Names compare exactly.

OwnAddressRecord* GetOwnAddressTable();
OwnAddressRecord* GetOwnAddressRecord(int i);
OwnAddressRecord* FindOwnAddress(const char* name);
// Reads only rec->name; null when all 20 are used or the name is empty or
// longer than 15 characters.
OwnAddressRecord* AddOwnAddress(const OwnAddressRecord* rec);
void SetOwnAddressAt(const char* name, int i);
void DeleteOwnAddress(int i);
void ClearOwnAddresses();
OwnAddressRecord* SetMyAddress(const char* name);
OwnAddressRecord* GetMyAddressRecord();
bool IsOwnAddressInUse(int i);

// ---------------------------------------------------------------------------
// Other addresses (1000 slots).

OtherAddressRecord* GetOtherAddressTable();
OtherAddressRecord* GetOtherAddressRecord(int i);
OtherAddressRecord* FindOtherAddress(const char* name);
// Reads name, dynamic, twr and tt. A stored name gets its link quality cleared
// and its dynamic flag replaced; a new one takes the first free slot, or, with
// all 1000 used, the dynamic entry heard longest ago. null when nothing fits
// or the name is empty or longer than 15 characters.
OtherAddressRecord* AddOtherAddress(const OtherAddressRecord* rec);
OtherAddressRecord* AddOtherAddress(const char* name, int dynamic, uint32_t twr, uint32_t tt);
void DeleteOtherAddress(int i);
void ResetDynamicOtherAddresses();
void SetAllOtherAddressTwr(uint32_t ms);
bool IsOtherAddressInUse(int i);
LqaEntry* FindLqaEntry(const char* name, int channel);

// ---------------------------------------------------------------------------
// Nets (20 slots).

NetRecord* GetNetTable();
NetRecord* GetNetRecord(int i);
NetRecord* FindNet(const char* name);
NetRecord* FindNetByPrefix(const char* text);  // first min(len, 3) characters
NetRecord* StoreNet(const NetRecord* rec);     // null when all 20 are used
void ReplaceNetRecord(const NetRecord* rec);   // into the slot rec->index names
void DeleteNet(int i);
void ClearNets();
// names[0] the net name, names[1..20] the members. 1 when stored, else 0.
int DefineNet(const char* const* names, int count);

// ---------------------------------------------------------------------------
// Linking-protection keys (5 slots). Keys are never printed.

LpKeyRecord* GetLpKeyTable();
LpKeyRecord* GetLpKeyRecord(int i);
void SetLpKey(int i, uint64_t key56, uint32_t levels);
void ClearLpKey(int i);

// ---------------------------------------------------------------------------
// Received AMD ring (100 slots).

AmdRecord* GetAmdStore();
int GetAmdRingIndex();
void StoreAmd(const AmdRecord* rec);
void ListAmds();
void ClearAmds();

// ---------------------------------------------------------------------------
// Ambush list (in the ConfigBlock).

int AddAmbushAddress(const char* name);
int DeleteAmbushAddress(const char* name);
int IsAmbushAddress(const char* name);
const char* GetAmbushText(const char* name);
int SetAmbushText(const char* name, const char* text);
uint32_t GetAmbushFlag(const char* name);
int SetAmbushFlag(const char* name, uint32_t v);
bool IsAmbushActive(const char* address);

// ---------------------------------------------------------------------------
// Free disk space kept for ALE.DAT.

// Free space that mail and the daily logs never take, so that SAVE DATABASE
// can always write ALE.DAT: the new file beside the old one, and a copied
// backup where the file system has no hard links, twice over (four times
// the size of ALE.DAT unless changed, tests).
void SetDiskReserveBytes(uint64_t bytes);
uint64_t DiskReserveBytes();
// Whether less than the reserve is free on the file system of fd (-1: the
// station folder). False when that cannot be told: the write itself will.
bool BelowDiskReserve(int fd = -1);
