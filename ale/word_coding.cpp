// ALE word coding, the transmit symbol queue and the modem event queue.
#include "ale/word_coding.h"

#include <atomic>
#include <bit>
#include <cstring>
#include <new>

#include "core/event_ids.h"
#include "ale/golay.h"
#include "ale/link_protection.h"
#include "ale/link_state_machine.h"
#include "ale/protocol_trace.h"
#include "ale/word_acquisition.h"
#include "core/database/config_block.h"
#include "core/display/display.h"
#include "dsp/tones/tone_detector.h"

PointerQueue* TxSymbolQueue = nullptr;
PointerQueue* ModemEventQueue = nullptr;

namespace {

// Transmit position, written by the audio thread only. The block in
// transmission is taken off the queue when it starts, so the audio thread
// alone owns (and frees) it and a flush can never free it under its feet.
SymbolBlock* tx_block = nullptr;
std::atomic<uint32_t> tx_index{kSymbolsPerWord};
std::atomic<uint32_t> tx_state{kTxIdle};

// Overflow reports: one console line per run of refusals.
std::atomic<bool> tx_overflow_reported{false};
std::atomic<bool> event_overflow_reported{false};
// The record PopModemEvent handed out last (worker thread only).
ModemEventRecord* popped_event = nullptr;
// Underrun notices the full event queue refused, still to be delivered.
std::atomic<int32_t> pending_underruns{0};

int QueueBlock(SymbolBlock* block) {
  if (QueuePush(TxSymbolQueue, block)) {
    tx_overflow_reported.store(false, std::memory_order_relaxed);
    return 1;
  }
  delete block;
  if (!tx_overflow_reported.exchange(true, std::memory_order_relaxed))
    DisplayPrintf("ERROR TX Symbol Queue Overflowed\n");
  return 0;
}

int QueueFilledBlock(uint8_t symbol) {
  auto* block = new (std::nothrow) SymbolBlock;
  if (!block) return 0;
  std::memset(block->symbols, symbol, sizeof block->symbols);
  return QueueBlock(block);
}

bool TakeOne(std::atomic<int32_t>& counter) {
  int32_t n = counter.load(std::memory_order_relaxed);
  while (n > 0)
    if (counter.compare_exchange_weak(n, n - 1, std::memory_order_relaxed)) return true;
  return false;
}

bool PushUnderrunRecord() {
  auto* r = new (std::nothrow) ModemEventRecord;
  if (!r) return false;
  r->event_id = static_cast<int32_t>(EV_ALE_TX_UNDERUN);
  if (QueuePush(ModemEventQueue, r)) return true;
  delete r;
  return false;
}

// Moves kept underrun notices into the queue, oldest first, while it has room.
void FlushPendingUnderruns() {
  while (TakeOne(pending_underruns)) {
    if (!PushUnderrunRecord()) {
      pending_underruns.fetch_add(1, std::memory_order_relaxed);
      return;
    }
  }
}

void FreeQueues() {
  if (TxSymbolQueue)
    while (void* p = QueuePop(TxSymbolQueue)) delete static_cast<SymbolBlock*>(p);
  if (ModemEventQueue)
    while (void* p = QueuePop(ModemEventQueue)) delete static_cast<ModemEventRecord*>(p);
  QueueDestroy(TxSymbolQueue);
  QueueDestroy(ModemEventQueue);
  TxSymbolQueue = nullptr;
  ModemEventQueue = nullptr;
  delete tx_block;
  tx_block = nullptr;
  tx_index.store(kSymbolsPerWord, std::memory_order_relaxed);
  tx_state.store(kTxIdle, std::memory_order_relaxed);
  pending_underruns.store(0, std::memory_order_relaxed);
  delete popped_event;
  popped_event = nullptr;
}

}  // namespace

// ---- Coding ----

