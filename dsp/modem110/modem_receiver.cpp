// Serial-tone modem receiver synchronisation. Takes 200 ms blocks of real
// samples at 9600 Hz through the front end (modem_front_end.h: baseband at
// two samples per symbol), searches for the preamble under three frequency
// hypotheses, learns the mode, timing and frequency offset from it, counts
// the preamble down and hands each block of aligned baseband to the
// demodulator. A reception ends on its end-of-message pattern, or when the
// signal has been gone for a while (fades shorter than that are demodulated
// through).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "dsp/modem110/serial_tone_modem.h"

namespace {

// A preamble found during data is the next transmission's only when its
// peak reaches this share of the locked one's.
constexpr float kNextPeakShare = 0.3f;

}  // namespace

void SerialToneModem::ProcessRxBlock(const float* block) {
  std::lock_guard<std::recursive_mutex> lock(rxMutex);
  if (rxEnable == 0) return;

  const bool silent = frontEnd.Process(block);
  constexpr int32_t kNewest = ReceiveFrontEnd::kNewest;
  // The newest baseband block comes from the block before this one (the
  // filter's delay): this block's samples lie past it, each two input
  // samples one baseband sample, the filter reaching 5 of them earlier.
  const int32_t zeros = frontEnd.TrailingZeros();
  if (silent && silenceStart != kNoNextStart)
    silenceStart = std::max(silenceStart - ReceiveFrontEnd::kBlockBaseband, -kNoNextStart);  // hours of it
  else if (zeros > 0)
    silenceStart = kNewest + ReceiveFrontEnd::kBlockBaseband + (ReceiveFrontEnd::kBlockSamples - zeros) / 2 - 5;
  else
    silenceStart = kNoNextStart;

  // The search runs in every state: while data is demodulated it finds the
  // preamble of a transmission that follows this one without a gap, which
  // then locks as soon as this one has ended.
  Detection det;
  const bool found = search.Search(frontEnd.SearchBaseband() + kSearchBase, det);
  switch (rxState) {
    case 0: {
      preambleLock.Idle();
      frequency = 0.0f;
      if (!found) break;
      const Reading* match = search.Agreeing(det);
      const Reading earlier = match ? *match : Reading{};
      search.Remember(det);
      if (match == nullptr) break;
      LockOn(det, earlier.det);
      break;
    }
    case 1: {
      preambleLock.NextBlock();
      if (found && !(det.mode == preambleLock.Mode() && preambleLock.Agrees(det))) {
        // Two readings that agree with each other but not with the lock, as
        // strong as a preamble: the lock was on the edge of the signal or
        // on noise, and this is the preamble; or the transmission locked to
        // stopped within its preamble (a long one runs 4.8 s) and this is
        // the next one, whose short preamble is gone by the time the
        // count-down would have given up.
        const Reading* match = search.Agreeing(det);
        if (match != nullptr && det.peak > kNextPeakShare * preambleLock.BestPeak()) {
          const Detection earlier = match->det;
          search.Remember(det);
          Status(kModemStatusRxLost);
          LockOn(det, earlier);
          break;
        }
      }
      if (found) search.Remember(det);
      if (!preambleLock.CountDown(found, det)) {
        Status(kModemStatusRxLost);
        rxState = 0;
        break;
      }
      // The frequency is the median of every agreeing reading.
      frequency = preambleLock.Frequency(frequency);
      // Data starts when the count-down reaches 0. A single block whose
      // detection says count 0 against the count-down is a misread (noise,
      // a fade) and would start the data window whole repetitions early.
      if (preambleLock.DataStarts()) StartData();
      break;
    }
    case 2: {
      // The data window and this transmission's data start move down a
      // block with the baseband.
      rxDataStart -= ReceiveFrontEnd::kBlockBaseband;
      if (nextStart != kNoNextStart) nextStart -= ReceiveFrontEnd::kBlockBaseband;
      if (found) {
        // A preamble during data, read twice in agreement. One that starts
        // after this transmission's data did is the next transmission:
        // this one ended before it, cut off or whole (its end-of-message
        // pattern still in the decoder when the search, which runs ahead of
        // the data window, finds the next one), so the reception ends once
        // the data window reaches that start, and the next one locks. One
        // far stronger than the one locked to, or found while the data have
        // gone bad, is the real one after a lock on the edge of its
        // preamble or on noise: it locks at once.
        const Reading* match = search.Agreeing(det);
        const Detection earlier = match ? match->det : Detection{};
        search.Remember(det);
        if (match != nullptr) {
          const bool longPreamble = det.mode % 2 == 1 && det.mode <= kModem2400L;
          const int32_t start = kSearchBase + det.position -
                                ((longPreamble ? 24 : 3) - 1 - det.count) * ReceiveFrontEnd::kBlockBaseband;
          // As strong as a preamble: data of a few bits repeated (the zeros
          // after a message) are periodic too, and can read as a weak one.
          const bool strong = det.peak > kNextPeakShare * preambleLock.BestPeak();
          const bool next = start > rxDataStart + ReceiveFrontEnd::kBlockBaseband / 2 && strong;
          // Another preamble that began within this one's: this one stopped
          // in its preamble, its count-down ran on past the cut into the
          // next one's, and nothing of its data is on the air.
          const bool ownLong = rxMode % 2 == 1 && rxMode <= kModem2400L;
          const int32_t ownStart = rxDataStart - (ownLong ? 24 : 3) * ReceiveFrontEnd::kBlockBaseband;
          const int32_t detDataStart = kSearchBase + det.position - 16 + det.count * ReceiveFrontEnd::kBlockBaseband;
          const bool ours = det.mode == rxMode && std::abs(detDataStart - rxDataStart) < 240;
          const bool overlapping = strong && !ours && start > ownStart &&
                                   start <= rxDataStart + ReceiveFrontEnd::kBlockBaseband / 2;
          if (det.peak > 4.0f * preambleLock.BestPeak() || badBlocks >= 2 || overlapping || (next && start <= DataWindow())) {
            EndReception();
            if (rxState == 2) ResetReceiverLocked();
            LockOn(det, earlier);
            break;
          }
          if (next) nextStart = std::min(nextStart, start);
        }
      }
      // Digital silence (a capture that has ended, a muted input) is no
      // fade: the transmission is over once the data window, which lags the
      // newest samples, has reached it too.
      silentBlocks = silent ? silentBlocks + 1 : 0;
      frontEnd.Rotate(kNewest, ReceiveFrontEnd::kBlockBaseband, frequency);
      if (useBlockEqualizer) frontEnd.ProduceAligned();
      DemodDataBlock(rxDataOffset);
      if (rxState == 2 && silentBlocks >= kBasebandLength / ReceiveFrontEnd::kBlockBaseband) EndReception();
      // The window has reached the next transmission: this one is over,
      // and the search locks on the next one's following repetition.
      if (rxState == 2 && nextStart <= DataWindow() + ReceiveFrontEnd::kBlockBaseband) EndReception();
      break;
    }
    default:
      rxState = 0;
      break;
  }
}

