// Serial-tone modem delivery of decoded bits.
#include "dsp/modem110/modem_delivery.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace {

constexpr uint32_t kEndOfMessage = 0x4B65A5B2u;
// Without a code: a pattern read with this many bit errors at most, on a
// byte boundary, followed by 64 bits with this many ones at most (the
// sender's flush is zeros), ends the message. Data that look so by chance
// (one in about 1e15 places) would have to be the pattern itself but for a
// few bits, followed by eight zero bytes but for a few bits.
constexpr int kPatternErrors = 3;
constexpr int kFlushOnes = 8;
// The sender's whole flush (144 zero bits) after the pattern: a pattern
// read with more errors (a fade over it) still ends the message when the
// flush is there at the same share of ones. Data that look so by chance
// (one in about 1e23 places) would need 26 of the pattern's 32 bits
// followed by eighteen bytes all but zero.
constexpr int kFlushBits = 144;
constexpr int kLongFlushPatternErrors = 6;
constexpr int kLongFlushOnes = 18;
// Without interleaving a fade can take the pattern and the flush both,
// but the sender's zero fill goes on after the flush to the end of its
// transmission: a word on a byte boundary that is the pattern but for up
// to six bits, or has two of its bytes exact, followed past the flush by
// at least 256 bits of fill (at most eight ones in any 64 bits) up to
// where the signal ended, ends the message there. Data look so by chance
// only where they are zeros up to a cut themselves, after a word like the
// pattern (one in about 3000 byte boundaries): the bytes lost then are the
// last ones before a cut.
constexpr int kFillBits = 256;

bool LooksLikePattern(uint32_t word) {
  if (std::popcount(word ^ kEndOfMessage) <= kLongFlushPatternErrors) return true;
  int exact = 0;
  for (int b = 0; b < 32; b += 8) exact += ((word ^ kEndOfMessage) >> b & 0xFFu) == 0;
  return exact >= 2;
}

}  // namespace

int32_t ByteDelivery::BitsPerUnit(ModemMode m) {
  if (m < 0 || m >= kModemDataModeCount) return 0;
  // A frame: 32 symbols of three bits, coded at rate 1/2 in 2400V.
  if (m == kModem4800S) return 96;
  if (m == kModem2400V) return 48;
  return ModemModeTable(m).bitsPerBlock;
}

void ByteDelivery::Configure(ModemMode m) {
  mode = m;
  flushEndUnit = -1;
  tailFrom = -1;
  perUnit = BitsPerUnit(m);
  bitCount = 0;
  byte = 0;
  decodedBits = 0;
  judged = 0;
  noiseFromUnit = -1;
  signalUnit = -1;
  framesAreUnits = m == kModem4800S || m == kModem2400V;
  held.clear();
  // The Viterbi decoder's first bits come before the message's; 4800 bps is
  // not coded.
  bitsToSkip = m == kModem4800S ? 0 : 143;
  holdBits = framesAreUnits ? 32 + kFlushBits : 32;
  eomShift = 0;
  heldBits = 0;
}

void ByteDelivery::TakeBit(uint32_t bit, ByteSink& sink) {
  if (bitsToSkip > 0) {
    --bitsToSkip;
    return;
  }
  if (flushEndUnit >= 0) return;  // the flush, waiting for its verdict
  if (heldBits == holdBits) AssembleBit(HeldBit(holdBits - 1), sink);
  eomShift = (eomShift << 1) | (bit & 1);
  ringHead = (ringHead + 1) % kMaxHold;
  ring[ringHead] = static_cast<uint8_t>(bit & 1);
  heldBits = std::min(heldBits + 1, holdBits);
  if (!sink.Receiving()) return;
  if (heldBits >= 32 && eomShift == kEndOfMessage) {
    EndWithPatternAt(31, sink);
    return;
  }
  if (!framesAreUnits || heldBits < 96) return;
  // The pattern starts after whole bytes: the bit of age a is bit
  // decodedBits + heldBits - 1 - a of the data.
  const int64_t atAge95 = decodedBits + heldBits - 96;
  if (mode == kModem4800S && atAge95 % 8 == 0 &&
      std::popcount(static_cast<uint32_t>(HeldBits(95, 64)) ^ kEndOfMessage) <= kPatternErrors &&
      OnesHeld(63, 0) <= kFlushOnes) {
    EndWithPatternAt(95, sink);
    return;
  }
  if (heldBits == holdBits && decodedBits % 8 == 0 && DamagedPatternAt(holdBits - 1)) {
    heldBits = 0;
    eomShift = 0;
    patternStartBit = decodedBits;
    flushEndUnit = perUnit > 0 ? (patternStartBit + 32 + kFlushBits - 1) / perUnit : 0;
    if (judged > flushEndUnit) EndAfterFlushVerdict(flushEndUnit < GoodUnits(), sink);
    return;
  }
  if (heldBits == holdBits && decodedBits % 8 == 0 && tailFrom < 0) {
    if (LooksLikePattern(static_cast<uint32_t>(HeldBits(holdBits - 1, holdBits - 32)))) {
      tailFrom = decodedBits;
      tailFillFrom = tailFrom + 32 + kFlushBits;
    } else if (OnesHeld(holdBits - 1, holdBits - 64) == 0) {
      // Fill with nothing like the pattern before it: zeros that last to
      // the signal's end are the sender's fill or data up to a cut, and
      // handing them over says more than what is known.
      tailFrom = tailFillFrom = decodedBits;
    }
  }
}

