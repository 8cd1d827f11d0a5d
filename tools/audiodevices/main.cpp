// audiodevices: prints the capture and playback devices the station can use
// with the current ALE_AUDIO setting, with the numbers the settings take.
#include <cstdio>

#include "platform/sound_device.h"

int main() {
  std::printf("%s\n", platform::SoundBackendDescription().c_str());
  for (bool input : {true, false}) {
    std::printf("%s devices:\n", input ? "Input" : "Output");
    std::printf("  %3d  default device\n", platform::kWaveMapper);
    for (const auto& d : platform::ListSoundDevices(input))
      std::printf("  %3d  %s%s\n", d.number, d.name.c_str(), d.is_default ? " (default)" : "");
  }
  return 0;
}
