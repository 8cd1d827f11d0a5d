// 8-FSK tone detector: sliding DFT, tone decision, symbol delay line, timing
// tracker, quality ring, busy energy sums, peak hold and timing curve.
#include "dsp/tones/tone_detector.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ale/word_acquisition.h"
#include "ale/aqc_requests.h"
#include "dsp/tones/voice_activity_detector.h"

namespace {

// Tribit of each bin: the standard's tones on the even bins 6-20, 2750 Hz
// (bin 22) as tribit 0, 8 (no tone) elsewhere.
constexpr uint8_t kBinTribit[ToneDetector::kBins] = {
    8, 8, 8, 8, 8, 8, 0, 8, 1, 8, 3, 8, 2, 8, 6, 8,
    7, 8, 5, 8, 4, 8, 0, 8, 8, 8, 8, 8, 8, 8, 8, 8};

// The bins are kept in this order so that those needed for every sample's
// decision (4-26 even: the nine tone bins and the two out-of-band ones) lie
// in three contiguous groups of four; the others are only read for the peak
// hold, every kPeakEvery samples.
constexpr uint8_t kSlotBin[ToneDetector::kBins] = {
    4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 0, 2, 28, 30,
    1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31};
constexpr int kDecisionSlots = 12;
constexpr int kSlotOfBin(int bin) {
  for (int p = 0; p < ToneDetector::kBins; ++p)
    if (kSlotBin[p] == bin) return p;
  return -1;
}
constexpr std::array<uint8_t, ToneDetector::kBins> kBinSlot = [] {
  std::array<uint8_t, ToneDetector::kBins> a{};
  for (int k = 0; k < ToneDetector::kBins; ++k) a[k] = static_cast<uint8_t>(kSlotOfBin(k));
  return a;
}();
constexpr int kSlot4 = kSlotOfBin(4);
constexpr int kSlot6 = kSlotOfBin(6);
constexpr int kSlot24 = kSlotOfBin(24);
static_assert(kSlot4 == 0 && kSlot6 == 1 && kSlot24 == 10 && kSlotOfBin(22) == 9);
static_assert(kSlotOfBin(1) == 16 && kSlotOfBin(27) == 29 && kSlotOfBin(2) == 13);

void AddTo(std::atomic<float>& sum, float value) {
  float old = sum.load(std::memory_order_relaxed);
  while (!sum.compare_exchange_weak(old, old + value, std::memory_order_relaxed)) {
  }
}

}  // namespace

// ---- OffsetCorrector ----

OffsetCorrector::OffsetCorrector() {
  const int d = kHilbertDelay;
  for (int m = 0; m <= d; ++m) {
    if (m % 2 == 0) {
      hilbert_[m] = 0.0f;
      continue;
    }
    const double w = 0.42 + 0.5 * std::cos(M_PI * m / d) + 0.08 * std::cos(2 * M_PI * m / d);
    hilbert_[m] = static_cast<float>(2.0 / (M_PI * m) * w);
  }
  Reset();
}

void OffsetCorrector::Reset() {
  std::memset(in_, 0, sizeof in_);
  std::memset(zr_, 0, sizeof zr_);
  std::memset(zi_, 0, sizeof zi_);
  std::memset(cr_, 0, sizeof cr_);
  std::memset(ci_, 0, sizeof ci_);
  std::memset(cp_, 0, sizeof cp_);
  win_p_ = 0;
  prepared_count_ = prepared_next_ = 0;
  in_pos_ = z_pos_ = c_pos_ = 0;
  win_r_ = win_i_ = frame_r_ = frame_i_ = 0;
  since_update_ = since_renorm_ = 0;
  offset_hz_ = 0;
  rot_r_ = 1;
  rot_i_ = 0;
  step_r_ = 1;
  step_i_ = 0;
}

