// Serial-tone modem 75 bps demodulator. Takes the baseband at two samples a
// symbol (a buffer the receiver owns, turned by its frequency correction
// and shifted by a block each 200 ms); correlates each 32-symbol Walsh
// symbol with the four sequences at every delay of a 64-delay window (T/2)
// and combines the delays by their power above the noise (a rake whose
// delay profile starts from the preamble's correlation and follows the
// decided sequences). Gives two soft values a Walsh symbol into a
// deinterleaver bank, per block the decided and the other sequences'
// energies (the lost-signal check), and the delay profile's centre (the
// timing tracker).
#pragma once
#include <cstdint>

#include "dsp/modem110/modem_complex.h"
#include "dsp/modem110/modem_decoder.h"
#include "dsp/modem110/modem_modes.h"
#include "dsp/modem110/modem_preamble_search.h"

class WalshDemodulator {
 public:
  // Delays (T/2) and how many of them lie before the preamble's peak: that
  // peak may be either path of a 5 ms channel.
  static constexpr int kRakeDelays = 64;
  static constexpr int kRakeLead = 32;

  explicit WalshDemodulator(const Cpx* baseband);
  // Interleaver block length of mode, the data scrambler at its start, the
  // noise estimate afresh.
  void Configure(ModemMode mode);
  // Data start: the delay profile from the preamble's correlation around
  // the locked position (outside the search window its smallest value
  // inside); the Walsh symbols count from here.
  void Train(const PreambleSearch& search, int32_t lockedPosition);
  // One 200 ms block (15 Walsh symbols) from offset, the data window's
  // start, 16 samples before the preamble's peak.
  void DemodBlock(int32_t offset, InterleaverBank& bank, const DecodedBitSink& sink);
  float BestEnergy() const { return bestEnergy; }    // this block's, summed
  float OtherEnergy() const { return otherEnergy; }  // the mean of the others, summed
  // The block carried a usable signal: its decided sequences' energy more
  // than kUsableRatio times the others' (the noise right after a
  // transmission stopped reaches 2 to 3, while the delay profile still
  // weighs the signal's paths; a signal at -10 dB about 3).
  static constexpr float kUsableRatio = 3.0f;
  bool Usable() const { return bestEnergy > kUsableRatio * otherEnergy; }
  // The block's last Walsh symbol stands clear of the noise (its decided
  // sequence more than kClearRatio times the others): the signal was there
  // to the block's end.
  static constexpr float kClearRatio = 8.0f;
  bool LastClear() const { return lastBest > kClearRatio * lastOther; }
  // The delay profile's power-weighted centre, in delays; false when it
  // has no power above the noise.
  bool ProfileCentre(float* centre) const;
  // The window moved by step (1 or -1) samples: the profile moves the other
  // way, the delay entering it at the noise level.
  void ShiftProfile(int step);

 private:
  void DemodSymbol(int32_t pos, bool exceptional, InterleaverBank& bank);

  const Cpx* baseband;
  int32_t framesPerBlock = 0, frameCount = 0;
  int32_t scramblerIndex = 0;
  float profile[kRakeDelays] = {};
  float floor = 0.0f;  // noise level of each profile entry
  float noise = 0.0f;  // running energy of a sequence not sent
  float bestEnergy = 0.0f, otherEnergy = 0.0f;
  float lastBest = 0.0f, lastOther = 0.0f;  // the last Walsh symbol's
};
