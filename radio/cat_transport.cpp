// The paced output queues, the input poller and the radio-control flags. See
// cat_transport.h.
#include "radio/cat_transport.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "core/event_ids.h"
#include "core/database/config_block.h"
#include "core/display/display.h"
#include "core/gps/gps_receiver.h"
#include "core/station_clock.h"
#include "core/timer_service.h"
#include "platform/serial_port.h"
#include "radio/cat_emulation.h"
#include "radio/radio_console.h"
#include "radio/radio_dispatch.h"
#include "radio/radio_models.h"
#include "radio/radio_reply.h"
#include "radio/radio_state.h"

namespace {

// The timer service as pacing timer.
class ServiceTimer final : public PacingTimer {
 public:
  void Start(uint32_t id, uint32_t ms) override { TimerService::StartOneShot(id, ms); }
  void Stop(uint32_t id) override { TimerService::Cancel(id); }
};

ServiceTimer g_service_timer;
std::atomic<PacingTimer*> g_timer{nullptr};

PacingTimer& Timer() {
  PacingTimer* t = g_timer.load();
  return t ? *t : g_service_timer;
}

// Past this many pending commands a queue refuses more: only a runaway
// producer gets here (a closed port drains 20 commands a second).
constexpr int kHardLimitFactor = 16;

}  // namespace

void SetPacingTimer(PacingTimer* timer) { g_timer.store(timer); }
void RadioStartTimer(uint32_t id, uint32_t ms) { Timer().Start(id, ms); }
void RadioStopTimer(uint32_t id) { Timer().Stop(id); }

// ---------------------------------------------------------------------------
// PacedSerialQueue

struct PacedSerialQueue::Impl {
  Options opt;
  mutable std::mutex lock;
  // Pending commands: a ring of slots (length byte + bytes); the head is the
  // command written last and awaiting its reply or its timer.
  std::vector<uint8_t> ring;
  int ring_slots = 0;
  int head = 0;
  int count = 0;
  bool warned_full = false;

  uint8_t* Slot(int i) { return ring.data() + static_cast<size_t>(i % ring_slots) * opt.slot_size; }

  // A pause entry: length byte 0, the milliseconds in the next two bytes,
  // then whether its wait is already running on the pacing timer.
  static bool IsPause(const uint8_t* slot) { return slot[0] == 0; }
  static uint32_t PauseMs(const uint8_t* slot) { return slot[1] | (slot[2] << 8); }
  static bool PauseRunning(const uint8_t* slot) { return slot[3] != 0; }

  // The entry after the head, or null.
  uint8_t* AfterHead() { return count >= 2 ? Slot(head + 1) : nullptr; }

  void Grow() {
    std::vector<uint8_t> bigger(ring.size() * 2);
    for (int i = 0; i < count; ++i) {
      std::memcpy(bigger.data() + static_cast<size_t>(i) * opt.slot_size, Slot(head + i),
                  opt.slot_size);
    }
    ring.swap(bigger);
    ring_slots *= 2;
    head = 0;
  }

  // Writes one slot to the port when it is open. Returns the bytes for the
  // trace, which the caller prints after letting go of the lock.
  void Write(const uint8_t* slot, std::vector<uint8_t>* traced) {
    int n = slot[0];
    platform::SerialPort& port = opt.port();
    if (port.IsOpen()) port.Write(slot + 1, static_cast<size_t>(n));
    if (traced) traced->assign(slot + 1, slot + 1 + n);
  }

  // With the lock held: writes the head, if any, and starts the timer. A
  // pause at the head waits from now; a pause right after the command just
  // written waits from that write.
  void SendHeadLocked(std::vector<uint8_t>* traced) {
    if (count == 0) return;
    uint8_t* slot = Slot(head);
    if (IsPause(slot)) {
      slot[3] = 1;
      Timer().Start(opt.timer_id, PauseMs(slot));
      return;
    }
    Write(slot, traced);
    uint32_t ms = kPacingMs;
    if (uint8_t* next = AfterHead(); next != nullptr && IsPause(next)) {
      next[3] = 1;
      ms = std::max(ms, PauseMs(next));
    }
    Timer().Start(opt.timer_id, ms);
  }

