// Serial-tone modem lock on the preamble and its count-down. Takes the
// preamble search's readings: a lock starts from two that agree; each block
// after it counts the preamble down, confirms or disputes the lock by the
// block's reading, moves the data window to a stronger reading, and keeps
// the median frequency correction of the agreeing readings. Gives when the
// lock is lost (misread on noise) and when data starts (the count-down at 0),
// with the window's position, the mode and how many repetitions were heard.
#pragma once
#include <cstdint>

#include "dsp/modem110/modem_preamble_search.h"

class PreambleLock {
 public:
  using Detection = PreambleSearch::Detection;

  // No lock: nothing counted down, no peak.
  void Idle();
  // Locks on det, which agreed with the earlier reading.
  void Lock(const Detection& det, const Detection& earlier);
  // One block of the count-down, with the block's reading (found false:
  // none). False when the lock is lost.
  bool CountDown(bool found, const Detection& det);
  // The block has been counted (CountDown's first step, apart so that a
  // relock can be checked against the count of this block).
  void NextBlock() { --expectedCount; }
  // det puts the last repetition where the count-down does: the same count
  // at about the same position, or, with the preamble near the edge of the
  // search window (where two paths of a channel or noise put the peak on
  // either side), a count one apart at the other edge.
  bool Agrees(const Detection& det) const;
  // Data starts once the count-down has reached 0.
  bool DataStarts() const { return expectedCount <= 0; }

  // The median correction of the agreeing readings (none: fallback).
  float Frequency(float fallback) const;
  float BestPeak() const { return bestPeak; }
  int32_t Position() const { return lockedPosition; }
  ModemMode Mode() const { return mode; }
  // Preamble repetitions on the air from the earlier lock reading's to the
  // last.
  int32_t Repetitions() const { return repetitions; }

 private:
  void AddCorrection(float correction);

  int32_t mode = -1;
  int32_t expectedCount = -1;
  int32_t lockedPosition = 0;
  int32_t mismatches = 0;
  bool confirmed = false;  // a detection after the lock agreed with it
  float bestPeak = 0.0f;
  int32_t repetitions = 1;
  static constexpr int32_t kMaxCorrections = 32;
  float corrections[kMaxCorrections] = {};
  int32_t correctionCount = 0;
};
