// ChannelHub: the stations of one simulated HF channel and what each hears.
// Every ordered pair of stations has its own channel (fading and offset, own
// seed); each station hears the sum of the others' audio, passed only while
// they are keyed, plus its own receiver noise. With an SNR set, each sender
// is levelled by its measured keyed power so that the SNR holds whatever
// level a station plays, and the heard signal stays well inside 16 bits.
// Runs in steps of any size, with no clock of its own: tools/hfchannel gives
// it the real-time clock, a test can step it as fast as it likes.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/channel/hf_channel.h"

namespace platform {
class WavWriter;
}

namespace hfsim {

struct HubOptions {
  double sample_rate_hz = 48000;
  Profile profile = Profile::kAwgn;
  std::optional<double> snr_db;  // in 3 kHz; none: no noise, levels untouched
  double offset_hz = 0;
  uint64_t seed = 1;
  std::string tap_dir;  // when set, DIR/station-N.wav gets what station N hears
};

class ChannelHub {
 public:
  explicit ChannelHub(const HubOptions& options);
  ~ChannelHub();

  // A new station; it hears from its next step on. Returns its number (1, 2...).
  int AddStation();
  void RemoveStation(int id);
  void SetKeyed(int id, bool keyed);
  size_t StationCount() const { return stations_.size(); }

  // One step of n samples: played[id] is what each station played (missing or
  // short: silence); heard[id] gets n samples for every station.
  void Step(const std::map<int, std::vector<int16_t>>& played,
            std::map<int, std::vector<int16_t>>* heard, size_t n);

  // The level every sender is brought to when an SNR is set (mean power).
  double TargetPower() const { return target_power_; }

 private:
  struct Station;
  struct Path;
  uint64_t PathSeed(int from, int to) const;
  HubOptions options_;
  double target_power_ = 0;
  int next_id_ = 1;
  std::map<int, std::unique_ptr<Station>> stations_;
  std::map<std::pair<int, int>, std::unique_ptr<HfChannel>> paths_;  // (from, to)
};

}  // namespace hfsim