  void PopLocked() {
    if (count == 0) return;
    head = (head + 1) % ring_slots;
    --count;
    if (count < opt.capacity / 2) warned_full = false;
  }

  // False, with a notice for an oversized one, for a command no slot can
  // take (1..slot_size - 1 bytes fit).
  bool Fits(const uint8_t* bytes, int count) const {
    const int max = opt.slot_size - 1;
    if (count <= 0 || bytes == nullptr) return false;
    if (count > max) {
      RadioNotice("%s COMMAND OF %d BYTES REFUSED, AT MOST %d FIT", opt.name, count, max);
      return false;
    }
    return true;
  }

  // A slot is the length byte, then the bytes.
  static void FillSlot(uint8_t* slot, const uint8_t* bytes, int count) {
    slot[0] = static_cast<uint8_t>(count);
    std::memcpy(slot + 1, bytes, static_cast<size_t>(count));
  }

  void Trace(const std::vector<uint8_t>& bytes) {
    if (opt.trace && !bytes.empty()) opt.trace(bytes.data(), static_cast<int>(bytes.size()));
  }
};

bool PacedSerialQueue::QueuePause(uint32_t ms) {
  if (ms == 0 || ms > 0xFFFF) return false;
  std::lock_guard<std::mutex> g(impl_->lock);
  Impl& q = *impl_;
  if (q.count >= q.opt.capacity * kHardLimitFactor) return false;
  if (q.count == q.ring_slots) q.Grow();
  uint8_t* slot = q.Slot(q.head + q.count);
  slot[0] = 0;
  slot[1] = static_cast<uint8_t>(ms & 0xFF);
  slot[2] = static_cast<uint8_t>(ms >> 8);
  slot[3] = 0;
  ++q.count;
  if (q.count == 1) {
    q.SendHeadLocked(nullptr);
  } else if (q.count == 2 && !Impl::IsPause(q.Slot(q.head)) && ms > kPacingMs) {
    // The head was written a moment ago: its pacing becomes the wait.
    slot[3] = 1;
    Timer().Start(q.opt.timer_id, ms);
  } else if (q.count == 2 && !Impl::IsPause(q.Slot(q.head))) {
    slot[3] = 1;  // shorter than the pacing already running
  }
  return true;
}

PacedSerialQueue::PacedSerialQueue(const Options& options) : impl_(new Impl) {
  impl_->opt = options;
  impl_->ring_slots = options.capacity;
  impl_->ring.assign(static_cast<size_t>(options.capacity) * options.slot_size, 0);
}

PacedSerialQueue::~PacedSerialQueue() { delete impl_; }

uint8_t* PacedSerialQueue::NextSlot() {
  // Scratch slots belong to the calling thread: a builder fills its slot and
  // queues it (the queue copies the bytes), so a slot only has to outlive that
  // one thread's next few builds. A shared ring could be handed to another
  // thread while the first one was still filling it.
  constexpr int kScratchSlots = 16;
  constexpr int kScratchSize = kTunerSlotSize;
  thread_local uint8_t scratch[kScratchSlots][kScratchSize];
  thread_local int next = 0;
  uint8_t* slot = scratch[next];
  next = (next + 1) % kScratchSlots;
  std::memset(slot, 0, kScratchSize);
  return slot + 1;
}

bool PacedSerialQueue::Queue(const uint8_t* bytes, int count) {
  if (!impl_->Fits(bytes, count)) return false;
  std::vector<uint8_t> traced;
  bool full_warning = false;
  bool refused = false;
  int pending = 0;
  {
    std::lock_guard<std::mutex> g(impl_->lock);
    Impl& q = *impl_;
    if (q.count >= q.opt.capacity * kHardLimitFactor) {
      refused = true;
      pending = q.count;
    } else {
      if (q.count == q.ring_slots) q.Grow();
      if (q.count >= q.opt.capacity && !q.warned_full) {
        q.warned_full = true;
        full_warning = true;
        pending = q.count;
      }
      Impl::FillSlot(q.Slot(q.head + q.count), bytes, count);
      ++q.count;
      if (q.count == 1) q.SendHeadLocked(&traced);
    }
  }
  impl_->Trace(traced);
  if (refused) {
    RadioNotice("%s OUTPUT QUEUE OVERFLOW: %d COMMANDS WAITING, COMMAND REFUSED", impl_->opt.name,
                pending);
    return false;
  }
  if (full_warning) {
    RadioNotice("%s OUTPUT QUEUE FULL: %d COMMANDS WAITING, STILL ACCEPTING", impl_->opt.name,
                pending);
  }
  return true;
}

