// Offline air path of the serial-tone modem: a whole transmission as audio
// at the modem's 9600 Hz, and a receiver run over a whole recording, for the
// modem tool, tests and benchmarks. Runs as fast as the CPU allows.
#pragma once
#include <cstdint>
#include <random>
#include <vector>

#include "dsp/modem110/serial_tone_modem.h"

namespace modem110 {

// A message of length bytes drawn from seed: the same bytes for the same
// seed on every run.
inline std::vector<uint8_t> RandomMessage(size_t length, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> m(length);
  for (auto& b : m) b = static_cast<uint8_t>(rng());
  return m;
}

// The audio (9600 Hz, -1..1) of one transmission of message in mode 0..13,
// in whole transmit blocks of 4000 samples.
std::vector<float> ModulateMessage(ModemMode mode, const std::vector<uint8_t>& message);

// One reception: the mode it locked to and the bytes it delivered.
struct Reception {
  ModemMode mode = -1;
  std::vector<uint8_t> bytes;
};

// Runs a fresh receiver over audio at 9600 Hz (scaled to 16 bits, clipped);
// gives every reception in order.
std::vector<Reception> DemodulateAudio(const std::vector<float>& audio);

// Whole-signal sample-rate conversion.
std::vector<float> Resample(const std::vector<float>& in, double inRate, double outRate);

// "75NS" ... "4800S" to 0..13; -1 when unknown.
ModemMode ModeFromName(const char* name);

}  // namespace modem110