void OffsetCorrector::Prepare(const float* x, int count) {
  count = std::clamp(count, 0, kMaxPrepared);
  // The history and the new samples in one line: window i is line[i ...
  // i + kHilbertTaps - 1], as Process will see it. Each sample's sum is taken
  // in the same order as in Process, so the results are bit for bit the same.
  static constexpr int kHistory = kHilbertTaps - 1;
  float line[kHistory + kMaxPrepared];
  const float* h = in_ + in_pos_;
  std::memcpy(line, h + 1, kHistory * sizeof(float));
  std::memcpy(line + kHistory, x, count * sizeof(float));
  int i = 0;
#if defined(__SSE2__)
  for (; i + 4 <= count; i += 4) {
    const float* w = line + i + kHilbertDelay;
    __m128 q = _mm_setzero_ps();
    for (int m = 1; m <= kHilbertDelay; m += 2)
      q = _mm_add_ps(q, _mm_mul_ps(_mm_set1_ps(hilbert_[m]), _mm_sub_ps(_mm_loadu_ps(w - m), _mm_loadu_ps(w + m))));
    _mm_storeu_ps(prepared_q_ + i, q);
  }
#endif
  for (; i < count; ++i) {
    const float* w = line + i + kHilbertDelay;
    float q = 0.0f;
    for (int m = 1; m <= kHilbertDelay; m += 2) q += hilbert_[m] * (w[-m] - w[m]);
    prepared_q_[i] = q;
  }
  prepared_count_ = count;
  prepared_next_ = 0;
}

float OffsetCorrector::Process(float x, bool in_frame) {
  // Analytic signal of the sample kHilbertDelay back.
  in_[in_pos_] = x;
  in_[in_pos_ + kHilbertTaps] = x;
  in_pos_ = in_pos_ + 1 == kHilbertTaps ? 0 : in_pos_ + 1;
  const float* h = in_ + in_pos_;  // h[0] oldest ... h[kHilbertTaps - 1] newest
  float q;
  if (prepared_next_ < prepared_count_) {
    q = prepared_q_[prepared_next_++];
  } else {
    q = 0.0f;
    for (int m = 1; m <= kHilbertDelay; m += 2) q += hilbert_[m] * (h[kHilbertDelay - m] - h[kHilbertDelay + m]);
  }
  const float re = h[kHilbertDelay];
  zr_[z_pos_] = re;
  zi_[z_pos_] = q;

  // The lag product and the window's sum.
  const int lag = (z_pos_ - kLag) & (kZRing - 1);
  const float pr = re * zr_[lag] + q * zi_[lag];
  const float pi = q * zr_[lag] - re * zi_[lag];
  const float pp = 0.5f * (re * re + q * q + zr_[lag] * zr_[lag] + zi_[lag] * zi_[lag]);
  win_r_ += pr - cr_[c_pos_];
  win_i_ += pi - ci_[c_pos_];
  win_p_ += pp - cp_[c_pos_];
  cr_[c_pos_] = pr;
  ci_[c_pos_] = pi;
  cp_[c_pos_] = pp;
  c_pos_ = (c_pos_ + 1) & (kWindow - 1);
  if (in_frame) {
    frame_r_ += pr;
    frame_i_ += pi;
  } else {
    frame_r_ = frame_i_ = 0;
  }

  if (++since_update_ == kUpdate) {
    since_update_ = 0;
    const double sr = win_r_ + frame_r_;
    const double si = win_i_ + frame_i_;
    if (sr != 0.0 || si != 0.0) {
      offset_hz_ = std::atan2(si, sr) * 250.0 / (2.0 * M_PI);
      if (!in_frame) {
        // Clean ALE tones agree to about 0.56 (half of the products lie
        // within a symbol); 0.28 at 0 dB in 3 kHz, 0.14 at -5 dB, below 0.1
        // for noise alone.
        const double agreement = win_p_ > 0 ? std::sqrt(win_r_ * win_r_ + win_i_ * win_i_) / win_p_ : 0.0;
        offset_hz_ *= std::clamp((agreement - 0.1) / (0.25 - 0.1), 0.0, 1.0);
      }
      const double w = 2.0 * M_PI * offset_hz_ / 8000.0;
      step_r_ = std::cos(w);
      step_i_ = -std::sin(w);
    }
  }

  // The sample kLookahead back, shifted down by the offset.
  const int out = (z_pos_ - kLookahead) & (kZRing - 1);
  z_pos_ = (z_pos_ + 1) & (kZRing - 1);
  const float y = static_cast<float>(zr_[out] * rot_r_ - zi_[out] * rot_i_);
  const double r = rot_r_ * step_r_ - rot_i_ * step_i_;
  rot_i_ = rot_r_ * step_i_ + rot_i_ * step_r_;
  rot_r_ = r;
  if (++since_renorm_ == 256) {
    since_renorm_ = 0;
    const double g = 1.0 / std::sqrt(rot_r_ * rot_r_ + rot_i_ * rot_i_);
    rot_r_ *= g;
    rot_i_ *= g;
  }
  return y;
}

// ---- ToneDetector ----

