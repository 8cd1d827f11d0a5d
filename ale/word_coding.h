// ALE word modem, transmit half and the hand-over queues. A 24-bit ALE word
// (preamble in bits 21-23, three 7-bit characters) becomes a block of 49
// tribit symbols: its two 12-bit halves Golay (24,12) coded (the second with
// inverted check bits), interleaved bit by bit, one stuff bit, sent three
// times. Blocks go on the TxSymbolQueue (2000 blocks), which the audio thread
// drains symbol by symbol through NextTxSymbol. Received words and the end of
// a transmission go from the audio thread to the worker thread through the
// ModemEventQueue (20 records).
#pragma once
#include <cstdint>

#include "core/pointer_queue.h"

// ---- The ALE word ----

using AleWord = uint32_t;

constexpr uint32_t kPreambleData = 0;
constexpr uint32_t kPreambleThru = 1;
constexpr uint32_t kPreambleTo = 2;
constexpr uint32_t kPreambleTwas = 3;
constexpr uint32_t kPreambleFrom = 4;
constexpr uint32_t kPreambleTis = 5;
constexpr uint32_t kPreambleCmd = 6;
constexpr uint32_t kPreambleRep = 7;

inline uint32_t AlePreamble(AleWord w) { return (w >> 21) & 7; }
// The word's place in a transmitted frame (bits 24-26), read by linking
// protection; 0 on received words.
inline uint32_t TxWordFlag(AleWord w) { return (w >> 24) & 7; }
inline AleWord MakeAleWord(uint32_t preamble, uint32_t c1, uint32_t c2, uint32_t c3) {
  return (preamble & 7) << 21 | (c1 & 0x7F) << 14 | (c2 & 0x7F) << 7 | (c3 & 0x7F);
}

// ---- Symbol blocks ----

constexpr int kSymbolsPerWord = 49;   // 392 ms at 125 baud
constexpr int kBitsPerWord = 147;     // three copies of 48 coded bits + stuff bit
constexpr uint8_t kSymbolTune = 8;
constexpr uint8_t kSymbolSilence = 9;
constexpr uint8_t kSymbolAqcBurst = 16;  // a whole block of 16 = the AQC burst
constexpr uint32_t kTxIdle = 9;
constexpr uint32_t kTxSending = 10;

struct SymbolBlock {
  uint8_t symbols[kSymbolsPerWord];
};

// The coded bits of the low 24 bits of a word (no linking protection):
// 147 bytes of 0/1, three identical copies of A23 B23 A22 B22 ... A0 B0 0.
void CodeWordBits(AleWord word, uint8_t bits[kBitsPerWord]);
// 147 bits to 49 tribits, three bits per symbol, first bit highest.
void PackTribits(const uint8_t bits[kBitsPerWord], SymbolBlock* block);
// CodeWordBits then PackTribits.
void CodeWordSymbols(AleWord word, SymbolBlock* block);
// Of a word slot's three copies, per Golay half, how many of the 72 copy
// bits differ from the code of each of the 4096 half-words (B's check bits
// inverted, as sent). `ones[p]` and `heard[p]` count, per coded position p
// of A23 B23 ... A0 B0, the copies that carry a 1 and those that carry a
// bit at all: a copy bit not heard differs from either value.
void HalfCodeCosts(const int (&ones)[48], const int (&heard)[48], int (&cost_a)[4096], int (&cost_b)[4096]);

// ---- Transmit (any composing thread) ----
// Each queueing function returns 1 when the block was queued and 0 when the
// full queue refused it (the block is then freed and a console line says so).

// Protocol trace, coding and the AQC burst after a FROM word when the frame
// takes one.
int SendAleWord(AleWord word);
// SendAleWord for each; returns the number queued.
int SendAleWords(const AleWord* words, int count);
// Linking protection by the word's TxWordFlag, then the coded block.
int EncodeWordSymbols(AleWord word);
int QueueTuneBlock();
// The configured number of tune blocks (0-50); returns the number queued.
int SendTuneBlocks();
int QueueAqcBurstBlock();
// A 147-bit DTM/DBM row: linking protection steps as for a word, the row goes
// out as it is.
int SendRawRow(const uint8_t bits[kBitsPerWord]);
int QueueRawBits(const uint8_t bits[kBitsPerWord]);
// Drops every block not yet started; the block in transmission finishes.
void FlushTxSymbolQueue();

