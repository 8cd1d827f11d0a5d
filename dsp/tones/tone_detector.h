// 8-FSK tone detector of the ALE receiver. Takes the 8000 Hz stream in blocks
// (normally 210 samples, 26.25 ms), takes the receiver's carrier offset out
// of it (OffsetCorrector: four symbols of delay) and runs a 64-point sliding
// DFT per sample
// (125 Hz bins, one window = one 8 ms symbol); gives, per sample, the
// strongest ALE tone's tribit and magnitude into a 64-entry delay line that
// the word acquisition reads once per symbol at its timing phases. Also keeps
// the symbol timing tracker (slips the stream by one sample when the energy
// drifts), the symbol quality ring used as a word's SNR, the in-band/out-of-
// band energy of the busy test, the per-bin peak hold and the timing curve of
// the tune bar.
//
// Threads: DetectTones and the delay-line readers run on the audio worker.
// The resets (ResetSlidingDft, ResetToneStatistics, ClearWordSync,
// ClearSpectrumPeaks, ClearTimingTracker) may come from any thread: they set
// a request that the audio thread carries out before its next block, so the
// recursive DFT is never cleared halfway through a sample. The word-sync
// flag, the timing offset, the energy sums and the display copies are safe to
// read from any thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

// Carrier offset of a single-sideband receiver, estimated from the ALE tones
// and taken out before the tone decisions. The tones lie on a 250 Hz grid,
// so z(n) z*(n - 32) of the analytic signal (32 samples = 4 ms = one period
// of 250 Hz) has the phase 2 pi offset / 250 for whichever tone is sent; the
// sum of these products over a window centred on the sample given out (and,
// while a frame is being received, over the whole frame) gives the offset
// within +-125 Hz, and the signal is shifted back by it. Output lags input by
// kLatency samples (four whole symbols, so the symbol phase is kept). Takes
// and gives samples at 8000 Hz, full scale 1.0.
class OffsetCorrector {
 public:
  static constexpr int kHilbertTaps = 31;  // Blackman-windowed, +-0.8 % from 600 to 3400 Hz
  static constexpr int kHilbertDelay = (kHilbertTaps - 1) / 2;
  static constexpr int kLag = 32;
  static constexpr int kWindow = 512;  // products summed around the sample given out
  static constexpr int kLatency = 256;
  static constexpr int kLookahead = kLatency - kHilbertDelay;
  static constexpr int kUpdate = 16;  // samples between offset updates

  OffsetCorrector();
  static constexpr int kMaxPrepared = 2064;
  // One sample in, the corrected sample kLatency samples earlier out.
  // in_frame: a frame is being received (its products are kept).
  float Process(float x, bool in_frame);
  // Optional: the next count (up to kMaxPrepared) samples that Process will
  // be given, so that their Hilbert filter runs four samples at a time. The
  // output is the same as without; Reset drops what is prepared.
  void Prepare(const float* x, int count);
  void Reset();
  // The offset being taken out, Hz (-125 to +125).
  double OffsetHz() const { return offset_hz_; }

 private:
  float hilbert_[kHilbertDelay + 1];  // taps at odd distances 1, 3, ... (antisymmetric)
  float in_[2 * kHilbertTaps];        // input history, doubled for a contiguous window
  int in_pos_ = 0;
  float prepared_q_[kMaxPrepared];  // the filter's output for the samples given to Prepare
  int prepared_count_ = 0;
  int prepared_next_ = 0;
  static constexpr int kZRing = 512;  // > kLookahead + kLag
  float zr_[kZRing], zi_[kZRing];
  int z_pos_ = 0;
  float cr_[kWindow], ci_[kWindow], cp_[kWindow];  // products and their power
  int c_pos_ = 0;
  double win_r_ = 0, win_i_ = 0;    // sum of the window's products
  double win_p_ = 0;                // ... and of their power
  double frame_r_ = 0, frame_i_ = 0;  // sum over the frame so far
  int since_update_ = 0;
  int since_renorm_ = 0;
  double offset_hz_ = 0;
  double rot_r_ = 1, rot_i_ = 0;    // e^{-j phase} of the shift
  double step_r_ = 1, step_i_ = 0;  // per sample
};

