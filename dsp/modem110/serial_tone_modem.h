// SerialToneModem: the MIL-STD-188-110A serial-tone modem in software.
// Takes bytes to send (TransmitBytes) and received audio (ReceiveSamples, real
// 16-bit samples at 9600 Hz); gives transmit audio as blocks of txBlockSize
// real float samples at 9600 Hz (PopTxBuffer/FreeTxBuffer), decoded bytes
// through the byte callback and lock/transmit notices through the status
// callback. 8-PSK at 2400 symbols/s on an 1800 Hz carrier, modes 75 to 4800
// bps with short and long interleaving. The object holds all of its state, so
// tests can run two; the station's instance is StationModem().
//
// Threads: TransmitBytes runs on the sending thread and blocks until the
// transmission has been taken; PopTxBuffer and the receiver run on the audio
// thread. Transmissions are serialised; the block queue and the receiver are
// locked.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "dsp/modem110/modem_complex.h"
#include "dsp/modem110/modem_block_equalizer.h"
#include "dsp/modem110/modem_decoder.h"
#include "dsp/modem110/modem_delivery.h"
#include "dsp/modem110/modem_demapper.h"
#include "dsp/modem110/modem_front_end.h"
#include "dsp/modem110/modem_preamble_lock.h"
#include "dsp/modem110/modem_preamble_search.h"
#include "dsp/modem110/modem_transmitter.h"
#include "dsp/modem110/modem_tx_queue.h"
#include "dsp/modem110/modem_walsh_demodulator.h"
#include "dsp/modem110/modem_modes.h"

class SerialToneModem : private DecodedBitSink, private ByteSink {
 public:
  using ByteCallback = std::function<void(uint8_t)>;
  using StatusCallback = std::function<void(int32_t code, const void* arg)>;

  // Bits the transmit buffer holds: a message must fit with its 176-bit tail
  // and one interleaver block of zero bits.
  static constexpr int32_t kTxBitCapacity = 400000;
  static constexpr int32_t kRxBlockSamples = 1920;  // 200 ms at 9600 Hz

  SerialToneModem();
  ~SerialToneModem() override;
  SerialToneModem(const SerialToneModem&) = delete;
  SerialToneModem& operator=(const SerialToneModem&) = delete;

  // --- Interface -----------------------------------------------------------
  // Samples per transmit block, 1 .. 1000000. Never waits for a running
  // transmission: then the size applies from the next one.
  void SetTxBlockSize(int32_t samples);
  void SetRxByteCallback(ByteCallback cb);
  void SetStatusCallback(StatusCallback cb);
  void EnableTx();
  void EnableRx();
  // Only while no transmission runs; modes 0..13.
  void StartTxMode(ModemMode mode);
  // "75NS" ... "4800S", exact and case-sensitive; anything else is ignored.
  void SetTxModeByName(const char* name);
  // The long name in a buffer shared by all callers (copy it before the next
  // call); above 15 the buffer is returned unchanged.
  const char* ModeName(ModemMode mode);
  const char* RxModeName();
  const char* TxModeName();
  static int32_t BitsPerInterleaverBlock(ModemMode mode);
  static int32_t BitsPer200ms(ModemMode mode);
  // Largest message (bytes) that fits the transmit buffer in the mode.
  static int32_t MaxMessageBytes(ModemMode mode);

  // Queues and modulates a whole message; returns when the transmission has
  // been taken by PopTxBuffer. Calls from several threads run one after the
  // other. Returns false when nothing was sent: count 0, transmission
  // disabled, or a message too long for the transmit buffer (reported with a
  // status-5 text).
  bool TransmitBytes(const uint8_t* bytes, int32_t count);
  // Drops the running transmission and those waiting to start (their
  // TransmitBytes return false) and the blocks not yet popped. For shutdown,
  // when nothing will take blocks any more.
  void CancelTx();
  // Oldest finished block of txBlockSize samples, or nullptr. The caller owns
  // it and gives it back with FreeTxBuffer.
  float* PopTxBuffer();
  void FreeTxBuffer(float* block);
  // Finished blocks waiting in the queue.
  size_t QueuedTxBlocks();
  // Received samples at 9600 Hz; processed in blocks of 1920.
  void ReceiveSamples(const int16_t* samples, int32_t count);
  void ResetReceiver();