void CodeWordBits(AleWord word, uint8_t bits[kBitsPerWord]) {
  const uint32_t w = word & 0xFFFFFF;
  const uint32_t high = w >> 12;
  const uint32_t low = w & 0xFFF;
  const uint32_t a = high << 12 | GolayEncode(high);
  const uint32_t b = low << 12 | (GolayEncode(low) ^ 0xFFF);  // B's check bits inverted
  int i = 0;
  for (int k = 23; k >= 0; --k) {
    bits[i++] = static_cast<uint8_t>((a >> k) & 1);
    bits[i++] = static_cast<uint8_t>((b >> k) & 1);
  }
  bits[48] = 0;  // stuff bit
  std::memcpy(bits + 49, bits, 49);
  std::memcpy(bits + 98, bits, 49);
}

void HalfCodeCosts(const int (&ones)[48], const int (&heard)[48], int (&cost_a)[4096], int (&cost_b)[4096]) {
  // A half's cost is the copies' zeros over its 0 bits and their ones over
  // its 1 bits: a base (every bit 0) plus, per bit set, that position's
  // weight zeros - ones (-3 to 3), summed by popcount over the bit planes of
  // the weights shifted to 0..6.
  int base[2] = {0, 0};
  uint32_t plane[2][3] = {};
  for (int k = 0; k < 24; ++k)
    for (int half = 0; half < 2; ++half) {
      const int p = 2 * k + half;
      const int zeros = heard[p] - ones[p];
      base[half] += 3 - zeros;
      const int w = zeros - ones[p] + 3;
      for (int j = 0; j < 3; ++j)
        if ((w >> j) & 1) plane[half][j] |= 1u << (23 - k);
    }
  const auto cost = [&](int half, uint32_t code) {
    return base[half] + std::popcount(code & plane[half][0]) + 2 * std::popcount(code & plane[half][1]) +
           4 * std::popcount(code & plane[half][2]) - 3 * std::popcount(code);
  };
  for (uint32_t h = 0; h < 4096; ++h) {
    const uint32_t a = h << 12 | GolayEncode(h);
    cost_a[h] = cost(0, a);
    cost_b[h] = cost(1, a ^ 0xFFF);
  }
}

void PackTribits(const uint8_t bits[kBitsPerWord], SymbolBlock* block) {
  for (int i = 0; i < kSymbolsPerWord; ++i)
    block->symbols[i] = static_cast<uint8_t>((bits[3 * i] & 1) << 2 | (bits[3 * i + 1] & 1) << 1 |
                                             (bits[3 * i + 2] & 1));
}

void CodeWordSymbols(AleWord word, SymbolBlock* block) {
  uint8_t bits[kBitsPerWord];
  CodeWordBits(word, bits);
  PackTribits(bits, block);
}

// ---- Transmit ----

int EncodeWordSymbols(AleWord word) {
  ProtectTxWord(word);
  auto* block = new (std::nothrow) SymbolBlock;
  if (!block) return 0;
  CodeWordSymbols(word, block);
  return QueueBlock(block);
}

int SendAleWord(AleWord word) {
  TraceTxWord(word);
  int queued = EncodeWordSymbols(word);
  if (IsAqcBurstEnabled() && AlePreamble(word) == kPreambleFrom && IsAqcBurstAfterFrom())
    QueueAqcBurstBlock();
  return queued;
}

int SendAleWords(const AleWord* words, int count) {
  int queued = 0;
  for (int i = 0; words && i < count; ++i) queued += SendAleWord(words[i]);
  return queued;
}

int QueueTuneBlock() { return QueueFilledBlock(kSymbolTune); }

int SendTuneBlocks() {
  uint32_t n = GetTuneWords();
  if (n > 50) n = 50;
  int queued = 0;
  for (uint32_t i = 0; i < n; ++i) queued += QueueTuneBlock();
  return queued;
}

int QueueAqcBurstBlock() { return QueueFilledBlock(kSymbolAqcBurst); }

int SendRawRow(const uint8_t bits[kBitsPerWord]) {
  // Linking protection moves on as for a further call word; the row itself
  // is not ciphered.
  AleWord step = 4u << 24;
  ProtectTxWord(step);
  return QueueRawBits(bits);
}