void SerialToneModem::StartData() {
  const int32_t lockedPosition = preambleLock.Position();
  rxDataOffset = kSearchBase + lockedPosition - 16;
  ResetEqualizer();
  frontEnd.Rotate(0, kBasebandLength, frequency);
  if (useBlockEqualizer) {
    // The sender's clock starts as ours, kAlignLag behind the newest
    // samples: room for it to run slower than ours.
    rxDataOffset += ReceiveFrontEnd::kAlignLag;
    frontEnd.StartClock();
    blockEq.Train(rxDataOffset, preambleLock.Mode(), preambleLock.Repetitions());
  } else {
    walsh.Train(search, lockedPosition);
  }
  const float offset = -frequency * 2400.0f / 3.14159265f;
  Status(kModemStatusOffset, &offset);
  rxState = 2;
  // The first data symbol's window after the next block's shift.
  rxDataStart = kSearchBase + lockedPosition - 16 + ReceiveFrontEnd::kBlockBaseband;
  nextStart = kNoNextStart;
  blockNoiseSum = 0.0f;
  blockNoiseCount = 0;
  blockBestEnergy = blockOtherEnergy = 0.0f;
  badBlocks = 0;
  silentBlocks = 0;
  unitParts = unitUsableParts = 0;
  pendingUnit = PendingUnit{};
  previousPartCounted = false;
  partSymbols = 0;
  usableRun = 0;
  delivery.Restart();
  timingReference = -1.0f;  // the next measurement sets it
  TrackTiming();
}

// Where the data window starts in the baseband (the block equaliser reads
// a copy kAlignLag behind it).
int32_t SerialToneModem::DataWindow() const {
  return useBlockEqualizer ? rxDataOffset - ReceiveFrontEnd::kAlignLag : rxDataOffset;
}

// Two readings a few blocks apart put the last repetition at the same
// place: lock.
void SerialToneModem::LockOn(const Detection& det, const Detection& earlier) {
  preambleLock.Lock(det, earlier);
  frequency = preambleLock.Frequency(frequency);
  SetRxMode(det.mode);
  const float offset = -frequency * 2400.0f / 3.14159265f;
  Status(kModemStatusOffset, &offset);
  Status(kModemStatusRxLocked);
  rxState = 1;
  // Locked on the last repetition (those before it were missed): data
  // follows it directly.
  if (preambleLock.DataStarts()) StartData();
}

