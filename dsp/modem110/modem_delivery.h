// Serial-tone modem delivery of decoded bits. Takes the decoder's bits (the
// first ones of a reception, the decoder's start-up, skipped); packs them
// into bytes, most significant first, for a ByteSink. Holds back the newest
// 32 bits until they cannot be the end-of-message pattern, so the sink gets
// the message and nothing after it. Without interleaving (4800 bps, where
// no code corrects the pattern, and 2400 bps voice, where a fade over a
// frame beats the code) 144 more: a pattern read with a few bit errors is
// known by the run of the sender's zero flush bits after it, or, when the
// flush is damaged too, by the zero fill after it that lasts to the
// signal's end (the bytes from such a word wait). Every byte belongs to
// the unit its last bit came in (an interleaver block; a frame of 32 data
// symbols in the modes without interleaving), and each unit is judged
// usable or not when it has been demodulated: a byte waits for its unit's
// verdict, and the bytes from a run of unusable units wait until a usable
// unit follows (a fade: delivered) or the reception ends (the noise after a
// transmission that stopped without its end: dropped).
#pragma once
#include <algorithm>
#include <cstdint>
#include <deque>

#include "dsp/modem110/modem_modes.h"

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void TakeByte(uint8_t byte) = 0;
  // False once the reception has ended (a byte can end it: a reset from
  // the byte callback).
  virtual bool Receiving() const = 0;
  // The end-of-message pattern has come: the reception is over.
  virtual void EndOfMessage() = 0;
};

class ByteDelivery {
 public:
  // Everything afresh for a reception in mode (0..15).
  void Configure(ModemMode mode);
  // Data starts: nothing held back.
  void Restart() {
    eomShift = 0;
    heldBits = 0;
    flushEndUnit = -1;
    tailFrom = -1;
  }
  void TakeBit(uint32_t bit, ByteSink& sink);
  // The reception ends without its end-of-message pattern: the bits held
  // back and the bytes waiting are data when they lie in units judged good,
  // except a run of them at the end that may be the start of the pattern
  // (at least a byte of it); the bytes of units not judged good are dropped.
  void Finish(ByteSink& sink);
  // The next unit has been demodulated: usable (enough of it carried a
  // signal for the code to fill in the rest), and whole (all of it did).
  void EndUnit(bool usable, bool whole, ByteSink& sink);
  // A usable signal has been demodulated in the unit after those judged so
  // far: the units before it did not end the signal (a run of them held was
  // a fade, not a cut).
  void SignalGoesOn() { signalUnit = judged; }
  // Units judged so far: the number of the next one, counted from the
  // data's start.
  int64_t JudgedUnits() const { return judged; }
  // The first unit of the run held as possible noise when it is usable
  // (not whole: the signal left part of it, or a fade), else -1.
  int64_t UsableNoiseRunStart() const { return noiseFromUnit >= 0 && noiseRunStartsUsable ? noiseFromUnit : -1; }
  // That unit was on the air whole (digital silence followed the signal
  // after it): a fade within it was no cut, and its bytes are data.
  void NoiseRunWasAFade();
  // Bytes are held as possible noise (a run of unusable units).
  bool HoldingNoise() const { return noiseFromUnit >= 0; }
  // The reception is over with nothing more to hand over.
  void Drop() {
    flushEndUnit = -1;
    tailFrom = -1;
    held.clear();
    noiseFromUnit = -1;
    signalUnit = -1;
    heldBits = 0;
  }
  // Decoded bits per unit of mode (0 for the query modes).
  static int32_t BitsPerUnit(ModemMode mode);

 private:
  struct Held {
    uint8_t byte;
    int64_t unit;
    int64_t end;  // data bits assembled with it
  };
  void AssembleBit(uint32_t bit, ByteSink& sink);
  // Units before this one are judged good (none in a run of unusable ones).
  int64_t GoodUnits() const { return noiseFromUnit >= 0 ? noiseFromUnit : judged; }
  // In a good unit, and not among the last 24 bits before the units judged
  // good or the bits decoded end (they may be the pattern's start).
  bool Releasable(const Held& h) const {
    return h.unit < GoodUnits() && h.end + 24 <= std::min(GoodUnits() * perUnit, decodedBits + heldBits) &&
           (tailFrom < 0 || h.end <= tailFrom);
  }
  // Without interleaving: where a word like the pattern began whose flush
  // and fill may still follow, or a run of zeros that may be that fill
  // (-1: none), and where its fill begins; the bytes from it wait.
  int64_t tailFrom = -1, tailFillFrom = -1;
  bool TailFillHolds(int64_t* fillBits) const;
  void Release(ByteSink& sink, bool atPattern);
  int64_t patternReleaseLimit = 0;

  int32_t perUnit = 0;
  int32_t bitsToSkip = 0;
  int32_t bitCount = 0;
  uint8_t byte = 0;
  static constexpr int32_t kMaxHold = 256;
  uint32_t eomShift = 0;  // the newest 32 decoded bits, held back
  uint8_t ring[kMaxHold] = {};  // the newest bits held back, at ringHead the newest
  int32_t ringHead = 0;
  int32_t heldBits = 0;  // how many of them (at most holdBits)
  int32_t holdBits = 32;
  uint32_t HeldBit(int32_t age) const {  // 0: the newest
    return ring[(ringHead - age + kMaxHold) % kMaxHold];
  }
  // Bits from age first down to age last (inclusive) as a number, oldest first.
  uint64_t HeldBits(int32_t first, int32_t last) const {
    uint64_t v = 0;
    for (int32_t a = first; a >= last; --a) v = (v << 1) | HeldBit(a);
    return v;
  }
  int32_t OnesHeld(int32_t first, int32_t last) const {
    int32_t ones = 0;
    for (int32_t a = first; a >= last; --a) ones += static_cast<int32_t>(HeldBit(a));
    return ones;
  }
  // The pattern read with a few bit errors, known by the flush after it.
  bool DamagedPatternAt(int32_t age) const;
  void EndAtPattern(ByteSink& sink);
  void EndWithPatternAt(int32_t first, ByteSink& sink);
  // A damaged pattern seen before the whole flush: the message ends there
  // once the unit of the flush's last bit is judged usable (the sender's
  // signal went on through it; digital silence after a cut reads as zero
  // bits too). -1: none.
  int64_t flushEndUnit = -1;
  int64_t patternStartBit = 0;
  void EndAfterFlushVerdict(bool usable, ByteSink& sink);
  ModemMode mode = 0;
  // Units judged since the lock, the first of the current run of unusable
  // ones (-1: none), data bits assembled, and the bytes waiting.
  int64_t judged = 0;
  int64_t noiseFromUnit = -1;
  bool noiseRunStartsUsable = false;  // its first unit is usable
  int64_t signalUnit = -1;  // the last unit a usable signal was seen in
  bool framesAreUnits = false;  // no interleaving
  int64_t decodedBits = 0;
  std::deque<Held> held;
};
