// CAT transport: the three paced output queues (radio CAT, CAT emulation,
// antenna tuner), the serial input poller with its line assembly, and the
// small radio-control flags.
//
// Takes: command bytes from the drivers (at most 49 per command, 99 for the
// tuner), replies from the ports, pacing-timer expiries (EV_RADIO_TIMEOUT,
// EV_TUNER_QUEUE_TIMER, EV_RADIO_EMULATION_TIMEOUT)
// on the worker thread.
// Gives: each command written to its port when the port is idle, the next one
// when the radio answers (CatQueueAdvance) or 50 ms later; every complete CAT
// line to DispatchRadioReply, every emulation line to HandleEmulationLine,
// GPS bytes to the NMEA parser.
//
// A queue never drops a pending command: past its design size (150, or 110
// for the tuner) it says so once on the console and keeps accepting. A
// command longer than a slot is refused with a console message. Slot taking,
// the idle test, the push and the write of a new head are one step under the
// queue's own lock, so producers on several threads never interleave writes.
// A queue may also carry pauses (QueuePause) between its commands.
#pragma once
#include <cstdint>
#include <functional>

namespace platform {
class SerialPort;
}

// Slot sizes: one length byte and the command.
constexpr int kCatSlotSize = 50;
constexpr int kCatCommandMax = 49;
constexpr int kTunerSlotSize = 100;
constexpr int kTunerCommandMax = 99;
constexpr uint32_t kPacingMs = 50;

// The pacing timers. The station's own uses the timer service; tests install
// a fake and deliver the expiries themselves.
class PacingTimer {
 public:
  virtual ~PacingTimer() = default;
  // Starts (or restarts) the one-shot timer id.
  virtual void Start(uint32_t id, uint32_t ms) = 0;
  // Stops timer id; an expiry already on its way must not arrive.
  virtual void Stop(uint32_t id) = 0;
};
// nullptr puts the timer service back.
void SetPacingTimer(PacingTimer* timer);
// The radio's other one-shot timers (break pulses, model timers) go through
// the same timer, so tests see them too.
void RadioStartTimer(uint32_t id, uint32_t ms);
void RadioStopTimer(uint32_t id);

// One paced output queue. The station has three (below); tests may build
// their own.
class PacedSerialQueue {
 public:
  struct Options {
    const char* name;               // for console messages: "CAT", "EMULATION", "TUNER"
    int capacity;                   // design size: 150 or 110
    int slot_size;                  // 50 or 100
    uint32_t timer_id;              // the queue's EV_* pacing timer
    platform::SerialPort& (*port)();
    void (*trace)(const uint8_t* bytes, int n);  // may be null
  };
  explicit PacedSerialQueue(const Options& options);
  ~PacedSerialQueue();
  PacedSerialQueue(const PacedSerialQueue&) = delete;
  PacedSerialQueue& operator=(const PacedSerialQueue&) = delete;

  // A scratch area of slot_size - 1 bytes for a builder; it is not queued by
  // this call. Areas are reused in turn after `capacity` further requests.
  uint8_t* NextSlot();
  // Queues count bytes (1 .. slot_size - 1): written at once when the queue is
  // idle, else after the commands ahead of it. false when refused (too long).
  bool Queue(const uint8_t* bytes, int count);
  // Queues a wait: the command after it leaves no sooner than ms (1..65535)
  // after the command before it was written, as a sleep between the two
  // builders would space them, but without blocking the builder's thread. A
  // reply meanwhile does not cut the wait short.
  bool QueuePause(uint32_t ms);
  // Writes at once, bypassing the queue and the pacing.
  bool SendNow(const uint8_t* bytes, int count);
  // Writes the head (when there is one) and starts the pacing timer.
  void SendNext();
  // The head has been answered: drop it, stop the timer, send the next.
  void Advance();
  // The pacing timer expired: drop the head, send the next. true when the
  // head dropped was a command (it went unanswered), not a pause.
  bool OnTimer();
  // Drops every pending command and stops the timer (a fresh queue).
  void Reset();