bool PacedSerialQueue::SendNow(const uint8_t* bytes, int count) {
  if (!impl_->Fits(bytes, count)) return false;
  std::vector<uint8_t> traced;
  {
    std::lock_guard<std::mutex> g(impl_->lock);
    uint8_t slot[kTunerSlotSize];
    Impl::FillSlot(slot, bytes, count);
    impl_->Write(slot, &traced);
  }
  impl_->Trace(traced);
  return true;
}

void PacedSerialQueue::SendNext() {
  std::vector<uint8_t> traced;
  {
    std::lock_guard<std::mutex> g(impl_->lock);
    impl_->SendHeadLocked(&traced);
  }
  impl_->Trace(traced);
}

void PacedSerialQueue::Advance() {
  std::vector<uint8_t> traced;
  {
    std::lock_guard<std::mutex> g(impl_->lock);
    // An unsolicited reply: nothing pending, nothing to release; nor does a
    // reply end a pause.
    if (impl_->count == 0 || Impl::IsPause(impl_->Slot(impl_->head))) return;
    impl_->PopLocked();
    // The command's wait goes on: the timer that runs it ends the pause.
    if (impl_->count > 0) {
      const uint8_t* head = impl_->Slot(impl_->head);
      if (Impl::IsPause(head) && Impl::PauseRunning(head)) return;
    }
    Timer().Stop(impl_->opt.timer_id);
    impl_->SendHeadLocked(&traced);
  }
  impl_->Trace(traced);
}

bool PacedSerialQueue::OnTimer() {
  std::vector<uint8_t> traced;
  bool command = false;
  {
    std::lock_guard<std::mutex> g(impl_->lock);
    Impl& q = *impl_;
    command = q.count > 0 && !Impl::IsPause(q.Slot(q.head));
    q.PopLocked();
    // The timer ran the wait of the pause after this command as well.
    if (command && q.count > 0 && Impl::IsPause(q.Slot(q.head)) &&
        Impl::PauseRunning(q.Slot(q.head))) {
      q.PopLocked();
    }
    q.SendHeadLocked(&traced);
  }
  impl_->Trace(traced);
  return command;
}

void PacedSerialQueue::Reset() {
  std::lock_guard<std::mutex> g(impl_->lock);
  impl_->count = 0;
  impl_->head = 0;
  impl_->warned_full = false;
  Timer().Stop(impl_->opt.timer_id);
}

int PacedSerialQueue::Pending() const {
  std::lock_guard<std::mutex> g(impl_->lock);
  return impl_->count;
}

uint32_t PacedSerialQueue::TimerId() const { return impl_->opt.timer_id; }

// ---------------------------------------------------------------------------
// The station's three queues. They exist from the first use; Create* and
// RadioInit give them a fresh, empty state.

namespace {

PacedSerialQueue& CatQueue() {
  static PacedSerialQueue q({"CAT", 150, kCatSlotSize, EV_RADIO_TIMEOUT, &CatPort, &TraceSerialTx});
  return q;
}

PacedSerialQueue& EmulationQueue() {
  static PacedSerialQueue q({"EMULATION", 150, kCatSlotSize, EV_RADIO_EMULATION_TIMEOUT,
                             &EmulationPort, &TraceCatTxHex});
  return q;
}

PacedSerialQueue& TunerQueue() {
  static PacedSerialQueue q(
      {"TUNER", 110, kTunerSlotSize, EV_TUNER_QUEUE_TIMER, &TunerPort, nullptr});
  return q;
}

void WriteSlot(platform::SerialPort& port, const uint8_t* slot, void (*trace)(const uint8_t*, int)) {
  if (slot == nullptr) return;
  if (port.IsOpen()) port.Write(slot + 1, slot[0]);
  if (trace) trace(slot + 1, slot[0]);
}

}  // namespace