// What the word acquisition reads and sets once per symbol.
class SymbolStream {
 public:
  virtual ~SymbolStream() = default;
  // Delay-line entry index (taken modulo 64; 63 newest): tribit 0-7, or 8 for
  // no tone, and the smoothed magnitude of the strongest tone.
  virtual void ReadSymbolDelayLine(uint32_t index, uint32_t* tribit, float* magnitude) const = 0;
  // The same entry's strongest-tone magnitude of that symbol alone, not
  // smoothed: a slot's signal, apart from the symbols before it.
  virtual float ReadSymbolLevel(uint32_t /*index*/) const { return 0.0f; }
  virtual float GetMeanSymbolQuality() const = 0;
  virtual bool IsWordSync() const = 0;
  virtual void SetWordSync() = 0;
  // Clears the word-sync flag and nothing else: the acquisition stops
  // decoding a frame that has ended (ClearWordSync also restarts the DFT).
  virtual void EndWordSync() = 0;
  virtual void SetSymbolTimingOffset(uint32_t index) = 0;
};

class ToneDetector final : public SymbolStream {
 public:
  static constexpr int kWindow = 64;        // samples per symbol and DFT length
  static constexpr int kBins = 32;          // bins 0-31, k x 125 Hz
  static constexpr int kQualityLength = 147;
  static constexpr int kBlockSamples = 210;
  static constexpr int kMaxBlockSamples = 2048;  // longer calls are split
  static constexpr uint32_t kResetSymbols = 450000;  // one hour of symbols

  // Told once per symbol period, after the new sample is in the delay line.
  class SymbolSink {
   public:
    virtual ~SymbolSink() = default;
    virtual void OnSymbol(SymbolStream& stream) = 0;
  };
  // Gets each block's in-band magnitude sums, one a sample, in order
  // (channel noise statistics): once a block, so a lock there is taken once.
  using NoiseSink = void (*)(const float* in_band_sums, int count);
  // Gets each block's converted samples after detection (voice detector); may
  // change them.
  using BlockSink = void (*)(float* samples, int count);

  // reset_symbols: symbols without word sync after which the DFT restarts.
  explicit ToneDetector(uint32_t reset_symbols = kResetSymbols);
  ToneDetector(const ToneDetector&) = delete;
  ToneDetector& operator=(const ToneDetector&) = delete;

  void SetSymbolSink(SymbolSink* sink) { symbol_sink_ = sink; }
  void SetNoiseSink(NoiseSink sink) { noise_sink_ = sink; }
  void SetBlockSink(BlockSink sink) { block_sink_ = sink; }

  // ---- Audio thread ----
  // One block of 16-bit samples at 8000 Hz; count 0 or more (blocks longer
  // than kMaxBlockSamples are handled as several blocks).
  void DetectTones(const int16_t* samples, int count);
  void ReadSymbolDelayLine(uint32_t index, uint32_t* tribit, float* magnitude) const override;
  float ReadSymbolLevel(uint32_t index) const override { return delay_level_[(delay_start_ + index) & (kWindow - 1)]; }
  // Sum of the 147 quality values x 0.0068.
  float GetMeanSymbolQuality() const override;
  uint32_t SymbolCount() const { return symbol_counter_; }
  // The newest magnitude of a bin (0-31), for tests.
  float BinMagnitude(int bin) const;

  // ---- Any thread ----
  void InitToneDetector();      // all resets, timing tracker included
  void ResetSlidingDft();       // rotation factors, then ClearDftState
  void ClearDftState();         // DFT ring and bins, peak hold, symbol counter
  void ResetToneStatistics();   // ClearDftState, the delay-line magnitudes, the offset estimate
  void ClearSpectrumPeaks();
  void ClearTimingTracker();    // timing offset, step request, vote counter
  // Every bit of receive state back to a new detector's (word sync aside),
  // sample phase and ring positions included: offline runs that must not
  // depend on what audio came before.
  void StartFresh();
  void SetWordSync() override { word_sync_.store(1, std::memory_order_relaxed); }
  void EndWordSync() override { word_sync_.store(0, std::memory_order_relaxed); }
  void ClearWordSync();         // also ClearDftState
  bool IsWordSync() const override { return word_sync_.load(std::memory_order_relaxed) != 0; }
  void SetSymbolTimingOffset(uint32_t index) override { timing_offset_.store(index & 63, std::memory_order_relaxed); }
  uint32_t GetSymbolTimingOffset() const { return timing_offset_.load(std::memory_order_relaxed); }
  // 1 when the out-of-band sum is positive and in-band / out-of-band > 8.0,
  // else 0; both sums then restart from 0.
  uint8_t CheckToneEnergyRatio();
  // Copies of the display values, as of the last symbol (timing curve, 64
  // values) or the last block (peak hold, 32 values).
  void GetTimingCurve(float out[kWindow]) const;
  void GetSpectrumPeaks(float out[kBins]) const;
  // The pending timing step (-1, 0, +1), for tests.
  int32_t StepRequest() const { return step_request_; }
  int32_t VoteCounter() const { return vote_counter_; }
  // The carrier offset being taken out, Hz.
  double CarrierOffsetHz() const { return corrector_.OffsetHz(); }

