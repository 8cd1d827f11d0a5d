// Serial-tone modem channel estimation and block equaliser, for the modes
// with known symbols between the data frames (150 to 4800 bps). Takes the
// baseband at two samples a symbol, read at the sender's clock (a buffer the
// receiver owns and shifts by a block each 200 ms), trained on the last
// preamble repetitions; gives per block the soft values of the data,
// through the demapper into a deinterleaver bank (at 4800 bps the decided
// bits to a sink), and the measurements the receiver's loops run on: the
// known symbols' quality, the channel's turn (frequency) and how far its
// paths have moved (timing).
#pragma once
#include <cstdint>

#include "dsp/modem110/modem_complex.h"
#include "dsp/modem110/modem_decoder.h"
#include "dsp/modem110/modem_demapper.h"
#include "dsp/modem110/modem_modes.h"

class BlockEqualizer {
 public:
  // Channel estimates at the known symbols (tap offsets kBlkLo..kBlkHi from
  // a symbol's window start, T/2), the symbols of the block (known, or
  // decided) after kBlkHistory of the block before.
  static constexpr int kBlkLo = -16;
  static constexpr int kBlkTaps = 65;
  static constexpr int kBlkHi = kBlkLo + kBlkTaps - 1;
  static constexpr int kBlkFeedback = 24;
  static constexpr int kBlkHistory = 64;
  static constexpr int kBlkSymbols = kBlkHistory + 480 + 48;

  // The channel's turn between successive estimates over a block, their
  // spans in symbols and how many: the frequency tracker's measurement.
  struct Turn {
    Cpx turn;
    float span = 0.0f;
    int32_t frames = 0;
  };

  // baseband: the buffer the symbols are read from (offsets are into it).
  explicit BlockEqualizer(const Cpx* baseband);

  // Frame layout and probe patterns of mode (2..13), the data scrambler
  // at its start.
  void Configure(ModemMode mode);
  // Estimates, profile and timing measurement afresh.
  void Reset();
  // Trains on the preamble's last repetition, which starts at offset, and
  // those before it (repetitions in all, up to four are used); the data's
  // frames count from the next block.
  void Train(int32_t offset, ModemMode mode, int32_t repetitions);
  // One 200 ms block of data starting at offset (after the buffer moved on
  // by a block). Stops early when the sink stops receiving.
  void DemodBlock(int32_t offset, const SoftDemapper& demapper, InterleaverBank& bank, DecodedBitSink& sink);

  // Known-symbol noise over channel power at most this: the frame carried
  // a usable signal (about 0 dB at the equaliser's output; the noise after
  // a transmission that stopped gives 2 to 40).
  static constexpr float kUsableQuality = 1.0f;

  // The last block's measurements.
  const Turn& BlockTurn() const { return turn; }
  int32_t Frames() const { return frames; }
  int32_t UsableFrames() const { return usableFrames; }
  bool FrameUsable(int32_t f) const { return frameUsable[f]; }  // f < Frames()
  // Known-symbol noise over channel power at most this (10 dB): the signal
  // was there through the whole frame, its own known symbols too (a frame
  // the signal left part way measures 0.2 or more).
  static constexpr float kClearQuality = 0.1f;
  bool FrameClear(int32_t f) const { return frameQuality[f] <= kClearQuality; }  // f < Frames()
  // The frame's own known symbols, their last ones too, fit its estimate
  // within 13 dB (the last quarter within 10 dB): the signal was there to
  // the frame's end. A cut among them leaves the estimate, which takes in
  // the samples after the cut, bent, and the frame's last data decided on
  // it; the quality above, over the frame's data decisions (which follow
  // the bent estimate) and the known symbols before them too, still reads
  // clear. Measured at 4800 bps only (no code there); at 2400 bps voice the
  // code puts right the last data decided on such an estimate (with the
  // check, a cut there lost the frame's right bytes and kept none wrong), and
  // every other mode is interleaved.
  static constexpr float kOwnKnownQuality = 0.05f;
  bool FrameKnownClear(int32_t f) const {  // f < Frames()
    return mode != kModem4800S ||
           (ownKnownQuality[f] <= kOwnKnownQuality && ownKnownTailQuality[f] <= kClearQuality);
  }
  float FrameQuality(int32_t f) const { return frameQuality[f]; }                // f < Frames()
  float QualitySum() const { return qualitySum; }  // known-symbol noise over channel power, summed over frames
  int32_t QualityCount() const { return qualityCount; }
  // False when an estimate has gone non-finite (the caller resets).
  bool Finite() const;
  // How far the channel's paths have moved since the reference was taken,
  // in samples; the first call takes the reference and gives 0.
  float TimingError();
  // The delay profile the window is chosen on, by tap (kBlkLo..kBlkHi).
  const float* DelayProfile() const { return blkProfile; }

 private:
  Cpx& Symbol(int32_t n);
  float& Confidence(int32_t n);
  void ActiveSpan(int* lo, int* hi, float* centre) const;
  bool Estimate(int32_t offset, int32_t first, int32_t end, Cpx* h, float* noise, float* centre);
  void ChooseWindow();
  float Design(const Cpx* h, Cpx* ff, Cpx* fb) const;
  Cpx Equalize(int32_t offset, int32_t n, const Cpx* ff, const Cpx* fb);
  void Interpolate(const Cpx* a, float ca, const Cpx* b, float cb, float t, Cpx* out);
  void OwnKnownFit(int32_t offset, int32_t first, int32_t end, const Cpx* h, float power, int32_t f);

  const Cpx* baseband;
  ModemMode mode = 0;
  int32_t dataPerFrame = 0, probesPerFrame = 0;
  int32_t framesPerBlock = 0, frameCount = 0;
  int32_t scramblerIndex = 0;
  Cpx probeA[20];
  Cpx probeB[20];
  Cpx blkSym[kBlkSymbols];
  float blkConf[kBlkSymbols] = {};  // weight of each symbol in the estimates
  Cpx blkPrev[kBlkTaps], blkPrev2[kBlkTaps];
  float blkPrevCentre = 0.0f, blkPrev2Centre = 0.0f;  // symbol times of the estimates
  float blkProfile[kBlkTaps] = {};
  float timingProfile[kBlkTaps] = {};  // the known symbols' correlation by delay
  float timingPaths[4] = {};           // reference delays of the paths (taps)
  int timingPathCount = 0;
  float blkNoise = 1.0f;  // per baseband sample
  int32_t blkWindow = 0;  // feed-forward window start offset
  Turn turn;
  float qualitySum = 0.0f;
  int32_t qualityCount = 0;
  int32_t frames = 0, usableFrames = 0;
  bool frameUsable[12] = {};
  float frameQuality[12] = {};
  float ownKnownQuality[12] = {}, ownKnownTailQuality[12] = {};
};