ToneDetector::ToneDetector(uint32_t reset_symbols) : reset_symbols_(reset_symbols) {
  std::memset(timing_curve_, 0, sizeof timing_curve_);
  std::memset(peak_copy_, 0, sizeof peak_copy_);
  for (int p = 0; p < kBins; ++p) {
    const int k = kSlotBin[p];
    cos_[p] = static_cast<float>(std::cos(-2.0 * M_PI * k / kWindow));
    sin_[p] = static_cast<float>(std::sin(-2.0 * M_PI * k / kWindow));
  }
  DoStartFresh();
}

// ---- Requests from any thread ----

void ToneDetector::InitToneDetector() { Request(kClearDft | kClearTracker); }
void ToneDetector::ResetSlidingDft() { Request(kClearDft); }
void ToneDetector::ClearDftState() { Request(kClearDft); }
void ToneDetector::ResetToneStatistics() { Request(kClearDft | kClearDelayLine); }
void ToneDetector::ClearTimingTracker() { Request(kClearTracker); }
void ToneDetector::StartFresh() { Request(kStartFresh); }

void ToneDetector::ClearSpectrumPeaks() {
  Request(kClearPeaks);
  std::lock_guard<std::mutex> g(display_lock_);
  std::memset(peak_copy_, 0, sizeof peak_copy_);
}

void ToneDetector::ClearWordSync() {
  word_sync_.store(0, std::memory_order_relaxed);
  Request(kClearDft);
}

void ToneDetector::ApplyRequests() {
  uint32_t r = requests_.exchange(0, std::memory_order_acq_rel);
  if (!r) return;
  if (r & kStartFresh) DoStartFresh();
  if (r & kClearDft) DoClearDft();
  if (r & kClearDelayLine) {
    std::memset(delay_magnitude_, 0, sizeof delay_magnitude_);
    std::memset(delay_level_, 0, sizeof delay_level_);
    corrector_.Reset();
  }
  if (r & kClearPeaks) std::memset(peak_hold_, 0, sizeof peak_hold_);
  if (r & kClearTracker) {
    timing_offset_.store(0, std::memory_order_relaxed);
    step_request_ = 0;
    vote_counter_ = 0;
  }
}

void ToneDetector::DoClearDft() {
  // The rotation factors are constant; clearing ring and bins together keeps
  // the recursion consistent (bins = DFT of the ring).
  std::memset(ring_, 0, sizeof ring_);
  ring_index_ = 0;
  std::memset(re_, 0, sizeof re_);
  std::memset(im_, 0, sizeof im_);
  std::memset(peak_hold_, 0, sizeof peak_hold_);
  zero_run_ = kWindow;  // the ring holds zeros, the bins are exactly 0
  symbol_counter_ = 0;
}

void ToneDetector::DoStartFresh() {
  DoClearDft();
  std::memset(phase_peak_, 0, sizeof phase_peak_);
  std::memset(phase_in_band_, 0, sizeof phase_in_band_);
  std::memset(delay_magnitude_, 0, sizeof delay_magnitude_);
  std::memset(delay_level_, 0, sizeof delay_level_);
  std::memset(delay_tribit_, 0, sizeof delay_tribit_);
  std::memset(quality_, 0, sizeof quality_);
  sample_phase_ = 0;
  delay_start_ = 0;
  quality_index_ = 0;
  peak_count_ = 0;
  step_request_ = 0;
  vote_counter_ = 0;
  timing_offset_.store(0, std::memory_order_relaxed);
  in_band_sum_.store(0.0f, std::memory_order_relaxed);
  out_band_sum_.store(0.0f, std::memory_order_relaxed);
  corrector_.Reset();
}

uint8_t ToneDetector::CheckToneEnergyRatio() {
  float in = in_band_sum_.exchange(0.0f, std::memory_order_relaxed);
  float out = out_band_sum_.exchange(0.0f, std::memory_order_relaxed);
  return (out > 0.0f && in / out > 8.0f) ? 1 : 0;
}

void ToneDetector::GetTimingCurve(float out[kWindow]) const {
  std::lock_guard<std::mutex> g(display_lock_);
  std::memcpy(out, timing_curve_, sizeof timing_curve_);
}

void ToneDetector::GetSpectrumPeaks(float out[kBins]) const {
  std::lock_guard<std::mutex> g(display_lock_);
  std::memcpy(out, peak_copy_, sizeof peak_copy_);
}

// ---- Audio thread ----