// The fill after a possible pattern, in the held bytes past its flush of
// units judged good: false once any 64 bits of it hold more ones than the
// flush may (kFlushOnes).
bool ByteDelivery::TailFillHolds(int64_t* fillBits) const {
  int64_t bytes = 0;
  int32_t window[8] = {}, ones = 0;
  for (const Held& h : held) {
    if (h.end - 8 < tailFillFrom) continue;
    if (h.unit >= GoodUnits()) break;
    int32_t& slot = window[bytes++ % 8];
    ones += std::popcount(static_cast<uint32_t>(h.byte)) - slot;
    slot = std::popcount(static_cast<uint32_t>(h.byte));
    if (ones > kFlushOnes) return false;
  }
  if (fillBits != nullptr) *fillBits = 8 * bytes;
  return true;
}

// The flush's last unit judged: a usable signal, the message ends at the
// pattern; none, the reception ends there as after a cut (only the bytes
// of units judged good before the pattern are data).
void ByteDelivery::EndAfterFlushVerdict(bool usable, ByteSink& sink) {
  flushEndUnit = -1;
  tailFrom = -1;
  if (usable) {
    EndAtPattern(sink);
    return;
  }
  Release(sink, false);
  held.clear();
  noiseFromUnit = -1;
  signalUnit = -1;
  if (sink.Receiving()) sink.EndOfMessage();
}

bool ByteDelivery::DamagedPatternAt(int32_t age) const {
  return age >= 31 + kFlushBits &&
         std::popcount(static_cast<uint32_t>(HeldBits(age, age - 31)) ^ kEndOfMessage) <= kLongFlushPatternErrors &&
         OnesHeld(age - 32, age - 32 - kFlushBits + 1) <= kLongFlushOnes;
}

// The pattern's first bit is held at age first: the bits held before it
// are data.
void ByteDelivery::EndWithPatternAt(int32_t first, ByteSink& sink) {
  for (int32_t age = heldBits - 1; age > first && sink.Receiving(); --age) AssembleBit(HeldBit(age), sink);
  EndAtPattern(sink);
}

// What follows the pattern is the sender's flush, not data. After a message
// of bytes it ends on a byte boundary; in a start-stop stream anywhere, and
// the byte it ends in is completed with mark (1) bits, an idle line to a
// start-stop decoder (a 0 there would be a start bit).
void ByteDelivery::EndAtPattern(ByteSink& sink) {
  tailFrom = -1;
  eomShift = 0;
  heldBits = 0;
  // The units held before the pattern were a fade where the signal went on
  // after them; where it did not (the pattern decoded from what was
  // received of its block, the rest cut off) they are dropped. Without
  // interleaving a frame's pattern is only decoded from the frame itself.
  patternReleaseLimit = noiseFromUnit < 0 || framesAreUnits ? INT64_MAX : std::max(noiseFromUnit, signalUnit);
  while (bitCount != 0 && sink.Receiving()) AssembleBit(1, sink);
  Release(sink, true);
  held.clear();
  noiseFromUnit = -1;
  signalUnit = -1;
  if (!sink.Receiving()) return;
  sink.EndOfMessage();
}