int QueueRawBits(const uint8_t bits[kBitsPerWord]) {
  if (!bits) return 0;
  auto* block = new (std::nothrow) SymbolBlock;
  if (!block) return 0;
  PackTribits(bits, block);
  return QueueBlock(block);
}

void FlushTxSymbolQueue() {
  QueueRemoveIf(
      TxSymbolQueue, [](void*) { return false; },
      [](void* p) { delete static_cast<SymbolBlock*>(p); });
}

uint8_t NextTxSymbol() {
  uint32_t index = tx_index.load(std::memory_order_relaxed);
  if (tx_block && index < kSymbolsPerWord) {
    uint8_t s = tx_block->symbols[index];
    ++index;
    tx_index.store(index, std::memory_order_relaxed);
    if (index == kSymbolsPerWord) {
      // The finished block is released at once, so an idle queue reads idle.
      delete tx_block;
      tx_block = nullptr;
    }
    return s;
  }
  delete tx_block;
  tx_block = static_cast<SymbolBlock*>(QueuePop(TxSymbolQueue));
  if (!tx_block) {
    tx_state.store(kTxIdle, std::memory_order_relaxed);
    tx_index.store(kSymbolsPerWord, std::memory_order_relaxed);
    return kSymbolSilence;
  }
  tx_state.store(kTxSending, std::memory_order_relaxed);
  tx_index.store(1, std::memory_order_relaxed);
  return tx_block->symbols[0];
}

uint32_t GetTxSymbolStatus() {
  if (tx_index.load(std::memory_order_relaxed) < kSymbolsPerWord) return kTxSending;
  return QueueCount(TxSymbolQueue) > 0 ? kTxSending : kTxIdle;
}

uint32_t TxTimeRemaining() {
  const uint32_t index = tx_index.load(std::memory_order_relaxed);
  const bool sending = index < kSymbolsPerWord;
  const uint32_t blocks = static_cast<uint32_t>(QueueCount(TxSymbolQueue)) + (sending ? 1 : 0);
  return (sending ? (kSymbolsPerWord - index) * 8 : 0) + 392 * blocks;
}

// ---- Modem events ----

int InitWordModem(int32_t event_queue_size, int32_t symbol_queue_size) {
  FreeQueues();
  ModemEventQueue = QueueCreate(event_queue_size);
  TxSymbolQueue = QueueCreate(symbol_queue_size);
  tx_overflow_reported.store(false, std::memory_order_relaxed);
  event_overflow_reported.store(false, std::memory_order_relaxed);
  ClearWordSync();
  ResetWordAcquisition();
  return ModemEventQueue && TxSymbolQueue ? 1 : 0;
}

void ShutdownWordModem() { FreeQueues(); }

void PostTxUnderrun() {
  FlushPendingUnderruns();
  if (pending_underruns.load(std::memory_order_relaxed) > 0 || !PushUnderrunRecord())
    pending_underruns.fetch_add(1, std::memory_order_relaxed);
}

int PostAleWordRecord(const RxWordRecord& record) {
  FlushPendingUnderruns();
  auto* r = new (std::nothrow) ModemEventRecord;
  if (!r) return 0;
  r->event_id = static_cast<int32_t>(EV_ALE_WORD);
  r->word = record;
  if (QueuePush(ModemEventQueue, r)) {
    event_overflow_reported.store(false, std::memory_order_relaxed);
    return 1;
  }
  delete r;
  if (!event_overflow_reported.exchange(true, std::memory_order_relaxed))
    DisplayPrintf("ERROR Modem Event Queue Overflowed\n");
  return 0;
}

ModemEventRecord* PopModemEvent() {
  // The record handed out last time is done with now.
  delete popped_event;
  popped_event = static_cast<ModemEventRecord*>(QueuePop(ModemEventQueue));
  if (!popped_event && TakeOne(pending_underruns)) {
    popped_event = new (std::nothrow) ModemEventRecord;
    if (popped_event) popped_event->event_id = static_cast<int32_t>(EV_ALE_TX_UNDERUN);
  }
  return popped_event;
}

void ResetWordSync() {
  ClearWordSync();
  ResetRxLp();
}
