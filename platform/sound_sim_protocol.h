// The stream between a station's simulated-channel back end and the channel
// simulator (tools/hfchannel), over a Unix stream socket. Frames of a header
// and a payload, in host byte order (both ends are on one machine):
//   simulator -> station  kSimAudio, count samples: what the station hears
//   station -> simulator  kSimAudio, count samples: what it plays, one frame
//                         in answer to each frame it hears, of the same count
//                         kSimKey, count 1 keyed / 0 unkeyed, no payload
// The simulator sends 48000 samples per second in real time; the station's
// playback runs on that clock.
#pragma once
#include <cstdint>

namespace platform {

constexpr uint32_t kSimAudio = 1;
constexpr uint32_t kSimKey = 2;
constexpr uint32_t kSimMaxSamples = 48000;  // per frame

struct SimFrameHeader {
  uint32_t type;
  uint32_t count;
};

}  // namespace platform
