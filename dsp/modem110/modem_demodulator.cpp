// Serial-tone modem demodulation. Takes each 200 ms block of aligned
// baseband (two samples per symbol); gives soft bit values in the
// deinterleaver: the block equaliser (modem_block_equalizer.h) in the
// modes with known symbols, whose outputs the demapper (modem_demapper.h)
// turns into likelihood ratios, and the Walsh demodulator
// (modem_walsh_demodulator.h) at 75 bps.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "dsp/modem110/serial_tone_modem.h"

void SerialToneModem::ConfigureReceiver(ModemMode mode) {
  delivery.Configure(mode);
  demapper.Configure(mode);
  if (mode <= 1) {
    rxProbePerFrame = 0;
  } else if (mode <= 13) {
    rxProbePerFrame = mode <= 9 ? 20 : 16;
  } else {
    rxProbePerFrame = 99;  // no demodulation path
  }
  blockEq.Configure(mode);
  walsh.Configure(mode);
}

void SerialToneModem::ResetEqualizer() {
  useBlockEqualizer = rxProbePerFrame > 0 && rxProbePerFrame < 99;
  blockEq.Reset();
}

void SerialToneModem::DemodDataBlock(int32_t offset) {
  const bool interleaved = ModemModeTable(rxMode).rowStep > 0;
  // The unit before this block is judged on this block's first part.
  bool lastClear = false;
  if (rxProbePerFrame == 0) {
    walsh.DemodBlock(offset, decoder.LoadBank(), *this);
    blockBestEnergy += walsh.BestEnergy();
    blockOtherEnergy += walsh.OtherEnergy();
    // A block the signal left part way can still pass: within an
    // interleaver block, a block counts as usable only when the next one
    // is usable too (the last one on its own).
    const bool usable = walsh.Usable();
    if (!usable && previousPartCounted && unitParts > 0) --unitUsableParts;
    unitParts += 1;
    unitUsableParts += usable;
    previousPartCounted = usable;
    lastClear = usable && walsh.LastClear();
    CountPart(480, usable);
    JudgePendingUnit(usable);
    if (usable) delivery.SignalGoesOn();
  } else if (useBlockEqualizer) {
    blockEq.DemodBlock(offset, demapper, decoder.LoadBank(), *this);
    blockNoiseSum += blockEq.QualitySum();
    blockNoiseCount += blockEq.QualityCount();
    TrackFrequency();
    unitParts += blockEq.Frames();
    unitUsableParts += blockEq.UsableFrames();
    const int32_t frames = blockEq.Frames();
    lastClear = frames > 0 && blockEq.FrameClear(frames - 1);
    for (int32_t f = 0; f < frames; ++f) CountPart(rxProbePerFrame == 20 ? 40 : 48, blockEq.FrameUsable(f));
    if (interleaved) {
      JudgePendingUnit(frames > 0 && blockEq.FrameUsable(0));
    } else {
      // Without interleaving a frame is a unit of its own. Its known
      // symbols' quality is measured over the frame before them too, so a
      // frame whose data the signal left part way can still pass: a frame
      // is whole when it stood clear of the noise or the next one is
      // usable too.
      for (int32_t f = 0; f < frames && rxState == 2; ++f) {
        // Nothing fills in a frame's errors here, and the noise after a
        // cut now and then passes as usable: a frame counts only at a
        // quality well inside the usable range.
        const bool usable = blockEq.FrameQuality(f) <= kFrameWholeQuality;
        JudgePendingUnit(usable);
        // Whole without the next frame only when the signal was there to
        // its end, its own known symbols' last ones too.
        pendingUnit = {true, usable, usable, blockEq.FrameClear(f) && blockEq.FrameKnownClear(f)};
      }
    }
    if (blockEq.UsableFrames() * 2 > frames) delivery.SignalGoesOn();
  } else {
    return;  // modes 14 and 15: nothing to demodulate
  }

  // The channel estimates and the profile carry over from block to block.
  // Anything not finite (it should never be) starts them afresh rather than
  // poisoning every later output.
  if (!blockEq.Finite()) ResetEqualizer();

  if (rxState != 2) return;
  if (decoder.Decoding()) decoder.Decode(BitsPer200ms(rxMode), *this);
  if (rxState != 2) return;
  const bool bankFull = decoder.SwapIfFull();
  TrackTiming();
  CheckSyncLoss();
  if (bankFull) {
    // An interleaver block is decoded whole: usable when enough of it
    // carried a usable signal that the code fills in the rest (a fade),
    // whole when all of it did.
    if (rxState == 2 && interleaved) {
      const bool usable = static_cast<float>(unitUsableParts) >= kUnitUsableShare * static_cast<float>(unitParts);
      pendingUnit = {true, usable, unitUsableParts == unitParts, lastClear};
    }
    unitParts = unitUsableParts = 0;
  }
}