void ByteDelivery::Finish(ByteSink& sink) {
  if (flushEndUnit >= 0) {
    // Ended before the flush was judged: as after a cut.
    flushEndUnit = -1;
    tailFrom = -1;
    Release(sink, false);
    held.clear();
    noiseFromUnit = -1;
    signalUnit = -1;
    return;
  }
  const int32_t n = heldBits;
  heldBits = 0;
  for (int32_t age = n - 1; age >= 0 && sink.Receiving(); --age) AssembleBit(HeldBit(age), sink);
  if (perUnit <= 0) return;
  int64_t fill = 0;
  if (tailFrom >= 0 && TailFillHolds(&fill) && fill >= kFillBits) {
    // The message ended at the pattern (or before the fill): what follows
    // is no data.
    while (!held.empty() && held.back().end > tailFrom) held.pop_back();
    for (const Held& h : held)
      if (h.unit < GoodUnits() && sink.Receiving()) sink.TakeByte(h.byte);
    held.clear();
    noiseFromUnit = -1;
    signalUnit = -1;
    tailFrom = -1;
    return;
  }
  tailFrom = -1;
  // The data end where the good units end, or where the decoded bits do.
  const int64_t good = std::min(GoodUnits() * perUnit, decodedBits);
  size_t count = 0;  // held bytes in good units, a run at the front
  while (count < held.size() && held[count].unit < GoodUnits() && held[count].end <= good) ++count;
  // The last bits up to that end: the last bytes', then those of the byte
  // not completed that follow them there.
  uint64_t tail = 0;
  int32_t tailBits = 0;
  for (size_t i = count > 4 ? count - 4 : 0; i < count; ++i) {
    tail = (tail << 8) | held[i].byte;
    tailBits += 8;
  }
  const int64_t lastEnd = count > 0 ? held[count - 1].end : 0;
  int32_t partial = 0;
  if (count > 0 && lastEnd == decodedBits - bitCount) {
    partial = static_cast<int32_t>(std::clamp<int64_t>(good - lastEnd, 0, bitCount));
    tail = (tail << partial) | ((byte >> (bitCount - partial)) & ((1u << partial) - 1));
    tailBits += partial;
  }
  // The longest run of at least a byte at the end that the pattern starts
  // with, from a byte boundary (the sender puts it after whole bytes): the
  // bytes it touches are dropped.
  for (int32_t len = std::min(tailBits, 31); len >= 8; --len) {
    const uint64_t mask = (uint64_t{1} << len) - 1;
    const int64_t start = lastEnd + partial - len;
    if (start % 8 != 0 || (tail & mask) != (kEndOfMessage >> (32 - len))) continue;
    while (count > 0 && held[count - 1].end > start) --count;
    break;
  }
  for (size_t i = 0; i < count && sink.Receiving(); ++i) sink.TakeByte(held[i].byte);
  held.clear();
  noiseFromUnit = -1;
  signalUnit = -1;
}

void ByteDelivery::AssembleBit(uint32_t bit, ByteSink& sink) {
  byte = static_cast<uint8_t>((byte << 1) | (bit & 1));
  ++decodedBits;
  if (++bitCount == 8) {
    bitCount = 0;
    if (perUnit <= 0) {
      sink.TakeByte(byte);
      return;
    }
    // Input bit n of the message came in unit n / bits per unit.
    const Held h{byte, (decodedBits - 1) / perUnit, decodedBits};
    if (held.empty() && Releasable(h))
      sink.TakeByte(byte);
    else
      held.push_back(h);
  }
}

// Bytes decoded from a run of unusable units, or from a unit the signal
// left part way, may be noise after a transmission was cut off: they are
// held until a usable unit follows (a fade: they are delivered, errors and
// all) or the reception ends (they are dropped).
void ByteDelivery::EndUnit(bool usable, bool whole, ByteSink& sink) {
  if (usable) noiseFromUnit = -1;
  if (!whole && noiseFromUnit < 0) {
    noiseFromUnit = judged;
    noiseRunStartsUsable = usable;
  }
  ++judged;
  Release(sink, false);
  if (flushEndUnit >= 0 && judged > flushEndUnit) EndAfterFlushVerdict(usable, sink);
}

void ByteDelivery::NoiseRunWasAFade() {
  if (UsableNoiseRunStart() < 0) return;
  // Only its first unit can be usable: a usable one ends the run.
  noiseRunStartsUsable = false;
  if (++noiseFromUnit >= judged) noiseFromUnit = -1;
}

// In order, those whose units allow it; at the pattern, all those before
// the first unit the signal may have left (the pattern's bits are no data).
void ByteDelivery::Release(ByteSink& sink, bool atPattern) {
  if (tailFrom >= 0 && !atPattern && !TailFillHolds(nullptr)) tailFrom = -1;  // data after all
  while (!held.empty() && sink.Receiving()) {
    const Held& h = held.front();
    if (!(atPattern ? h.unit < patternReleaseLimit : Releasable(h))) break;
    const uint8_t b = h.byte;
    held.pop_front();
    sink.TakeByte(b);
  }
}