  static float Pcm16ToFloat(int16_t sample) { return static_cast<float>(sample) * 3.05176e-5f; }

 private:
  enum Request : uint32_t {
    kClearDft = 1,
    kClearDelayLine = 2,
    kClearPeaks = 4,
    kClearTracker = 8,
    kStartFresh = 16,
  };
  void Request(uint32_t what) { requests_.fetch_or(what, std::memory_order_acq_rel); }
  void ApplyRequests();
  void DoClearDft();
  void DoStartFresh();
  void ProcessBlock(const int16_t* samples, int count);
  void ProcessSample(float x);
  void TrackSymbolTiming();
  void UpdateSymbolQuality();
  void CountSymbolsForReset();

  // Sliding DFT (split real and imaginary parts so the rotation vectorises),
  // the bins in the slot order of the decision (tone_detector.cpp).
  float ring_[kWindow];
  uint32_t ring_index_ = 0;
  uint32_t zero_run_ = 0;  // exact zeros in a row into the ring, up to kWindow
  alignas(16) float re_[kBins];
  alignas(16) float im_[kBins];
  alignas(16) float cos_[kBins];
  alignas(16) float sin_[kBins];
  alignas(16) float peak_hold_[kBins];  // in slot order too
  static constexpr int kPeakEvery = 8;
  static constexpr float kPeakLeak = 0.99203f;  // 0.999 per sample, over 8
  int peak_count_ = 0;

  // Per sample phase (0-63) of the latest symbol period.
  uint32_t sample_phase_ = 0;
  float phase_peak_[kWindow];
  float phase_in_band_[kWindow];

  // Symbol delay line as a ring: entry i is slot (delay_start_ + i) & 63.
  float delay_magnitude_[kWindow];
  float delay_level_[kWindow];
  uint8_t delay_tribit_[kWindow];
  uint32_t delay_start_ = 0;

  float quality_[kQualityLength];
  uint32_t quality_index_ = 0;
  float block_in_band_ = 0.0f;
  float block_out_band_ = 0.0f;
  float block_noise_[kMaxBlockSamples + 1];
  int block_noise_count_ = 0;
  uint32_t symbol_counter_ = 0;
  int32_t step_request_ = 0;
  int32_t vote_counter_ = 0;

  std::atomic<uint32_t> timing_offset_{0};
  std::atomic<uint8_t> word_sync_{0};
  std::atomic<uint32_t> requests_{0};
  std::atomic<float> in_band_sum_{0.0f};
  std::atomic<float> out_band_sum_{0.0f};

  mutable std::mutex display_lock_;
  float timing_curve_[kWindow];
  const uint32_t reset_symbols_;
  float peak_copy_[kBins];

  OffsetCorrector corrector_;
  SymbolSink* symbol_sink_ = nullptr;
  NoiseSink noise_sink_ = nullptr;
  BlockSink block_sink_ = nullptr;
};

// ---- The station's detector and the plain entry points ----

ToneDetector& StationToneDetector();

void InitToneDetector();
void ResetSlidingDft();
void ClearDftState();
void ResetToneStatistics();
void ClearSpectrumPeaks();
void ClearTimingTracker();
void SetWordSync();
void ClearWordSync();
bool IsWordSync();
void SetSymbolTimingOffset(uint32_t index);
uint32_t GetSymbolTimingOffset();
void ReadSymbolDelayLine(uint32_t index, uint32_t* tribit, float* magnitude);
// The station's detector as new (offline runs): see ToneDetector::StartFresh.
void StartToneDetectorFresh();
void GetTimingCurve(float out[ToneDetector::kWindow]);
void GetSpectrumPeaks(float out[ToneDetector::kBins]);
float GetMeanSymbolQuality();
uint8_t CheckToneEnergyRatio();
// 3 while word sync is set; else 2 when a word detector has seen sync (its
// flags are taken); else 1 when the tone energy ratio passes; else 0.
uint32_t BusyState();
// One block of the 8000 Hz stream (normally 210 samples), on the audio worker.
void DetectTones(const int16_t* samples, int count);
float Pcm16ToFloat(int16_t sample);
