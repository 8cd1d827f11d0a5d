// Serial-tone modem block equaliser. Takes each 200 ms block of aligned
// baseband (two samples per symbol) in the modes with known symbols between
// the data frames; gives soft bit values in the deinterleaver (or, at 4800
// bps, the decided bits). Per frame:
//  1. tentative decisions of the frame's data from an equaliser designed on
//     the channel extrapolated from the last two estimates;
//  2. a least-squares estimate of the channel's response to one symbol at
//     the frame's known symbols, from the samples over them and the data
//     just decided, each tap held to the channel's long-term delay profile
//     (taps where the channel has no power stay near zero, so the estimate
//     spans 5 ms paths without paying for the empty ones);
//  3. the final decisions, each from a minimum mean-square-error decision-
//     feedback equaliser computed on the channel interpolated between the
//     estimates on both sides of the data, with soft values scaled by the
//     output noise that design predicts or, where more, by the decisions'
//     local residual.
// The estimates need no adaptation time, so they follow fading of several
// hertz, which adaptive taps cannot.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "dsp/modem110/modem_block_equalizer.h"

namespace {

constexpr int kFf = 32;  // feed-forward taps (T/2)
constexpr int k8pskTribit[8] = {0, 1, 3, 2, 6, 7, 5, 4};  // symbol value -> tribit

// Nearest point of the constellation (0..7 by step) to u; its index.
int NearestPoint(Cpx u, int step) {
  int decision = 0;
  float best = -1e30f;
  for (int v = 0; v < 8; v += step) {
    const Cpx p = PskPoint(v);
    const float proj = u.re * p.re + u.im * p.im;
    if (proj > best) {
      best = proj;
      decision = v;
    }
  }
  return decision;
}

// The expected constellation point (0..7 by step) given the equaliser output
// u at unit scale with output noise `noise`. Fed back in place of the nearest
// point, a doubtful decision cancels and estimates with less than a full
// wrong symbol, so one error in a fade spoils less of what follows.
Cpx ExpectedPoint(Cpx u, int step, float noise) {
  if (!std::isfinite(u.re + u.im)) return PskPoint(0);  // as the nearest point would give
  const float scale = 2.0f / std::max(noise, 1e-4f);
  float proj[8];
  float best = -1e30f;
  for (int v = 0; v < 8; v += step) {
    const Cpx p = PskPoint(v);
    proj[v] = u.re * p.re + u.im * p.im;
    best = std::max(best, proj[v]);
  }
  float sum = 0.0f;
  Cpx mean;
  for (int v = 0; v < 8; v += step) {
    const float w = std::exp((proj[v] - best) * scale);
    sum += w;
    mean += PskPoint(v) * w;
  }
  return mean * (1.0f / sum);
}

// Solves A x = b for a Hermitian positive definite A (n x n, row stride
// kStride, lower triangle used and overwritten). False when A is not
// positive definite (x untouched).
template <int kStride>
bool CholeskySolve(Cpx (*a)[kStride], const Cpx* b, Cpx* x, int n) {
  for (int j = 0; j < n; ++j) {
    float d = a[j][j].re;
    for (int p = 0; p < j; ++p) d -= Norm(a[j][p]);
    if (!(d > 0.0f)) return false;
    d = std::sqrt(d);
    a[j][j] = {d, 0.0f};
    const float inv = 1.0f / d;
    for (int i = j + 1; i < n; ++i) {
      Cpx acc = a[i][j];
      for (int p = 0; p < j; ++p) acc = acc - MulConj(a[i][p], a[j][p]);
      a[i][j] = acc * inv;
    }
  }
  Cpx y[kStride];
  for (int i = 0; i < n; ++i) {
    Cpx acc = b[i];
    for (int p = 0; p < i; ++p) acc = acc - a[i][p] * y[p];
    y[i] = acc * (1.0f / a[i][i].re);
  }
  for (int i = n - 1; i >= 0; --i) {
    Cpx acc = y[i];
    for (int p = i + 1; p < n; ++p) acc = acc - Conj(a[p][i]) * x[p];
    x[i] = acc * (1.0f / a[i][i].re);
  }
  return true;
}

// Profile floor, relative to its peak: a tap where the channel has had no
// power is held to zero this hard.
constexpr float kProfileFloor = 1e-6f;
// Symbols before the end of the known symbols an estimate uses (their
// samples, less the channel's span).
constexpr int kEstimateSymbols = 64;
// Symbols per equaliser design: tentative and final decisions.
constexpr int kTentativeDesign = 16;
constexpr int kFinalDesign = 8;
// Output noise at which a decision counts half in an estimate: a decision
// made in a fade would otherwise steer the estimate after it.
constexpr float kTrustNoise = 0.01f;
// Decisions either side of a symbol whose mean residual bounds the noise its
// soft values are scaled by: the design's noise leaves out the channel's
// estimate error and wrong decisions fed back, which in a fade make the
// decoder trust bits that are wrong.
constexpr int kResidualSpan = 8;

}  // namespace