void ToneDetector::ReadSymbolDelayLine(uint32_t index, uint32_t* tribit, float* magnitude) const {
  uint32_t slot = (delay_start_ + index) & (kWindow - 1);
  *tribit = delay_tribit_[slot];
  *magnitude = delay_magnitude_[slot];
}

float ToneDetector::GetMeanSymbolQuality() const {
  float sum = 0.0f;
  for (int i = 0; i < kQualityLength; ++i) sum += quality_[i];
  return sum * 0.0068f;
}

float ToneDetector::BinMagnitude(int bin) const {
  if (bin < 0 || bin >= kBins) return 0.0f;
  const int p = kBinSlot[bin];
  return std::sqrt(re_[p] * re_[p] + im_[p] * im_[p]);
}

void ToneDetector::DetectTones(const int16_t* samples, int count) {
  if (!samples) return;
  while (count > 0) {
    int n = std::min(count, kMaxBlockSamples);
    ProcessBlock(samples, n);
    samples += n;
    count -= n;
  }
}

void ToneDetector::ProcessBlock(const int16_t* samples, int count) {
  ApplyRequests();
  float x[kMaxBlockSamples + 1];
  static_assert(kMaxBlockSamples + 1 <= OffsetCorrector::kMaxPrepared);
  for (int i = 0; i < count; ++i) x[i] = Pcm16ToFloat(samples[i]);
  // A pending timing step repeats or drops the block's last sample.
  int processed = count;
  if (step_request_ > 0) {
    x[count] = x[count - 1];
    processed = count + 1;
  } else if (step_request_ < 0) {
    processed = count - 1;
  }
  step_request_ = 0;

  // The busy test's energy sums are gathered per block and published once.
  block_in_band_ = 0.0f;
  block_out_band_ = 0.0f;
  block_noise_count_ = 0;
  corrector_.Prepare(x, processed);
  for (int i = 0; i < processed; ++i) ProcessSample(x[i]);
  if (noise_sink_) noise_sink_(block_noise_, block_noise_count_);
  AddTo(in_band_sum_, block_in_band_);
  AddTo(out_band_sum_, block_out_band_);
  {
    std::lock_guard<std::mutex> g(display_lock_);
    for (int k = 0; k < kBins; ++k) peak_copy_[k] = (k >= 1 && k <= 27) ? peak_hold_[kBinSlot[k]] : 0.0f;
  }
  if (block_sink_) block_sink_(x, count);
}

void ToneDetector::ProcessSample(float input) {
  const float x = corrector_.Process(input, IsWordSync());
  // SlideDft: replace the oldest sample and rotate every bin.
  const float d = x - ring_[ring_index_];
  ring_[ring_index_] = x;
  ring_index_ = (ring_index_ + 1) & (kWindow - 1);
  // A window of digital silence (a squelch, a recording that has ended)
  // holds no tone: the recursion's rounding residue of the sound before it
  // would decide the same tone on every symbol, as a word's copies agree.
  // Its bins are exactly 0, and the decision below is "no tone".
  const bool silent_window = x == 0.0f && zero_run_ < kWindow && ++zero_run_ == kWindow;
  if (x != 0.0f) zero_run_ = 0;
#if defined(__SSE2__)
  const __m128 vd = _mm_set1_ps(d);
#pragma GCC unroll 8
  for (int p = 0; p < kBins; p += 4) {
    const __m128 a = _mm_add_ps(_mm_load_ps(re_ + p), vd);
    const __m128 b = _mm_load_ps(im_ + p);
    const __m128 c = _mm_load_ps(cos_ + p);
    const __m128 s = _mm_load_ps(sin_ + p);
    _mm_store_ps(re_ + p, _mm_sub_ps(_mm_mul_ps(a, c), _mm_mul_ps(b, s)));
    _mm_store_ps(im_ + p, _mm_add_ps(_mm_mul_ps(a, s), _mm_mul_ps(b, c)));
  }
#else
  for (int p = 0; p < kBins; ++p) {
    const float a = re_[p] + d;
    const float b = im_[p];
    re_[p] = a * cos_[p] - b * sin_[p];
    im_[p] = a * sin_[p] + b * cos_[p];
  }
#endif
  if (silent_window) {
    std::memset(re_, 0, sizeof re_);
    std::memset(im_, 0, sizeof im_);
  }

  // DecideTone: magnitudes of the decision slots four at a time, then the
  // strongest of the nine tone bins: the first one of the largest magnitude,
  // or none when all are 0. The in-band sum is taken bin by bin in order.
  alignas(16) float mag[kBins];
  float best = 0.0f;
  int best_slot = kSlot4;  // any slot whose bin has no tribit
#if defined(__SSE2__)
  for (int p = 0; p < kDecisionSlots; p += 4) {
    const __m128 r = _mm_load_ps(re_ + p);
    const __m128 i = _mm_load_ps(im_ + p);
    _mm_store_ps(mag + p, _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(r, r), _mm_mul_ps(i, i))));
  }
  {
    // Magnitudes are never negative or NaN, so the largest is a plain max.
    const __m128 lo = _mm_loadu_ps(mag + 1);
    const __m128 hi = _mm_loadu_ps(mag + 5);
    __m128 v = _mm_max_ps(lo, hi);
    v = _mm_max_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 0, 3, 2)));
    v = _mm_max_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1)));
    const float top = std::max(_mm_cvtss_f32(v), mag[9]);
    if (top > 0.0f) {
      const __m128 t = _mm_set1_ps(top);
      const int hits = _mm_movemask_ps(_mm_cmpeq_ps(lo, t)) | _mm_movemask_ps(_mm_cmpeq_ps(hi, t)) << 4 |
                       (mag[9] == top ? 1 << 8 : 0);
      best = top;
      best_slot = 1 + __builtin_ctz(static_cast<unsigned>(hits));
    }
  }
