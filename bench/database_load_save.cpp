// Load and save time of the station database block (2,105,012 bytes with its
// CRC-16), in a temporary station folder. The save includes the fsync, so its
// figure depends on the disk.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/crc16.h"
#include "core/database/ale_database.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  char tmpl[] = "/tmp/ale_db_bench_XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const std::string dir = tmpl;
  SetAleDatabasePath(dir + "/ALE.DAT");
  LoadAleDatabase();
  for (int i = 0; i < 200; ++i) UpdateLqa(("S" + std::to_string(i)).c_str(), 1 + i % 100, 20, 10, 15);

  constexpr int kRounds = 20;
  std::vector<double> save, load, crc;
  for (int i = 0; i < kRounds; ++i) {
    auto t0 = Clock::now();
    SaveAleDatabase();
    auto t1 = Clock::now();
    LoadAleDatabase();
    auto t2 = Clock::now();
    uint32_t reg;
    Crc16Init(reg);
    Crc16Bytes(GetAleDatabase(), kAleDatabaseSize, reg);
    auto t3 = Clock::now();
    save.push_back(Ms(t0, t1));
    load.push_back(Ms(t1, t2));
    crc.push_back(Ms(t2, t3));
  }
  std::filesystem::remove_all(dir);

  std::printf("database_save: %.2f ms\n", Median(save));
  std::printf("database_load: %.2f ms\n", Median(load));
  std::printf("database_crc: %.2f ms\n", Median(crc));
  return WasDatabaseCreated() == 0 ? 0 : 1;
}
