// The station's own receive chain run offline: frames composed by the
// station's composers and taken off the transmit symbol queue as the sound
// card would, and received audio fed through the station's tone detector,
// word acquisition, modem event queue, receive frame parser and
// received-frame handler, with the station database set up in memory. What
// the handler hands the link state machine and the monitor is recorded, with
// the receive context of the moment. The handler hands its events to the
// link state machine as well; unless the caller has started it, it ignores
// them.
//
// One instance of the chain exists (the station's); use it from one thread.
#pragma once
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/event_ids.h"
#include "ale/word_coding.h"

namespace alesig {

struct ComposedFrame {
  std::string to;              // the station the frame calls
  std::string from;            // its TIS address
  std::vector<uint32_t> words;   // as sent, kind bits removed
  std::vector<uint32_t> proper;  // from the first call word on (no scanning part)
  std::vector<float> audio;      // 8 kHz, full scale 1.0
  double power = 0;              // mean power while sent, for the SNR
};

// A fresh station: channel 1 in scan group 0 only (a scan list of one
// channel), the given stations in the address book, the word modem, frame
// composer and tone tables set up.
void SetUpStationRx(const std::vector<std::string>& others);
// This station's own address from now on (replacing any other).
void SetStationOwnAddress(const std::string& name);

// composer: ComposeScanningCall, ComposeResponse, ComposeAcknowledgement...
ComposedFrame ComposeFrame(void (*composer)(), const std::string& to, const std::string& from);

// What the handler handed on. For EV_FRAME_FOR_ME, the sounding events and
// every event to the monitor (the received-call lines), the context of that
// moment.
struct RxReport {
  EventId event;
  int target;  // 0 link state machine, 1 monitor
  uint32_t call_type = 0;
  std::string caller;
  std::string matched;
  std::string heard;  // the heard-address list, each followed by a blank
};

struct RxRun {
  std::vector<RxReport> reports;
  // (word, good) in arrival order, and the start of each acquisition.
  std::vector<std::pair<uint32_t, bool>> words;
  std::vector<size_t> frame_starts;
  // Words the frame parser took (good and fitting) that were never sent.
  int false_words = 0;
  // The console text the run printed, and the received-message pane's.
  std::string console;
  std::string data;
};

// Called as the chain runs: each record before the parser takes it, each
// event the handler hands on (target as in RxReport), and after each block
// of audio and the worker's share of it, with the samples fed so far (where
// a caller runs the station's clock on the audio's time).
struct RxHooks {
  std::function<void(const RxWordRecord&)> word;
  std::function<void(EventId, int)> event;
  std::function<void(size_t)> block = nullptr;
};

// Feeds 16-bit audio at 8 kHz through the chain from a fresh receiver (the
// tone detector, acquisition, parser and queue reset first). sent: the words
// on the air, to count false words. At the end, a received text line still
// waiting for the rest of its message is shown, as after its waiting time.
RxRun ReceiveAudio(const std::vector<int16_t>& pcm, const std::set<uint32_t>& sent, const RxHooks* hooks = nullptr);
// While ReceiveAudio runs (from its hooks): the sample the chain has reached.
size_t ReceivePosition();

}  // namespace alesig

namespace hfsim {
struct ChannelParams;
}

namespace alesig {

// Frames one after another on one channel realisation, each after a random
// gap of 0.1 to 1.5 s, and 1.5 s after the last; the receiver's level may
// step by step_db from step_at seconds on (a radio's AGC or a band change).
struct StreamAudio {
  std::vector<int16_t> pcm;
  std::set<uint32_t> sent;
  std::vector<size_t> ends;  // the sample at which each frame ended
};
StreamAudio MakeStreamAudio(const std::vector<const ComposedFrame*>& frames, const hfsim::ChannelParams& channel,
                            uint64_t seed, double step_at = -1, double step_db = 0);

// A frame as a radio puts it on the air and the receiver's sound card takes
// it: the sender's own sample clock (its symbol clock) and level, from a
// moment anywhere within the receiver's samples and symbols.
struct Transmission {
  const ComposedFrame* frame;
  double start;  // receiver samples (fractional)
  double ppm;    // the sender's clock against the receiver's
  double gain;   // amplitude
  double End() const { return start + static_cast<double>(frame->audio.size()) / (1.0 + ppm * 1e-6); }
};
// The transmissions on the air (only: the one of them alone, -1 all), then
// tail_samples of silence after the last one's end.
std::vector<float> OnTheAir(const std::vector<Transmission>& on_air, int only, size_t tail_samples);

// The frame's own line in a run: a call line or EV_FRAME_FOR_ME naming its
// caller and its called station, or the sounding line of its station.
bool FrameHeard(const RxRun& run, const ComposedFrame& f);

// How a run matched the frames heard: each frame is "reported" by a call
// line or EV_FRAME_FOR_ME of its own that names its TIS address and its
// called address (one report for each frame of the same pair); reports that
// name anything else are "wrong".
struct StreamScore {
  int reported = 0;
  int wrong = 0;
  int no_called = 0;  // call lines of a caller sent that name no called address
  int false_words = 0;
};
StreamScore ScoreRun(const RxRun& run, const std::vector<const ComposedFrame*>& frames);

}  // namespace alesig