#else
  for (int p = 0; p < kDecisionSlots; ++p) mag[p] = std::sqrt(re_[p] * re_[p] + im_[p] * im_[p]);
  for (int p = kSlot6; p < kSlot6 + 9; ++p) {
    if (mag[p] > best) {
      best = mag[p];
      best_slot = p;
    }
  }
#endif
  float in_band = 0.0f;
#pragma GCC unroll 9
  for (int p = kSlot6; p < kSlot6 + 9; ++p) in_band += mag[p];
  // Peak hold (display only) every kPeakEvery samples, with the leak of
  // that many samples. Every slot is held; only bins 1-27 are shown.
  if (++peak_count_ == kPeakEvery) {
    peak_count_ = 0;
#if defined(__SSE2__)
    const __m128 leak = _mm_set1_ps(kPeakLeak);
    const __m128 rest = _mm_set1_ps(1.0f - kPeakLeak);
    for (int p = 0; p < kBins; p += 4) {
      __m128 m;
      if (p < kDecisionSlots) {
        m = _mm_load_ps(mag + p);
      } else {
        const __m128 r = _mm_load_ps(re_ + p);
        const __m128 i = _mm_load_ps(im_ + p);
        m = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(r, r), _mm_mul_ps(i, i)));
      }
      const __m128 held = _mm_load_ps(peak_hold_ + p);
      const __m128 leaked = _mm_add_ps(_mm_mul_ps(leak, held), _mm_mul_ps(rest, m));
      const __m128 up = _mm_cmpgt_ps(m, held);
      _mm_store_ps(peak_hold_ + p, _mm_or_ps(_mm_and_ps(up, m), _mm_andnot_ps(up, leaked)));
    }
#else
    for (int p = 0; p < kBins; ++p) {
      const float m = p < kDecisionSlots ? mag[p] : std::sqrt(re_[p] * re_[p] + im_[p] * im_[p]);
      const float held = peak_hold_[p];
      peak_hold_[p] = m > held ? m : kPeakLeak * held + (1.0f - kPeakLeak) * m;
    }
#endif
  }
  block_in_band_ += in_band;
  block_out_band_ += mag[kSlot4] + mag[kSlot24];
  phase_peak_[sample_phase_] = best;
  phase_in_band_[sample_phase_] = in_band;
  block_noise_[block_noise_count_++] = in_band;

  // PushSymbolDelayLine: each phase keeps a leaky average of its magnitude.
  const uint32_t slot = delay_start_;
  delay_magnitude_[slot] = 0.98f * delay_magnitude_[slot] + 0.02f * best;
  delay_level_[slot] = best;
  delay_tribit_[slot] = kBinTribit[kSlotBin[best_slot]];
  delay_start_ = (delay_start_ + 1) & (kWindow - 1);

  if (sample_phase_ == 0) {
    TrackSymbolTiming();
    if (symbol_sink_) symbol_sink_->OnSymbol(*this);
    UpdateSymbolQuality();
    CountSymbolsForReset();
  }
  sample_phase_ = (sample_phase_ + 1) & (kWindow - 1);
}