uint8_t* NextCatSlot() { return CatQueue().NextSlot(); }
void QueueCatBytes(const uint8_t* bytes, int count) { CatQueue().Queue(bytes, count); }
void QueueCatPause(uint32_t ms) { CatQueue().QueuePause(ms); }
void SendCatBytesNow(const uint8_t* bytes, int count) { CatQueue().SendNow(bytes, count); }
void WriteCatPort(const uint8_t* slot) { WriteSlot(CatPort(), slot, &TraceSerialTx); }
void CatQueueSendNext() { CatQueue().SendNext(); }
void CatQueueAdvance() {
  NoteRadioAnswered();
  CatQueue().Advance();
}
void CatQueueAdvanceNg() {
  NoteRadioAnswered();
  CatQueue().Advance();
}
void RadioDllQueueAdvance(int ok) {
  if (ok == 1) {
    CatQueueAdvance();
  } else {
    CatQueueAdvanceNg();
  }
}
int CatQueuePending() { return CatQueue().Pending(); }

bool WaitForCatQueue(uint32_t max_ms) {
  for (uint32_t waited = 0; CatQueuePending() > 0; waited += kPacingMs) {
    if (waited >= max_ms) return false;
    RadioSleep(kPacingMs);
  }
  return true;
}

void RadioTimerEvent(uint32_t id) {
  if (id == EV_RADIO_TIMEOUT) {
    if (CatQueue().OnTimer()) NoteRadioCommandUnanswered();
    return;
  }
  RadioModelTimer(id);
}

uint8_t* NextEmulationSlot() { return EmulationQueue().NextSlot(); }
void QueueEmulationBytes(const uint8_t* bytes, int count) { EmulationQueue().Queue(bytes, count); }
void SendEmulationBytesNow(const uint8_t* bytes, int count) {
  EmulationQueue().SendNow(bytes, count);
}
void WriteEmulationPort(const uint8_t* slot) { WriteSlot(EmulationPort(), slot, &TraceCatTxHex); }
void EmulationQueueSendNext() { EmulationQueue().SendNext(); }
void EmulationQueueAdvance() { EmulationQueue().Advance(); }
void EmulationQueueAdvanceNg() { EmulationQueue().Advance(); }
void EmulationQueueTimer(uint32_t id) {
  if (id == EV_RADIO_EMULATION_TIMEOUT) EmulationQueue().OnTimer();
}

uint8_t* NextTunerSlot() { return TunerQueue().NextSlot(); }
void QueueTunerBytes(const uint8_t* bytes, int count) { TunerQueue().Queue(bytes, count); }
void SendTunerBytesNow(const uint8_t* bytes, int count) { TunerQueue().SendNow(bytes, count); }
void WriteTunerPort(const uint8_t* slot) { WriteSlot(TunerPort(), slot, nullptr); }
void TunerQueueSendNext() { TunerQueue().SendNext(); }
void TunerQueueAdvance() { TunerQueue().Advance(); }
void TunerQueueAdvanceNg() { TunerQueue().Advance(); }
void TunerQueueTimer(uint32_t id) {
  if (id == EV_TUNER_QUEUE_TIMER) TunerQueue().OnTimer();
}

void CreateEmulationQueue() { EmulationQueue().Reset(); }
void CreateTunerQueue() { TunerQueue().Reset(); }

void RadioInit() {
  CatQueue().Reset();
  // A reply fragment from the old radio or port must not begin the new
  // radio's first reply.
  ResetCatLine();
  RadioSetupPorts();
  RadioState().linked.store(0);
  RadioState().last_tx_frequency.store(0);
}

// ---------------------------------------------------------------------------
// Line assembly and the poller

void RxLineAssembler::SetTerminators(uint8_t first, uint8_t second) {
  term_[0] = first;
  term_[1] = second;
}