Cpx& BlockEqualizer::Symbol(int32_t n) { return blkSym[std::clamp(n + kBlkHistory, 0, kBlkSymbols - 1)]; }
float& BlockEqualizer::Confidence(int32_t n) { return blkConf[std::clamp(n + kBlkHistory, 0, kBlkSymbols - 1)]; }

// How far a decision made with output noise `noise` is trusted in an
// estimate (a known symbol: 1).
static float DecisionWeight(float noise) { return noise < 0.0f ? 0.0f : 1.0f / (1.0f + noise / kTrustNoise); }

BlockEqualizer::BlockEqualizer(const Cpx* x) : baseband(x) { Reset(); }

void BlockEqualizer::Configure(ModemMode m) {
  mode = m;
  scramblerIndex = 0;
  if (m < 2 || m > 13) return;
  probesPerFrame = m <= 9 ? 20 : 16;
  dataPerFrame = m <= 9 ? 20 : 32;
  framesPerBlock = ModemModeTable(m).framesPerBlock;
  const ModemModeInfo& info = ModemModeTable(m);
  for (int i = 0; i < 20; ++i) {
    probeA[i] = PskPoint(i < 16 ? kPreamblePatterns[info.d1][i % 8] : 0);
    probeB[i] = PskPoint(i < 16 ? kPreamblePatterns[info.d2][i % 8] : 0);
  }
}

bool BlockEqualizer::Finite() const {
  bool finite = true;
  for (int k = 0; k < kBlkTaps; ++k) finite = finite && std::isfinite(blkPrev[k].re + blkPrev[k].im);
  return finite && std::isfinite(blkNoise);
}

void BlockEqualizer::Reset() {
  std::fill(blkSym, blkSym + kBlkSymbols, Cpx{});
  std::fill(blkConf, blkConf + kBlkSymbols, 0.0f);
  std::fill(blkPrev, blkPrev + kBlkTaps, Cpx{});
  std::fill(blkPrev2, blkPrev2 + kBlkTaps, Cpx{});
  std::fill(blkProfile, blkProfile + kBlkTaps, 1.0f);
  blkPrevCentre = -48.0f;
  blkPrev2Centre = -96.0f;
  blkNoise = 0.01f;
  blkWindow = 0;
  std::fill(timingProfile, timingProfile + kBlkTaps, 0.0f);
  timingPathCount = 0;
}

// Span of tap offsets holding the channel (profile at least 1 % of its
// peak), and the profile-weighted centre.
void BlockEqualizer::ActiveSpan(int* lo, int* hi, float* centre) const {
  const float peak = *std::max_element(blkProfile, blkProfile + kBlkTaps);
  *lo = kBlkLo;
  *hi = kBlkHi;
  *centre = 16.0f;
  if (!(peak > 0.0f)) return;
  int first = kBlkTaps - 1, last = 0;
  float energy = 0.0f, moment = 0.0f;
  for (int i = 0; i < kBlkTaps; ++i) {
    if (blkProfile[i] >= 0.01f * peak) {
      first = std::min(first, i);
      last = std::max(last, i);
    }
    energy += blkProfile[i];
    moment += blkProfile[i] * static_cast<float>(i + kBlkLo);
  }
  *lo = first + kBlkLo;
  *hi = last + kBlkLo;
  if (energy > 0.0f) *centre = moment / energy;
}