void ToneDetector::TrackSymbolTiming() {
  const uint32_t offset = timing_offset_.load(std::memory_order_relaxed);
  float a = 0.0f;
  float b = 0.0f;
  for (uint32_t j = 0; j < 32; ++j) a += delay_magnitude_[(delay_start_ + offset + j) & 63];
  for (uint32_t j = 32; j < 64; ++j) b += delay_magnitude_[(delay_start_ + offset + j) & 63];
  if (a < b)
    ++vote_counter_;
  else
    --vote_counter_;
  if (vote_counter_ > 16) {
    vote_counter_ = 0;
    step_request_ = 1;
  } else if (vote_counter_ < -16) {
    vote_counter_ = 0;
    step_request_ = -1;
  }
  std::lock_guard<std::mutex> g(display_lock_);
  for (uint32_t i = 0; i < 64; ++i) timing_curve_[i] = delay_magnitude_[(delay_start_ + i) & 63];
}

void ToneDetector::UpdateSymbolQuality() {
  uint32_t best = 0;
  float peak = 0.0f;
  for (uint32_t p = 0; p < kWindow; ++p) {
    if (phase_peak_[p] > peak) {
      peak = phase_peak_[p];
      best = p;
    }
  }
  const float s = phase_in_band_[best];
  const float rest = s - phase_peak_[best];
  quality_[quality_index_] = rest > 0.0f ? s / rest : 0.0f;
  quality_index_ = (quality_index_ + 1) % kQualityLength;
}

void ToneDetector::CountSymbolsForReset() {
  ++symbol_counter_;
  // Rounding error of the recursive DFT builds up slowly; restart it when
  // nothing is being received.
  // The offset corrector's sums are recursive too.
  if (symbol_counter_ > reset_symbols_ && !IsWordSync()) {
    DoClearDft();
    corrector_.Reset();
  }
}

// ---- The station's detector ----

ToneDetector& StationToneDetector() {
  static ToneDetector* detector = [] {
    auto* d = new ToneDetector;
    d->SetSymbolSink(&StationWordAcquisition());
    d->SetNoiseSink(&AccumulateChannelNoise);
    d->SetBlockSink([](float* samples, int count) { VoiceActivityDetector::ProcessBlock(samples, count); });
    return d;
  }();
  return *detector;
}

void InitToneDetector() {
  VoiceActivityDetector::Init();
  StationToneDetector().InitToneDetector();
}
void ResetSlidingDft() { StationToneDetector().ResetSlidingDft(); }
void StartToneDetectorFresh() { StationToneDetector().StartFresh(); }
void ClearDftState() { StationToneDetector().ClearDftState(); }
void ResetToneStatistics() { StationToneDetector().ResetToneStatistics(); }
void ClearSpectrumPeaks() { StationToneDetector().ClearSpectrumPeaks(); }
void ClearTimingTracker() { StationToneDetector().ClearTimingTracker(); }
void SetWordSync() { StationToneDetector().SetWordSync(); }
void ClearWordSync() { StationToneDetector().ClearWordSync(); }
bool IsWordSync() { return StationToneDetector().IsWordSync(); }
void SetSymbolTimingOffset(uint32_t index) { StationToneDetector().SetSymbolTimingOffset(index); }
uint32_t GetSymbolTimingOffset() { return StationToneDetector().GetSymbolTimingOffset(); }
void ReadSymbolDelayLine(uint32_t index, uint32_t* tribit, float* magnitude) {
  StationToneDetector().ReadSymbolDelayLine(index, tribit, magnitude);
}
void GetTimingCurve(float out[ToneDetector::kWindow]) { StationToneDetector().GetTimingCurve(out); }
void GetSpectrumPeaks(float out[ToneDetector::kBins]) { StationToneDetector().GetSpectrumPeaks(out); }
float GetMeanSymbolQuality() { return StationToneDetector().GetMeanSymbolQuality(); }
uint8_t CheckToneEnergyRatio() { return StationToneDetector().CheckToneEnergyRatio(); }

uint32_t BusyState() {
  ToneDetector& d = StationToneDetector();
  if (d.IsWordSync()) return 3;
  if (AnyWordDetectorSynced()) return 2;
  return d.CheckToneEnergyRatio() ? 1 : 0;
}

void DetectTones(const int16_t* samples, int count) { StationToneDetector().DetectTones(samples, count); }
float Pcm16ToFloat(int16_t sample) { return ToneDetector::Pcm16ToFloat(sample); }