  // How long TransmitBytes waits between polls of the block queue (50 ms in
  // the station; tests that pop as fast as they can shorten it).
  void SetTxPollInterval(int32_t milliseconds);

  // --- Parts exposed for tests and tools ------------------------------------
  // Writes the preamble of mode into dest (room for 11520) and returns its
  // length; sets the transmit probe patterns and frame sizes of the mode.
  int32_t BuildTxPreamble(ModemMode mode, Cpx* dest) { return transmitter.BuildPreamble(mode, dest); }
  // The two code bits (first in bit 1, second in bit 0) of the next bit.
  uint32_t EncodeBit(uint32_t bit) { return transmitter.Encoder().Encode(bit); }
  void ResetEncoder() { transmitter.Encoder().Reset(); }
  const int32_t* DataScrambler() const { return ModemDataScrambler().values; }
  // One decoder step; returns the bit decided 143 steps earlier.
  uint32_t ViterbiDecodeBit(float a, float b) { return decoder.Viterbi().DecodeBit(a, b); }
  void ResetViterbi() { decoder.ResetViterbi(); }
  void DeliverDecodedBit(uint32_t bit) { delivery.TakeBit(bit, *this); }
  void ProcessRxBlock(const float* block);  // 1920 samples
  int32_t RxState() const { return rxState; }
  ModemMode RxMode() const { return rxMode; }
  int32_t TxState() const { return transmitter.State(); }
  ModemMode TxMode() const { return transmitter.Mode(); }
  float AgcPower() const { return frontEnd.FastPower(); }
  const BlockEqualizer& BlockEq() const { return blockEq; }

 private:
  using Detection = PreambleSearch::Detection;
  using Reading = PreambleSearch::Reading;

  void Status(int32_t code, const void* arg = nullptr);
  void StatusText(const char* text);

  // Transmitter: the next 200 ms of the message to the transmitter.
  void PumpTx();
  void ApplyTxBlockSize(int32_t samples);

  // Receiver: front end and synchronisation.
  void ResetReceiverLocked();
  void SetRxMode(ModemMode mode);
  void LockOn(const Detection& det, const Detection& earlier);
  void StartData();
  int32_t DataWindow() const;
  void CheckSyncLoss();
  void EndReception();
  void TrackTiming();

  // Receiver: equaliser and demodulation.
  void ConfigureReceiver(ModemMode mode);
  void ResetEqualizer();
  void DemodDataBlock(int32_t offset);
  void JudgePendingUnit(bool nextUsable);
  bool UnitOnAirBeforeSilence(int64_t unit) const;
  double SymbolsBeforeSilence() const;
  int64_t UnitSymbols() const;
  void CountPart(int64_t symbols, bool usable);
  void TrackFrequency();

  // Receiver: the decoded bits' way to the byte callback.
  void TakeBit(uint32_t bit) override { DeliverDecodedBit(bit); }
  bool Receiving() const override { return rxState == 2; }
  void TakeByte(uint8_t byte) override;
  void EndOfMessage() override { ResetReceiverLocked(); }

  // --- State ----------------------------------------------------------------
  std::atomic<uint8_t> txEnable{0};
  std::atomic<uint8_t> rxEnable{0};
  int32_t rxProbePerFrame = 0;
  SoftDemapper demapper;
  ByteCallback onByte;
  StatusCallback onStatus;
  std::mutex callbackMutex;
  std::vector<float> rxSamples = std::vector<float>(kRxBlockSamples);
  int32_t rxSampleCount = 0;

  bool useBlockEqualizer = false;  // modes 2..13