// Least-squares channel estimate from the samples whose symbols lie in
// [first, end) (those outside count as zero, and the samples that taps in
// the channel's span would take from them are left out). Each tap is held
// to zero by the noise over its profile power. Gives the estimate, its
// residual noise power per sample and the symbol time it stands for.
bool BlockEqualizer::Estimate(int32_t offset, int32_t first, int32_t end, Cpx* h, float* noise,
                                    float* centre) {
  int lo, hi;
  float middle;
  ActiveSpan(&lo, &hi, &middle);
  const int32_t tStart = offset + 2 * first + hi;
  const int32_t tEnd = offset + 2 * end + lo;
  if (tEnd - tStart < 16) return false;
  const float peak = *std::max_element(blkProfile, blkProfile + kBlkTaps);
  const float floor = std::max(kProfileFloor * peak, 1e-12f);
  float residual = 0.0f;
  float observations = 0.0f;
  int active = 0;
  const int centreTap = std::clamp(static_cast<int>(std::lround(middle)) - kBlkLo, 0, kBlkTaps - 1);
  std::fill(h, h + kBlkTaps, Cpx{});
  for (int phase = 0; phase < 2; ++phase) {
    // Taps of this phase (offsets kBlkLo + phase + 2j) where the channel
    // has had power, and those a few samples either side of its span, where
    // a clock offset moves it; the others stay zero (their prior would hold
    // them there anyway).
    constexpr int kMax = (kBlkTaps + 1) / 2;
    constexpr int kMargin = 8;
    const int count = phase == 0 ? kMax : kBlkTaps / 2;
    int tap[kMax];
    int m = 0;
    for (int j = 0; j < count; ++j) {
      const int offsetOfTap = kBlkLo + phase + 2 * j;
      if (blkProfile[phase + 2 * j] >= floor || (offsetOfTap >= lo - kMargin && offsetOfTap <= hi + kMargin))
        tap[m++] = j;
    }
    if (m == 0) continue;
    Cpx a[kMax][kMax];
    Cpx b[kMax];
    for (int i = 0; i < m; ++i) {
      b[i] = Cpx{};
      for (int j = 0; j <= i; ++j) a[i][j] = Cpx{};
    }
    int32_t t0 = tStart;
    if (((t0 - offset - kBlkLo - phase) & 1) != 0) ++t0;
    Cpx x[kMax];
    for (int32_t t = t0; t < tEnd; t += 2) {
      // Tap j multiplies symbol (t - offset - kBlkLo - phase)/2 - j.
      const int32_t n0 = (t - offset - kBlkLo - phase) / 2;
      // Weighted by the trust in the symbol at the channel's centre.
      const float wt = Confidence(n0 - (centreTap - phase) / 2);
      if (!(wt > 0.0f)) continue;
      for (int i = 0; i < m; ++i) x[i] = Symbol(n0 - tap[i]);
      const Cpx y = baseband[t] * wt;
      for (int i = 0; i < m; ++i) {
        b[i] += MulConj(y, x[i]);
        const Cpx xi = x[i] * wt;
        for (int j = 0; j <= i; ++j) a[i][j] += MulConj(x[j], xi);
      }
    }
    for (int i = 0; i < m; ++i) {
      const float p = blkProfile[phase + 2 * tap[i]];
      a[i][i].re += blkNoise / std::max(p, floor);
      if (p >= 0.01f * peak) ++active;
    }
    Cpx taps[kMax];
    if (!CholeskySolve<kMax>(a, b, taps, m)) return false;
    for (int i = 0; i < m; ++i) h[phase + 2 * tap[i]] = taps[i];
    for (int32_t t = t0; t < tEnd; t += 2) {
      const int32_t n0 = (t - offset - kBlkLo - phase) / 2;
      Cpx predicted;
      for (int i = 0; i < m; ++i) predicted += taps[i] * Symbol(n0 - tap[i]);
      const float wt = Confidence(n0 - (centreTap - phase) / 2);
      residual += wt * Norm(baseband[t] - predicted);
      observations += wt;
    }
  }
  const float freedom = std::max(observations - static_cast<float>(active), 0.5f * observations);
  if (!(freedom > 1.0f)) return false;
  *noise = residual / freedom;
  // The samples' middle, less the channel's centre, in symbols.
  *centre = (0.5f * static_cast<float>(tStart + tEnd) - static_cast<float>(offset) - middle) * 0.5f;
  for (int i = 0; i < kBlkTaps; ++i)
    if (!std::isfinite(h[i].re + h[i].im)) return false;
  return std::isfinite(*noise);
}

