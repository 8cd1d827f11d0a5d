// AQC-ALE command words (frequency command, slot assignment) and the
// per-channel noise statistics whose code AQC data elements carry.
//
// AccumulateChannelNoise runs on the audio thread for every 8 kHz block;
// CloseChannelNoise and the codes on the link controller's thread. The
// accumulation in progress is shared under a lock; the statistics belong to
// the link controller's side.
#pragma once
#include <cstdint>

struct AqcFrequencySectionRecord;
struct AqcSlotSectionRecord;

// One sample's in-band tone magnitude sum, from the tone detector.
void AccumulateChannelNoise(float value);
// A block's sums, one a sample, added in order under one lock.
void AccumulateChannelNoise(const float* values, int count);

// Command words: sub-type in bits 20-16 of a CMD word.
// Frequency command: word 1 channel (0 = temporary) in bits 15-8 and the
// 4-bit mode field in bits 7-4; word 2 DATA with the RX frequency, word 3
// REP with the TX frequency, both in 100 Hz units (cut, not rounded).
int PackAqcFrequencyWords(uint32_t channel, uint32_t mode, uint32_t rx_hz, uint32_t tx_hz, uint32_t out[3]);
// Mode field of a frequency command: bit 2 RX mode LSB, bit 0 TX mode LSB
// (bits 6 and 4 of the word).
uint32_t AqcFrequencyModeField(uint32_t rx_mode, uint32_t tx_mode);
// Slot assignment: slot index (0..31) in bits 15-11, width (0..2047) in 10-0.
uint32_t PackAqcSlotWord(uint32_t slot, uint32_t width);

// Section emitter: the AQC command words of a section into out; their count.
int BuildAqcFrequencyWords(const AqcFrequencySectionRecord* record, uint32_t* out);
int BuildAqcSlotWord(const AqcSlotSectionRecord* record, uint32_t* out);

// Ends the noise average of a scan dwell on channel (-1: discarded).
void CloseChannelNoise(int channel);
// 0..15: how far the channel's noise stands above the quietest measured
// channel of the scan group, and how peaky it is. 0 while the channel or
// the group has no measurement.
int ChannelNoiseCode(int channel);
// The code of the current channel, for AQC data elements.
int GetChannelNoiseDe();
// The statistics of a channel (tests); false when never measured.
bool GetChannelNoise(int channel, float* average, float* peak);
void ResetChannelNoise();

// ---- Operator requests ----
// Each prepares one in-link frame (data elements, call addresses, traffic)
// and starts it through the link state machine with a 100 ms one-shot
// timer; any thread (they hold LinkLock while they prepare).

constexpr int kMaxAqcRequestAddresses = 15;

struct AqcFrequencyRequest {
  const char* const* addresses;  // 1..15
  int count;
  bool ack;              // ask for an acknowledgement
  uint32_t channel;      // 0: a temporary channel, which this station takes too
  uint32_t rx_mode;      // 0 LSB, 1 USB
  uint32_t tx_mode;
  uint32_t rx_frequency;  // Hz, sent in 100 Hz units
  uint32_t tx_frequency;
};
struct AqcSlotRequest {
  const char* const* addresses;
  int count;
  bool ack;
  uint32_t slot;   // 0..31
  uint32_t width;  // Tw
};

// The operator's acknowledgement of a received request (also cancels the
// automatic NAK), and the automatic NAK when the operator did not answer
// within 15 s.
void SendOperatorAck();
void SendOperatorNak();
// Asks address for an operator acknowledgement; nothing for an empty one.
void SendOperatorAckRequest(const char* address);
// Ends the link with one station; nothing for an empty address.
void SendDirectedLinkTerminate(const char* address);
// Leaves the link with everybody ("?@?") and returns to scanning.
void SendInlinkTerminate();
// False when nothing was started (no usable list, nothing queued).
bool SendQuickAmd(const char* const* addresses, int count, const uint8_t* codes, int length, bool ack);
bool SendAqcFrequencyCommand(const AqcFrequencyRequest& request);
bool SendAqcSlotAssignment(const AqcSlotRequest& request);