  std::vector<uint8_t> txBits = std::vector<uint8_t>(kTxBitCapacity);
  int32_t txWrite = 0, txRead = 0;
  const PreambleReferences& refs = ModemPreambleReferences();
  const DataScramblerTable& scrambler = ModemDataScrambler();
  int32_t rxState = 0;
  ModemMode rxMode = 0;
  // The last 1.2 s of baseband (six blocks): the preamble search reads the
  // newest three; the block equaliser reads the front end's copy at the
  // sender's sample clock, which runs kAlignLag behind the newest samples
  // and drifts through the older ones.
  static constexpr int32_t kBasebandLength = ReceiveFrontEnd::kBasebandLength;
  static constexpr int32_t kSearchBase = kBasebandLength - 2880;
  ReceiveFrontEnd frontEnd;
  BlockEqualizer blockEq{frontEnd.AlignedBaseband()};
  WalshDemodulator walsh{frontEnd.WalshBaseband()};
  int32_t rxDataOffset = 0;
  // In the baseband's coordinates: where this transmission's data started,
  // and where the next one, whose preamble the search has found, starts.
  static constexpr int32_t kNoNextStart = 1 << 30;
  int32_t rxDataStart = 0;
  int32_t nextStart = kNoNextStart;
  // Where digital silence began (a capture that ended, a muted input), in
  // the same coordinates; it can lie past the newest baseband sample, the
  // filter's delay. kNoNextStart: the input is not silent.
  int32_t silenceStart = kNoNextStart;
  // Data symbols demodulated since the data's start, and how many parts
  // (frames; 200 ms blocks at 75 bps) in a row carried a usable signal up
  // to the last one wholly before the silence (or the newest).
  int64_t partSymbols = 0;
  int32_t usableRun = 0;
  PreambleSearch search;
  ModemDecoder decoder;  // deinterleaver and Viterbi decoder

  TxBlockQueue txQueue{4000};
  ModemTransmitter transmitter{txQueue};
  std::atomic<int32_t> pendingTxBlockSize{0};
  std::atomic<int32_t> txPollMs{50};
  std::atomic<uint32_t> txGeneration{0};  // CancelTx counts it up

  // Per block: noise power of the known symbols, or at 75 bps the decided
  // and the other Walsh energies; consecutive blocks without a usable
  // signal end the reception.
  float blockNoiseSum = 0.0f;  // the block equaliser's known-symbol quality
  int32_t blockNoiseCount = 0;
  float blockBestEnergy = 0.0f, blockOtherEnergy = 0.0f;
  int32_t badBlocks = 0, silentBlocks = 0;
  // The interleaver block being loaded: its frames (200 ms blocks at 75
  // bps) and those that carried a usable signal. At least this share of
  // them makes it a usable unit; all of them a whole one.
  static constexpr float kUnitUsableShare = 0.6f;
  int32_t unitParts = 0, unitUsableParts = 0;
  bool previousPartCounted = false;
  // A unit (an interleaver block; a frame without interleaving) is whole
  // when the signal was there to its end: its last part stood clear of the
  // noise, or the part after it carried a usable signal too. The last unit
  // demodulated waits for that next part.
  // Without interleaving: the known-symbol quality a frame must reach to
  // count (5 dB).
  static constexpr float kFrameWholeQuality = 0.3f;
  struct PendingUnit {
    bool waiting = false, usable = false, whole = false, clear = false;
  } pendingUnit;
  ByteDelivery delivery;
  // Timing at 75 bps: smoothed centre of the delay profile, in samples, and
  // where it stood after training. With the block equaliser: blocks since
  // training until the clock loop's reference is taken, and 0 once training
  // has been seen.
  float timingCentre = 0.0f, timingReference = 0.0f;
  PreambleLock preambleLock;
  float frequency = 0.0f;  // the receive correction, radians per 4800 Hz sample

  char modeNameBuffer[32] = {};

  std::mutex txMutex;  // one transmission at a time
  // Receiver: the audio thread and ResetReceiver callers. Recursive because a
  // byte callback may reset the receiver from inside ProcessRxBlock.
  std::recursive_mutex rxMutex;
};

// The station's modem.
SerialToneModem& StationModem();