// The feed-forward window starts a sample before the channel's first
// arrival. Before it the window would see only symbols already decided,
// which the feedback cancels anyway; every tap moved past the last arrival
// lets the filter cancel the echoes of symbols still to come. Placed where
// it held the most energy, the window left the later path of a 2 ms channel
// without the samples that cancel its echo, the output leaned on the
// feedback, and one wrong decision set off a burst of them.
void BlockEqualizer::ChooseWindow() {
  constexpr int kLead = 1;
  int lo, hi;
  float centre;
  ActiveSpan(&lo, &hi, &centre);
  blkWindow = std::clamp(lo - kLead, kBlkLo, kBlkHi - kFf + 1);
}

// Minimum mean-square-error decision-feedback equaliser for channel h:
// feed-forward taps over window offsets blkWindow.. +31 for the symbol at the
// window, feedback taps for the kBlkFeedback symbols before it; everything
// else (later symbols, earlier ones past the feedback) is interference. The
// output is unbiased at unit symbol scale; returns its noise power, or a
// negative value when there is no channel to design for.
float BlockEqualizer::Design(const Cpx* h, Cpx* ff, Cpx* fb) const {
  const int w0 = blkWindow;
  // Taps below 1e-6 of the strongest count as zero: the channel's span,
  // outside which the interference sums need not run.
  float power = 0.0f, peak = 0.0f;
  for (int i = 0; i < kBlkTaps; ++i) {
    power += Norm(h[i]);
    peak = std::max(peak, Norm(h[i]));
  }
  if (!(power > 1e-12f)) return -1.0f;
  int first = 0, last = kBlkTaps - 1;
  while (first < last && Norm(h[first]) < 1e-6f * peak) ++first;
  while (last > first && Norm(h[last]) < 1e-6f * peak) --last;
  const int lo = first + kBlkLo, hi = last + kBlkLo;
  auto g = [&](int m, int k) -> Cpx {
    const int i = w0 + k + 2 * m - kBlkLo;
    return (i >= first && i <= last) ? h[i] : Cpx{};
  };
  const float noise = std::max(blkNoise, 1e-5f * power);
  Cpx r[kFf][kFf];
  for (int k = 0; k < kFf; ++k)
    for (int l = 0; l <= k; ++l) r[k][l] = Cpx{};
  const int mMin = -((kFf - 1 + w0 - lo) / 2) - 1;
  const int mMax = (hi - w0) / 2 + 1;
  for (int m = mMin; m <= mMax; ++m) {
    if (m >= 1 && m <= kBlkFeedback) continue;
    // Nonzero range of g(m, .).
    const int kFirst = std::max(0, lo - w0 - 2 * m);
    const int kLast = std::min(kFf - 1, hi - w0 - 2 * m);
    for (int k = kFirst; k <= kLast; ++k) {
      const Cpx gk = g(m, k);
      for (int l = kFirst; l <= k; ++l) r[k][l] += MulConj(gk, g(m, l));
    }
  }
  for (int k = 0; k < kFf; ++k) r[k][k].re += noise;
  Cpx g0[kFf], w[kFf];
  for (int k = 0; k < kFf; ++k) g0[k] = g(0, k);
  if (!CholeskySolve<kFf>(r, g0, w, kFf)) return -1.0f;
  float gamma = 0.0f;
  for (int k = 0; k < kFf; ++k) gamma += g0[k].re * w[k].re + g0[k].im * w[k].im;
  if (!(gamma > 1e-6f) || !std::isfinite(gamma)) return -1.0f;
  gamma = std::min(gamma, 1.0f - 1e-6f);
  const float scale = 1.0f / gamma;
  for (int k = 0; k < kFf; ++k) ff[k] = Conj(w[k]) * scale;
  for (int j = 1; j <= kBlkFeedback; ++j) {
    Cpx acc;
    for (int k = 0; k < kFf; ++k) acc += ff[k] * g(j, k);
    fb[j - 1] = acc * -1.0f;
  }
  return (1.0f - gamma) / gamma;
}

