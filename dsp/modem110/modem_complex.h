// Complex arithmetic for the serial-tone modem: a pair of 32-bit floats
// (real, imaginary) with the few operations the modem needs, inline and free
// of the library's NaN/Inf handling so the inner loops stay fast.
#pragma once
#include <cmath>

struct Cpx {
  float re = 0.0f;
  float im = 0.0f;
};

inline Cpx operator+(Cpx a, Cpx b) { return {a.re + b.re, a.im + b.im}; }
inline Cpx operator-(Cpx a, Cpx b) { return {a.re - b.re, a.im - b.im}; }
inline Cpx operator*(Cpx a, Cpx b) {
  return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
inline Cpx operator*(Cpx a, float s) { return {a.re * s, a.im * s}; }
inline Cpx operator*(float s, Cpx a) { return {a.re * s, a.im * s}; }
inline Cpx& operator+=(Cpx& a, Cpx b) {
  a.re += b.re;
  a.im += b.im;
  return a;
}
inline Cpx Conj(Cpx a) { return {a.re, -a.im}; }
// a * conj(b)
inline Cpx MulConj(Cpx a, Cpx b) {
  return {a.re * b.re + a.im * b.im, a.im * b.re - a.re * b.im};
}
inline float Norm(Cpx a) { return a.re * a.re + a.im * a.im; }
inline float Abs(Cpx a) { return std::sqrt(Norm(a)); }
inline float Arg(Cpx a) { return std::atan2(a.im, a.re); }
inline Cpx Polar(float phase) { return {std::cos(phase), std::sin(phase)}; }