uint8_t RxLineAssembler::Terminator(int i) const { return term_[i & 1]; }

void RxLineAssembler::Feed(uint8_t byte, const LineFn& line) {
  buffer_[index_++] = byte;
  if (byte == term_[0] || byte == term_[1]) {
    int length = index_;
    buffer_[length] = 0;
    index_ = 0;
    line(buffer_, length);
    return;
  }
  if (index_ >= kMaxLine) index_ = 0;
}

void RxLineAssembler::Reset() { index_ = 0; }

namespace {

// The assemblers belong to the worker thread, which alone polls; the
// terminators are set by the radio set-up on its own thread.
std::atomic<uint8_t> g_cat_term[2] = {0, 0};
std::atomic<uint8_t> g_emu_term[2] = {0xFD, ';'};
RxLineAssembler g_cat_line;
RxLineAssembler g_emu_line;
// Bumped by ResetCatLine on any thread; the poller drops its partial CAT
// line when it sees a new value.
std::atomic<uint32_t> g_cat_line_epoch{0};
uint32_t g_cat_line_seen = 0;  // the poller's own

}  // namespace

void ResetCatLine() { g_cat_line_epoch.fetch_add(1); }

void SetCatTerminators(uint8_t first, uint8_t second) {
  g_cat_term[0].store(first);
  g_cat_term[1].store(second);
}

uint8_t GetCatTerminator(int i) { return g_cat_term[i & 1].load(); }

void SetEmulationTerminators(uint8_t first, uint8_t second) {
  g_emu_term[0].store(first);
  g_emu_term[1].store(second);
}

void SerialPollPorts() {
  std::vector<uint8_t> bytes;

  // CAT port: every complete line to the reply dispatcher, then the trace.
  {
    if (const uint32_t epoch = g_cat_line_epoch.load(); epoch != g_cat_line_seen) {
      g_cat_line_seen = epoch;
      g_cat_line.Reset();
    }
    platform::SerialPort& port = CatPort();
    int waiting = port.BytesWaiting();
    if (waiting > 0 && port.ReadAll(bytes) > 0) {
      g_cat_line.SetTerminators(g_cat_term[0].load(), g_cat_term[1].load());
      for (uint8_t b : bytes) {
        g_cat_line.Feed(b, [](uint8_t* line, int length) {
          DispatchRadioReply(line, length);
          TraceSerialRx(line, length);
        });
      }
    }
  }

  // GPS port, only while GPS input is on.
  if (IsGpsEnabled()) {
    bytes.clear();
    platform::SerialPort& port = GpsPort();
    int waiting = port.BytesWaiting();
    if (waiting > 0 && port.ReadAll(bytes) > 0) {
      for (uint8_t b : bytes) GpsReceiver::NmeaFeedChar(static_cast<char>(b));
      if (GpsReceiver::TakeUpdate() == 1) SetClockFromGps();
    }
  }

  // Emulation port, only while the emulation is on.
  if (IsRadioEmulationEnabled()) {
    bytes.clear();
    platform::SerialPort& port = EmulationPort();
    int waiting = port.BytesWaiting();
    if (waiting > 0 && port.ReadAll(bytes) > 0) {
      g_emu_line.SetTerminators(g_emu_term[0].load(), g_emu_term[1].load());
      for (uint8_t b : bytes) {
        g_emu_line.Feed(b, [](uint8_t* line, int length) {
          HandleEmulationLine(line, length);
          uint8_t last = line[length - 1];
          if (last == 0xFD) {
            TraceCatRxHex(line, length);
          } else if (last == ';') {
            TraceCatRxText(reinterpret_cast<const char*>(line), length);
          }
        });
      }
    }
  }
  // Also when the emulation was switched off: its key must not outlive it.
  WatchEmulationKeying();
}

// ---------------------------------------------------------------------------
// Flags

int IsReceiverMutingEnabled() { return RadioState().receiver_muting.load(); }

int SetReceiverMutingEnabled(int value) {
  RadioState().receiver_muting.store(value);
  return value;
}

int IsTransmitting() { return RadioState().transmit.load(); }