Cpx BlockEqualizer::Equalize(int32_t offset, int32_t n, const Cpx* ff, const Cpx* fb) {
  const Cpx* x = baseband + offset + 2 * n + blkWindow;
  Cpx y;
  for (int k = 0; k < kFf; ++k) y += ff[k] * x[k];
  for (int j = 1; j <= kBlkFeedback; ++j) y += fb[j - 1] * Symbol(n - j);
  return y;
}

// Channel at symbol time t on the line through estimates (ca, a), (cb, b).
void BlockEqualizer::Interpolate(const Cpx* a, float ca, const Cpx* b, float cb, float t, Cpx* out) {
  const float span = cb - ca;
  const float u = span > 1.0f ? (t - ca) / span : 1.0f;
  for (int i = 0; i < kBlkTaps; ++i) out[i] = a[i] + (b[i] - a[i]) * u;
}

void BlockEqualizer::Train(int32_t offset, ModemMode trainMode, int32_t trainRepetitions) {
  Reset();
  frameCount = 0;
  const ModemMode m = std::clamp(trainMode, 0, 15);
  const PreambleReferences& refs = ModemPreambleReferences();
  // The known symbols of the repetition with the given count.
  const auto fill = [&](int count) {
    for (int j = 0; j < 480; ++j) {
      Cpx q;
      if (j < 288)
        q = refs.sync[j];
      else if (j < 352)
        q = refs.mode[m][j - 288];
      else if (j < 448)
        q = refs.count[count][j - 352];
      else
        q = refs.tail[j - 448];
      Symbol(j) = q;
      Confidence(j) = 1.0f;
    }
  };
  // The delay profile over the last repetitions still in the buffer (up to
  // four, 0.8 s: one alone, in a fade at a low SNR, gives a profile that
  // misses a path), then the estimates at the end of the last one held to
  // it. The first pass starts from a flat profile, whose estimates at a low
  // SNR put noise in every tap: taps far from the channel pass the span
  // threshold and the window misses the channel. A second pass held to the
  // first one's profile keeps those near zero.
  const int repetitions = std::clamp(trainRepetitions, 1, 4);
  for (int pass = 0; pass < 2; ++pass) {
    float profile[kBlkTaps] = {};
    float noise = 0.0f;
    int estimates = 0;
    for (int r = repetitions - 1; r >= 0; --r) {
      fill(r);
      for (int end = 96; end <= 480; end += 48) {
        Cpx h[kBlkTaps];
        float n, c;
        if (!Estimate(offset - 960 * r, end - 96, end, h, &n, &c)) continue;
        for (int i = 0; i < kBlkTaps; ++i) profile[i] += Norm(h[i]);
        noise += n;
        ++estimates;
      }
    }
    if (estimates == 0) break;
    for (int i = 0; i < kBlkTaps; ++i) blkProfile[i] = profile[i] / static_cast<float>(estimates);
    blkNoise = std::max(noise / static_cast<float>(estimates), 1e-9f);
  }
  fill(0);
  ChooseWindow();
  float n;
  if (!Estimate(offset, 480 - 96 - 48, 480 - 48, blkPrev2, &n, &blkPrev2Centre))
    std::fill(blkPrev2, blkPrev2 + kBlkTaps, Cpx{});
  if (!Estimate(offset, 480 - 96, 480, blkPrev, &n, &blkPrevCentre))
    std::fill(blkPrev, blkPrev + kBlkTaps, Cpx{});
  // The data block that follows starts where this repetition ends.
  std::memmove(blkSym, blkSym + 480, kBlkHistory * sizeof(Cpx));
  std::memmove(blkConf, blkConf + 480, kBlkHistory * sizeof(float));
  std::fill(blkSym + kBlkHistory, blkSym + kBlkSymbols, Cpx{});
  std::fill(blkConf + kBlkHistory, blkConf + kBlkSymbols, 0.0f);
  blkPrevCentre -= 480.0f;
  blkPrev2Centre -= 480.0f;
}