void SerialToneModem::SetRxMode(ModemMode mode) {
  rxMode = mode;
  decoder.Configure(mode);
  ConfigureReceiver(mode);
}

// Once per data block. A block without a usable signal (known symbols no
// better than 0 dB, or at 75 bps a decided Walsh energy less than twice the
// others) counts; a run of them as long as no fade lasts ends the
// reception. Fades shorter than that are demodulated through: the preamble
// never comes again, so a reset there would lose the rest of the message.
void SerialToneModem::CheckSyncLoss() {
  constexpr int32_t kLostBlocks = 25;  // 5 s
  bool bad;
  if (rxMode == 0 || rxMode == 1)
    bad = !(blockBestEnergy > 2.0f * blockOtherEnergy);
  else
    bad = blockNoiseCount == 0 || blockNoiseSum > 1.0f * static_cast<float>(blockNoiseCount);
  badBlocks = bad ? badBlocks + 1 : 0;
  blockNoiseSum = 0.0f;
  blockNoiseCount = 0;
  blockBestEnergy = blockOtherEnergy = 0.0f;
  if (badBlocks >= kLostBlocks) EndReception();
}

// The signal is gone without its end-of-message pattern (cut off): deliver
// what the decoder still holds of the units received whole, then reset
// once. The decoder's traceback is flushed: the last bits of the last
// unit are decided on what was received (the units after it are
// erasures). Bytes of the units that end the reception without a usable
// signal or with only part of one, of units never judged (the bank being
// loaded), and the start of an end-of-message pattern, are dropped.
void SerialToneModem::EndReception() {
  JudgePendingUnit(false);
  decoder.DecodeRest(*this);
  if (rxState == 2 && rxMode != kModem4800S) decoder.Flush(*this);
  if (rxState == 2) {
    const int64_t held = delivery.UsableNoiseRunStart();
    if (held >= 0 && UnitOnAirBeforeSilence(held)) delivery.NoiseRunWasAFade();
    delivery.Finish(*this);
  } else {
    delivery.Drop();
  }
  pendingUnit = PendingUnit{};
  if (rxState == 2) ResetReceiverLocked();
}

// Keeps the data window on the channel as the sender's clock drifts against
// ours. With the block equaliser, by the clock loop below. At 75 bps the
// centre of the Walsh correlator's delay profile is smoothed, and when it
// has moved a sample from where it stood after training, the window moves
// one sample the same way and the profile the other.
void SerialToneModem::TrackTiming() {
  if (useBlockEqualizer) {
    // The block equaliser reads the baseband at the sender's clock: a
    // second-order loop moves where it reads and how fast
    // (its rate) so that the channel's paths stay where they were when the
    // reference was taken. The channel then stays still against the delay
    // profile, whose prior holds the taps beside the channel near zero and
    // so could not follow it as the clocks drift apart. A time constant of
    // a few seconds: a clock offset moves the paths steadily (0.2 sample a
    // block at 200 ppm), which the rate term takes up. The correlation the
    // paths are measured on takes about a second to build up after
    // training; the reference is taken then (timingCentre counts blocks).
    if (timingReference < 0.0f) {
      timingCentre = 0.0f;
      timingReference = 0.0f;
      return;
    }
    if (timingCentre < 5.0f) {
      timingCentre += 1.0f;
      if (timingCentre >= 5.0f) blockEq.TimingError();
      return;
    }
    const float error = std::clamp(blockEq.TimingError(), -2.0f, 2.0f);
    constexpr double kProportional = 0.1, kIntegral = 0.003;
    frontEnd.SteerClock(kProportional * error, kIntegral * error / 960.0);
    return;
  }
  float centre;
  if (!(rxMode == 0 || rxMode == 1) || !walsh.ProfileCentre(&centre)) return;
  if (timingReference < 0.0f) {
    timingCentre = timingReference = centre;
    return;
  }
  // Slow (about 5 s): the centre of a two-path channel swings with the
  // fading, a clock offset moves it steadily (0.1 sample a block at 100
  // ppm).
  timingCentre += 0.04f * (centre - timingCentre);
  int step = 0;
  if (timingCentre > timingReference + 1.5f) step = 1;
  if (timingCentre < timingReference - 1.5f) step = -1;
  // Room for the block equaliser's history before the window and its reach
  // past the block's end.
  const int32_t lowest = 160, highest = kBasebandLength - 1024;
  if (step == 0 || rxDataOffset + step < lowest || rxDataOffset + step > highest) return;
  rxDataOffset += step;
  timingCentre -= static_cast<float>(step);
  walsh.ShiftProfile(step);
}