  int Pending() const;
  uint32_t TimerId() const;

 private:
  struct Impl;
  Impl* impl_;
};

// ---- The radio CAT queue ----

uint8_t* NextCatSlot();
void QueueCatBytes(const uint8_t* bytes, int count);
void QueueCatPause(uint32_t ms);
void SendCatBytesNow(const uint8_t* bytes, int count);
// slot: a length byte followed by the bytes. Writes when CatPort is open and
// traces in any case.
void WriteCatPort(const uint8_t* slot);
void CatQueueSendNext();
void CatQueueAdvance();
void CatQueueAdvanceNg();
// 1: CatQueueAdvance, anything else: CatQueueAdvanceNg.
void RadioDllQueueAdvance(int ok);
int CatQueuePending();
// Waits (RadioSleep; never on the worker, whose timers empty the queue) until
// the CAT queue is empty or about max_ms have passed; false on the limit.
bool WaitForCatQueue(uint32_t max_ms);

// EV_RADIO_TIMEOUT (pacing) and the model timers, worker thread.
void RadioTimerEvent(uint32_t id);

// ---- The emulation queue ----

uint8_t* NextEmulationSlot();
void QueueEmulationBytes(const uint8_t* bytes, int count);
void SendEmulationBytesNow(const uint8_t* bytes, int count);
void WriteEmulationPort(const uint8_t* slot);
void EmulationQueueSendNext();
void EmulationQueueAdvance();
void EmulationQueueAdvanceNg();
void EmulationQueueTimer(uint32_t id);

// ---- The tuner queue ----

uint8_t* NextTunerSlot();
void QueueTunerBytes(const uint8_t* bytes, int count);
void SendTunerBytesNow(const uint8_t* bytes, int count);
void WriteTunerPort(const uint8_t* slot);
void TunerQueueSendNext();
void TunerQueueAdvance();
void TunerQueueAdvanceNg();
void TunerQueueTimer(uint32_t id);

// ---- Life cycle ----

// Once at start-up, before RadioInit.
void CreateEmulationQueue();
void CreateTunerQueue();
// A fresh, empty CAT queue (what was pending is never sent), the radio set-up
// (RadioSetupPorts), then the linked flag and the last transmit frequency
// cleared. Start-up and every reclaim of the released resources.
void RadioInit();

// ---- Line assembly and the input poller ----

// Collects bytes into lines of at most 256 bytes that end at either of two
// terminator bytes (they may be equal). A line that reaches 256 bytes without
// a terminator is dropped and assembly starts again.
class RxLineAssembler {
 public:
  static constexpr int kMaxLine = 256;
  using LineFn = std::function<void(uint8_t* line, int length)>;
  void SetTerminators(uint8_t first, uint8_t second);
  uint8_t Terminator(int i) const;
  // Feeds one byte; calls line(line, length) for a complete line, NUL-
  // terminated after the terminator, length counting the terminator.
  void Feed(uint8_t byte, const LineFn& line);
  void Reset();
  int Index() const { return index_; }

 private:
  uint8_t buffer_[kMaxLine + 1] = {};
  int index_ = 0;
  uint8_t term_[2] = {0, 0};
};

// The CAT reply terminators (both 0 after start-up); set by the radio set-up.
void SetCatTerminators(uint8_t first, uint8_t second);
uint8_t GetCatTerminator(int i);
void SetEmulationTerminators(uint8_t first, uint8_t second);
// Drops the partial CAT reply line before the next bytes are read (any
// thread; the poller clears it). RadioInit and a CAT port change call it.
void ResetCatLine();

// One pass of the input poller: CAT port, GPS port (while GPS input is on),
// emulation port (while emulation is on). Worker thread.
void SerialPollPorts();

// ---- Radio-control flags ----

int IsReceiverMutingEnabled();
int SetReceiverMutingEnabled(int value);
int IsTransmitting();