void BlockEqualizer::DemodBlock(int32_t offset, const SoftDemapper& demapper, InterleaverBank& bank,
                                DecodedBitSink& sink) {
  turn = Turn{};
  qualitySum = 0.0f;
  qualityCount = 0;
  const int32_t data = dataPerFrame, probes = probesPerFrame;
  const int32_t frameLength = data + probes;
  frames = 480 / frameLength;
  usableFrames = 0;
  const int step = demapper.PointStep();
  std::fill(blkSym + kBlkHistory, blkSym + kBlkSymbols, Cpx{});
  std::fill(blkConf + kBlkHistory, blkConf + kBlkSymbols, 0.0f);
  const DataScramblerTable& scrambler = ModemDataScrambler();
  auto scramblerAt = [&](int32_t n) { return scrambler.points[(scramblerIndex + n) % 160]; };
  Cpx ff[kFf], fb[kBlkFeedback], h[kBlkTaps], next[kBlkTaps];
  // A frame's equaliser outputs, their design noise and residual, held until
  // its soft values are loaded.
  Cpx frameOut[480];
  float frameNoise[480], frameResidual[480];
  for (int f = 0; f < frames && sink.Receiving(); ++f) {
    const int32_t a = f * frameLength;
    ChooseWindow();
    // 1. Tentative decisions on the extrapolated channel.
    float designNoise = -1.0f;
    for (int32_t n = a; n < a + data; ++n) {
      if ((n - a) % kTentativeDesign == 0) {
        Interpolate(blkPrev2, blkPrev2Centre, blkPrev, blkPrevCentre, static_cast<float>(n + kTentativeDesign / 2), h);
        designNoise = Design(h, ff, fb);
      }
      const Cpx s = scramblerAt(n);
      Cpx point;
      if (designNoise >= 0.0f) point = ExpectedPoint(MulConj(Equalize(offset, n, ff, fb), s), step, designNoise);
      Symbol(n) = point * s;
      Confidence(n) = DecisionWeight(designNoise);
    }
    ++frameCount;
    const Cpx* probe = nullptr;
    if (frameCount == framesPerBlock - 1) {
      probe = probeA;
    } else if (frameCount == framesPerBlock) {
      probe = probeB;
      frameCount = 0;
    }
    for (int32_t k = 0; k < probes; ++k) {
      const int32_t n = a + data + k;
      Symbol(n) = (probe ? probe[k] : Cpx{1.0f, 0.0f}) * scramblerAt(n);
      Confidence(n) = 1.0f;
    }
    // The known symbols' correlation at each delay, held to no prior: where
    // the channel really lies, for the timing loop (the estimates, held to
    // the delay profile, cannot show the channel leaving it).
    for (int i = 0; i < kBlkTaps; ++i) {
      Cpx acc;
      for (int32_t k = 0; k < probes; ++k) {
        const int32_t n = a + data + k;
        acc += MulConj(baseband[offset + 2 * n + kBlkLo + i], Symbol(n));
      }
      timingProfile[i] += 0.02f * (Norm(acc) - timingProfile[i]);
    }
    // 2. The channel at the known symbols.
    float noise = 0.0f, centre = 0.0f;
    const int32_t end = a + frameLength;
    const bool estimated = Estimate(offset, end - kEstimateSymbols, end, next, &noise, &centre);
    if (!estimated) {
      std::copy(blkPrev, blkPrev + kBlkTaps, next);
      centre = blkPrevCentre + static_cast<float>(frameLength);
      noise = blkNoise;
    }
    // Known-symbol quality: noise over channel power, about the output
    // noise of an equaliser at unit scale.
    float power = 0.0f;
    for (int i = 0; i < kBlkTaps; ++i) power += Norm(next[i]);
    const float quality = power > 0.0f ? noise / power : 1e6f;
    const bool usable = std::isfinite(quality) && quality <= kUsableQuality;
    frameUsable[f] = usable;
    frameQuality[f] = std::isfinite(quality) ? quality : 1e6f;
    usableFrames += usable;
    if (mode == kModem4800S) OwnKnownFit(offset, a + data, a + frameLength, next, power, f);
    // 3. Final decisions on the interpolated channel.
    for (int32_t n = a; n < a + data && sink.Receiving(); ++n) {
      if ((n - a) % kFinalDesign == 0) {
        Interpolate(blkPrev, blkPrevCentre, next, centre, static_cast<float>(n + kFinalDesign / 2), h);
        designNoise = Design(h, ff, fb);
      }
      const Cpx s = scramblerAt(n);
      Cpx u;
      if (designNoise >= 0.0f) u = MulConj(Equalize(offset, n, ff, fb), s);
      const int v = NearestPoint(u, step);
      Symbol(n) = (designNoise >= 0.0f ? ExpectedPoint(u, step, designNoise) : Cpx{}) * s;
      Confidence(n) = DecisionWeight(designNoise);
      if (mode == kModem4800S) {
        const int tribit = k8pskTribit[v];
        sink.TakeBit((tribit >> 2) & 1);
        sink.TakeBit((tribit >> 1) & 1);
        sink.TakeBit(tribit & 1);
      } else {
        frameOut[n - a] = u;
        frameNoise[n - a] = designNoise;
        frameResidual[n - a] = Norm(u - PskPoint(v));
      }
    }
    if (mode != kModem4800S) {
      for (int32_t i = 0; i < data && sink.Receiving(); ++i) {
        const int32_t first = std::max(0, i - kResidualSpan), last = std::min(data - 1, i + kResidualSpan);
        float residual = 0.0f;
        for (int32_t j = first; j <= last; ++j) residual += frameResidual[j];
        residual /= static_cast<float>(last - first + 1);
        const float noise = frameNoise[i];
        demapper.Load(frameOut[i], noise >= 0.0f ? std::max({noise, residual, 1e-3f}) : 1e6f, bank);
      }
    }
    // The quality for the lost-signal check.
    if (std::isfinite(quality)) {
      qualitySum += std::min(quality, 1e6f);
      ++qualityCount;
    }
    // The turn of the channel from one estimate to the next: what the
    // frequency correction has left over, summed over the block.
    if (estimated) {
      Cpx step;
      for (int i = 0; i < kBlkTaps; ++i) step += MulConj(next[i], blkPrev[i]);
      const float span = centre - blkPrevCentre;
      if (span > 0.5f && std::isfinite(step.re + step.im)) {
        // Per symbol, weighted by the channel's power, so a fade counts less.
        turn.turn += step;
        turn.span += span;
        ++turn.frames;
      }
    }
    if (estimated) {
      constexpr float kProfileWeight = 0.02f;  // about a second
      for (int i = 0; i < kBlkTaps; ++i) blkProfile[i] += kProfileWeight * (Norm(next[i]) - blkProfile[i]);
      blkNoise = std::max(blkNoise + 0.1f * (noise - blkNoise), 1e-9f);
    }
    std::copy(blkPrev, blkPrev + kBlkTaps, blkPrev2);
    blkPrev2Centre = blkPrevCentre;
    std::copy(next, next + kBlkTaps, blkPrev);
    blkPrevCentre = centre;
  }
  // The next block's symbols count from its start.
  const int32_t length = frames * frameLength;
  std::memmove(blkSym, blkSym + length, kBlkHistory * sizeof(Cpx));
  std::memmove(blkConf, blkConf + length, kBlkHistory * sizeof(float));
  blkPrevCentre -= static_cast<float>(length);
  blkPrev2Centre -= static_cast<float>(length);
  scramblerIndex = (scramblerIndex + length) % 160;
}

