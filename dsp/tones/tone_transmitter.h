// ALE 8-FSK tone transmitter: ready-made 8 ms segments of 16-bit audio at
// 48000 samples per second, one per symbol value (tribits 0-7 as the Gray-
// coded tones 750-2500 Hz, 8 the 750 Hz tune tone, 9 silence), and the 56 ms
// AQC burst (an 8-PSK sequence on 1800 Hz) that replaces a burst-marker
// block. The output filler lays segments end to end, 49 per ALE word.
#pragma once
#include <cstdint>

constexpr int kToneSampleRate = 48000;
constexpr int kToneSegmentSamples = 384;  // 8 ms at 48000 Hz
constexpr int kToneSegments = 10;         // symbol values 0-9
constexpr int kAqcBurstSamples = 2688;    // 8 ms + 64 x 20 samples + 21.33 ms

// Bin k of tribit s (frequency = k x 125 Hz): 6, 8, 12, 10, 20, 18, 14, 16.
extern const int32_t ToneBins[8];

// Station-wide tables, filled by the builders below at every sound-card open.
// Segment s starts at ToneTable + s * kToneSegmentSamples.
extern int16_t ToneTable[kToneSegments * kToneSegmentSamples];
extern int16_t AqcBurstTable[kAqcBurstSamples];

// Fills ToneTable.
void BuildToneTable();
// Fills kAqcBurstSamples samples at destination (normally AqcBurstTable).
void BuildAqcBurst(int16_t* destination);

// Builds the ten segments into destination (kToneSegments * 384 samples).
void BuildToneSegments(int16_t* destination);
// The 384-sample segment of a symbol value 0-9 of ToneTable; any other value
// (the burst marker 16 included) gives the silence segment.
const int16_t* ToneSegment(int symbol);

// The 64 tribits of the AQC burst, first to last.
void AqcBurstSymbols(uint8_t symbols[64]);