// The unit waiting for the next part is judged on it (none: the reception
// ends). Without interleaving a unit is usable only when whole: no code
// fills in what the signal left out.
void SerialToneModem::JudgePendingUnit(bool nextUsable) {
  if (!pendingUnit.waiting || rxState != 2) return;
  const PendingUnit u = pendingUnit;
  pendingUnit = PendingUnit{};
  // Before digital silence the signal's end is known to the sample: a
  // usable unit that ended before it, the signal going on to it, was on
  // the air whole, clear of the noise or not, and a fade within it was no
  // cut.
  const bool onAir = UnitOnAirBeforeSilence(delivery.JudgedUnits());
  const bool whole = (u.whole && (nextUsable || u.clear)) || (u.usable && onAir);
  delivery.EndUnit(ModemModeTable(rxMode).rowStep > 0 ? u.usable : whole, whole, *this);
}

// Symbols of a unit: its frames' data and known symbols (Walsh symbols at
// 75 bps).
int64_t SerialToneModem::UnitSymbols() const {
  const ModemModeInfo& info = ModemModeTable(rxMode);
  if (rxProbePerFrame == 0) return 32 * static_cast<int64_t>(info.framesPerBlock);
  const int64_t frame = rxProbePerFrame == 20 ? 40 : 48;
  return info.rowStep == 0 ? frame : frame * info.framesPerBlock;
}

// Data symbols from the data's start to the digital silence; -1 while the
// input is not silent.
double SerialToneModem::SymbolsBeforeSilence() const {
  if (silenceStart == kNoNextStart || rxState != 2) return -1.0;
  // The first data symbol lies at the centre of its 32-sample window.
  return (static_cast<double>(silenceStart) - (rxDataStart + 16)) / 2.0;
}

// One more part demodulated.
void SerialToneModem::CountPart(int64_t symbols, bool usable) {
  partSymbols += symbols;
  const double silence = SymbolsBeforeSilence();
  if (silence >= 0.0 && static_cast<double>(partSymbols) > silence) return;  // the silence's
  usableRun = usable ? usableRun + 1 : 0;
}

// Whether all of unit's symbols, its last frame's known symbols too, came
// before the digital silence, with room for the filters' reach and for the
// sender's clock running up to 300 ppm slower than ours, and the signal
// went on to the silence: the last two parts before it carried a usable
// signal (noise after a cut, then silence: the unit may have ended in the
// noise, which passes as usable only now and then).
bool SerialToneModem::UnitOnAirBeforeSilence(int64_t unit) const {
  const double silence = SymbolsBeforeSilence();
  const int64_t per = UnitSymbols();
  if (silence < 0.0 || per <= 0) return false;
  const int64_t end = (unit + 1) * per;
  return static_cast<double>(end) * (1.0 + 3e-4) + 6.0 <= silence && usableRun >= 2;
}

// Follows the carrier through the data: the preamble's estimate may be off
// by a path's Doppler shift or a fade's turn, and the equaliser's channel
// estimates, interpolated from frame to frame, follow a steady turn badly
// once it nears the frame rate. The mean turn of the estimates over a block
// moves the correction part of the way (a time constant of about a second,
// slower than a fading channel's random turns).
void SerialToneModem::TrackFrequency() {
  const BlockEqualizer::Turn& t = blockEq.BlockTurn();
  if (t.frames < 2 || !(t.span > 0.0f) || !(Norm(t.turn) > 0.0f)) return;
  // Radians per baseband sample (two a symbol) that the channel turned.
  const float residual = Arg(t.turn) * static_cast<float>(t.frames) / t.span / 2.0f;
  if (!std::isfinite(residual)) return;
  constexpr float kGain = 0.2f;
  frequency -= kGain * residual;
}