// ---- Transmit (audio thread) ----

// The next symbol for the 8-FSK modulator: 0-9 or 16; 9 with nothing queued.
uint8_t NextTxSymbol();
// 10 while a block waits or the current one is unfinished, else 9. Any thread.
uint32_t GetTxSymbolStatus();
// Milliseconds of queued air time: (49 - index) x 8 for the block in
// transmission plus 392 per block, the one in transmission included. Any
// thread.
uint32_t TxTimeRemaining();

// ---- Received words and modem events ----

struct RxWordRecord {
  uint32_t word = 0;           // decoded word, after linking protection
  int32_t disagreements = 0;   // 0-48: positions where the copies differ
  int32_t golay_errors = 0;    // larger of the halves' counts, 0-4
  // 1 when the copies' plain 2-of-3 vote decodes another word: their tone
  // energy alone carried this one.
  int32_t vote_split = 0;
  double quality = 0.0;        // mean symbol quality, the word's SNR
  float level = 0.0f;          // mean strongest-tone magnitude over the slot
  int32_t bad = 0;             // 1 when over FVOTES/FERRORS
  uint8_t raw_bits[kBitsPerWord] = {};  // the three copies as received
  int32_t mark = 0;            // kRxMarkFrameStart, kRxMarkSyncLost or 0
  uint32_t frame = 0;          // the acquisition's number of its frame (0: none)
  // A frame's first word: 1 when it began within the last word slot decoded
  // for the frame before (which then held this frame's start).
  int32_t began_in_last_slot = 0;
  // A frame's first word: 1 when it lies off the word timing of the frame
  // before by more than a symbol, so that it is another transmission, not
  // that frame found again after a fade.
  int32_t off_last_timing = 0;
  // A frame's first word: the word in the slot before it at its phase, when
  // Golay decoded it within the frame's limits but too unsure to post (0:
  // none), and its vote disagreements; a transmission may have been on the
  // air there.
  uint32_t unsure_word_before = 0;
  int32_t unsure_before_disagreements = 0;
  // A frame's first word: 1 when the two word slots before it at its phase
  // held no signal (noise, digital silence or one steady tone), so that the
  // frame began the transmission; 0 when a signal was there or the slots
  // could not be heard (the frame before, a receiver just started).
  int32_t no_signal_before = 0;
  // A sync-lost mark: 1 when the two word slots after the last word posted
  // held no signal (as the slots before a frame are judged), so that the
  // transmission ended with that word.
  int32_t no_signal_after = 0;
  // 1 when the word's slot held mostly no tone (digital silence) or one
  // steady tone: no word, whatever its bits decode to.
  int32_t silent = 0;
};
// The first word of an acquisition: whatever frame the parser still holds
// open was lost with the word sync before it.
constexpr int32_t kRxMarkFrameStart = 1;
// No word: the receiver lost word sync and found no frame since; an open
// frame will get no more words.
constexpr int32_t kRxMarkSyncLost = 2;

struct ModemEventRecord {
  int32_t event_id = 0;  // 502 EV_ALE_WORD or 503 EV_ALE_TX_UNDERUN
  RxWordRecord word;     // for EV_ALE_WORD
};

// The two queues, created by InitWordModem.
extern PointerQueue* TxSymbolQueue;
extern PointerQueue* ModemEventQueue;

// At engine start-up (20 and 2000): creates the queues (freeing earlier ones
// with what they hold), clears word sync and resets the transmit position
// and the word acquisition. Returns 1, or 0 when a queue cannot be made.
int InitWordModem(int32_t event_queue_size, int32_t symbol_queue_size);
// Frees both queues and what they hold; for shutdown, when no thread uses
// them any more.
void ShutdownWordModem();

// Audio thread: the output has played the last queued symbol. Never lost: a
// notice the full queue refuses is kept and delivered as soon as there is
// room (or by PopModemEvent once the queue is empty).
void PostTxUnderrun();
// Audio thread: one received word. Returns 1 when queued, 0 when the full
// queue refused it (a console line says so).
int PostAleWordRecord(const RxWordRecord& record);
// Worker thread (the one consumer): the oldest modem event, or null. The
// record belongs to the word modem and stays valid until the next call.
ModemEventRecord* PopModemEvent();

// Clears word sync (acquisition searches again) and the linking-protection
// receive search. Any thread.
void ResetWordSync();
