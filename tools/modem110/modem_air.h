// Offline air path of the serial-tone modem: a whole transmission as audio
// at the modem's 9600 Hz, and a receiver run over a whole recording, for the
// modem tool, tests and benchmarks. Runs as fast as the CPU allows.
#pragma once
#include <cstdint>
#include <random>
#include <vector>

#include "dsp/modem110/serial_tone_modem.h"
#include "tools/channel/hf_channel.h"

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

// The audio of a transmission in mode 0..13 that carries exactly these
// user bits (0 or 1 each), padded with zero bits to whole interleaver
// blocks, and ends after its last block: another sender's way of ending,
// e.g. a message and flush bits with no end-of-message pattern.
std::vector<float> ModulateBits(ModemMode mode, std::vector<uint8_t> bits);

// lead samples of nothing, the audio and tail samples of nothing through the
// channel p (at 9600 Hz, its signal power that of whole: the transmission
// before any cut), scaled so that the signal sits at 0.15 rms (the noise
// on top).
std::vector<float> OverTheAir(const std::vector<float>& audio, const std::vector<float>& whole, size_t lead,
                              size_t tail, hfsim::ChannelParams p);

// Of a message of messageBytes sent in mode (ModulateMessage), the bytes
// whose interleaver blocks were wholly on the air before sample `cut`.
size_t BytesInBlocksBefore(ModemMode mode, size_t cut, size_t messageBytes);

// The sample of a ModulateMessage transmission in mode at which its data
// (the first interleaver block) begins.
double DataStartSample(ModemMode mode);

// The bits of bytes, most significant first.
std::vector<uint8_t> BitsOf(const std::vector<uint8_t>& bytes);

// One reception: the mode it locked to, whether its preamble counted down
// to the data, and the bytes it delivered.
struct Reception {
  ModemMode mode = -1;
  bool dataStarted = false;
  std::vector<uint8_t> bytes;
};

// Runs a fresh receiver over audio at 9600 Hz (scaled to 16 bits, clipped);
// gives in order every reception that stands for a transmission on the air:
// one whose preamble was counted down to the data, or that handed over
// bytes. A lock that did neither (on noise, or on the edge of a preamble
// that another lock replaced) is left out.
std::vector<Reception> DemodulateAudio(const std::vector<float>& audio);

// Whole-signal sample-rate conversion.
std::vector<float> Resample(const std::vector<float>& in, double inRate, double outRate);

// MIL-STD-188-110 Table XVI: the coded bit error rate each rate must meet
// on a channel at an SNR (3 kHz), in long interleave (4800 bps uncoded);
// one fixed path or two equal Rayleigh-fading paths.
struct TableXviRow {
  ModemMode mode;
  bool fading;
  double delayMs, spreadHz, snrDb;
  double maxBer;
};
const std::vector<TableXviRow>& TableXviRows();

// The table's limit for mode (its rate, short or long) on a channel: that of
// the row with the same rate and channel, else of the rate's first row.
double TableXviLimit(ModemMode mode, bool fading, double delayMs, double spreadHz);

// "75NS" ... "4800S" to 0..13; -1 when unknown.
ModemMode ModeFromName(const char* name);

}  // namespace modem110