// How well the known symbols [first, end) of frame f fit the estimate h
// (of channel power `power`): the mean residual over the samples made of
// them alone, or at least the last kMinSamples ones (a channel longer than
// the known symbols: the rest of those samples is the frame's decided
// data), and over the last quarter of those samples, each over the power.
void BlockEqualizer::OwnKnownFit(int32_t offset, int32_t first, int32_t end, const Cpx* h, float power, int32_t f) {
  constexpr int32_t kMinSamples = 8;
  int lo, hi;
  float centre;
  ActiveSpan(&lo, &hi, &centre);
  const int32_t tEnd = offset + 2 * end + lo;
  const int32_t tStart = std::min(offset + 2 * first + hi, tEnd - kMinSamples);
  const int32_t tailStart = tEnd - std::max<int32_t>((tEnd - tStart) / 4, 1);
  float residual = 0.0f, tail = 0.0f;
  for (int32_t t = tStart; t < tEnd; ++t) {
    Cpx predicted;
    // Tap i multiplies symbol (t - offset - kBlkLo - i) / 2 where that is whole.
    for (int i = (t - offset - kBlkLo) & 1; i < kBlkTaps; i += 2) predicted += h[i] * Symbol((t - offset - kBlkLo - i) / 2);
    const float r = Norm(baseband[t] - predicted);
    residual += r;
    if (t >= tailStart) tail += r;
  }
  const bool ok = power > 0.0f && tEnd > tStart;
  const float mean = ok ? residual / static_cast<float>(tEnd - tStart) / power : 1e6f;
  const float tailMean = ok ? tail / static_cast<float>(tEnd - tailStart) / power : 1e6f;
  ownKnownQuality[f] = std::isfinite(mean) ? mean : 1e6f;
  ownKnownTailQuality[f] = std::isfinite(tailMean) ? tailMean : 1e6f;
}

