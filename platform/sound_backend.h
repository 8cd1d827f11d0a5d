// Inside the sound device layer: what a back end provides and the two sample
// paths it drives. Back ends: sound_portaudio.cpp, sound_file.cpp,
// sound_sim.cpp, and the manual one in sound_device.cpp.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/sound_device.h"

namespace platform {

// A running capture source. Destroying it stops it: no DeliverCapture call
// of it comes after the destructor returns.
class InputDriver {
 public:
  virtual ~InputDriver() = default;
};

// A running playback sink; the same rule with PullPlayback.
class OutputDriver {
 public:
  virtual ~OutputDriver() = default;
  virtual void SetKeyed(bool) {}
};

// Captured samples into the device's queued buffers. Returns the samples
// taken (0 while stopped).
size_t DeliverCapture(WaveIn* in, const int16_t* samples, size_t n);
// n samples to play from the device's queued buffers into dst (silence where
// none is queued or while paused). Returns the samples that came from buffers.
size_t PullPlayback(WaveOut* out, int16_t* dst, size_t n);

// Each open returns one of the kWave* results; on kWaveOk *driver is set.
int OpenPortAudioInput(WaveIn* in, int device, uint32_t rate, std::unique_ptr<InputDriver>* driver);
int OpenPortAudioOutput(WaveOut* out, int device, uint32_t rate,
                        std::unique_ptr<OutputDriver>* driver);
std::vector<SoundDeviceInfo> ListPortAudioDevices(bool input);

int OpenFileInput(WaveIn* in, const std::string& path, uint32_t rate,
                  std::unique_ptr<InputDriver>* driver);
int OpenFileOutput(WaveOut* out, const std::string& path, uint32_t rate,
                   std::unique_ptr<OutputDriver>* driver);

int OpenSimInput(WaveIn* in, const std::string& socket, uint32_t rate,
                 std::unique_ptr<InputDriver>* driver);
int OpenSimOutput(WaveOut* out, const std::string& socket, uint32_t rate,
                  std::unique_ptr<OutputDriver>* driver);

// A back end's explanation of a failed open, for the operator's terminal.
void SoundNote(const std::string& text);

}  // namespace platform