// How far the channel's paths have moved since the timing reference was
// taken, in samples: the known symbols' correlation (held to no prior) is
// fitted with a parabola around each path's reference delay, and the moves
// are weighted by the paths' strength. Per path, not over the channel's
// energy or span: when one of two paths fades, those jump by half the
// paths' spacing, the paths themselves stay. The first call takes the
// reference (up to four paths, the peaks above a fifth of the strongest)
// and gives 0.
float BlockEqualizer::TimingError() {
  const float* p = timingProfile;
  const float floor = *std::min_element(p, p + kBlkTaps);
  const float peak = *std::max_element(p, p + kBlkTaps) - floor;
  if (!(peak > 0.0f)) return 0.0f;
  const auto at = [&](int i) { return p[std::clamp(i, 0, kBlkTaps - 1)] - floor; };
  // The peak of the parabola through the three values around i.
  const auto fit = [&](int i) {
    const float a = at(i - 1), b = at(i), c = at(i + 1);
    const float d = a - 2.0f * b + c;
    return static_cast<float>(i) + (d < 0.0f ? std::clamp(0.5f * (a - c) / d, -1.0f, 1.0f) : 0.0f);
  };
  if (timingPathCount == 0) {
    for (int i = 1; i + 1 < kBlkTaps && timingPathCount < 4; ++i)
      if (at(i) >= 0.2f * peak && at(i) >= at(i - 1) && at(i) > at(i + 1)) timingPaths[timingPathCount++] = fit(i);
    return 0.0f;
  }
  float moved = 0.0f, weight = 0.0f;
  for (int k = 0; k < timingPathCount; ++k) {
    // The strongest value within three taps of the reference is the path.
    const int ref = static_cast<int>(std::lround(timingPaths[k]));
    int i = ref;
    for (int j = ref - 3; j <= ref + 3; ++j)
      if (at(j) > at(i)) i = j;
    const float w = at(i);
    moved += w * std::clamp(fit(i) - timingPaths[k], -3.0f, 3.0f);
    weight += w;
  }
  return weight > 0.0f ? moved / weight : 0.0f;
}
